/*
 * Registers script commands that steer and inspect a promotion handler found by its object path.
 * Every command that takes a path looks the handler up again through handlerAt, so no handler
 * pointer is kept from one script line to the next. promo-fetch only starts the download and
 * advances no frames itself, so a script follows it with promo-wait, which ticks the engine,
 * before it asserts results with expect-promo. A command that can't go on records its reason with
 * ctx.fail and returns.
 */
#include "app/headless/PromoCommands.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "app/headless/ScriptRunner.h"
#include "game/app/GameApp.h"
#include "game/promo/SelfCrossPromotionHandler.h"

namespace jb::headless {

namespace {

using game::SelfCrossPromotionHandler;

// A null result means that ctx.fail has already recorded why, either no object or no such
// component. Callers just return and add no message of their own.
SelfCrossPromotionHandler* handlerAt(game::GameApp& app, CommandContext& ctx,
                                     const std::string& path) {
    GameObject* o = app.engine().findPath(path);
    if (o == nullptr) {
        ctx.fail("no object at path \"" + path + "\"");
        return nullptr;
    }
    auto* h = o->getComponent<SelfCrossPromotionHandler>();
    if (h == nullptr) ctx.fail(path + " has no SelfCrossPromotionHandler");
    return h;
}

// Accepts the range (0, 3600] and writes out only on success, so a caller's value stays as it was
// after a failure.
bool parseSeconds(CommandContext& ctx, const std::string& text, float& out) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // The end pointer shows how much strtof consumed: "abc" leaves it at the start and "5s" leaves
    // it on the 's', so both are refused. isfinite catches "nan" as well as "1e99", which
    // overflows to infinity.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || v <= 0 || v > 3600) {
        ctx.fail("expected seconds above 0 (at most 3600), got \"" + text + "\"");
        return false;
    }
    out = v;
    return true;
}

// "version 1 apps 4 chosen 2 id com.x image shown @SelfCrossPromo2" (or "no catalogue ...").
std::string describeHandler(const SelfCrossPromotionHandler& h) {
    std::string s = h._currentDesc ? "version " + std::to_string(h._currentDesc->Version) +
                                         " apps " + std::to_string(h._currentDesc->AppsCount)
                                   : std::string("no catalogue");
    // An empty id is written as "-" so that the words after it keep their places in the line.
    s += " chosen " + std::to_string(h.randomNumberofApps) + " id " + (h.id.empty() ? "-" : h.id);
    // A handler without an image prints "none" here, whereas expect-promo counts that case as
    // hidden.
    const Image* image = h.PromoImage.get();
    if (image == nullptr)
        s += " image none";
    else
        s += std::string(" image ") + (image->isActiveAndEnabled() ? "shown " : "hidden ") +
             (image->sprite.empty() ? "-" : image->sprite);
    return s;
}

}  // namespace

