#pragma once
// The connectivity probe: "is the internet really reachable, and fast enough?". One request
// at a time: check() starts a TCP connect to the target address and, later, on the game thread
// at the end of a frame, calls the callback with true when the target answered (connection
// accepted or refused: either is a reply from the host) within the time-out and the round trip
// took at most kMaxRoundTripMs; otherwise with false. A check made while one is running is
// dropped: its callback is never called.
//
// An engine extension and a System (install()). Settings:
//   probe.address     host:port, a numeric IPv4 or IPv6 address ("[::1]:80")   (127.0.0.1:80)
//   probe.timeout     seconds                                                    (1)
// The default target is loopback: a default run never reaches past the machine. The probe
// does not look at the device's reachability mode; callers ask the device first.
// In the web build a page can open no TCP socket: check() takes the device service's answer
// (the browser's online state, or the fixed reachability mode) and delivers it at the frame's
// end under the same verdict, the time from check() to that frame's end as the round trip.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/Engine.h"

namespace jb {

class Settings;

/// A parsed probe target.
struct ProbeTarget {
    /// Numeric address text without brackets.
    std::string host;
    std::uint16_t port = 0;
    bool ipv6 = false;
};

/// Parses "a.b.c.d:port" or "[v6]:port" (numeric addresses only, no name look-up); nullopt
/// when malformed.
std::optional<ProbeTarget> parseProbeTarget(std::string_view text);

/// The verdict on one reply: replied within the time-out and round trip at most 119 ms.
bool probeVerdict(bool replied, double roundTripMs, double timeoutMs);

class ConnectivityProbe final : public System {
public:
    static constexpr double kMaxRoundTripMs = 119;
    static constexpr double kDefaultTimeoutSeconds = 1;
    static constexpr const char* kDefaultAddress = "127.0.0.1:80";

    using Callback = std::function<void(bool ok)>;
    /// Monotonic milliseconds; replaceable for tests.
    using TimeSource = std::function<double()>;

    explicit ConnectivityProbe(Engine& engine);
    ~ConnectivityProbe() override;
    ConnectivityProbe(const ConnectivityProbe&) = delete;
    ConnectivityProbe& operator=(const ConnectivityProbe&) = delete;

    /// Adds the probe to the engine unless it is there, applies settings and returns it.
    static ConnectivityProbe& install(Engine& engine, const Settings& settings);
    void applySettings(const Settings& settings);

    /// Starts a check; false (and callback dropped) when one is already running. A target that
    /// cannot even be tried (socket error) answers false at the next frame's end.
    bool check(Callback callback);
    bool busy() const { return busy_; }

    const ProbeTarget& target() const { return target_; }
    /// False (error logged, old target kept) when malformed.
    bool setTarget(std::string_view address);
    double timeoutSeconds() const { return timeout_; }
    void setTimeSource(TimeSource source) { now_ = std::move(source); }

    /// Polls the running check (non-blocking) and delivers its answer.
    void endFrame() override;

private:
    void finish(bool ok);
    void closeSocket();

    Engine& engine_;
    ProbeTarget target_;
    double timeout_ = kDefaultTimeoutSeconds;
    TimeSource now_;
    bool busy_ = false;
    int fd_ = -1;
    double startMs_ = 0;
    std::optional<bool> pendingAnswer_;
    Callback callback_;
};

}  // namespace jb
