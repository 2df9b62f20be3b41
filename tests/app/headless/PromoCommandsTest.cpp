// The promotion commands of the script runner: the menu's window from the bundled catalogue,
// then pointed at a loopback server, a newer catalogue and a server that never answers.

#include <gtest/gtest.h>

#include <sstream>

#include "app/headless/ScriptRunner.h"
#include "game/app/GameApp.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PngBytes.h"

namespace jb::headless {
namespace {

// Runs one script through the promotion window's whole life: bundled catalogue, newer catalogue
// from a loopback server, a fetch that gets no answer, and closing. The server's routes are set up
// before the script text, which embeds their addresses. The script is meant to fail on its last
// line, so exit code 1 together with that line's number proves that the earlier expectations held.
TEST(PromoCommands, PointTheMenuWindowAtAServerAndWait) {
#if JB_PLATFORM_WEB
    GTEST_SKIP() << "the loopback server needs threads, and the web build has no HTTP";
#endif
    test::LoopbackHttpServer server;
    server.serve("/pic.png", test::pngBytes(8, 4, 200, 10, 10));
    // Version 5 is above the bundled version 1 that the script checks first, so a later reading of
    // 5 can only come from this catalogue. Its single app gives the expected count of 1 and the id
    // used in the market address.
    server.serve("/d.json", R"({"Version":5,"AppsList-Android":[{"AppTitle":"T","IconUrl":")" +
                                server.url("/pic.png") + R"(","Id":"com.test.only"}]})");
    server.route("/stall", test::LoopbackHttpServer::Route{test::LoopbackHttpServer::Kind::Stall});
    const std::string script = R"(
load Menu
promo-wait /Menu/FirstMenu/PromoWindow 5
expect-promo /Menu/FirstMenu/PromoWindow version 1
expect-promo /Menu/FirstMenu/PromoWindow image shown
promo-timeout /Menu/FirstMenu/PromoWindow 1
promo-fetch /Menu/FirstMenu/PromoWindow )" +
                               server.url("/d.json") + R"(
promo-wait /Menu/FirstMenu/PromoWindow 5
expect-promo /Menu/FirstMenu/PromoWindow version 5
expect-promo /Menu/FirstMenu/PromoWindow apps 1
expect-promo /Menu/FirstMenu/PromoWindow id com.test.only
click /Menu/FirstMenu/PromoWindow/PlayBtn
expect-log Device: open URL market://details?id=com.test.only (headless: not launched)
promo-fetch /Menu/FirstMenu/PromoWindow )" +
                               server.url("/stall") + R"(
promo-wait /Menu/FirstMenu/PromoWindow 3
expect-promo /Menu/FirstMenu/PromoWindow version 5
promo-print /Menu/FirstMenu/PromoWindow
click /Menu/FirstMenu/PromoWindow/OkBtn
expect-active /Menu/FirstMenu/PromoWindow false
expect-promo /Menu/FirstMenu/PromoWindow colour red
)";
    game::GameApp app(game::AppOptions::throwaway());
    std::ostringstream out;
    ScriptRunner runner(app, out);
    std::istringstream in(script);
    EXPECT_EQ(runner.run(in, "promo.jbs"), 1) << out.str();
    // Everything up to the last line passed; the last one names an unknown property.
    EXPECT_NE(out.str().find("promo.jbs:20: expected version, apps, id or image"),
              std::string::npos)
        << out.str();
    EXPECT_NE(
        out.str().find("/Menu/FirstMenu/PromoWindow: version 5 apps 1 chosen 0 id com.test.only "
                       "image shown @SelfCrossPromo0"),
        std::string::npos)
        << out.str();
    // Proves that the stalled request did reach the server, and that it was sent once with no
    // retry.
    EXPECT_EQ(server.hits("/stall"), 1);
}

}  // namespace
}  // namespace jb::headless
