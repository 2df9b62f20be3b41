#pragma once
// Device services of one run of the app: graphics quality, screen size, sleep time-out, quit
// requests, the app's package identifier, opening external addresses (store pages) and
// network reachability. An engine extension (Device::install); game thread only.
//
// Settings read by applySettings (see Settings.h), each optional:
//
//     device.package_id   the app's package identifier            (default com.jawbreak.game)
//     device.store_url    store-page address template; "{id}" is replaced by the URL-encoded
//                         identifier, and a template without "{id}" gets it appended
//                                                                 (default
//                                                                 market://details?id={id})
//     device.url_schemes  comma-separated schemes openUrl accepts (default http,https,market)
//     device.url_opener   program that opens an address           (default xdg-open)
//     device.network      auto | online | mobile | offline        (default auto)
//     device.developer_url  the maker's developer page in the store (default
//                         market://search?q=pub:Jawbreak+Games)
//     device.more_games_url the maker's page of other games (default
//                         market://dev?id=Jawbreak+Games)
//
// A bad value is logged as an error and the previous value stays.
//
// Opening addresses. openUrl checks the address (printable ASCII, at most kMaxUrlBytes, a
// scheme from the allowed list) and refuses anything else with a logged error. In headless
// mode, the default, it only logs the address and records it; otherwise it starts the opener
// program with the address as its only argument through posix_spawnp (an argument vector:
// no shell ever sees the address) and does not wait for it.
//
// Reachability. "online", "mobile" and "offline" fix the answer (tests and scripted runs use
// them). "auto" answers from the machine's network interfaces: reachable through the local
// network when some interface other than loopback is up and has an address. It never opens a
// connection, so "reachable" means "could be", not "is".

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace jb {

class Engine;
class Settings;

/// Whether the screen may dim and sleep while the app runs.
enum class SleepTimeout { SystemSetting, NeverSleep };

/// How the device can reach the internet.
enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierData,
    ReachableViaLocalAreaNetwork
};

/// Where the reachability answer comes from.
enum class ReachabilityMode { Auto, Online, Mobile, Offline };

/// "auto", "online", "mobile", "offline".
const char* reachabilityModeName(ReachabilityMode mode);
/// Parses a mode name (exact, lower case); nullopt when unknown.
std::optional<ReachabilityMode> parseReachabilityMode(std::string_view name);

class Device {
public:
    static constexpr int kMinQualityLevel = 0;
    static constexpr int kMaxQualityLevel = 2;
    static constexpr int kDefaultScreenWidth = 1280;
    static constexpr int kDefaultScreenHeight = 720;
    static constexpr int kMaxScreenSide = 16384;
    static constexpr std::size_t kMaxUrlBytes = 2048;
    static constexpr std::size_t kMaxOpenedUrlsKept = 64;
    static constexpr const char* kDefaultPackageId = "com.jawbreak.game";
    static constexpr const char* kDefaultStoreUrl = "market://details?id={id}";
    static constexpr const char* kDefaultUrlSchemes = "http,https,market";
    static constexpr const char* kDefaultUrlOpener = "xdg-open";

    static constexpr const char* kKeyPackageId = "device.package_id";
    static constexpr const char* kKeyStoreUrl = "device.store_url";
    static constexpr const char* kKeyUrlSchemes = "device.url_schemes";
    static constexpr const char* kKeyUrlOpener = "device.url_opener";
    static constexpr const char* kKeyNetwork = "device.network";
    static constexpr const char* kKeyDeveloperUrl = "device.developer_url";
    static constexpr const char* kKeyMoreGamesUrl = "device.more_games_url";
    static constexpr const char* kDefaultDeveloperUrl = "market://search?q=pub:Jawbreak+Games";
    static constexpr const char* kDefaultMoreGamesUrl = "market://dev?id=Jawbreak+Games";

    Device();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    /// Adds a Device to the engine unless one is there, applies settings to it and returns it.
    static Device& install(Engine& engine, const Settings& settings);
    /// Reads the device.* settings listed above.
    void applySettings(const Settings& settings);

    // --- Graphics quality ---------------------------------------------------------------------

    int qualityLevel() const { return quality_; }
    /// Sets the level, clamped to 0..2; listeners hear of it only when the level changes.
    void setQualityLevel(int level);
    using QualityListener = std::function<void(int level)>;
    /// Adds a listener called with the new level after each change; returns an id.
    int addQualityListener(QualityListener listener);
    void removeQualityListener(int id);

    // --- Screen -------------------------------------------------------------------------------

    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    /// Set by the app when its window or surface changes; sizes outside 1..kMaxScreenSide are
    /// refused with an error.
    void setScreenSize(int width, int height);
    SleepTimeout sleepTimeout() const { return sleepTimeout_; }
    /// The desktop app keeps the screen saver off while this is NeverSleep.
    void setSleepTimeout(SleepTimeout timeout) { sleepTimeout_ = timeout; }

