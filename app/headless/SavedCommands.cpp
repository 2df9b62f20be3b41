/*
 * Adds commands that write, print and assert saved values and global state fields, all passed as
 * text. Saved values are typed: the set command used decides the type under which a key is stored,
 * and savedText reads the key back by that type for both print-saved and expect-saved. Global
 * fields go by name through setGlobalField and getGlobalField. Assertions compare strings, so a
 * script must spell a value just as the matching print command shows it.
 */
#include "app/headless/SavedCommands.h"

#include <optional>
#include <string>

#include "app/headless/ScriptArgs.h"
#include "app/headless/ScriptRunner.h"
#include "engine/scene/FieldText.h"
#include "engine/storage/PrefStore.h"
#include "game/app/GameApp.h"

namespace jb::headless {

// The runner keeps these lambdas after the call returns, and they refer to app, so app must
// outlive the runner.
void addSavedCommands(ScriptRunner& runner, game::GameApp& app) {
    // Asks for the key's type first, because the getters fall back to 0 or "" and would make a
    // missing key look like a saved value. An empty optional keeps the two apart.
    auto savedText = [&app](const std::string& key) -> std::optional<std::string> {
        auto t = app.store().typeOf(key);
        if (!t) return std::nullopt;
        switch (*t) {
            case PrefType::Int:
                return std::to_string(app.store().getInt(key, 0));
            case PrefType::Float:
                return floatToText(app.store().getFloat(key, 0));
            case PrefType::String:
                return app.store().getString(key, "");
        }
        return std::nullopt;
    };

    // Builds the handler shared by the three set commands. type is captured by value since the
    // parameter is gone by the time a command runs.
    auto setter = [&app](PrefType type) {
        return [&app, type](CommandContext& ctx) {
            const std::string& key = ctx.args[0];
            const std::string& v = ctx.args[1];
            long long i = 0;
            float f = 0;
            switch (type) {
                case PrefType::Int:
                    // parseLong reads 64 bits, so 3000000000 parses and is then refused by the
                    // range test instead of being wrapped by the cast. A refused value returns
                    // before the store is touched, leaving the old one in place.
                    if (!parseLong(v, i) || i < INT32_MIN || i > INT32_MAX)
                        return ctx.fail("not a 32-bit integer: " + v);
                    app.store().setInt(key, static_cast<int>(i));
                    break;
                case PrefType::Float:
                    if (!parseFloat(v, f)) return ctx.fail("not a number: " + v);
                    app.store().setFloat(key, f);
                    break;
                case PrefType::String:
                    app.store().setString(key, v);
                    break;
            }
        };
    };
    runner.addCommand("set-int", {"set-int KEY VALUE", "store a saved integer", 2, 2, false,
                                  setter(PrefType::Int)});
    runner.addCommand("set-float", {"set-float KEY VALUE", "store a saved float", 2, 2, false,
                                    setter(PrefType::Float)});
    // With the rest-of-line flag and two arguments, "set-string k a b" stores "a b". Leaving out
    // the text is a usage failure, so this command cannot store an empty string.
    runner.addCommand("set-string",
                      {"set-string KEY TEXT", "store a saved string (rest of the line)", 2, 2, true,
                       setter(PrefType::String)});
    runner.addCommand("print-saved", {"print-saved KEY", "print a saved value (or <absent>)", 1, 1,
                                      false, [savedText](CommandContext& ctx) {
                                          auto v = savedText(ctx.args[0]);
                                          ctx.out << ctx.args[0] << " = " << (v ? *v : "<absent>")
                                                  << "\n";
                                      }});
    // The expected value is also the rest of the line, so saved strings with spaces can be
    // checked. A saved integer 5 matches "5" but not "05", and "<absent>" matches a key that has
    // no value.
    runner.addCommand("expect-saved", {"expect-saved KEY VALUE|<absent>", "assert a saved value", 2,
                                       2, true, [savedText](CommandContext& ctx) {
                                           auto v = savedText(ctx.args[0]);
                                           std::string got = v ? *v : "<absent>";
                                           if (got != ctx.args[1])
                                               ctx.fail("saved " + ctx.args[0] + " is " + got +
                                                        ", expected " + ctx.args[1]);
                                       }});
    runner.addCommand("set-global",
                      {"set-global FIELD VALUE", "set a global state field", 2, 2, false,
                       [&app](CommandContext& ctx) {
                           // Only success or refusal comes back, so the message names both the
                           // field and the value.
                           if (!game::setGlobalField(app.state(), ctx.args[0], ctx.args[1]))
                               ctx.fail("cannot set global " + ctx.args[0] + " to " + ctx.args[1]);
                       }});
    runner.addCommand("print-global",
                      {"print-global FIELD", "print a global state field", 1, 1, false,
                       [&app](CommandContext& ctx) {
                           auto v = game::getGlobalField(app.state(), ctx.args[0]);
                           if (!v) return ctx.fail("no global state field " + ctx.args[0]);
                           ctx.out << ctx.args[0] << " = " << *v << "\n";
                       }});
    runner.addCommand(
        "expect-global",
        {"expect-global FIELD VALUE", "assert a global state field", 2, 2, false,
         [&app](CommandContext& ctx) {
             auto v = game::getGlobalField(app.state(), ctx.args[0]);
             // A misspelled field gets its own message here and never reaches the comparison,
             // which would read an empty result.
             if (!v) return ctx.fail("no global state field " + ctx.args[0]);
             if (*v != ctx.args[1])
                 ctx.fail("global " + ctx.args[0] + " is " + *v + ", expected " + ctx.args[1]);
         }});
}

}  // namespace jb::headless
