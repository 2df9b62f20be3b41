#pragma once
// Listeners that code adds to a widget's event (scene data uses Binding lists instead).

#include <functional>
#include <utility>
#include <vector>

namespace jb {

/// A list of code listeners. Copying a widget (template instantiation) does not copy its
/// listeners: they belong to the code that added them to one particular widget.
template <class... Args>
class UiEvent {
public:
    using Fn = std::function<void(Args...)>;

    UiEvent() = default;
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent&) = default;

    /// Adds a listener; returns an id for remove().
    int add(Fn fn) {
        listeners_.emplace_back(++lastId_, std::move(fn));
        return lastId_;
    }
    /// Removes a listener added with add(); unknown ids are ignored.
    void remove(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void clear() { listeners_.clear(); }
    std::size_t size() const { return listeners_.size(); }

    /// Calls every listener in the order added. Listeners added or removed during the call
    /// take effect from the next invoke.
    void invoke(Args... args) const {
        const auto snapshot = listeners_;
        for (const auto& l : snapshot) l.second(args...);
    }

private:
    std::vector<std::pair<int, Fn>> listeners_;
    int lastId_ = 0;
};

}  // namespace jb
