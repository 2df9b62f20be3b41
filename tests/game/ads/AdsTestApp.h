/*
 * Builds a whole app from settings and lets a test drive it by hand: time moves on only when the
 * test runs frames. The accessors look up services through the app's one engine on each call, so
 * they hold no state of their own. A test typically advances time, then compares the shown and
 * load totals.
 */
#pragma once
// A fresh app run with scripted ad networks and a reachable network, objects built in code.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/services/ConnectivityProbe.h"
#include "engine/services/Device.h"
#include "engine/services/SimulatedAds.h"
#include "game/ads/AdsState.h"
#include "game/app/GameApp.h"
#include "game/core/AppState.h"

namespace jb::game::testing {

inline constexpr float kFrame = 0.02f;

// Extra settings are applied last, so a test can replace either default here, such as the network
// state.
inline AppOptions adsAppOptions(std::vector<std::pair<std::string, std::string>> extra) {
    AppOptions o = AppOptions::throwaway();
    o.settings.set("ads.mode", "scripted");
    o.settings.set("device.network", "online");
    for (auto& [k, v] : extra) o.settings.set(k, v);
    return o;
}

struct AdsTestApp {
    GameApp app;

    explicit AdsTestApp(std::vector<std::pair<std::string, std::string>> settings = {})
        : app(adsAppOptions(std::move(settings))) {}

    Engine& engine() { return app.engine(); }
    // Needs a SimulatedAds in the engine, as the result is dereferenced directly; both totals
    // below rely on it too.
    SimulatedAds& sim() { return *SimulatedAds::find(engine()); }
    AdNetworks& ads() { return adNetworks(engine()); }
    AdsState& state() { return adsState(engine()); }
    AppState& appState() { return app.state(); }
    Device& device() { return *engine().extension<Device>(); }
    ConnectivityProbe& probe() { return *engine().extension<ConnectivityProbe>(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine().tick(kFrame);
    }
    // Rounds to the nearest whole frame: 0.5 s gives 25. Without the added half, a quotient just
    // under 25 would be cut to 24.
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }
    /// Loads an empty scene (added to the build list on first use): only objects kept across
    /// loads stay.
    void loadEmptyScene() {
        int index = engine().sceneIndex("AdsTestEmpty");
        if (index < 0)
            index = engine().addScene(
                {"AdsTestEmpty", {}, [](Engine&, SceneContent&, std::string&) { return true; }});
        engine().loadScene(index);
    }
    // Assumes network ids run from 0 to kAdNetworkCount - 1 without gaps.
    int shownTotal() {
        int n = 0;
        for (int i = 0; i < kAdNetworkCount; ++i)
            n += sim().shownCount(static_cast<AdNetworkId>(i));
        return n;
    }
    int loadTotal() {
        int n = 0;
        for (int i = 0; i < kAdNetworkCount; ++i) n += sim().loadCount(static_cast<AdNetworkId>(i));
        return n;
    }
};

}  // namespace jb::game::testing
