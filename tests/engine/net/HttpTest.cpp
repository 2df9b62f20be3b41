// The HTTP client against a loopback server: normal answers, every limit, refused addresses,
// delivery through the frame loop and cancellation.

#include "engine/net/Http.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#if JB_PLATFORM_WEB
#include <emscripten/emscripten.h>
#endif

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/TypeInfo.h"
#include "engine/services/Settings.h"
#include "tests/support/FramePump.h"
#include "tests/support/LoopbackHttpServer.h"

namespace jb::test {
namespace {

using Route = LoopbackHttpServer::Route;
using Kind = LoopbackHttpServer::Kind;

// Waits on one request in a routine, as game code does.
class Fetcher : public Behaviour {
public:
    std::string url;
    HttpOptions options;
    // Stays empty until the request has ended, so a test can poll it without touching the request
    // itself.
    std::optional<HttpResult> got;

    void onStart() override { startRoutine(run()); }
    // The request lives in the routine's own frame, so ending the routine early also drops the
    // handle and with it the transfer. The scene unload test relies on this.
    Routine run() {
        HttpRequest request = Http::install(engine()).get(url, options);
        co_await request;
        got = request.result();
    }
    static void describe(TypeBuilder<Fetcher>& t) { t.name("HttpTestFetcher"); }
};

// The client alone: refused and file addresses need no server.
class HttpClientTest : public ::testing::Test {
protected:
    // The one-second limits keep the cases that must time out short. The cap of 64 * 1024 is the
    // 65536 that appears in the expected error texts.
    HttpOptions quick() const {
        HttpOptions o;
        o.connectTimeout = 1;
        o.totalTimeout = 1;
        o.maxBytes = 64 * 1024;
        return o;
    }
    // Starts a request and runs frames until it ends. The ten seconds are a backstop well above
    // the limits in quick(), so a limit that never fires shows up as a failed expectation and not
    // as a hung test. If asked for, seconds receives what pumpUntil() returned.
    HttpResult fetch(const std::string& url, const HttpOptions& o, double* seconds = nullptr) {
        HttpRequest r = http.get(url, o);
        const double s = pumpUntil(
            engine, [&] { return r.done(); }, 10);
        if (seconds) *seconds = s;
        EXPECT_TRUE(r.done()) << url;
        return r.result();
    }

    // Must stay above http, since members are initialised in the order they are declared and the
    // client is installed into this engine.
    Engine engine;
    Http& http = Http::install(engine);
};

// With a loopback server, which answers each connection on a thread of its own.
class HttpTest : public HttpClientTest {
protected:
    void SetUp() override {
#if JB_PLATFORM_WEB
        // Skipping in SetUp() also keeps the test body from running, so no body meets the null
        // server_.
        GTEST_SKIP() << "the loopback server needs threads (the browser test covers fetch)";
#else
        server_ = std::make_unique<LoopbackHttpServer>();
#endif
    }
    LoopbackHttpServer& server() {
        return *server_;
    }

