/*
 * Registers the script commands that work the UI through the focused widget instead of a screen
 * position. The focus itself lives in UiSystem, so it carries over from one command to the next: a
 * script moves it first, then checks, clicks or nudges what it landed on. A handler that cannot do
 * its work reports that through ctx.fail.
 */
#include "app/headless/MenuCommands.h"

#include <string>

#include "app/headless/ScriptRunner.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace jb::headless {

namespace {
// Accepts the text only when stoi used all of it: "12x" stops after two of three characters and is
// refused. Empty or out-of-range text makes stoi throw, which also ends as false. out may already
// be overwritten when the result is false.
bool parseStep(const std::string& text, int& out) {
    try {
        std::size_t used = 0;
        out = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

void addMenuCommands(ScriptRunner& runner, Engine& engine) {
    // Looked up when a command runs, not when it is registered. The handlers copy this lambda, but
    // it refers to engine, which must outlive them.
    auto ui = [&engine]() -> UiSystem& { return UiSystem::install(engine); };
    runner.addCommand("focus", {"focus STEP", "move the keyboard focus STEP buttons (Tab is 1)", 1,
                                1, false, [ui](CommandContext& ctx) {
                                    int step = 0;
                                    if (!parseStep(ctx.args[0], step) || step == 0)
                                        return ctx.fail("STEP must be a non-zero integer");
                                    ui().moveFocus(step);
                                    // Tested after the move, because the move is what may give the
                                    // first focus.
                                    if (ui().focused() == nullptr) ctx.fail("nothing to focus");
                                }});
    runner.addCommand("focus-click", {"focus-click", "click the focused widget (Enter)", 0, 0,
                                      false, [ui](CommandContext& ctx) {
                                          if (!ui().clickFocused()) ctx.fail("nothing is focused");
                                      }});
    runner.addCommand("expect-focus",
                      {"expect-focus PATH|none", "assert the focused widget's object path", 1, 1,
                       false, [ui](CommandContext& ctx) {
                           GameObject* f = ui().focused();
                           // The word none stands for no focus, so a script can assert that too.
                           const std::string got = f ? f->path() : "none";
                           if (got != ctx.args[0]) ctx.fail("the focus is on " + got);
                       }});
    runner.addCommand("ui-back", {"ui-back", "go back one panel (Escape, pad B)", 0, 0, false,
                                  [ui](CommandContext& ctx) {
                                      if (!ui().back()) ctx.fail("no back button on screen");
                                  }});
    runner.addCommand("nudge", {"nudge 1|-1", "move the focused slider a tenth (Right / Left)", 1,
                                1, false, [ui](CommandContext& ctx) {
                                    int dir = 0;
                                    if (!parseStep(ctx.args[0], dir) || (dir != 1 && dir != -1))
                                        return ctx.fail("expected 1 or -1");
                                    if (!ui().nudgeFocused(dir))
                                        ctx.fail("the focus is not on a slider");
                                }});
}

}  // namespace jb::headless
