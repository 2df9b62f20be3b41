#pragma once
// Script commands for the promotion window: point its handler at an address and wait for the
// download routines, so scripts can test catalogues against a local server.

namespace jb::game {
class GameApp;
}

namespace jb::headless {

class ScriptRunner;

/// Adds promo-url, promo-fetch, promo-timeout, promo-wait, promo-print and expect-promo.
void addPromoCommands(ScriptRunner& runner, game::GameApp& app);

}  // namespace jb::headless