    // As a member of the derived fixture it is destroyed before the engine and client in the base.
    std::unique_ptr<LoopbackHttpServer> server_;
};

TEST_F(HttpTest, AnswersAndLimits) {
    // 100000 bytes are clearly over the cap of 65536, while /exact below sits right on it and must
    // still pass.
    const std::string big(100000, 'b');
    server().serve("/hello", "hello");
    server().serve("/empty", "");
    server().serve("/500", "boom", 500);
    server().serve("/204", "", 204);
    server().serve("/big", big);
    server().serve("/exact", std::string(64 * 1024, 'e'));
    server().route("/stall", Route{Kind::Stall});
    Route trickle{Kind::Trickle};
    // Data that keeps coming at this pace never leaves a full second of silence, so the case
    // passes only if the limit covers the whole request.
    trickle.interval = std::chrono::milliseconds(300);
    server().route("/trickle", trickle);
    server().route("/endless", Route{Kind::Endless});
    Route loop{Kind::Redirect};
    loop.location = server().url("/loop");
    server().route("/loop", loop);
    // Each hop points to the one before it and /hop1 to /hello, so /hopN needs N redirects: /hop3
    // goes through /hop2 and /hop1 to /hello, which is three, and /hop4 is one too many.
    for (int i = 1; i <= 4; ++i) {
        Route hop{Kind::Redirect};
        hop.location = server().url(i == 1 ? "/hello" : "/hop" + std::to_string(i - 1));
        server().route("/hop" + std::to_string(i), hop);
    }
    // The client may open file addresses when asked directly, but a server must not be able to
    // send it to a local file.
    Route toFile{Kind::Redirect};
    toFile.location = "file:///etc/hostname";
    server().route("/tofile", toFile);

    struct Case {
        const char* path;
        bool ok;
        std::string body;   // when ok
        std::string error;  // a part of the error text otherwise
    };
    // The part "rotocol" leaves out the first letter so that the match does not depend on its
    // case.
    const Case cases[] = {
        {"/hello", true, "hello", ""},
        {"/empty", true, "", ""},
        {"/204", true, "", ""},
        {"/exact", true, std::string(64 * 1024, 'e'), ""},
        {"/500", false, "", "HTTP status 500"},
        {"/missing", false, "", "HTTP status 404"},
        {"/big", false, "", "response larger than 65536 bytes"},
        {"/endless", false, "", "response larger than 65536 bytes"},
        {"/stall", false, "", "timed out"},
        {"/trickle", false, "", "timed out"},
        {"/loop", false, "", "redirects"},
        {"/hop3", true, "hello", ""},  // three redirects are followed
        {"/hop4", false, "", "redirects"},
        {"/tofile", false, "", "rotocol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        double seconds = 0;
        const HttpResult r = fetch(server().url(c.path), quick(), &seconds);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        // The one-second total limit plus a second of slack for slow machines. It applies to every
        // case, not just those that time out.
        EXPECT_LT(seconds, 1.0 + 1.0);
        if (c.ok) {
            EXPECT_EQ(r.body, c.body);
            EXPECT_EQ(r.error, "");
        } else {
            EXPECT_EQ(r.body, "") << "a failed request keeps no body";
            EXPECT_NE(r.error, "");
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
    }
    // Four hits are the first request plus three followed redirects.
    EXPECT_LE(server().hits("/loop"), 4) << "at most three redirects are followed";
    EXPECT_EQ(http.activeCount(), 0u);
}

TEST_F(HttpClientTest, RefusedAddressesFailOnALaterFrame) {
    // File addresses are allowed under quick(), as the FileAddresses test shows, so the list has
    // to be narrowed before one is refused for its scheme.
    HttpOptions httpOnly = quick();
    httpOnly.schemes = {"http"};
    struct Case {
        std::string url;
        HttpOptions options;
        const char* error;
    };
    // The same file address appears twice because one error text must name both the refused scheme
    // and the schemes that are allowed. The last address is 17 + 5000 characters long, which must
    // be over the length limit.
    const Case cases[] = {
        {"ftp://127.0.0.1/x", quick(), "scheme 'ftp' is not allowed"},
        {"gopher://127.0.0.1/x", quick(), "scheme 'gopher' is not allowed"},
        {"file:///etc/hostname", httpOnly, "scheme 'file' is not allowed"},
        {"/etc/hostname", quick(), "no scheme"},
        // A scheme starts with a letter (the same rule as the device's page opener).
        {"127.0.0.1:80/x", quick(), "no scheme"},
        {"file:///etc/hostname", httpOnly, "(allowed: http)"},
        {"http://127.0.0.1/a b", quick(), "spaces"},
        {"http:/x", quick(), "scheme://"},
        {"", quick(), "empty address"},
        {"http://127.0.0.1/" + std::string(5000, 'a'), quick(), "longer than"},
    };
    for (const Case& c : cases) {
        // Cuts the trace of the very long address. An empty address is fine here, since substr(0,
        // 40) accepts a start equal to the size.
        SCOPED_TRACE(c.url.substr(0, 40));
        HttpRequest r = http.get(c.url, c.options);
        EXPECT_FALSE(r.done()) << "reported on a later frame, not from inside get()";
        // A single frame has to be enough, as no network is involved in a refusal.
        engine.tick(1.0f / 60.0f);
        ASSERT_TRUE(r.done());
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
}

TEST_F(HttpClientTest, FileAddresses) {
    // mkdtemp() replaces the six X characters in place, so the string must be writable and holds
    // the real directory name afterwards.
    std::string dir = (std::filesystem::temp_directory_path() / "jb-net-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    // The unnamed stream is closed at the end of the statement, so the bytes are in the file
    // before the fetch reads it.
    std::ofstream(dir + "/small.txt") << "file body";
    std::ofstream(dir + "/large.txt") << std::string(70000, 'l');
    const HttpResult small = fetch("file://" + dir + "/small.txt", quick());
    EXPECT_TRUE(small.ok) << small.error;
    EXPECT_EQ(small.body, "file body");
    // A file has no HTTP status, so success is reported with 0 and not with a made-up 200.
    EXPECT_EQ(small.status, 0);
    const HttpResult large = fetch("file://" + dir + "/large.txt", quick());
    EXPECT_FALSE(large.ok);
    EXPECT_NE(large.error.find("larger than"), std::string::npos) << large.error;
    const HttpResult missing = fetch("file://" + dir + "/none.txt", quick());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error, "");
    // A host part of localhost and escaped characters, as file addresses made from paths have.
    std::ofstream(dir + "/two words.txt") << "escaped";
    const HttpResult escaped = fetch("file://localhost" + dir + "/two%20words.txt", quick());
    EXPECT_TRUE(escaped.ok) << escaped.error;
    EXPECT_EQ(escaped.body, "escaped");
    std::filesystem::remove_all(dir);
}

#if JB_PLATFORM_WEB
// Node runs the tests without fetch; the browser test covers the fetch itself.
TEST_F(HttpClientTest, WithoutFetchHttpFailsWithAClearErrorOnALaterFrame) {
    // In JavaScript typeof gives 'undefined' for a name that does not exist instead of throwing,
    // so the check itself works without fetch.
    if (EM_ASM_INT({ return typeof fetch == 'function' ? 1 : 0; }) != 0)
        GTEST_SKIP() << "this runtime has fetch";
    for (const char* url : {"http://127.0.0.1:1/x", "https://127.0.0.1:1/x"}) {
        SCOPED_TRACE(url);
        HttpRequest r = http.get(url, quick());
        EXPECT_FALSE(r.done());
        engine.tick(1.0f / 60.0f);
        ASSERT_TRUE(r.done());
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "HTTP is not available in this build");
    }
    EXPECT_EQ(http.activeCount(), 0u);
}
#endif

TEST_F(HttpTest, ClosedPortFailsQuickly) {
    int closedPort = 0;
    {
        // The server is destroyed at the end of this block, which leaves a port number that was in
        // use a moment ago and now has no listener.
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    double seconds = 0;
    const HttpResult r =
        fetch("http://127.0.0.1:" + std::to_string(closedPort) + "/x", quick(), &seconds);
    EXPECT_FALSE(r.ok);
    EXPECT_LT(seconds, 2.0);
}

TEST_F(HttpTest, RoutinesAndCallbacksHearOnTheMainThread) {
    server().serve("/a", "alpha");
    GameObject& obj = engine.createObject("Fetcher");
    auto& f = obj.addComponent<Fetcher>();
    // The address and options are set before any frame is pumped, because run() reads them as soon
    // as onStart() starts it.
    f.url = server().url("/a");
    f.options = quick();
    std::optional<HttpResult> heard;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id heardOn;
    http.get(
        server().url("/a"), obj.getComponent<Fetcher>()->ref(),
        [&](const HttpResult& r) {
            heard = r;
            heardOn = std::this_thread::get_id();
        },
        quick());
    // Waits for both ways of hearing the answer, the routine and the callback. Each is then
    // asserted before its optional is read.
    pumpUntil(
        engine, [&] { return f.got.has_value() && heard.has_value(); }, 5);
    ASSERT_TRUE(f.got.has_value());
    EXPECT_EQ(f.got->body, "alpha");
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(heard->body, "alpha");
    // Frames are pumped on this thread, so a callback delivered through the frame loop must report
    // the same id.
    EXPECT_EQ(heardOn, mainThread);
}

TEST_F(HttpTest, CancelledBySceneUnloadOwnerRemovalAndHandle) {
    server().route("/stall", Route{Kind::Stall});
    engine.addScene({"Waiting", {}, [this](Engine&, SceneContent& out, std::string&) {
                         auto root = Engine::makeDetached("Root");
                         auto& f = root->addComponent<Fetcher>();
                         f.url = server().url("/stall");
                         // Thirty seconds is far longer than the five-second waits below, so the
                         // request cannot end by its own timeout and only the unload can explain
                         // its end.
                         f.options.totalTimeout = 30;
                         out.roots.push_back(std::move(root));
                         return true;
                     }});
    engine.addScene({"Empty", {}, [](Engine&, SceneContent&, std::string&) { return true; }});
    engine.loadScene("Waiting");
    // The connection must be open first, so that the unload is tested against a transfer in
    // progress and not one that has yet to start.
    pumpUntil(
        engine, [&] { return server().openConnections() == 1; }, 5);
    ASSERT_EQ(http.activeCount(), 1u);
    engine.loadScene("Empty");
    // Checked without pumping a frame: loadScene() itself must drop the request. The server
    // notices the closed connection on its own thread, hence the wait that follows.
    EXPECT_EQ(http.activeCount(), 0u) << "the routine's request went with its scene";
    pumpUntil(
        engine, [&] { return server().openConnections() == 0; }, 5);
    EXPECT_EQ(server().openConnections(), 0) << "the connection was closed";

    // A callback request ends unheard once its owner is freed.
    GameObject& owner = engine.createObject("Owner");
    bool called = false;
    HttpOptions slow = quick();
    slow.totalTimeout = 30;
    http.get(
        server().url("/stall"), owner.addComponent<Fetcher>().ref(),
        [&](const HttpResult&) { called = true; }, slow);
    engine.remove(owner);
    pumpUntil(
        engine, [&] { return http.activeCount() == 0; }, 5);
    EXPECT_EQ(http.activeCount(), 0u);
    EXPECT_FALSE(called);

    // Dropping a request handle ends its transfer.
    {
        // A path of its own starts with no hits, whereas /stall has already been requested above.
        server().route("/stall2", Route{Kind::Stall});
        HttpRequest r = http.get(server().url("/stall2"), slow);
        pumpUntil(
            engine, [&] { return server().hits("/stall2") == 1; }, 5);
    }
    // The handle went out of scope with the block, and no frame is pumped in between, so its
    // destruction alone must end the transfer.
    EXPECT_EQ(http.activeCount(), 0u);
}

TEST(HttpSettings, DefaultsComeFromSettingsAndBadValuesAreRefused) {
    Engine engine;
    Settings settings;
    settings.set(Http::kKeyConnectTimeout, "2.5");
    // One value is out of range and the next has a stray letter after its digits. Both must leave
    // the built-in default in place, while the valid 2.5 above is taken.
    settings.set(Http::kKeyTimeout, "-1");
    settings.set(Http::kKeyMaxBytes, "12x");
    // Has to exist before install(), which is where the refused values are logged.
    LogCapture log;
    Http& http = Http::install(engine, settings);
    EXPECT_FLOAT_EQ(http.defaults().connectTimeout, 2.5f);
    EXPECT_FLOAT_EQ(http.defaults().totalTimeout, HttpOptions{}.totalTimeout);
    EXPECT_EQ(http.defaults().maxBytes, HttpOptions{}.maxBytes);
    EXPECT_EQ(log.lines().size(), 2u) << "one error per refused value";
    // A count past 64 bits is refused, not taken as the largest value.
    Settings overflowing;
    // About 10^23, where an unsigned 64-bit count ends near 1.8 * 10^19.
    overflowing.set(Http::kKeyMaxBytes, "99999999999999999999999");
    LogCapture overflowLog;
    Http::install(engine, overflowing);
    EXPECT_EQ(http.defaults().maxBytes, HttpOptions{}.maxBytes);
    EXPECT_EQ(overflowLog.lines().size(), 1u);
    Settings more;
    more.set(Http::kKeyMaxBytes, "4096");
    // A second install on the same engine returns the client already there and applies the new
    // settings to it, so references held elsewhere stay valid.
    EXPECT_EQ(&Http::install(engine, more), &http);
    EXPECT_EQ(http.defaults().maxBytes, 4096u);
}

// Checks the cap and status rules on bytes handed over directly, with neither server nor frames.
TEST(HttpResponseBytes, CapAndStatusRules) {
    HttpOptions o;
    o.maxBytes = 10;
    struct Case {
        const char* url;
        long status;
        std::string body;
        // The size of the pieces the body is fed in. With 11 bytes in threes the total is 9 after
        // three pieces and passes the cap of 10 on the fourth; with 100 the whole body comes at
        // once. Both must fail.
        std::size_t chunk;
        bool ok;
    };
    // 199, 299 and 300 mark the edges of the success range. The file row succeeds with status 0,
    // and the ftp row fails in spite of its 200, so the scheme counts as well as the status.
    const Case cases[] = {
        {"http://h/x", 200, std::string(10, 'a'), 3, true},
        {"http://h/x", 200, std::string(11, 'a'), 3, false},
        {"http://h/x", 200, std::string(11, 'a'), 100, false},
        {"http://h/x", 299, "", 1, true},
        {"http://h/x", 199, "", 1, false},
        {"http://h/x", 300, "", 1, false},
        {"https://h/x", 404, "nope", 1, false},
        {"file:///x", 0, "file", 1, true},
        {"ftp://h/x", 200, "", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " " + std::to_string(c.status) + " " +
                     std::to_string(c.body.size()));
        const HttpResult r = handleResponseBytes(c.url, c.status, c.body, o, c.chunk);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        // Holds for failed results too: bytes over the cap must not be handed out along with the
        // error.
        EXPECT_LE(r.body.size(), o.maxBytes);
        if (c.ok) {
            EXPECT_EQ(r.body, c.body);
        }
    }
}

}  // namespace
}  // namespace jb::test
