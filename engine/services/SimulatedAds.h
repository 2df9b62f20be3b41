#pragma once
// Simulated ad networks: the default implementation of every SDK of AdNetworks.h. Nothing
// leaves the machine; ads are records that the desktop app draws as overlays and that scripts
// and tests drive. An engine extension and a System (install()).
//
// Two modes (setting ads.mode):
//   simulated  loads finish after the network's load delay, filled with the network's fill
//              rate (seeded, so runs repeat); a shown ad plays for ads.show_seconds and then
//              finishes, unless the player closes it earlier (closeCurrent).
//   scripted   nothing happens on its own: loads wait for makeReady() or failLoads(), a shown
//              ad waits for finish(), skip() or fail(). Tests and the headless runner use it.
//
// Settings (each optional; a bad value is logged and the default kept):
//   ads.mode                  simulated | scripted                          (simulated)
//   ads.seed                  fill-rate draws                               (1)
//   ads.show_seconds          how long a shown ad plays                     (5)
//   ads.close_after           seconds before the close/skip button appears  (3)
//   ads.<net>.fill_rate       0..1, share of loads that get an ad           (1)
//   ads.<net>.load_delay      seconds a load takes                          (1)
//   ads.<net>.failure         none | load (every load fails) | show (every show fails) (none)
// with <net> one of chartboost, admob, unityads, applovin.
//
// Time: ads count real (unscaled) time, so they play while the game is paused. Results and
// events are queued and delivered at the end of a frame, on the game thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Random.h"
#include "engine/scene/Engine.h"
#include "engine/services/AdNetworks.h"

namespace jb {

class Settings;

enum class AdMode { Simulated, Scripted };
enum class AdFailure { None, Load, Show };
enum class AdKind { Interstitial, Rewarded, Banner };

/// Behaviour of one simulated network.
struct SimNetworkConfig {
    float fillRate = 1;
    float loadDelay = 1;
    AdFailure failure = AdFailure::None;
};

/// A full-screen ad on screen.
struct ShownAd {
    AdNetworkId network;
    AdKind kind;
    /// Placement, location or unit the ad was loaded for.
    std::string placement;
    /// Real seconds since it appeared.
    double elapsed = 0;
};

/// A banner on screen.
struct ShownBanner {
    AdNetworkId network;
    /// AdMobPosition as int (AppLovin's banner reports Bottom).
    int position = 0;
    /// AdMobSize as int (AppLovin's banner reports Banner).
    int size = 0;
};

class SimulatedAds final : public System {
public:
    static constexpr float kDefaultShowSeconds = 5;
    static constexpr float kDefaultCloseAfter = 3;
    /// Reward amount carried by the simulated AppLovin reward event.
    static constexpr int kAppLovinRewardAmount = 10;

    explicit SimulatedAds(Engine& engine);
    ~SimulatedAds() override;
    SimulatedAds(const SimulatedAds&) = delete;
    SimulatedAds& operator=(const SimulatedAds&) = delete;

    /// Adds the simulated networks (and the AdNetworks extension pointing at them) unless they
    /// are there, applies settings and returns them.
    static SimulatedAds& install(Engine& engine, const Settings& settings);
    /// The engine's simulated networks, or null when another implementation is installed.
    static SimulatedAds* find(Engine& engine);
    /// Reads the ads.* settings listed above.
    void applySettings(const Settings& settings);

    AdMode mode() const { return mode_; }
    void setMode(AdMode mode) { mode_ = mode; }
    SimNetworkConfig& config(AdNetworkId id) { return configs_[static_cast<int>(id)]; }
    float showSeconds() const { return showSeconds_; }
    float closeAfter() const { return closeAfter_; }

    // --- What is on screen --------------------------------------------------------------------

    /// The full-screen ad on screen, if any.
    std::optional<ShownAd> current() const;
    /// Seconds until the current ad finishes on its own (simulated mode), else 0.
    float remainingSeconds() const;
    /// True once the current ad has been on screen for close_after seconds.
    bool canClose() const;
    /// The player's close or skip button: a rewarded video that has not played to its end is
    /// skipped, anything else is closed as finished. Refused (false) before canClose().
    bool closeCurrent();
    std::vector<ShownBanner> banners() const;

    // --- Scripted control (any mode) ----------------------------------------------------------

    /// Makes the network's ads ready: its pending loads (or, with a placement, that placement's
    /// unit, created when unknown) complete filled. Returns how many units became ready.
    int makeReady(AdNetworkId id, std::string_view placement = {});
    /// Fails the network's pending loads; returns how many.
    int failLoads(AdNetworkId id);
    /// Ends the current full-screen ad with this result; false when none is on screen.
    bool endCurrent(AdShowResult result);
    bool finish() { return endCurrent(AdShowResult::Finished); }
    bool skip() { return endCurrent(AdShowResult::Skipped); }
    bool fail() { return endCurrent(AdShowResult::Failed); }

    /// Counts per network of show calls that put an ad on screen (for tests and reports).
    int shownCount(AdNetworkId id) const { return shown_[static_cast<int>(id)]; }
    /// Counts per network of load requests started.
    int loadCount(AdNetworkId id) const { return loads_[static_cast<int>(id)]; }

    void endFrame() override;

    struct Unit;

private:
    friend class SimChartboost;
    friend class SimAdMob;
    friend class SimUnityAds;
    friend class SimAppLovin;

    Unit& unit(AdNetworkId id, AdKind kind, std::string_view key);
    Unit* findUnit(AdNetworkId id, std::string_view key);
    void startLoad(Unit& u);
    void completeLoad(Unit& u, bool filled, const std::string& message);
    bool isReady(const Unit& u) const;
    /// Puts a ready unit on screen; false (and the unit's show-failed path) when it cannot.
    bool showUnit(Unit& u);
    void post(std::function<void()> event);
    void sendAppLovinEvent(std::string text);

    Engine& engine_;
    AdMode mode_ = AdMode::Simulated;
    float showSeconds_ = kDefaultShowSeconds;
    float closeAfter_ = kDefaultCloseAfter;
    SimNetworkConfig configs_[kAdNetworkCount];
    Random random_;
    std::vector<std::unique_ptr<Unit>> units_;
    Unit* current_ = nullptr;
    double currentElapsed_ = 0;
    std::vector<std::function<void()>> queue_;
    std::string appLovinReceiver_;
    int shown_[kAdNetworkCount] = {};
    int loads_[kAdNetworkCount] = {};
    std::unique_ptr<ChartboostSdk> chartboost_;
    std::unique_ptr<AdMobSdk> admob_;
    std::unique_ptr<UnityAdsSdk> unityAds_;
    std::unique_ptr<AppLovinSdk> appLovin_;
};

/// "simulated"/"scripted" and "none"/"load"/"show" parsing; nullopt when unknown.
std::optional<AdMode> parseAdMode(std::string_view text);
std::optional<AdFailure> parseAdFailure(std::string_view text);
/// Network by settings key or display name, case-insensitive ("admob", "Unity Ads", "unity").
std::optional<AdNetworkId> parseAdNetwork(std::string_view text);

}  // namespace jb
