/*
 * Keeps one run's device state (quality level, screen size, quit flag, package identifier,
 * addresses) and answers two outward questions: can this address be opened, and is a network
 * there. Settings text comes in through applySettings and goes to the setters, which store a value
 * that passes their test or log an error and keep the old one. Store pages are built from a
 * template and go through openUrl, which checks the address, then logs it or hands it to another
 * program or the browser. Programs started that way are remembered as child processes and
 * collected later by reapOpeners, which openUrl and the destructor call without waiting.
 */
#include "engine/services/Device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Url.h"
#include "engine/scene/Engine.h"
#include "engine/services/Settings.h"

#if JB_PLATFORM_WEB
#include <emscripten.h>
#endif

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that the opener
// inherits this process's environment, such as its PATH and display variables.
extern char** environ;

namespace jb {
namespace {

constexpr std::string_view kIdPlaceholder = "{id}";

// Outside text echoed into the log: non-printable bytes as '?', cut to a readable length.
std::string printable(std::string_view s) {
    constexpr std::size_t kShown = 200;
    std::string out;
    for (char c : s.substr(0, kShown)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u >= 0x7f) ? '?' : c;
    }
    // The mark is added after the cut, so a 250-byte input gives 200 characters plus "...", 203 in
    // all.
    if (s.size() > kShown) out += "...";
    return out;
}

// A letter first, then letters, digits, '+', '-' or '.': "market" passes, "1http" and the empty
// string do not. The casts matter because the <cctype> functions are undefined for negative char
// values.
bool isSchemeName(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// Blank items vanish instead of becoming empty names: " HTTP, ,market" gives "http" and "market".
// Text with no names gives an empty list, which setAllowedSchemes refuses.
std::vector<std::string> splitSchemes(std::string_view text) {
    std::vector<std::string> out;
    while (true) {
        const std::size_t comma = text.find(',');
        // With no comma left, find gives npos and substr takes the whole rest, so the last item is
        // handled before the loop ends.
        std::string_view item = text.substr(0, comma);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (!item.empty()) out.push_back(lower(item));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

}  // namespace

const char* reachabilityModeName(ReachabilityMode mode) {
    switch (mode) {
        case ReachabilityMode::Auto:
            return "auto";
        case ReachabilityMode::Online:
            return "online";
        case ReachabilityMode::Mobile:
            return "mobile";
        case ReachabilityMode::Offline:
            return "offline";
    }
    // Reached only by a value outside the enumerators, for example one made by a cast.
    return "auto";
}

// Compares against reachabilityModeName instead of a second table, so parsing and printing cannot
// drift apart. A new mode must be added to this list as well as to the switch above.
std::optional<ReachabilityMode> parseReachabilityMode(std::string_view name) {
    for (ReachabilityMode m : {ReachabilityMode::Auto, ReachabilityMode::Online,
                               ReachabilityMode::Mobile, ReachabilityMode::Offline})
        if (name == reachabilityModeName(m)) return m;
    return std::nullopt;
}

Device::Device() : schemes_(splitSchemes(kDefaultUrlSchemes)) {}

Device::~Device() {
    // Collects the openers that have already ended but does not wait for the rest, so a browser
    // left open cannot hold up shutdown.
    reapOpeners(false);
}

// Settings are applied to an existing Device too. Keys missing from them leave its current values
// alone, so a second call changes only what it names.
Device& Device::install(Engine& engine, const Settings& settings) {
    Device* device = engine.extension<Device>();
    if (device == nullptr) device = &engine.emplaceExtension<Device>();
    device->applySettings(settings);
    return *device;
}

void Device::applySettings(const Settings& settings) {
    // Schemes first: the store template is checked against them.
    if (auto v = settings.get(kKeyUrlSchemes)) setAllowedSchemes(splitSchemes(*v));
    if (auto v = settings.get(kKeyPackageId)) setPackageId(*v);
    if (auto v = settings.get(kKeyStoreUrl)) setStoreUrlTemplate(*v);
    if (auto v = settings.get(kKeyUrlOpener)) setUrlOpener(*v);
    if (auto v = settings.get(kKeyDeveloperUrl)) setDeveloperPageUrl(*v);
    if (auto v = settings.get(kKeyMoreGamesUrl)) setMoreGamesUrl(*v);
    if (auto v = settings.get(kKeyNetwork)) {
        if (auto mode = parseReachabilityMode(*v))
            reachabilityMode_ = *mode;
        else
            log::error(std::string("Device: setting ") + kKeyNetwork + " = '" + printable(*v) +
                       "' is not one of auto, online, mobile, offline; keeping " +
                       reachabilityModeName(reachabilityMode_));
    }
}

bool Device::setDeveloperPageUrl(std::string url) {
    // The log entry gives the setting's name and the reason, not the address itself.
    if (const std::string why = checkUrl(url); !why.empty()) {
        log::error(std::string("Device: setting ") + kKeyDeveloperUrl + " refused: " + why);
        return false;
    }
    developerUrl_ = std::move(url);
    return true;
}

bool Device::setMoreGamesUrl(std::string url) {
    if (const std::string why = checkUrl(url); !why.empty()) {
        log::error(std::string("Device: setting ") + kKeyMoreGamesUrl + " refused: " + why);
        return false;
    }
    moreGamesUrl_ = std::move(url);
    return true;
}

// --- Quality -------------------------------------------------------------------------------------

void Device::setQualityLevel(int level) {
    // Clamping comes before the comparison: asking for 5 at level 2 gives 2 again, so nobody is
    // told.
    const int clamped = std::clamp(level, kMinQualityLevel, kMaxQualityLevel);
    if (clamped == quality_) return;
    quality_ = clamped;
    // A copy, so listeners may add or remove listeners while being told.
    const auto listeners = qualityListeners_;
    // The look-up in the live map skips a listener that an earlier one removed during this round.
    // A listener added during the round is not in the copy and first hears of the next change.
    for (const auto& [id, fn] : listeners)
        if (qualityListeners_.count(id) != 0) fn(clamped);
}

int Device::addQualityListener(QualityListener listener) {
    // Identifiers count up from 1 and are not reused, so an old one cannot remove a newer
    // listener. The map is ordered by them, so listeners are called in the order they were added.
    const int id = nextListenerId_++;
    qualityListeners_.emplace(id, std::move(listener));
    return id;
}

void Device::removeQualityListener(int id) {
    qualityListeners_.erase(id);
}

// --- Screen, quit, identity ----------------------------------------------------------------------

void Device::setScreenSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) {
        log::error("Device: screen size " + std::to_string(width) + "x" + std::to_string(height) +
                   " refused");
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

void Device::requestQuit() {
    // Repeated requests log only once.
    if (!quitRequested_) log::info("Device: quit requested");
    quitRequested_ = true;
}

void Device::setPackageId(std::string id) {
    if (id.empty()) {
        log::error("Device: empty package identifier refused; keeping '" + packageId_ + "'");
        return;
    }
    packageId_ = std::move(id);
}

// --- External addresses --------------------------------------------------------------------------

std::string Device::urlEncode(std::string_view text) {
    return percentEncode(text);
}

std::string Device::checkUrl(std::string_view url) const {
    // The rules are built on each call from the current scheme list, so a changed list takes
    // effect at the next check, also for addresses stored earlier.
    return jb::checkUrl(url, UrlRules{kMaxUrlBytes, schemes_, false});
}

bool Device::openUrl(std::string_view url) {
    reapOpeners(false);
    const std::string problem = checkUrl(url);
    if (!problem.empty()) {
        // A refused address may hold any bytes, hence printable here; the later messages use the
        // address as it is because it has passed checkUrl.
        log::error("Device: refused to open '" + printable(url) + "': " + problem);
        return false;
    }
    // An owned copy, because a string_view need not end in a null and the argument vector needs
    // writable, null-terminated text.
    std::string address(url);
    if (headless_) {
        log::info("Device: open URL " + address + " (headless: not launched)");
    } else {
#if JB_PLATFORM_WEB
        // In a browser the page opens the address in a new tab (no process to start); without
        // a window (Node) there is nowhere to open it.
        const int opened = EM_ASM_INT(
            {
                if (typeof window == 'undefined') return 0;
                window.open(UTF8ToString($0), '_blank', 'noopener');
                return 1;
            },
            address.c_str());
        if (opened == 0) {
            log::error("Device: no browser window to open " + address + " in");
            return false;
        }
        log::info("Device: opening URL " + address + " in a new tab");
#else
        // An argument vector, never a shell: the address reaches the opener as one argument
        // whatever characters it holds.
        std::string program = opener_;
        char* argv[] = {program.data(), address.data(), nullptr};
        pid_t pid = 0;
        // The error number is the return value; errno is not used. Some systems report a program
        // that cannot be run only through the child's exit status 127, which reapOpeners logs
        // later.
        const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
        if (rc != 0) {
            log::error("Device: cannot start '" + opener_ + "' to open " + address + ": " +
                       std::strerror(rc));
            return false;
        }
        log::info("Device: opening URL " + address);
        // The name and address are copied for the message reapOpeners writes if this child fails.
        // The address is still needed below, so it is moved only there.
        openers_.push_back({pid, program, address});
#endif
    }
    openedUrls_.push_back(std::move(address));
    // The 65th address pushes out the oldest.
    if (openedUrls_.size() > kMaxOpenedUrlsKept) openedUrls_.erase(openedUrls_.begin());
    return true;
}

std::string Device::storePageUrl(std::string_view packageId) const {
    const std::string encoded = urlEncode(packageId);
    std::string url = storeUrl_;
    std::size_t at = url.find(kIdPlaceholder);
    if (at == std::string::npos) return url + encoded;
    while (at != std::string::npos) {
        url.replace(at, kIdPlaceholder.size(), encoded);
        // The search goes on behind the inserted text, so what was just put in is not scanned
        // again and every placeholder of the template is replaced once.
        at = url.find(kIdPlaceholder, at + encoded.size());
    }
    return url;
}

bool Device::openStorePage(std::string_view packageId) {
    if (packageId.empty()) {
        log::error("Device: no package identifier to open a store page for");
        return false;
    }
    return openUrl(storePageUrl(packageId));
}

bool Device::setStoreUrlTemplate(std::string urlTemplate) {
    const std::string previous = std::exchange(storeUrl_, std::move(urlTemplate));
    const std::string problem = checkUrl(storePageUrl("x"));
    if (!problem.empty()) {
        log::error("Device: store page template '" + printable(storeUrl_) +
                   "' refused: " + problem + "; keeping '" + previous + "'");
        storeUrl_ = previous;
        return false;
    }
    return true;
}

bool Device::setAllowedSchemes(std::vector<std::string> schemes) {
    if (schemes.empty()) {
        log::error("Device: empty URL scheme list refused; keeping " + joined(schemes_));
        return false;
    }
    // Works on the parameter, so one bad name rejects the whole list and schemes_ stays as it was.
    for (std::string& s : schemes) {
        s = lower(s);
        if (!isSchemeName(s)) {
            log::error("Device: '" + printable(s) + "' is not a URL scheme; keeping " +
                       joined(schemes_));
            return false;
        }
    }
    schemes_ = std::move(schemes);
    return true;
}

void Device::setUrlOpener(std::string program) {
    if (program.empty()) {
        log::error("Device: empty URL opener refused; keeping '" + opener_ + "'");
        return;
    }
    opener_ = std::move(program);
}

int Device::reapOpeners(bool wait) {
    for (auto it = openers_.begin(); it != openers_.end();) {
        int status = 0;
        pid_t r;
        do {
            // WNOHANG makes waitpid return 0 for a child still running. A signal can interrupt the
            // blocking form, which is then repeated.
            r = waitpid(it->pid, &status, wait ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        // Happens only without wait; with wait, every entry is erased and the result is 0.
        if (r == 0) {
            ++it;
            continue;
        }
        if (r > 0) {
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                log::error("Device: '" + it->program + "' failed to open " + it->url +
                           " (exit status " + std::to_string(WEXITSTATUS(status)) + ")");
            else if (WIFSIGNALED(status))
                log::error("Device: '" + it->program + "' was killed by signal " +
                           std::to_string(WTERMSIG(status)) + " while opening " + it->url);
        }
        // r < 0 (ECHILD: someone else reaped it, or SIGCHLD is ignored): nothing to collect.
        it = openers_.erase(it);
    }
    return static_cast<int>(openers_.size());
}

// --- Network -------------------------------------------------------------------------------------

bool Device::hasActiveNetworkInterface() {
#if JB_PLATFORM_WEB
    // No interface list in a browser: its own online state stands for it (Node, which has no
    // navigator before version 21, counts as online).
    return EM_ASM_INT({
               return (typeof navigator != 'undefined' && navigator.onLine == false) ? 0 : 1;
           }) != 0;
#else
    ifaddrs* list = nullptr;
    // A failed query counts as no network.
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    // The list has one entry per address, so an interface can appear several times; the first
    // suitable entry ends the search.
    for (const ifaddrs* a = list; a != nullptr && !found; a = a->ifa_next) {
        if (a->ifa_addr == nullptr) continue;
        const unsigned flags = a->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0)
            continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            found = true;
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            // Link-local IPv6 addresses (fe80::/10) are set up by the interface itself without any
            // router, so they say nothing about a way out.
            found = !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr);
        }
    }
    freeifaddrs(list);
    return found;
#endif
}

NetworkReachability Device::internetReachability() const {
    switch (reachabilityMode_) {
        case ReachabilityMode::Online:
            return NetworkReachability::ReachableViaLocalAreaNetwork;
        case ReachabilityMode::Mobile:
            return NetworkReachability::ReachableViaCarrierData;
        case ReachabilityMode::Offline:
            return NetworkReachability::NotReachable;
        case ReachabilityMode::Auto:
            break;
    }
    // Auto cannot tell carrier data from a local network: an active interface of either kind gives
    // the local-network answer. ReachableViaCarrierData comes only from the fixed Mobile mode.
    return hasActiveNetworkInterface() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                       : NetworkReachability::NotReachable;
}

}  // namespace jb
