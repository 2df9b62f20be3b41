#pragma once
// The running render components of an engine, by kind: renderers, cameras, lights, particle
// emitters, lens flares and part motions. Each component joins its list when it starts running
// (onEnable) and leaves it when it stops (onDisable, also before removal), so drawing and
// visibility queries read these lists instead of walking the scene and testing every
// component's type. Lists keep the order in which their members started running.
//
// The registry is an engine extension, created on first use. Pointers read from it are valid
// until the next change to the scene.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jb {

class Engine;
class Component;
class ShapeRenderer;
class Camera;
class Light;
class ParticleEmitter;
class LensFlare;
class PartMotion;
class DrawnOffset;
class ModelRenderer;
class GameObject;

namespace detail {

/// A component's place in its registry list; a copy (template instantiation) has none.
struct RegistrySlot {
    std::int32_t index = -1;
    RegistrySlot() = default;
    RegistrySlot(const RegistrySlot&) {}
    RegistrySlot& operator=(const RegistrySlot&) { return *this; }
};

/// Members in the order they joined; leaving leaves a hole, filled in by the next read.
class RegistryList {
public:
    /// Adds a member. When most of the list is holes and no walk is running, they are removed
    /// first: a run that never reads the list (headless) would otherwise keep every member that
    /// ever joined.
    template <class T, class SlotOf>
    void add(Component* c, RegistrySlot& slot, SlotOf&& slotOf) {
        if (walking_ == 0 && holes_ >= kCompactAt && holes_ * 2 > items_.size()) items<T>(slotOf);
        add(c, slot);
    }
    void remove(RegistrySlot& slot);
    /// The members, holes removed (order kept) unless a walk is running (a walk skips holes).
    /// slotOf maps a member to its slot.
    template <class T, class SlotOf>
    const std::vector<Component*>& items(SlotOf&& slotOf) {
        if (holes_ > 0 && walking_ == 0) {
            std::size_t w = 0;
            for (Component* c : items_) {
                if (c == nullptr) continue;
                slotOf(static_cast<T*>(c)).index = static_cast<std::int32_t>(w);
                items_[w++] = c;
            }
            items_.resize(w);
            holes_ = 0;
        }
        return items_;
    }
    /// Entries held, holes included.
    std::size_t capacityUsed() const { return items_.size(); }

    /// Marks a walk over the list, during which members that join keep their places.
    struct Walk {
        explicit Walk(RegistryList& l) : list(l) { ++list.walking_; }
        ~Walk() { --list.walking_; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        RegistryList& list;
    };

private:
    static constexpr std::size_t kCompactAt = 64;
    void add(Component* c, RegistrySlot& slot);

    std::vector<Component*> items_;
    std::size_t holes_ = 0;
    int walking_ = 0;
};

}  // namespace detail

class RenderRegistry {
public:
    /// The engine's registry, created on first use.
    static RenderRegistry& of(Engine& engine);

    /// Calls fn for each running member of a kind (ShapeRenderer, Camera, Light,
    /// ParticleEmitter, LensFlare, PartMotion, DrawnOffset or ModelRenderer), in the order they
    /// started running. Members that stop running during the walk are skipped; those that start are
    /// visited at the end.
    template <class T, class Fn>
    void forEach(Fn&& fn) {
        detail::RegistryList& list = listOf<T>();
        const std::vector<Component*>& items = list.template items<T>(slotOf<T>);
        const detail::RegistryList::Walk walk(list);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (Component* c = items[i]) fn(*static_cast<T*>(c));
    }

    // --- Called by the components themselves -------------------------------------------------
    template <class T>
    void join(T& c) {
        listOf<T>().template add<T>(&c, slotOf<T>(&c), slotOf<T>);
    }
    /// Entries a kind's list holds, holes included (for checks that it stays bounded).
    template <class T>
    std::size_t capacityUsed() {
        return listOf<T>().capacityUsed();
    }
    template <class T>
    void leave(T& c) {
        listOf<T>().remove(slotOf<T>(&c));
    }

private:
    template <class T>
    detail::RegistryList& listOf();
    template <class T>
    static detail::RegistrySlot& slotOf(T* c) {
        return c->renderSlot_;
    }

    detail::RegistryList renderers_, cameras_, lights_, emitters_, flares_, partMotions_, models_,
        drawnOffsets_;
};

template <>
inline detail::RegistryList& RenderRegistry::listOf<ShapeRenderer>() {
    return renderers_;
}
template <>
inline detail::RegistryList& RenderRegistry::listOf<Camera>() {
    return cameras_;
}
template <>
inline detail::RegistryList& RenderRegistry::listOf<Light>() {
    return lights_;
}
template <>
inline detail::RegistryList& RenderRegistry::listOf<ParticleEmitter>() {
    return emitters_;
}
template <>
inline detail::RegistryList& RenderRegistry::listOf<LensFlare>() {
    return flares_;
}
template <>
inline detail::RegistryList& RenderRegistry::listOf<PartMotion>() {
    return partMotions_;
}
template <>
inline detail::RegistryList& RenderRegistry::listOf<ModelRenderer>() {
    return models_;
}
template <>
inline detail::RegistryList& RenderRegistry::listOf<DrawnOffset>() {
    return drawnOffsets_;
}

/// True when a comes before b in hierarchy order (depth first: scene roots, then the roots
/// kept across scene loads; a parent before its children). Both must be live in engine.
bool hierarchyBefore(const Engine& engine, const GameObject& a, const GameObject& b);

}  // namespace jb
