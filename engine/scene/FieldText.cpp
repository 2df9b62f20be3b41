/*
 * Turns one component field into text and, for plain value kinds, text back into the field. Both
 * directions get the field's storage from FieldInfo::address as a void pointer and choose the cast
 * by kind, so the kind must match the member's real type. Array output runs the scalar conversion
 * on each element in turn. Input is checked in full before anything is stored, so refused text
 * leaves the field as it was and puts the reason in error.
 */
#include "engine/scene/FieldText.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include "engine/base/CharConv.h"
#include "engine/scene/Binding.h"
#include "engine/scene/GameObject.h"

namespace jb {

std::string floatToText(float v) {
    char buf[32];
    auto res = toChars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

namespace {

// The cast from void* is unchecked, so isObject must match the pointer type the reference holds. A
// component is shown as its object's path, '#' and its type name, such as "Room/Lamp#Light".
std::string refText(const RefBase& r, bool isObject) {
    void* p = r.raw();
    if (p == nullptr) return "null";
    if (isObject) return static_cast<GameObject*>(p)->path();
    auto* c = static_cast<Component*>(p);
    return c->gameObject().path() + "#" + c->type().name;
}

std::string scalarText(const FieldInfo& f, void* a) {
    switch (f.kind) {
        case FieldKind::Bool:
            return *static_cast<bool*>(a) ? "true" : "false";
        case FieldKind::Int:
            return std::to_string(*static_cast<int*>(a));
        case FieldKind::Float:
            return floatToText(*static_cast<float*>(a));
        case FieldKind::String:
            return *static_cast<std::string*>(a);
        case FieldKind::Vec2: {
            auto v = *static_cast<Vec2*>(a);
            return floatToText(v.x) + " " + floatToText(v.y);
        }
        case FieldKind::Vec3: {
            auto v = *static_cast<Vec3*>(a);
            return floatToText(v.x) + " " + floatToText(v.y) + " " + floatToText(v.z);
        }
        case FieldKind::Color: {
            auto c = *static_cast<Color*>(a);
            return floatToText(c.r) + " " + floatToText(c.g) + " " + floatToText(c.b) + " " +
                   floatToText(c.a);
        }
        case FieldKind::Enum: {
            int v = *static_cast<int*>(a);
            // A value without a name falls back to its number: with three names, 1 gives the
            // second name, while 3 and -1 give "3" and "-1".
            if (v >= 0 && static_cast<std::size_t>(v) < f.enumNames.size())
                return f.enumNames[static_cast<std::size_t>(v)];
            return std::to_string(v);
        }
        case FieldKind::Object:
            return refText(*static_cast<RefBase*>(a), true);
        case FieldKind::Component:
            return refText(*static_cast<RefBase*>(a), false);
        case FieldKind::Template: {
            auto* t = static_cast<TemplateRef*>(a);
            return t->name.empty() ? "null" : t->name;
        }
        case FieldKind::Binding: {
            auto* b = static_cast<Binding*>(a);
            GameObject* o = b->target.get();
            // With target "Hud/Panel", component "Button" and op "press" this gives
            // "Hud/Panel.Button.press". An empty component drops its part and dot, and a null
            // target gives "null.Button.press".
            return (o ? o->path() : std::string("null")) + "." +
                   (b->component.empty() ? "" : b->component + ".") + b->op;
        }
    }
    return "?";
}

// T must be the exact element type of the vector behind a. An empty vector gives "[]".
template <class T>
std::string arrayText(const FieldInfo& f, void* a) {
    auto& vec = *static_cast<std::vector<T>*>(a);
    std::string out = "[";
    for (std::size_t i = 0; i < vec.size(); ++i) {
        if (i) out += ", ";
        // std::vector<bool> packs its elements as bits, so there is no bool whose address
        // scalarText could take.
        if constexpr (std::is_same_v<T, bool>) {
            out += vec[i] ? "true" : "false";
        } else {
            T copy = vec[i];
            out += scalarText(f, &copy);
        }
    }
    return out + "]";
}

// Succeeds only when text holds exactly n finite numbers separated by whitespace. On failure out
// may be partly overwritten, so callers pass a scratch array rather than the field.
bool parseFloats(std::string_view text, float* out, int n) {
    std::istringstream in{std::string(text)};
    for (int i = 0; i < n; ++i) {
        std::string word;
        if (!(in >> word)) return false;
        const char* b = word.data();
        auto res = fromChars(b, b + word.size(), out[i]);
        // The whole word must be used up: "1.5x" stops at the x and is refused. Infinities and NaN
        // are refused too.
        if (res.ec != std::errc() || res.ptr != b + word.size() || !std::isfinite(out[i]))
            return false;
    }
    std::string extra;
    // A leftover word means too many numbers, so "1 2 3" fails for n = 2; trailing spaces do not
    // matter.
    return !(in >> extra);
}

}  // namespace

std::string fieldToText(Component& c, const FieldInfo& f) {
    void* a = f.address(c);
    if (!f.array) return scalarText(f, a);
    switch (f.kind) {
        case FieldKind::Bool:
            return arrayText<bool>(f, a);
        case FieldKind::Int:
        // Enum fields are stored as int, which is also how scalarText reads each element.
        case FieldKind::Enum:
            return arrayText<int>(f, a);
        case FieldKind::Float:
            return arrayText<float>(f, a);
        case FieldKind::String:
            return arrayText<std::string>(f, a);
        case FieldKind::Vec2:
            return arrayText<Vec2>(f, a);
        case FieldKind::Vec3:
            return arrayText<Vec3>(f, a);
        case FieldKind::Color:
            return arrayText<Color>(f, a);
        case FieldKind::Object:
            return arrayText<Ref<GameObject>>(f, a);
        case FieldKind::Component:
            return arrayText<Ref<Component>>(f, a);
        case FieldKind::Template:
            return arrayText<TemplateRef>(f, a);
        case FieldKind::Binding:
            return arrayText<Binding>(f, a);
    }
    return "?";
}

bool fieldFromText(Component& c, const FieldInfo& f, std::string_view text, std::string& error) {
    if (f.array) {
        error = "arrays cannot be set from text";
        return false;
    }
    void* a = f.address(c);
    float v[4];
    // A break means text of the wrong form and leads to the shared message after the switch; each
    // success returns directly.
    switch (f.kind) {
        case FieldKind::Bool:
            if (text != "true" && text != "false") break;
            *static_cast<bool*>(a) = text == "true";
            return true;
        case FieldKind::Int: {
            int i = 0;
            auto res = std::from_chars(text.data(), text.data() + text.size(), i);
            // Checking the end pointer refuses "12abc", and the error code catches overflow.
            // Unlike the float kinds, leading spaces are refused, as is a '+' sign.
            if (res.ec != std::errc() || res.ptr != text.data() + text.size()) break;
            *static_cast<int*>(a) = i;
            return true;
        }
        case FieldKind::Float:
            if (!parseFloats(text, v, 1)) break;
            *static_cast<float*>(a) = v[0];
            return true;
        case FieldKind::String:
            *static_cast<std::string*>(a) = std::string(text);
            return true;
        case FieldKind::Vec2:
            if (!parseFloats(text, v, 2)) break;
            *static_cast<Vec2*>(a) = {v[0], v[1]};
            return true;
        case FieldKind::Vec3:
            if (!parseFloats(text, v, 3)) break;
            *static_cast<Vec3*>(a) = {v[0], v[1], v[2]};
            return true;
        case FieldKind::Color:
            if (!parseFloats(text, v, 4)) break;
            *static_cast<Color*>(a) = {v[0], v[1], v[2], v[3]};
            return true;
        case FieldKind::Enum: {
            for (std::size_t i = 0; i < f.enumNames.size(); ++i)
                if (f.enumNames[i] == text) {
                    *static_cast<int*>(a) = static_cast<int>(i);
                    return true;
                }
            break;
        }
        // References, templates and bindings end here, with a message that names the kind rather
        // than the text.
        default:
            error = std::string(fieldKindName(f.kind)) + " fields cannot be set from text";
            return false;
    }
    // Built piecewise: g++ 12 gives a false -Wrestrict warning for the chained form.
    error = "\"";
    error += text;
    error += "\" is not a valid ";
    error += fieldKindName(f.kind);
    return false;
}

}  // namespace jb
