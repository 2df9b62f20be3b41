/*
 * Adds the "ad" script command, which steers and checks the simulated ad networks from a test
 * script. The first argument picks the action, and the argument count is matched along with it, so
 * a known word with too many or too few arguments ends up as an unknown form. Problems are
 * reported through the command context's fail.
 */
#include "app/headless/AdCommands.h"

#include <ostream>

#include "app/headless/ScriptRunner.h"
#include "engine/scene/Engine.h"
#include "engine/services/SimulatedAds.h"
#include "game/ads/AdsState.h"

namespace jb::headless {

namespace {

const char* kindName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::Banner:
            return "banner";
    }
    return "?";
}

// Looks up the simulation on each call and fails the command when the engine has none. The first
// argument is read without a check, so the command has to be registered with a minimum of one.
void runAd(Engine& engine, CommandContext& ctx) {
    SimulatedAds* sim = SimulatedAds::find(engine);
    if (sim == nullptr) {
        ctx.fail("the ad networks are not the simulated ones");
        return;
    }
    const std::string& sub = ctx.args[0];
    const std::size_t n = ctx.args.size();
    // Reports a missing or unknown name itself and returns nothing, so callers simply skip their
    // action and must not fail a second time.
    auto network = [&](std::size_t i) -> std::optional<AdNetworkId> {
        if (i >= n) {
            ctx.fail("ad " + sub + ": missing network (chartboost, admob, unityads, applovin)");
            return std::nullopt;
        }
        auto id = parseAdNetwork(ctx.args[i]);
        if (!id) ctx.fail("ad " + sub + ": unknown network \"" + ctx.args[i] + "\"");
        return id;
    };
    if (sub == "mode" && n == 2) {
        if (auto m = parseAdMode(ctx.args[1]))
            sim->setMode(*m);
        else
            ctx.fail("ad mode: expected simulated or scripted");
    } else if (sub == "ready" && (n == 2 || n == 3)) {
        if (auto id = network(1)) {
            // The placement is optional; an empty string is passed without one. Zero loads made
            // ready is a failure, so a script notices when it runs ahead of the loading.
            const int made = sim->makeReady(*id, n == 3 ? ctx.args[2] : std::string());
            if (made == 0) ctx.fail("ad ready: nothing was loading at " + ctx.args[1]);
        }
    } else if (sub == "fail-load" && n == 2) {
        if (auto id = network(1)) sim->failLoads(*id);
    } else if ((sub == "finish" || sub == "skip" || sub == "fail") && n == 1) {
        const AdShowResult r = sub == "finish" ? AdShowResult::Finished
                               : sub == "skip" ? AdShowResult::Skipped
                                               : AdShowResult::Failed;
        if (!sim->endCurrent(r)) ctx.fail("ad " + sub + ": no ad is on screen");
    } else if (sub == "close" && n == 1) {
        if (!sim->closeCurrent())
            ctx.fail("ad close: no ad on screen, or its button not shown yet");
    } else if (sub == "expect-showing" && n == 2) {
        const auto cur = sim->current();
        // "none" is handled before the name is parsed, since it would otherwise be looked up as a
        // network.
        if (ctx.args[1] == "none") {
            if (cur)
                ctx.fail(std::string("ad expect-showing: ") + adNetworkDisplayName(cur->network) +
                         " is on screen");
        } else if (auto id = network(1)) {
            // Having no ad on screen also fails here, and the message then says "none".
            if (!cur || cur->network != *id)
                ctx.fail("ad expect-showing: expected " + std::string(adNetworkDisplayName(*id)) +
                         ", on screen: " + (cur ? adNetworkDisplayName(cur->network) : "none"));
        }
    } else if ((sub == "on" || sub == "off") && n == 1) {
        // Switches the game's own ad state, not the simulation; even so, the command needs the
        // simulation to be present.
        game::adsState(engine).AdsOn = sub == "on";
    } else if (sub == "print" && n == 1) {
        if (const auto cur = sim->current())
            ctx.out << "ad: " << adNetworkDisplayName(cur->network) << " " << kindName(cur->kind)
                    << " " << cur->placement << " for " << cur->elapsed << " s\n";
        else
            ctx.out << "ad: none\n";
        // Banners are listed apart from the current ad, so they are printed even after "ad: none".
        for (const ShownBanner& b : sim->banners())
            ctx.out << "banner: " << adNetworkDisplayName(b.network) << "\n";
    } else {
        ctx.fail("ad: unknown form; see --help");
    }
}

}  // namespace

// The command keeps a reference to the engine, which therefore has to outlive every run of it.
void addAdCommands(ScriptRunner& runner, Engine& engine) {
    runner.addCommand(
        "ad",
        {"ad WHAT [ARGS]",
         "simulated ad networks: ready NET [PLACEMENT], fail-load NET, finish, skip, fail, "
         "close, expect-showing NET|none, on|off (scheduling), mode simulated|scripted, print",
         1, 3, false, [&engine](CommandContext& ctx) { runAd(engine, ctx); }});
}

}  // namespace jb::headless