// The lambdas hold app, and for promo-wait also runner, by reference and run long after this
// function returns. Both must outlive the stored commands.
void addPromoCommands(ScriptRunner& runner, game::GameApp& app) {
    runner.addCommand(
        "promo-url",
        {"promo-url URL",
         "descriptor address of promotion windows set up from now on (empty configFileUrl)", 1, 1,
         false, [&app](CommandContext& ctx) {
             Engine& e = app.engine();
             auto* config = e.extension<game::SelfCrossPromoConfig>();
             // The extension is created on first use; a later promo-url finds it and only replaces
             // the address.
             if (config == nullptr) config = &e.emplaceExtension<game::SelfCrossPromoConfig>();
             config->defaultConfigFileUrl = ctx.args[0];
         }});
    runner.addCommand(
        "promo-fetch",
        {"promo-fetch PATH [URL]",
         "point the promotion handler at URL (if given) and start its descriptor download now", 1,
         2, false, [&app](CommandContext& ctx) {
             SelfCrossPromotionHandler* h = handlerAt(app, ctx, ctx.args[0]);
             if (h == nullptr) return;
             // Tested before configFileUrl is written, so a refused command leaves the handler's
             // address unchanged.
             if (!h->isActiveAndEnabled()) {
                 ctx.fail(ctx.args[0] + " is not active");
                 return;
             }
             // The address is stored on the handler, not just used once, so a later promo-fetch
             // without a URL does not bring back the earlier one.
             if (ctx.args.size() > 1) h->configFileUrl = ctx.args[1];
             h->checkForUpdates();
         }});
    runner.addCommand("promo-timeout", {"promo-timeout PATH SECONDS",
                                        "connect and total time-out of the handler's downloads", 2,
                                        2, false, [&app](CommandContext& ctx) {
                                            SelfCrossPromotionHandler* h =
                                                handlerAt(app, ctx, ctx.args[0]);
                                            float s = 0;
                                            // The null test comes first, so a bad path is reported
                                            // as such and not overwritten by a complaint about the
                                            // seconds.
                                            if (h == nullptr || !parseSeconds(ctx, ctx.args[1], s))
                                                return;
                                            h->limits.connectTimeout = s;
                                            h->limits.totalTimeout = s;
                                        }});
    runner.addCommand(
        "promo-wait",
        {"promo-wait PATH SECONDS",
         "run frames in real time until the handler's routines end (fail after SECONDS)", 2, 2,
         false, [&app, &runner](CommandContext& ctx) {
             float limit = 0;
             // Both arguments are checked before a frame runs, so a mistyped command does not
             // advance the game. A handler missing at this point is a failure; one that disappears
             // later counts as finished, see busy below.
             if (handlerAt(app, ctx, ctx.args[0]) == nullptr ||
                 !parseSeconds(ctx, ctx.args[1], limit))
                 return;
             // The limit is measured on the real clock because downloads take real time. Game time
             // moves on by one frame length per pass, so at 1/60 s a frame and a sleep of 2 ms it
             // can run about eight times as fast as the clock.
             const auto start = std::chrono::steady_clock::now();
             // Look the handler up again each frame: a frame may unload its scene.
             auto busy = [&] {
                 GameObject* o = app.engine().findPath(ctx.args[0]);
                 auto* h = o ? o->getComponent<SelfCrossPromotionHandler>() : nullptr;
                 return h != nullptr && h->busy();
             };
             // One frame always runs before the first check, so waiting on an idle handler still
             // advances the game by a frame.
             app.engine().tick(runner.frameLength());
             while (busy()) {
                 const double spent =
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                         .count();
                 // The time is compared only between frames, so one slow tick can overrun the
                 // limit before the failure is reported.
                 if (spent > limit) {
                     ctx.fail("the promotion handler at " + ctx.args[0] + " was still busy after " +
                              ctx.args[1] + " s");
                     return;
                 }
                 // Leaves the processor to other threads between polls; without it the loop would
                 // spin and pass far more game frames per real second.
                 std::this_thread::sleep_for(std::chrono::milliseconds(2));
                 app.engine().tick(runner.frameLength());
             }
         }});
    runner.addCommand("promo-print",
                      {"promo-print PATH", "print the handler's catalogue and chosen app", 1, 1,
                       false, [&app](CommandContext& ctx) {
                           if (auto* h = handlerAt(app, ctx, ctx.args[0]))
                               ctx.out << ctx.args[0] << ": " << describeHandler(*h) << "\n";
                       }});
    runner.addCommand(
        "expect-promo",
        {"expect-promo PATH version|apps|id|image VALUE",
         "assert the handler's catalogue version, app count, chosen id or image (shown|hidden)", 3,
         3, false, [&app](CommandContext& ctx) {
             SelfCrossPromotionHandler* h = handlerAt(app, ctx, ctx.args[0]);
             if (h == nullptr) return;
             const std::string& what = ctx.args[1];
             // Values are compared as text, so version 1 matches "1" but not "01". Without a
             // catalogue, version and apps read "none", which a script can assert.
             std::string actual;
             if (what == "version") {
                 actual = h->_currentDesc ? std::to_string(h->_currentDesc->Version) : "none";
             } else if (what == "apps") {
                 actual = h->_currentDesc ? std::to_string(h->_currentDesc->AppsCount) : "none";
             } else if (what == "id") {
                 // Compared as stored; the "-" for an empty id belongs to promo-print alone.
                 actual = h->id;
             } else if (what == "image") {
                 const Image* image = h->PromoImage.get();
                 actual = image && image->isActiveAndEnabled() ? "shown" : "hidden";
             } else {
                 ctx.fail("expected version, apps, id or image, got \"" + what + "\"");
                 return;
             }
             if (actual != ctx.args[2])
                 ctx.fail(ctx.args[0] + " " + what + " is " + actual + ", expected " + ctx.args[2]);
         }});
}

}  // namespace jb::headless
