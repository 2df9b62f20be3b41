#pragma once
// A scene field of a collider or body that tells its component when it is written, so that the
// physics world applies the change at its next step or query without comparing every field of
// every component at every step.
//
// It reads like the value it holds (it converts to `const T&`; `->` reaches a vector's parts)
// and is written by assignment; writes through the scene field table count as well. Parts of
// a vector cannot be assigned one by one: assign the whole value.

#include <concepts>

namespace jb {

/// Owner: a component with `void fieldWritten()`, which the field calls after every write.
template <class T, class Owner>
class TrackedField {
public:
    using Value = T;

    TrackedField() = default;
    TrackedField(const T& v) : value_(v) {}  // NOLINT(google-explicit-constructor): a field
    /// A copy takes the value only: it belongs to the component it is a member of.
    TrackedField(const TrackedField& other) : value_(other.value_) {}
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): the value assignment copes with aliasing
    TrackedField& operator=(const TrackedField& other) { return *this = other.value_; }
    TrackedField& operator=(const T& v) {
        value_ = v;
        if (owner_ != nullptr) owner_->fieldWritten();
        return *this;
    }

    operator const T&() const { return value_; }  // NOLINT(google-explicit-constructor)
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

    /// For the owning component's constructors: the component to tell of writes.
    void bind(Owner* owner) { owner_ = owner; }
    /// For the scene field table: the value's address, handed out for reading or writing and
    /// counted as a write.
    T* fieldAddress() {
        if (owner_ != nullptr) owner_->fieldWritten();
        return &value_;
    }

private:
    T value_{};
    Owner* owner_ = nullptr;
};

}  // namespace jb
