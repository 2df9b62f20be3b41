/*
 * Registers the script commands that stand in for the player and the device: keys, axes, touches,
 * clicks, screen size, language, quality and network. Each entry holds its usage and help text,
 * its argument counts and a handler. A handler parses the strings in ctx.args, reports bad ones
 * through ctx.fail, and otherwise passes the values to one of the engine's extensions. The
 * handlers keep a reference to the engine and look the extension up when they run, so the engine
 * has to outlive the runner's use of them.
 */
#include "app/headless/InputCommands.h"

#include <string>

#include "app/headless/ScriptArgs.h"
#include "app/headless/ScriptRunner.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/services/Device.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UiSystem.h"

namespace jb::headless {

void addInputCommands(ScriptRunner& runner, Engine& engine) {
    // Touch positions are input pixels (origin bottom-left, y up); click-at uses UI pixels
    // (origin top-left, y down), as each layer defines them.
    auto input = [&engine]() -> Input& { return *engine.extension<Input>(); };
    // These helpers are locals of this function, so the commands capture them by value; a
    // reference to one would dangle once registration is over.
    auto ui = [&engine]() -> UiSystem& { return *engine.extension<UiSystem>(); };
    // Parses and reports in one place: on an unknown name it has already called fail when it
    // returns false, so the three key commands simply do nothing more.
    auto keyArg = [](CommandContext& ctx, Key& key) {
        key = keyFromName(ctx.args[0]);
        if (key == Key::None) ctx.fail("unknown key " + ctx.args[0]);
        return key != Key::None;
    };
    // The two numbers equal the count of arguments in the usage text. Handlers index ctx.args on
    // the strength of them, so they must change together with the usage.
    runner.addCommand("key-down", {"key-down KEY", "press a key (applied at the next frame)", 1, 1,
                                   false, [input, keyArg](CommandContext& ctx) {
                                       Key k;
                                       if (keyArg(ctx, k)) input().pressKey(k);
                                   }});
    runner.addCommand("key-up", {"key-up KEY", "release a key (applied at the next frame)", 1, 1,
                                 false, [input, keyArg](CommandContext& ctx) {
                                     Key k;
                                     if (keyArg(ctx, k)) input().releaseKey(k);
                                 }});
    runner.addCommand("key-tap", {"key-tap KEY", "press a key for one frame", 1, 1, false,
                                  [input, keyArg](CommandContext& ctx) {
                                      // Left unset here, because keyArg writes it before it is
                                      // read.
                                      Key k;
                                      if (keyArg(ctx, k)) input().tapKey(k);
                                  }});
    runner.addCommand(
        "axis", {"axis NAME VALUE", "hold a named axis at VALUE (-1..1) until cleared", 2, 2, false,
                 [input](CommandContext& ctx) {
                     float v = 0;
                     // A value outside the range is refused and not clamped: 1.5 fails and leaves
                     // the axis as it was.
                     if (!parseFloat(ctx.args[1], v) || v < -1 || v > 1)
                         return ctx.fail("VALUE must be in -1..1");
                     input().setAxis(ctx.args[0], v);
                 }});
    runner.addCommand("clear-axis",
                      {"clear-axis NAME", "stop holding a named axis", 1, 1, false,
                       [input](CommandContext& ctx) { input().clearAxis(ctx.args[0]); }});
    // Builds the handler for one touch phase, since the four commands share their parsing. kind is
    // 0 for begin, 1 for move, 2 for end and 3 for cancel, and is fixed when the command is
    // registered.
    auto touchCmd = [input](int kind) {
        return [input, kind](CommandContext& ctx) {
            int id = 0;
            float x = 0, y = 0;
            if (!parseInt(ctx.args[0], id)) return ctx.fail("ID must be a 32-bit integer");
            // A cancel has no position, so X and Y are required only for the other kinds; for
            // those the count is checked before args[1] and args[2] are read.
            if (kind != 3 &&
                (ctx.args.size() < 3 || !parseFloat(ctx.args[1], x) || !parseFloat(ctx.args[2], y)))
                return ctx.fail("X and Y must be numbers");
            const int i = id;
            if (kind == 0) input().touchBegin(i, {x, y});
            if (kind == 1) input().touchMove(i, {x, y});
            if (kind == 2) input().touchEnd(i, {x, y});
            if (kind == 3) input().touchCancel(i);
        };
    };
    // The ID names the finger: a script gives the same one to begin, move and end, and different
    // ones for fingers that are down together.
    runner.addCommand("touch-begin",
                      {"touch-begin ID X Y", "a finger touches down (input pixels, y up)", 3, 3,
                       false, touchCmd(0)});
    runner.addCommand("touch-move",
                      {"touch-move ID X Y", "a finger moves", 3, 3, false, touchCmd(1)});
    // The lift takes a position as well, so a finger can end somewhere other than its last move.
    runner.addCommand("touch-end",
                      {"touch-end ID X Y", "a finger lifts", 3, 3, false, touchCmd(2)});
    runner.addCommand("touch-cancel",
                      {"touch-cancel ID", "a touch is cancelled", 1, 1, false, touchCmd(3)});
    // Names its widget, so a click that does not work fails the command. click-at below names only
    // a point and does not look at what was hit.
    runner.addCommand("click",
                      {"click PATH", "click a UI widget by object path (through hit-testing)", 1, 1,
                       false, [ui](CommandContext& ctx) {
                           if (!ui().clickObject(ctx.args[0]))
                               ctx.fail("could not click " + ctx.args[0]);
                       }});
    runner.addCommand("click-at",
                      {"click-at X Y", "press and release at a screen point (UI pixels, y down)", 2,
                       2, false, [ui](CommandContext& ctx) {
                           float x = 0, y = 0;
                           if (!parseFloat(ctx.args[0], x) || !parseFloat(ctx.args[1], y))
                               return ctx.fail("X and Y must be numbers");
                           ui().click({x, y});
                       }});
    // Only the number's form is checked here. Whether the drop-down has such an option is answered
    // by clickDropdownOption, and false from it fails the command.
    runner.addCommand(
        "select-option",
        {"select-option PATH INDEX", "pick an option of a drop-down by clicking it", 2, 2, false,
         [ui](CommandContext& ctx) {
             int i = 0;
             if (!parseInt(ctx.args[1], i)) return ctx.fail("INDEX must be a 32-bit integer");
             if (!ui().clickDropdownOption(ctx.args[0], i))
                 ctx.fail("could not pick option " + ctx.args[1] + " of " + ctx.args[0]);
         }});
    runner.addCommand(
        "screen", {"screen WIDTH HEIGHT", "set the screen size in pixels (input, UI and device)", 2,
                   2, false, [&engine, input, ui](CommandContext& ctx) {
                       // Parsed as long long and limited to 1..16384 before the casts below, so
                       // the narrowing to int and float loses nothing. A size of 0 or 20000 is
                       // refused and no size changes.
                       long long w = 0, h = 0;
                       if (!parseLong(ctx.args[0], w) || !parseLong(ctx.args[1], h) || w < 1 ||
                           h < 1 || w > 16384 || h > 16384)
                           return ctx.fail("WIDTH and HEIGHT must be 1..16384");
                       // Input, UI and device each take the size separately. All three must get
                       // the same one, or touches, layout and the reported screen would disagree.
                       input().setScreenSize({static_cast<float>(w), static_cast<float>(h)});
                       ui().setScreenSize(static_cast<int>(w), static_cast<int>(h));
                       engine.extension<Device>()->setScreenSize(static_cast<int>(w),
                                                                 static_cast<int>(h));
                   }});
    runner.addCommand("language",
                      {"language NAME", "switch the interface language", 1, 1, false,
                       [&engine](CommandContext& ctx) {
                           // A language the table does not accept is reported as a failure of the
                           // command instead of passing unnoticed.
                           if (!engine.extension<Localization>()->setLanguage(ctx.args[0]))
                               ctx.fail("unknown language " + ctx.args[0]);
                       }});
    runner.addCommand("quality", {"quality LEVEL", "set the graphics quality level (0..2)", 1, 1,
                                  false, [&engine](CommandContext& ctx) {
                                      int q = 0;
                                      if (!parseInt(ctx.args[0], q))
                                          return ctx.fail("LEVEL must be a 32-bit integer");
                                      engine.extension<Device>()->setQualityLevel(q);
                                  }});
    runner.addCommand("network", {"network online|offline|auto", "set network reachability", 1, 1,
                                  false, [&engine](CommandContext& ctx) {
                                      // The mode is matched exactly, in lower case. Any other
                                      // word, "Online" included, fails and leaves the current mode
                                      // in place.
                                      Device& d = *engine.extension<Device>();
                                      const std::string& m = ctx.args[0];
                                      if (m == "online")
                                          d.setReachabilityMode(ReachabilityMode::Online);
                                      else if (m == "offline")
                                          d.setReachabilityMode(ReachabilityMode::Offline);
                                      else if (m == "auto")
                                          d.setReachabilityMode(ReachabilityMode::Auto);
                                      else
                                          ctx.fail("expected online, offline or auto");
                                  }});
}

}  // namespace jb::headless