    // --- Quitting -----------------------------------------------------------------------------

    /// Asks the app to quit; the app's loop ends after the current frame.
    void requestQuit();
    bool quitRequested() const { return quitRequested_; }

    // --- Identity -----------------------------------------------------------------------------

    const std::string& packageId() const { return packageId_; }
    /// An empty identifier is refused with an error.
    void setPackageId(std::string id);

    // --- External addresses -------------------------------------------------------------------

    /// Headless mode (the default) logs and records addresses instead of opening them. The
    /// desktop app turns it off.
    bool headless() const { return headless_; }
    void setHeadless(bool headless) { headless_ = headless; }

    /// Opens an address (see the top of this file). True when it was accepted: logged in
    /// headless mode or handed to the opener; false (error logged) when refused or the opener
    /// could not be started.
    bool openUrl(std::string_view url);
    /// Opens the store page of a package identifier (storePageUrl). An empty identifier is
    /// refused with an error.
    bool openStorePage(std::string_view packageId);
    /// The store-page address of a package identifier: the template with "{id}" replaced by
    /// the URL-encoded identifier (or the identifier appended when the template has no "{id}").
    std::string storePageUrl(std::string_view packageId) const;
    /// Addresses accepted by openUrl, oldest first (the last kMaxOpenedUrlsKept).
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    /// The maker's developer page and its page of other games (settings of the build).
    const std::string& developerPageUrl() const { return developerUrl_; }
    const std::string& moreGamesUrl() const { return moreGamesUrl_; }
    /// False (error logged, old address kept) when openUrl would refuse the address.
    bool setDeveloperPageUrl(std::string url);
    bool setMoreGamesUrl(std::string url);

    const std::string& storeUrlTemplate() const { return storeUrl_; }
    /// False (error logged, old template kept) when a page made from it would be refused.
    bool setStoreUrlTemplate(std::string urlTemplate);
    const std::vector<std::string>& allowedSchemes() const { return schemes_; }
    /// Scheme names (compared in lower case); false (error logged, list kept) when the list is
    /// empty or a name is not a scheme.
    bool setAllowedSchemes(std::vector<std::string> schemes);
    const std::string& urlOpener() const { return opener_; }
    /// The program started by openUrl (looked up on PATH unless it contains '/'). An empty name
    /// is refused with an error.
    void setUrlOpener(std::string program);
    /// Collects opener processes that have ended, logging any that failed; with wait, waits
    /// for all of them. Returns how many are still running.
    int reapOpeners(bool wait);

    /// Empty when openUrl would accept url, else the reason.
    std::string checkUrl(std::string_view url) const;
    /// Percent-encodes every byte outside the unreserved set A-Z a-z 0-9 - . _ ~ (upper-case
    /// hex digits).
    static std::string urlEncode(std::string_view text);

    // --- Network ------------------------------------------------------------------------------

    ReachabilityMode reachabilityMode() const { return reachabilityMode_; }
    void setReachabilityMode(ReachabilityMode mode) { reachabilityMode_ = mode; }
    /// The current answer (in auto mode a fresh look at the interfaces on every call).
    NetworkReachability internetReachability() const;
    /// True unless internetReachability() is NotReachable.
    bool isNetworkReachable() const {
        return internetReachability() != NetworkReachability::NotReachable;
    }
    /// True when some network interface other than loopback is up, running and has an IPv4
    /// or a non-link-local IPv6 address (getifaddrs; no connection is made).
    static bool hasActiveNetworkInterface();

private:
    struct Opener {
        pid_t pid;
        std::string program;
        std::string url;
    };

    int quality_ = kMinQualityLevel;
    std::map<int, QualityListener> qualityListeners_;
    int nextListenerId_ = 1;
    int screenWidth_ = kDefaultScreenWidth;
    int screenHeight_ = kDefaultScreenHeight;
    SleepTimeout sleepTimeout_ = SleepTimeout::SystemSetting;
    bool quitRequested_ = false;
    std::string packageId_ = kDefaultPackageId;
    bool headless_ = true;
    std::string storeUrl_ = kDefaultStoreUrl;
    std::string developerUrl_ = kDefaultDeveloperUrl;
    std::string moreGamesUrl_ = kDefaultMoreGamesUrl;
    std::vector<std::string> schemes_;
    std::string opener_ = kDefaultUrlOpener;
    std::vector<std::string> openedUrls_;
    std::vector<Opener> openers_;
    ReachabilityMode reachabilityMode_ = ReachabilityMode::Auto;
};

}  // namespace jb
