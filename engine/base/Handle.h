#pragma once
// Checked handles to engine-owned objects.
//
// Objects and components register in a process-wide slot table. A Ref stores a slot index and
// the slot's generation; when the object is freed the generation moves on, so every Ref to it
// reads as null from then on. Refs are safe to keep across frames; raw pointers are not.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace jb {

namespace detail {

struct Slot {
    void* ptr = nullptr;
    std::uint32_t generation = 1;
};

/// The slot table. Main thread only.
class SlotTable {
public:
    static SlotTable& instance() { return table_; }
    /// Reserves a slot for ptr; returns its index. Index 0 is never used (null Ref).
    std::uint32_t acquire(void* ptr);
    /// Frees a slot; Refs holding it go stale.
    void release(std::uint32_t index);
    /// Reports a dereferenced null or stale handle (a programmer error; see log::programmerError).
    static void reportStale();
    void* get(std::uint32_t index, std::uint32_t generation) const {
        if (index == 0 || index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.ptr : nullptr;
    }
    std::uint32_t generation(std::uint32_t index) const { return slots_[index].generation; }

private:
    SlotTable() { slots_.resize(1); }
    static SlotTable table_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace detail

/// Owns one slot for the lifetime of the holder (embedded in GameObject and Component).
class SlotId {
public:
    explicit SlotId(void* self) : index_(detail::SlotTable::instance().acquire(self)) {
        generation_ = detail::SlotTable::instance().generation(index_);
    }
    ~SlotId() { detail::SlotTable::instance().release(index_); }
    SlotId(const SlotId&) = delete;
    SlotId& operator=(const SlotId&) = delete;
    std::uint32_t index() const { return index_; }
    std::uint32_t generation() const { return generation_; }

private:
    std::uint32_t index_;
    std::uint32_t generation_;
};

/// Untyped handle; the typed Ref<T> below is what code uses.
class RefBase {
public:
    RefBase() = default;
    RefBase(std::uint32_t index, std::uint32_t generation)
        : index_(index), generation_(generation) {}
    void* raw() const { return detail::SlotTable::instance().get(index_, generation_); }
    bool isNull() const { return raw() == nullptr; }
    void reset() { index_ = generation_ = 0; }
    std::uint32_t index() const { return index_; }
    std::uint32_t generation() const { return generation_; }
    friend bool operator==(const RefBase& a, const RefBase& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }

private:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

/// Checked handle to an engine object of type T (GameObject or a component type). Reads as
/// null once the object is freed. T must expose `const SlotId& slot() const` and a type
/// `SlotBase`: the class whose `this` pointer its slot stores (GameObject or Component).
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : RefBase(p ? p->slot().index() : 0, p ? p->slot().generation() : 0) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The object, or nullptr when it has been freed.
    T* get() const { return static_cast<T*>(static_cast<typename T::SlotBase*>(raw())); }
    /// Dereferencing a null or stale handle is a programmer error: it is reported (and stops a
    /// debug build) before the null access. Test with get() or bool when it may be stale.
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* checked() const {
        T* p = get();
        if (p == nullptr) detail::SlotTable::reportStale();
        return p;
    }
};

}  // namespace jb
