// The level bot against the committed levels: it wins every level with the dinosaur from a fresh
// saved state, taking at least 30 s of game time from level 2 on; a creature left standing on level
// 0 loses with the failure panel up 103 s after the objective was confirmed; the same seed replays
// to the same state hash.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "game/app/GameApp.h"
#include "game/bot/LevelBot.h"
#include "game/core/GameManager.h"
#include "tests/game/content/ShownControlsHands.h"

namespace jb::game {
namespace {

AppOptions freshOptions(std::uint32_t seed = 1) {
    AppOptions o = AppOptions::throwaway();
    o.seed = seed;
    return o;
}

float frameLength() {
    if (const char* env = std::getenv("JB_BOT_FRAME"); env != nullptr && *env != '\0') {
        const float f = std::strtof(env, nullptr);
        if (f > 0 && f <= 0.1f) return f;
    }
    return 1.0f / 30.0f;
}

TEST(LevelBot, WinsEveryLevelWithTheDinosaurFromAFreshSavedState) {
    log::setStderrEnabled(false);
    for (int level = 0; level < GameManager::kLevelCount; ++level) {
        GameApp app(freshOptions());
        bot::BotOptions o;
        o.level = level;
        o.frameLength = frameLength();
        testing::ShownControlsHands hands(app.engine());
        const bot::BotResult r = bot::playLevel(app, o, &hands);
        EXPECT_EQ(hands.unshown, std::vector<std::string>{}) << "level " << level;
        EXPECT_EQ(r.outcome, bot::Outcome::Won)
            << "level " << level << ": " << bot::outcomeText(r.outcome) << " at " << r.gameTime
            << " s, targets left " << r.targetsLeft << ", health " << r.health;
        // A won run pays the 500 gold once and unlocks the next level. From level 2 on the
        // targets are spread over the map: even the bot roams for half a minute.
        // A set-piece level is an errand (a rescue, an escape, a chase), not a hunt over the map.
        const bool setPiece =
            app.engine().findPath("Levels/Level_" + std::string(level < 10 ? "0" : "") +
                                  std::to_string(level) + "/SetPiece") != nullptr;
        if (r.outcome == bot::Outcome::Won) {
            if (level >= 2 && !setPiece) {
                EXPECT_GE(r.gameTime, 30.0f) << "level " << level;
            }
            EXPECT_GE(r.gold, 500) << "level " << level;
            EXPECT_EQ(app.state().gameData.GetCurrentChaselevel(), level == 0 ? 2 : 1)
                << "level " << level;
        }
        std::printf("level %2d: won %d in %6.1f s of game time, health %6.1f, gold %5d, fire %d\n",
                    level, r.outcome == bot::Outcome::Won, r.gameTime, r.health, r.gold,
                    r.fireAttacks);
    }
    log::setStderrEnabled(true);
}

TEST(LevelBot, StandingStillOnLevelZeroLosesWithThePanelUp103SecondsAfterConfirming) {
    log::setStderrEnabled(false);
    GameApp app(freshOptions());
    bot::BotOptions o;
    o.level = 0;
    o.standStill = true;
    o.frameLength = frameLength();
    const bot::BotResult r = bot::playLevel(app, o);
    log::setStderrEnabled(true);
    ASSERT_EQ(r.outcome, bot::Outcome::Lost);
    ASSERT_GE(r.confirmedAt, 0);
    EXPECT_NEAR(r.panelAt - r.confirmedAt, 103.0, 2.5 * o.frameLength);
    EXPECT_EQ(r.targetsLeft, 2);
    EXPECT_LE(r.health, 0);
}

TEST(LevelBot, SameSeedReplaysToTheSameStateHash) {
    log::setStderrEnabled(false);
    auto run = [](std::uint32_t seed) {
        GameApp app(freshOptions(seed));
        bot::BotOptions o;
        o.level = 9;
        o.frameLength = frameLength();
        return bot::playLevel(app, o);
    };
    const bot::BotResult a = run(7);
    const bot::BotResult b = run(7);
    log::setStderrEnabled(true);
    EXPECT_EQ(a.outcome, bot::Outcome::Won);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.stateHash, b.stateHash);
    EXPECT_NE(a.stateHash, 0u);
}

}  // namespace
}  // namespace jb::game
