/*
 * Lets scripts find a scene object by its path and then read, change or assert its active flag,
 * position, component fields and animator, or call an operation on its components. Three small
 * helpers build on one another: one finds the object, the next a component on it, and the last a
 * field's text. Each reports its own failure to the command context and returns null or false, so
 * the commands just return at that point. The helpers are copied into the commands because they
 * are locals of the registering function, while the engine is held by reference and must outlive
 * the commands.
 */
#include "app/headless/ObjectCommands.h"

#include <string>

#include "app/headless/ScriptArgs.h"
#include "app/headless/ScriptRunner.h"
#include "engine/anim/Animator.h"
#include "engine/base/CharConv.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldText.h"
#include "engine/scene/GameObject.h"

namespace jb::headless {

namespace {

// Shared by the print and assert commands, so a printed position and one in a failure message have
// the same form.
std::string vecText(const Vec3& v) {
    return floatToText(v.x) + " " + floatToText(v.y) + " " + floatToText(v.z);
}

/// "Type.field" split in two.
bool splitMember(const std::string& s, std::string& type, std::string& member) {
    // Splits at the first dot, so "Door.size.x" gives "Door" and "size.x".
    std::size_t dot = s.find('.');
    // A missing, leading or trailing dot is refused before either output is written; the call
    // command relies on this to keep its type empty for a bare operation name.
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
    type = s.substr(0, dot);
    member = s.substr(dot + 1);
    return true;
}

}  // namespace

void addObjectCommands(ScriptRunner& runner, Engine& engine) {
    auto objectAt = [&engine](CommandContext& ctx, const std::string& path) -> GameObject* {
        // The path is looked up each time a command runs, so no pointer is kept between commands
        // where the object could be destroyed in the meantime.
        GameObject* o = engine.findPath(path);
        if (o == nullptr) ctx.fail("no object at path \"" + path + "\"");
        return o;
    };
    auto componentAt = [objectAt](CommandContext& ctx, const std::string& path,
                                  const std::string& type) -> Component* {
        GameObject* o = objectAt(ctx, path);
        // objectAt has already reported the missing path, so a second message here would only blur
        // the cause.
        if (o == nullptr) return nullptr;
        Component* c = o->getComponentByTypeName(type);
        if (c == nullptr) ctx.fail(path + " has no " + type);
        return c;
    };
    auto fieldText = [componentAt](CommandContext& ctx, const std::string& path,
                                   const std::string& member, std::string& out) {
        // out is written on success alone; on each false return a failure has already been
        // reported, so callers need no message of their own.
        std::string type, field;
        if (!splitMember(member, type, field)) {
            ctx.fail("expected Type.field, got \"" + member + "\"");
            return false;
        }
        Component* c = componentAt(ctx, path, type);
        if (c == nullptr) return false;
        const FieldInfo* f = c->type().findField(field);
        if (f == nullptr) {
            ctx.fail(type + " has no field " + field);
            return false;
        }
        out = fieldToText(*c, *f);
        return true;
    };
    runner.addCommand(
        "call", {"call PATH [Type.]OP [ARG]",
                 "call a bound operation on the object's components (ARG: int, float, "
                 "true/false, @path, text)",
                 2, 3, true, [objectAt, &engine](CommandContext& ctx) {
                     GameObject* o = objectAt(ctx, ctx.args[0]);
                     if (o == nullptr) return;
                     // "Type.Op" names one component type; a bare "Op" goes to every
                     // component of the object that has it.
                     std::string type, op;
                     // A failed split leaves type empty, and that emptiness is what later selects
                     // sending to the whole object instead of to one component.
                     if (!splitMember(ctx.args[1], type, op)) op = ctx.args[1];
                     // Stays default-constructed when the script gives no ARG, and is passed on in
                     // that state.
                     OpArg arg;
                     if (ctx.args.size() == 3) {
                         const std::string& a = ctx.args[2];
                         int i = 0;
                         float f = 0;
                         // The operation's declared argument kind decides how to read ARG.
                         OpArgKind kind = OpArgKind::String;
                         // The first matching component that declares the operation settles the
                         // kind. With a bare name, that one reading of ARG is then sent to all the
                         // receivers, even if a later component declares another kind.
                         for (const auto& c : o->components()) {
                             if (!type.empty() && c->type().name != type) continue;
                             if (const OpInfo* info = c->type().findOp(op)) {
                                 kind = info->arg;
                                 break;
                             }
                         }
                         switch (kind) {
                             case OpArgKind::Int:
                                 // Conversion errors return before anything is invoked, so a bad
                                 // ARG leaves the object untouched.
                                 if (!parseInt(a, i))
                                     return ctx.fail("argument must be a 32-bit integer");
                                 arg = i;
                                 break;
                             case OpArgKind::Float:
                                 if (!parseFloat(a, f))
                                     return ctx.fail("argument must be a number");
                                 arg = f;
                                 break;
                             case OpArgKind::Bool:
                                 // Just the two exact words are accepted, so "1" or "True" is an
                                 // error rather than a silent false.
                                 if (a != "true" && a != "false")
                                     return ctx.fail("argument must be true or false");
                                 arg = a == "true";
                                 break;
                             case OpArgKind::Object: {
                                 // A leading @ is dropped when something follows it: "@Root/Door"
                                 // looks up "Root/Door". A path without the @ works as well.
                                 GameObject* target =
                                     engine.findPath(a.size() > 1 && a[0] == '@' ? a.substr(1) : a);
                                 if (target == nullptr) return ctx.fail("no object at " + a);
                                 arg = Ref<GameObject>(target);
                                 break;
                             }
                             // Text arguments arrive here, as do kinds without a case above and
                             // operations that no component declares; the last of these are left
                             // for the count below to catch.
                             default:
                                 arg = a;
                         }
                     }
                     int called = 0;
                     // The two routes differ in reach: a bare name may run on several components
                     // and returns how many took it, while a typed name counts 1 or 0.
                     if (type.empty()) {
                         called = o->sendMessage(op, arg);
                     } else if (Component* c = o->getComponentByTypeName(type)) {
                         called = c->type().invoke(*c, op, arg) ? 1 : 0;
                     }
                     // Zero covers a missing component, an unknown operation and a refused call,
                     // so a script can't pass by calling nothing.
                     if (called == 0)
                         ctx.fail("no component of " + ctx.args[0] + " took " + ctx.args[1]);
                 }});
    runner.addCommand("set-active",
                      {"set-active PATH true|false", "set an object's own active flag", 2, 2, false,
                       [objectAt](CommandContext& ctx) {
                           GameObject* o = objectAt(ctx, ctx.args[0]);
                           if (o == nullptr) return;
                           if (ctx.args[1] != "true" && ctx.args[1] != "false")
                               return ctx.fail("expected true or false");
                           // This sets the object's own flag, while print-active and expect-active
                           // read the state in the hierarchy. An object set to true under an
                           // inactive parent therefore still reads false there.
                           o->setActive(ctx.args[1] == "true");
                       }});
    runner.addCommand("print-active",
                      {"print-active PATH", "print whether an object is active in the hierarchy", 1,
                       1, false, [objectAt](CommandContext& ctx) {
                           // No else branch is needed, since the lookup has already reported a
                           // missing object.
                           if (GameObject* o = objectAt(ctx, ctx.args[0]))
                               ctx.out << ctx.args[0] << " active "
                                       << (o->activeInHierarchy() ? "true" : "false") << "\n";
                       }});
    runner.addCommand(
        "expect-active",
        {"expect-active PATH true|false", "assert active in the hierarchy", 2, 2, false,
         [objectAt](CommandContext& ctx) {
             GameObject* o = objectAt(ctx, ctx.args[0]);
             if (o == nullptr) return;
             // The state is turned into a word and compared as text, so an expected value other
             // than true or false shows up as a mismatch.
             std::string got = o->activeInHierarchy() ? "true" : "false";
             if (got != ctx.args[1])
                 ctx.fail(ctx.args[0] + " active is " + got + ", expected " + ctx.args[1]);
         }});
    runner.addCommand(
        "expect-exists",
        {"expect-exists PATH true|false", "assert an object exists (active or not)", 2, 2, false,
         [&engine](CommandContext& ctx) {
             // Calls the engine directly instead of objectAt, because here a missing object is a
             // valid answer and must not count as a failure in itself.
             std::string got = engine.findPath(ctx.args[0]) ? "true" : "false";
             if (got != ctx.args[1])
                 ctx.fail(ctx.args[0] + " exists is " + got + ", expected " + ctx.args[1]);
         }});
    runner.addCommand("print-pos", {"print-pos PATH", "print an object's world position", 1, 1,
                                    false, [objectAt](CommandContext& ctx) {
                                        if (GameObject* o = objectAt(ctx, ctx.args[0]))
                                            ctx.out << ctx.args[0] << " position "
                                                    << vecText(o->position()) << "\n";
                                    }});
    runner.addCommand("expect-pos", {"expect-pos PATH X Y Z [TOLERANCE]",
                                     "assert a world position (default tolerance 0.01)", 4, 5,
                                     false, [objectAt](CommandContext& ctx) {
                                         GameObject* o = objectAt(ctx, ctx.args[0]);
                                         if (o == nullptr) return;
                                         // The fourth slot is the tolerance, and its default
                                         // survives unless a fifth argument overwrites it.
                                         // Argument i fills slot i - 1, so the limit of five
                                         // arguments is what keeps the loop inside the array.
                                         float v[4] = {0, 0, 0, 0.01f};
                                         for (std::size_t i = 1; i < ctx.args.size(); ++i)
                                             if (!parseFloat(ctx.args[i], v[i - 1]))
                                                 return ctx.fail("bad number " + ctx.args[i]);
                                         Vec3 p = o->position();
                                         // The tolerance is a straight-line distance, not a limit
                                         // per axis: being off by 0.01 in both x and y is about
                                         // 0.014 away and fails at the default 0.01.
                                         if (glm::length(p - Vec3(v[0], v[1], v[2])) > v[3])
                                             ctx.fail(ctx.args[0] + " is at " + vecText(p));
                                     }});
    runner.addCommand("set-pos",
                      {"set-pos PATH X Y Z", "move an object to a world position", 4, 4, false,
                       [objectAt](CommandContext& ctx) {
                           GameObject* o = objectAt(ctx, ctx.args[0]);
                           if (o == nullptr) return;
                           // All three numbers are parsed before the object moves, so a bad one
                           // leaves it where it was.
                           float v[3];
                           for (int i = 0; i < 3; ++i)
                               if (!parseFloat(ctx.args[static_cast<std::size_t>(i) + 1], v[i]))
                                   return ctx.fail("bad number");
                           o->setPosition({v[0], v[1], v[2]});
                       }});
    runner.addCommand("print-field", {"print-field PATH Type.field", "print a component field", 2,
                                      2, false, [fieldText](CommandContext& ctx) {
                                          std::string v;
                                          if (fieldText(ctx, ctx.args[0], ctx.args[1], v))
                                              ctx.out << ctx.args[0] << " " << ctx.args[1] << " = "
                                                      << v << "\n";
                                      }});
    runner.addCommand("expect-field",
                      {"expect-field PATH Type.field VALUE", "assert a component field's text", 3,
                       3, true, [fieldText](CommandContext& ctx) {
                           std::string v;
                           if (!fieldText(ctx, ctx.args[0], ctx.args[1], v)) return;
                           // An exact text match against what fieldToText writes, so a number must
                           // be spelt the same way; print-field shows the form to copy.
                           if (v != ctx.args[2])
                               ctx.fail(ctx.args[0] + " " + ctx.args[1] + " is \"" + v +
                                        "\", expected \"" + ctx.args[2] + "\"");
                       }});
    runner.addCommand(
        "set-field", {"set-field PATH Type.field VALUE", "set a scalar component field", 3, 3, true,
                      [componentAt](CommandContext& ctx) {
                          // Repeats the lookup steps instead of using fieldText, because writing
                          // needs the component and its field description rather than the text.
                          std::string type, field;
                          if (!splitMember(ctx.args[1], type, field))
                              return ctx.fail("expected Type.field");
                          Component* c = componentAt(ctx, ctx.args[0], type);
                          if (c == nullptr) return;
                          const FieldInfo* f = c->type().findField(field);
                          if (f == nullptr) return ctx.fail(type + " has no field " + field);
                          std::string err;
                          // The converter puts its reason for refusing the text in err, which
                          // becomes the command's failure message.
                          if (!fieldFromText(*c, *f, ctx.args[2], err)) ctx.fail(err);
                      }});

    runner.addCommand(
        "expect-anim",
        {"expect-anim PATH PARAM true|false", "assert an animator's boolean parameter", 3, 3, false,
         [objectAt](CommandContext& ctx) {
             GameObject* o = objectAt(ctx, ctx.args[0]);
             if (o == nullptr) return;
             Animator* a = o->getComponent<Animator>();
             // A missing Animator gets its own message, so it isn't mistaken for a parameter that
             // reads false.
             if (a == nullptr) return ctx.fail(ctx.args[0] + " has no Animator");
             std::string got = a->getBool(ctx.args[1]) ? "true" : "false";
             if (got != ctx.args[2]) ctx.fail(ctx.args[0] + " " + ctx.args[1] + " is " + got);
         }});
    runner.addCommand(
        "expect-anim-state",
        {"expect-anim-state PATH LAYER STATE", "assert an animator layer's current state", 3, 3,
         true, [objectAt](CommandContext& ctx) {
             GameObject* o = objectAt(ctx, ctx.args[0]);
             if (o == nullptr) return;
             Animator* a = o->getComponent<Animator>();
             int layer = 0;
             if (a == nullptr) return ctx.fail(ctx.args[0] + " has no Animator");
             // Checked after the object and its Animator, so with several mistakes in one command
             // the missing object or component is what gets reported.
             if (!parseInt(ctx.args[1], layer)) return ctx.fail("LAYER must be a 32-bit integer");
             std::string got = a->currentStateName(layer);
             // State names must match exactly, and the message quotes the actual one so that an
             // empty name is visible.
             if (got != ctx.args[2]) ctx.fail(ctx.args[0] + " is in state \"" + got + "\"");
         }});
}

}  // namespace jb::headless
