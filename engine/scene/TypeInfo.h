#pragma once
// Component types: their name, factory, scene fields and bindable operations.
//
// A component class lists its scene fields and operations once, in a static `describe`
// function next to the class:
//
//     class Spinner : public Behaviour {
//     public:
//         float speed = 90;
//         Ref<GameObject> target;
//         void Spin();
//         void SetSpeed(float s);
//         static void describe(TypeBuilder<Spinner>& t) {
//             t.name("Spinner").field("speed", &Spinner::speed).field("target", &Spinner::target)
//              .op("Spin", &Spinner::Spin).op("SetSpeed", &Spinner::SetSpeed);
//         }
//     };
//
// and a module registers its classes once with `registerComponent<Spinner>()`. Scene files
// set fields and bind clicks and animation events to operations by these names.

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/base/Handle.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace jb {

class GameObject;
struct Binding;

/// A reference to an object template by name; resolved by the engine's template library.
struct TemplateRef {
    std::string name;
    /// The template's root (not live); null when unset or unresolved.
    const GameObject* prototype = nullptr;
    explicit operator bool() const { return prototype != nullptr; }
};

/// What a field holds. Arrays are marked separately (FieldInfo::array).
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Color,
    Enum,
    Object,
    Component,
    Template,
    Binding
};

/// Short name of a field kind, for messages ("float", "object reference", ...).
const char* fieldKindName(FieldKind kind);

struct FieldInfo {
    std::string name;
    FieldKind kind;
    bool array = false;
    /// For Component references: the referenced type (checked with `accepts`).
    std::function<bool(const Component&)> accepts;
    std::string componentTypeName;
    /// For enums: value names, indexed by value.
    std::vector<std::string> enumNames;
    /// Address of the field inside a component of the owning type. The pointee type follows
    /// from kind/array: bool, int, float, std::string, Vec2, Vec3, Color, int (enum),
    /// Ref<GameObject>, Ref<Component> (layout of every Ref<T>), TemplateRef, Binding, or a
    /// std::vector of one of them (enums: std::vector<int>).
    std::function<void*(Component&)> address;
};

/// Argument of a bound operation.
using OpArg = std::variant<std::monostate, int, float, std::string, bool, Ref<GameObject>>;

enum class OpArgKind { None, Int, Float, String, Bool, Object };

const char* opArgKindName(OpArgKind kind);

struct OpInfo {
    std::string name;
    OpArgKind arg = OpArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    std::uint32_t callbacks = 0;
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    /// Presentation only (what is drawn, never what is simulated): left out of the state hash,
    /// so adding or changing such a component cannot change a run's hash.
    bool presentationOnly = false;

    const FieldInfo* findField(std::string_view n) const;
    const OpInfo* findOp(std::string_view n) const;
    /// Calls an operation by name; logs a warning and returns false when there is none or the
    /// argument does not fit.
    bool invoke(Component& c, std::string_view op, const OpArg& arg = {}) const;

    /// Stamps a freshly made component with its type (used by factories).
    void adopt(Component& c) const {
        c.type_ = this;
        c.callbacks_ = callbacks;
    }
};

namespace detail {
template <class M>
struct FieldTraits;
template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
};
template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
};
template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
};
template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
};
template <>
struct FieldTraits<Vec2> {
    static constexpr FieldKind kind = FieldKind::Vec2;
};
template <>
struct FieldTraits<Vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
};
template <>
struct FieldTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
};
template <>
struct FieldTraits<Ref<GameObject>> {
    static constexpr FieldKind kind = FieldKind::Object;
};
template <>
struct FieldTraits<TemplateRef> {
    static constexpr FieldKind kind = FieldKind::Template;
};
template <>
struct FieldTraits<Binding> {
    static constexpr FieldKind kind = FieldKind::Binding;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Elem = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

/// A field type that wraps its value to hear of writes (physics fields mark their collider or
/// body changed): it names the value type and hands out the value's address for the field
/// table, counting that as a write.
template <class M>
concept WrappedField = requires(M& m) {
    typename M::Value;
    { m.fieldAddress() } -> std::same_as<typename M::Value*>;
};

template <class A>
struct ArgTraits;
template <>
struct ArgTraits<int> {
    static constexpr OpArgKind kind = OpArgKind::Int;
};
template <>
struct ArgTraits<float> {
    static constexpr OpArgKind kind = OpArgKind::Float;
};
template <>
struct ArgTraits<std::string> {
    static constexpr OpArgKind kind = OpArgKind::String;
};
template <>
struct ArgTraits<bool> {
    static constexpr OpArgKind kind = OpArgKind::Bool;
};
template <>
struct ArgTraits<Ref<GameObject>> {
    static constexpr OpArgKind kind = OpArgKind::Object;
};
}  // namespace detail

