#pragma once
// The ad-network SDKs the game talks to, one interface per network, with only the operations
// the game uses. The engine holds one implementation of each (AdNetworks, an engine extension);
// the default is the simulated set of SimulatedAds.h, which never opens a connection.
//
// Contracts every implementation keeps:
// - Game thread only. Calls return at once; load results, show results and events are
//   delivered later, on the game thread, from the frame loop (never from inside the call that
//   caused them).
// - At most one full-screen ad (interstitial or rewarded video) shows at a time; showing while
//   another one is on screen, or showing what is not loaded, shows nothing.
// - Identifiers and keys given to an SDK are never written to the log.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace jb {

class Engine;

/// Which network, in the order the game's priority numbers use.
enum class AdNetworkId { Chartboost = 0, AdMob = 1, UnityAds = 2, AppLovin = 3 };
inline constexpr int kAdNetworkCount = 4;

/// "Chartboost", "AdMob", "Unity Ads", "AppLovin".
const char* adNetworkDisplayName(AdNetworkId id);
/// Settings name: "chartboost", "admob", "unityads", "applovin".
const char* adNetworkKey(AdNetworkId id);

/// Outcome of a shown full-screen ad.
enum class AdShowResult { Failed, Skipped, Finished };

// --- Chartboost -----------------------------------------------------------------------------

class ChartboostSdk {
public:
    virtual ~ChartboostSdk() = default;
    /// True when an interstitial is cached at this location and ready to show.
    virtual bool hasInterstitial(std::string_view location) = 0;
    /// Shows the cached interstitial of this location; nothing when none is cached.
    virtual void showInterstitial(std::string_view location) = 0;
    /// Starts caching an interstitial at this location (nothing when one is cached or loading).
    virtual void cacheInterstitial(std::string_view location) = 0;
};

// --- AdMob ----------------------------------------------------------------------------------

/// Banner positions, by the same names the game's configuration uses.
enum class AdMobPosition { Bottom, Top, TopLeft, TopRight, BottomLeft, BottomRight, Center };
/// Banner sizes, by the same names the game's configuration uses.
enum class AdMobSize { Banner, SmartBanner, MediumRectangle, IABBanner, Leaderboard };

/// A banner or interstitial made by the SDK; 0 is none. A destroyed handle stays invalid.
using AdMobHandle = std::uint32_t;

/// Event handlers of one banner or interstitial; any may be empty.
struct AdMobListener {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leftApplication;
};

/// What an ad request carries.
struct AdMobRequest {
    /// Devices registered as test devices (the SDK serves test ads to them).
    std::string testDevice;
};

class AdMobSdk {
public:
    virtual ~AdMobSdk() = default;
    virtual void initialize(std::string_view appId) = 0;
    /// A banner for a unit id; it shows once loaded, until hidden or destroyed.
    virtual AdMobHandle createBanner(std::string_view unitId, AdMobSize size,
                                     AdMobPosition position) = 0;
    virtual AdMobHandle createInterstitial(std::string_view unitId) = 0;
    virtual void setListener(AdMobHandle ad, AdMobListener listener) = 0;
    virtual void load(AdMobHandle ad, const AdMobRequest& request) = 0;
    /// True when an interstitial has loaded and was not shown yet.
    virtual bool isLoaded(AdMobHandle ad) const = 0;
    /// Shows a loaded interstitial, or a hidden banner again.
    virtual void show(AdMobHandle ad) = 0;
    virtual void hide(AdMobHandle ad) = 0;
    virtual void destroy(AdMobHandle ad) = 0;
};

// --- Unity Ads ------------------------------------------------------------------------------

class UnityAdsSdk {
public:
    /// The placement used when none is named.
    static constexpr const char* kDefaultPlacement = "video";

    virtual ~UnityAdsSdk() = default;
    /// Starts the service; placements then load on their own and reload after each show.
    virtual void initialize(std::string_view gameId, bool testMode) = 0;
    /// True when the placement (empty: the default one) has an ad ready.
    virtual bool isReady(std::string_view placement = {}) = 0;
    /// Shows the placement (empty: the default one); onResult, when given, hears the outcome
    /// once (Failed at once, in the next frame, when nothing could be shown).
    virtual void show(std::string_view placement,
                      std::function<void(AdShowResult)> onResult = {}) = 0;
};

// --- AppLovin -------------------------------------------------------------------------------

class AppLovinSdk {
public:
    virtual ~AppLovinSdk() = default;
    virtual void setSdkKey(std::string_view key) = 0;
    virtual void initializeSdk() = 0;
    /// Names the scene object that receives SDK events: each event text is passed to the
    /// operation "onAppLovinEventReceived" of that object's components.
    virtual void setUnityAdListener(std::string_view objectName) = 0;

    virtual void preloadInterstitial() = 0;
    virtual bool hasPreloadedInterstitial() = 0;
    virtual void showInterstitial() = 0;

    /// Starts loading a rewarded video ("LOADFAILED" is sent when the load fails).
    virtual void loadRewardedInterstitial() = 0;
    virtual bool isIncentInterstitialReady() = 0;
    virtual void showRewardedInterstitial() = 0;

    /// Shows the banner centred horizontally at the bottom of the screen.
    virtual void showBannerBottomCenter() = 0;
    virtual void hideBanner() = 0;
};

// --- The engine's set ---------------------------------------------------------------------

/// The SDK implementations of one run of the app (an engine extension).
class AdNetworks {
public:
    AdNetworks(ChartboostSdk& chartboost, AdMobSdk& admob, UnityAdsSdk& unityAds,
               AppLovinSdk& appLovin)
        : chartboost_(&chartboost), admob_(&admob), unityAds_(&unityAds), appLovin_(&appLovin) {}

    ChartboostSdk& chartboost() { return *chartboost_; }
    AdMobSdk& admob() { return *admob_; }
    UnityAdsSdk& unityAds() { return *unityAds_; }
    AppLovinSdk& appLovin() { return *appLovin_; }

    /// Puts other implementations in place (a real SDK binding, a recording wrapper in tests);
    /// they must outlive the engine's use of them.
    void use(ChartboostSdk& chartboost, AdMobSdk& admob, UnityAdsSdk& unityAds,
             AppLovinSdk& appLovin) {
        chartboost_ = &chartboost;
        admob_ = &admob;
        unityAds_ = &unityAds;
        appLovin_ = &appLovin;
    }

private:
    ChartboostSdk* chartboost_;
    AdMobSdk* admob_;
    UnityAdsSdk* unityAds_;
    AppLovinSdk* appLovin_;
};

/// The engine's networks; installs the simulated set with default settings when none is there.
AdNetworks& adNetworks(Engine& engine);

}  // namespace jb
