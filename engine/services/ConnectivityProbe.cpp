/*
 * Tests whether a host answers by timing a non-blocking TCP connect, one check at a time. check()
 * records the start time and begins the connect; endFrame() then looks at the socket once per
 * frame until there is an answer or the time-out has passed, and finish() closes the socket and
 * runs the callback. pendingAnswer_ links the two halves: empty means the connect is still under
 * way, and a result known early waits there, so the callback runs from endFrame() and not from
 * inside check(). The web build fills it from the browser's state instead of a socket.
 */
#include "engine/services/ConnectivityProbe.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/base/CharConv.h"
#include "engine/base/Log.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"

namespace jb {

// An IPv6 address needs brackets because its own colons would be mistaken for the port separator:
// "::1:80" splits at the last colon and is then refused, as "::1" is not an IPv4 address.
std::optional<ProbeTarget> parseProbeTarget(std::string_view text) {
    ProbeTarget t;
    std::string_view portText;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return std::nullopt;
        t.host = std::string(text.substr(1, close - 1));
        t.ipv6 = true;
        portText = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        t.host = std::string(text.substr(0, colon));
        portText = text.substr(colon + 1);
    }
    unsigned port = 0;
    auto [p, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The number must use up the whole text, so "80x" fails, as do an empty port, 0 and 65536.
    if (portText.empty() || ec != std::errc() || p != portText.data() + portText.size() ||
        port == 0 || port > 65535)
        return std::nullopt;
    t.port = static_cast<std::uint16_t>(port);
    unsigned char buf[sizeof(in6_addr)];
    // The converted bytes are thrown away; this only proves that the host is numeric. check()
    // converts the same text again when it connects.
    if (inet_pton(t.ipv6 ? AF_INET6 : AF_INET, t.host.c_str(), buf) != 1) return std::nullopt;
    return t;
}

// Both limits are inclusive and the tighter one decides. With a time-out of 1000 ms a reply at 119
// ms passes and one at 120 ms fails; with 50 ms a reply at 60 ms fails. A time-out above 119 ms
// only lengthens the wait for a silent host.
bool probeVerdict(bool replied, double roundTripMs, double timeoutMs) {
    return replied && roundTripMs <= timeoutMs && roundTripMs <= ConnectivityProbe::kMaxRoundTripMs;
}

// The default address is dereferenced unchecked, so kDefaultAddress must stay parseable. A steady
// clock keeps changes of the system time out of the measurement.
ConnectivityProbe::ConnectivityProbe(Engine& engine)
    : engine_(engine), target_(*parseProbeTarget(kDefaultAddress)), now_([] {
          using namespace std::chrono;
          return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
      }) {}

// A check still running is dropped without calling its callback.
ConnectivityProbe::~ConnectivityProbe() {
    closeSocket();
    engine_.removeSystem(this);
}

ConnectivityProbe& ConnectivityProbe::install(Engine& engine, const Settings& settings) {
    ConnectivityProbe* p = engine.extension<ConnectivityProbe>();
    // A second install reuses the existing probe, so it is added as a system once and only its
    // settings change.
    if (p == nullptr) {
        p = &engine.emplaceExtension<ConnectivityProbe>(engine);
        engine.addSystem(p);
    }
    p->applySettings(settings);
    return *p;
}

void ConnectivityProbe::applySettings(const Settings& settings) {
    if (auto v = settings.get("probe.address")) setTarget(*v);
    if (auto v = settings.get("probe.timeout")) {
        double s = 0;
        auto [p, ec] = fromChars(v->data(), v->data() + v->size(), s);
        // Text after the number, zero and values above 60 are refused, and the earlier time-out
        // stays.
        if (ec == std::errc() && p == v->data() + v->size() && s > 0 && s <= 60)
            timeout_ = s;
        else
            log::error("Setting probe.timeout: expected seconds from 0 to 60, got \"" + *v + "\"");
    }
}

bool ConnectivityProbe::setTarget(std::string_view address) {
    auto t = parseProbeTarget(address);
    if (!t) {
        log::error("Probe address \"" + std::string(address) +
                   "\" is not a numeric host:port; keeping " + target_.host + ":" +
                   std::to_string(target_.port));
        return false;
    }
    // A running check has already begun its connect, so a new target counts from the next check
    // on.
    target_ = *t;
    return true;
}

bool ConnectivityProbe::check(Callback callback) {
    if (busy_) return false;
    busy_ = true;
    callback_ = std::move(callback);
    pendingAnswer_.reset();
    // Taken before the socket is made, so the measured time includes the set-up.
    startMs_ = now_();

#if JB_PLATFORM_WEB
    // A page cannot open a TCP connection: the browser's online state, through the device
    // service, is the answer (delivered at the frame's end like a reply).
    Device* device = engine_.extension<Device>();
    pendingAnswer_ =
        device != nullptr ? device->isNetworkReachable() : Device::hasActiveNetworkInterface();
    return true;
#else
    fd_ =
        ::socket(target_.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The check stays busy although it failed; endFrame() delivers the false and clears it.
    if (fd_ < 0) {
        log::warning(std::string("Connectivity probe: no socket: ") + std::strerror(errno));
        pendingAnswer_ = false;
        return true;
    }
    int rc = 0;
    if (target_.ipv6) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(target_.port);
        inet_pton(AF_INET6, target_.host.c_str(), &a.sin6_addr);
        rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(target_.port);
        inet_pton(AF_INET, target_.host.c_str(), &a.sin_addr);
        rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc == 0 || errno == ECONNREFUSED) {
        // Answered at once (loopback does this): the round trip is measured at delivery.
        pendingAnswer_ = true;
    } else if (errno != EINPROGRESS) {
        // EINPROGRESS leaves the answer empty for endFrame() to poll; another error, such as no
        // route to the host, is a final no.
        pendingAnswer_ = false;
    }
    return true;
#endif
}

void ConnectivityProbe::endFrame() {
    if (!busy_) return;
    // Read at the frame's end, so the time a reply waits for that moment counts as round trip.
    const double elapsed = now_() - startMs_;
    const double timeoutMs = timeout_ * 1000;
#if JB_PLATFORM_WEB
    // The browser's answer, held to the same time rule as a reply.
    finish(probeVerdict(pendingAnswer_.value_or(false), elapsed, timeoutMs));
#else
    if (!pendingAnswer_) {
        pollfd p{fd_, POLLOUT, 0};
        // A zero wait never blocks the frame. Poll also wakes for a failed connect, so SO_ERROR
        // has to tell success or refusal from other errors. The socket is looked at before the
        // time-out, but a late reply still fails the verdict.
        if (::poll(&p, 1, 0) > 0) {
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
            pendingAnswer_ = err == 0 || err == ECONNREFUSED;
        } else if (elapsed > timeoutMs) {
            pendingAnswer_ = false;
        } else {
            return;
        }
    }
    finish(probeVerdict(*pendingAnswer_, elapsed, timeoutMs));
#endif
}

void ConnectivityProbe::finish(bool ok) {
    closeSocket();
    busy_ = false;
    pendingAnswer_.reset();
    // All state is reset and the callback moved to a local before the call, so the callback may
    // itself start a new check() without overwriting the function being run or losing an open
    // socket.
    Callback cb = std::move(callback_);
    callback_ = {};
    if (cb) cb(ok);
}

void ConnectivityProbe::closeSocket() {
    if (fd_ >= 0) ::close(fd_);
    // -1 marks that no socket is open, which makes a repeated call harmless.
    fd_ = -1;
}

}  // namespace jb
