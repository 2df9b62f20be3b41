/*
 * Exercises the network probe over real loopback sockets while the time it measures is simulated.
 * A Listener provides a port that accepts connections, refuses them once closed, or stays silent
 * when its queue is full. A ProbeFixture installs the probe on an Engine, gives it a hand-driven
 * clock and collects the answers. The connection tests call check(), which only starts an attempt,
 * and then frame(), which moves the clock and ticks the engine so that the answer can arrive.
 * Round-trip times are therefore exact numbers chosen by the test. In the browser build the socket
 * tests are skipped and the device's online state decides the answer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/scene/Engine.h"
#include "engine/services/ConnectivityProbe.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"

namespace jb {
namespace {

// A loopback listener on a free port. With backlog 0 and the queue filled by connections
// nobody accepts, further connects get no answer: the probe's time-out path.
struct Listener {
    int fd = -1;
    std::uint16_t port = 0;
    std::vector<int> fillers;

    explicit Listener(int backlog = 8) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, backlog);
        // The address was bound with port 0, which lets the kernel choose a free port, so the
        // chosen number has to be read back.
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() {
        for (int f : fillers) ::close(f);
        ::close(fd);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
    void fillBacklog() {
        // Four connects are more than a backlog of 0 can queue. They are non-blocking because
        // those that find the queue full would otherwise stall the test itself.
        for (int i = 0; i < 4; ++i) {
            int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers.push_back(c);
        }
        // Gives the kernel 20 ms to finish the handshakes, so the queue is already full when the
        // probe connects.
        usleep(20000);
    }
};

// The time source captures this, so a fixture must stay where it was built; a copy or move would
// leave the probe reading the old object's clock.
struct ProbeFixture {
    Engine engine;
    ConnectivityProbe* probe = nullptr;
    double nowMs = 1000;
    std::vector<bool> answers;

    explicit ProbeFixture(const std::string& address) {
        Settings s;
        s.set("probe.address", address);
        probe = &ConnectivityProbe::install(engine, s);
        probe->setTimeSource([this] { return nowMs; });
    }
    bool check() {
        return probe->check([this](bool ok) { answers.push_back(ok); });
    }
    // The clock moves before the tick, so the probe sees the new time within this frame. The 0.02
    // s passed to the engine is separate from the time the probe measures.
    void frame(double advanceMs = 0) {
        nowMs += advanceMs;
        engine.tick(0.02f);
    }
};

// The browser build answers from the device's online state and opens no socket.
#if JB_PLATFORM_WEB
#define SKIP_WITHOUT_SOCKETS() \
    GTEST_SKIP() << "a page opens no TCP socket; see AnswersFromTheDevice"
#else
#define SKIP_WITHOUT_SOCKETS() (void)0
#endif

TEST(ConnectivityProbe, ParsesNumericTargetsOnly) {
    struct Case {
        const char* text;
        bool ok;
    };
    // A target needs a numeric host, a colon and a port from 1 to 65535. IPv6 hosts stand in
    // brackets, and a stray letter in the port ("8o") rejects the whole text.
    for (const Case& c :
         {Case{"127.0.0.1:80", true}, Case{"[::1]:8080", true}, Case{"10.0.0.1:65535", true},
          Case{"127.0.0.1", false}, Case{"127.0.0.1:0", false}, Case{"127.0.0.1:65536", false},
          Case{"localhost:80", false}, Case{"[::1]80", false}, Case{"127.0.0.1:8o", false},
          Case{"", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseProbeTarget(c.text).has_value(), c.ok);
    }
}

// Two limits apply together: 119.01 ms fails although the time-out is 1000, and 100 ms fails when
// the time-out is only 50.
TEST(ConnectivityProbe, VerdictAllowsAtMost119MillisecondsWithinTheTimeOut) {
    EXPECT_TRUE(probeVerdict(true, 0, 1000));
    EXPECT_TRUE(probeVerdict(true, 119, 1000));
    EXPECT_FALSE(probeVerdict(true, 119.01, 1000));
    EXPECT_FALSE(probeVerdict(false, 5, 1000));
    EXPECT_FALSE(probeVerdict(true, 100, 50));
}

TEST(ConnectivityProbe, AnswersFromTheFrameLoopAndDropsASecondRequest) {
    SKIP_WITHOUT_SOCKETS();
    Listener listener;
    ProbeFixture f(listener.address());
    ASSERT_TRUE(f.check());
    EXPECT_TRUE(f.probe->busy());
    // This callback would push false, so a second request that ran after all would show up in
    // answers as a wrong value and not only as an extra one.
    EXPECT_FALSE(f.probe->check([&](bool) { f.answers.push_back(false); }));
    EXPECT_TRUE(f.answers.empty());
    f.frame(3);
    EXPECT_EQ(f.answers, std::vector<bool>{true});
    EXPECT_FALSE(f.probe->busy());
    // The dropped request never answers; a new one runs.
    f.frame();
    EXPECT_EQ(f.answers.size(), 1u);
    ASSERT_TRUE(f.check());
    f.frame();
    EXPECT_EQ(f.answers, (std::vector<bool>{true, true}));
}

TEST(ConnectivityProbe, RoundTripBoundaryIs119Milliseconds) {
    SKIP_WITHOUT_SOCKETS();
    Listener listener;
    // Each round trip gets a new fixture with a new clock. The listener is shared: its backlog of
    // 8 has room for both connections, though nobody accepts them.
    for (double rtt : {119.0, 120.0}) {
        ProbeFixture f(listener.address());
        ASSERT_TRUE(f.check());
        f.frame(rtt);
        EXPECT_EQ(f.answers, std::vector<bool>{rtt <= 119}) << rtt;
    }
}

TEST(ConnectivityProbe, RefusedConnectionIsAReplyAndSilenceTimesOut) {
    SKIP_WITHOUT_SOCKETS();
    // A closed loopback port answers at once with a refusal: the host is there.
    int port = 0;
    {
        Listener closed;
        port = closed.port;
    }
    ProbeFixture refused("127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(refused.check());
    refused.frame(1);
    EXPECT_EQ(refused.answers, std::vector<bool>{true});

    Listener full(0);
    full.fillBacklog();
    ProbeFixture silent(full.address());
    ASSERT_TRUE(silent.check());
    // The default time-out is one second. At 500 ms the request is still pending; the next frame
    // brings the total to 1001 ms, just past the limit.
    silent.frame(500);
    EXPECT_TRUE(silent.answers.empty());
    EXPECT_TRUE(silent.probe->busy());
    silent.frame(501);
    EXPECT_EQ(silent.answers, std::vector<bool>{false});
}

#if JB_PLATFORM_WEB
TEST(ConnectivityProbe, AnswersFromTheDeviceInTheBrowser) {
    for (ReachabilityMode mode : {ReachabilityMode::Online, ReachabilityMode::Offline}) {
        SCOPED_TRACE(reachabilityModeName(mode));
        ProbeFixture f("127.0.0.1:9");
        Device::install(f.engine, Settings{}).setReachabilityMode(mode);
        ASSERT_TRUE(f.check());
        EXPECT_FALSE(f.check()) << "one check at a time";
        EXPECT_TRUE(f.answers.empty()) << "answered at the frame's end, not from check()";
        f.frame(3);
        EXPECT_EQ(f.answers, std::vector<bool>{mode == ReachabilityMode::Online});
    }
    // Online, but the frame's end came too late: too slow, as a slow reply would be.
    ProbeFixture late("127.0.0.1:9");
    Device::install(late.engine, Settings{}).setReachabilityMode(ReachabilityMode::Online);
    ASSERT_TRUE(late.check());
    late.frame(120);
    EXPECT_EQ(late.answers, std::vector<bool>{false});
}
#endif

TEST(ConnectivityProbe, BadSettingsKeepTheLoopbackDefault) {
    Engine engine;
    Settings s;
    // Both this address and the default use port 80, so it is the host that shows the named target
    // was refused.
    s.set("probe.address", "example.org:80");
    s.set("probe.timeout", "-1");
    ConnectivityProbe& p = ConnectivityProbe::install(engine, s);
    EXPECT_EQ(p.target().host, "127.0.0.1");
    EXPECT_EQ(p.target().port, 80);
    EXPECT_EQ(p.timeoutSeconds(), 1.0);
}

}  // namespace
}  // namespace jb