/// Builds a TypeInfo for T inside T::describe.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// The type's name in scene files (default: the C++ class name is not portable, so every
    /// registered class names itself).
    TypeBuilder& name(std::string n) {
        info_.name = std::move(n);
        return *this;
    }

    /// Marks the type as presentation only (see TypeInfo::presentationOnly).
    TypeBuilder& presentationOnly() {
        info_.presentationOnly = true;
        return *this;
    }

    /// A scene field: bool, int, float, std::string, Vec2, Vec3, Color, Ref<GameObject>,
    /// Ref<SomeComponent>, TemplateRef, Binding, or a std::vector of one of these; or a wrapped
    /// field (detail::WrappedField) holding one of the scalars.
    template <class M>
    TypeBuilder& field(std::string n, M T::*member) {
        FieldInfo f;
        f.name = std::move(n);
        using V = std::remove_cvref_t<M>;
        if constexpr (detail::WrappedField<V>) {
            describeScalar<typename V::Value>(f);
            f.address = [member](Component& c) -> void* {
                return (static_cast<T&>(c).*member).fieldAddress();
            };
            info_.fields.push_back(std::move(f));
            return *this;
        } else if constexpr (detail::IsVector<V>::value) {
            f.array = true;
            describeScalar<typename detail::IsVector<V>::Elem>(f);
        } else {
            describeScalar<V>(f);
        }
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// An enum field (stored as an int-sized enum); names are indexed by value.
    template <class E>
    requires std::is_enum_v<E> TypeBuilder& enumField(std::string n, E T::*member,
                                                      std::vector<std::string> names) {
        static_assert(sizeof(E) == sizeof(int));
        FieldInfo f;
        f.name = std::move(n);
        f.kind = FieldKind::Enum;
        f.enumNames = std::move(names);
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// An array of enum values (stored like std::vector<int>), named as in enumField.
    template <class E>
    requires std::is_enum_v<E> TypeBuilder& enumField(std::string n, std::vector<E> T::*member,
                                                      std::vector<std::string> names) {
        static_assert(sizeof(E) == sizeof(int));
        FieldInfo f;
        f.name = std::move(n);
        f.kind = FieldKind::Enum;
        f.array = true;
        f.enumNames = std::move(names);
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// A bindable operation with no argument.
    TypeBuilder& op(std::string n, void (T::*fn)()) {
        info_.ops.push_back({std::move(n), OpArgKind::None,
                             [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }

    /// A bindable operation with one argument: int, float, std::string, bool or
    /// Ref<GameObject> (taken by value or by const reference).
    template <class A>
    TypeBuilder& op(std::string n, void (T::*fn)(A)) {
        using V = std::remove_cvref_t<A>;
        constexpr OpArgKind kind = detail::ArgTraits<V>::kind;
        info_.ops.push_back({std::move(n), kind, [fn](Component& c, const OpArg& a) {
                                 if (const V* v = std::get_if<V>(&a)) (static_cast<T&>(c).*fn)(*v);
                             }});
        return *this;
    }

private:
    template <class V>
    void describeScalar(FieldInfo& f) {
        if constexpr (detail::IsRef<V>::value && !std::is_same_v<V, Ref<GameObject>>) {
            using Target = typename detail::IsRef<V>::Target;
            static_assert(std::is_base_of_v<Component, Target>);
            static_assert(sizeof(Ref<Target>) == sizeof(Ref<Component>));
            f.kind = FieldKind::Component;
            f.accepts = [](const Component& c) {
                return dynamic_cast<const Target*>(&c) != nullptr;
            };
            f.componentTypeName = typeid(Target).name();
        } else if constexpr (std::is_enum_v<V>) {
            static_assert(sizeof(V) == sizeof(int));
            f.kind = FieldKind::Enum;
        } else {
            f.kind = detail::FieldTraits<V>::kind;
        }
    }

    TypeInfo& info_;
};

namespace detail {
template <class T>
concept Describable = requires(TypeBuilder<T>& b) {
    T::describe(b);
};

TypeInfo& newTypeInfo(std::type_index t, bool& fresh);
void publishTypeName(const TypeInfo& info);
}  // namespace detail

/// The TypeInfo of T, built on first use. Classes without `describe` get an unnamed entry
/// (usable in code, not from scene files).
template <class T>
const TypeInfo& typeInfoOf() {
    static const TypeInfo& info = []() -> const TypeInfo& {
        bool fresh = false;
        TypeInfo& ti = detail::newTypeInfo(typeid(T), fresh);
        if (!fresh) return ti;
        ti.callbacks = detectCallbacks<T>();
        if constexpr (std::is_default_constructible_v<T>) {
            ti.create = [&ti]() -> std::unique_ptr<Component> {
                auto c = std::make_unique<T>();
                ti.adopt(*c);
                return c;
            };
        }
        if constexpr (std::is_copy_constructible_v<T>) {
            ti.clone = [&ti](const Component& src) -> std::unique_ptr<Component> {
                auto c = std::make_unique<T>(static_cast<const T&>(src));
                ti.adopt(*c);
                return c;
            };
        }
        if constexpr (detail::Describable<T>) {
            TypeBuilder<T> b(ti);
            T::describe(b);
        }
        return ti;
    }();
    return info;
}

/// Makes T loadable from scene files under its described name (idempotent).
template <class T>
const TypeInfo& registerComponent() {
    const TypeInfo& ti = typeInfoOf<T>();
    detail::publishTypeName(ti);
    return ti;
}

/// Looks a registered type up by its scene-file name; null when unknown.
const TypeInfo* findComponentType(std::string_view name);
/// Names of every registered type, sorted.
std::vector<std::string> registeredComponentNames();

}  // namespace jb
