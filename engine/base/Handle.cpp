#include "engine/base/Handle.h"

#include "engine/base/Log.h"

namespace jb::detail {

// A plain global rather than a function-local static: every handle read goes through it, and
// the guard check of a local static showed up in profiles. No engine object is made before main.
SlotTable SlotTable::table_;

std::uint32_t SlotTable::acquire(void* ptr) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].ptr = ptr;
    return index;
}

void SlotTable::reportStale() {
    log::programmerError("A null or stale handle was dereferenced");
}

void SlotTable::release(std::uint32_t index) {
    if (index == 0 || index >= slots_.size()) return;
    Slot& s = slots_[index];
    s.ptr = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    free_.push_back(index);
}

}  // namespace jb::detail
