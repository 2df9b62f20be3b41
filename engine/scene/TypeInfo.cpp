/*
 * Keeps the process-wide table of component types and answers lookups in it. An entry starts empty
 * under its C++ type, is filled in by the header's templates, and is then published under its
 * scene-file name, so a type can be usable from code without being reachable from scene files.
 * Calling an operation goes from its name to the matching entry, through an argument check, to the
 * stored call. Entries are not removed, so pointers to them stay good until static objects are
 * destroyed.
 */
#include "engine/scene/TypeInfo.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace jb {

namespace {

// byType owns the entries and byName borrows them. Each entry has its own heap allocation, so its
// address holds while the maps grow; the create and clone lambdas capture that address.
struct Registry {
    std::map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
};

// The static is built on the first call, so a type can be registered during static initialisation
// whatever the order of the source files.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

const char* fieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "boolean";
        case FieldKind::Int:
            return "integer";
        case FieldKind::Float:
            return "number";
        case FieldKind::String:
            return "string";
        case FieldKind::Vec2:
            return "2-vector";
        case FieldKind::Vec3:
            return "3-vector";
        case FieldKind::Color:
            return "colour";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::Object:
            return "object reference";
        case FieldKind::Component:
            return "component reference";
        case FieldKind::Template:
            return "template reference";
        case FieldKind::Binding:
            return "bound call";
    }
    return "?";
}

const char* opArgKindName(OpArgKind kind) {
    switch (kind) {
        case OpArgKind::None:
            return "none";
        case OpArgKind::Int:
            return "integer";
        case OpArgKind::Float:
            return "number";
        case OpArgKind::String:
            return "string";
        case OpArgKind::Bool:
            return "boolean";
        case OpArgKind::Object:
            return "object";
    }
    return "?";
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::findOp(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

// Compares the held alternative exactly, without conversion: an int given to a Float operation is
// refused.
static bool argFits(OpArgKind kind, const OpArg& a) {
    switch (kind) {
        case OpArgKind::None:
            return true;  // an extra argument is ignored
        case OpArgKind::Int:
            return std::holds_alternative<int>(a);
        case OpArgKind::Float:
            return std::holds_alternative<float>(a);
        case OpArgKind::String:
            return std::holds_alternative<std::string>(a);
        case OpArgKind::Bool:
            return std::holds_alternative<bool>(a);
        case OpArgKind::Object:
            return std::holds_alternative<Ref<GameObject>>(a);
    }
    return false;
}

bool TypeInfo::invoke(Component& c, std::string_view opName, const OpArg& arg) const {
    const OpInfo* op = findOp(opName);
    if (op == nullptr) {
        log::warning("No operation " + std::string(opName) + " on " + name);
        return false;
    }
    // A one-argument operation's stored call does nothing when the variant holds another type, so
    // the mismatch has to be caught here to be reported.
    if (!argFits(op->arg, arg)) {
        log::warning("Operation " + name + "." + op->name + " takes a " + opArgKindName(op->arg) +
                     " argument");
        return false;
    }
    op->call(c, arg);
    return true;
}

namespace detail {

// When fresh comes back false the caller must not describe the type again, or its fields and
// operations would be listed twice.
TypeInfo& newTypeInfo(std::type_index t, bool& fresh) {
    auto& r = registry();
    auto it = r.byType.find(t);
    if (it != r.byType.end()) {
        fresh = false;
        return *it->second;
    }
    fresh = true;
    auto info = std::make_unique<TypeInfo>();
    info->cppType = t;
    TypeInfo& ref = *info;
    r.byType.emplace(t, std::move(info));
    return ref;
}

// Publishing the same type again passes. When another type holds the name, the first owner keeps
// it.
void publishTypeName(const TypeInfo& info) {
    if (info.name.empty()) {
        log::error(std::string("Component type without a name cannot be registered: ") +
                   info.cppType.name());
        return;
    }
    auto& byName = registry().byName;
    auto it = byName.find(info.name);
    if (it != byName.end() && it->second != &info) {
        log::error("Two component types share the name " + info.name);
        return;
    }
    byName[info.name] = &info;
}

}  // namespace detail

const TypeInfo* findComponentType(std::string_view name) {
    auto& byName = registry().byName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

std::vector<std::string> registeredComponentNames() {
    std::vector<std::string> out;
    for (const auto& [n, t] : registry().byName) out.push_back(n);
    return out;
}

}  // namespace jb
