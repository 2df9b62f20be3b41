#pragma once
// The running world: objects of the active scene and of the persistent set, templates, the
// build list, the clock and scheduler, and the frame loop.
//
// ORDER OF CALLBACKS (the one place this is written down; tests in tests/engine/scene pin it)
//
// Activation. When an object becomes active in the hierarchy (it is live, its own flag is set
// and every ancestor is active), its components are visited in order: onCreate the first time
// a component is visited, then onEnable if the component is enabled. Then its children, in
// order, the same way (parent before children, depth first). An object that starts inactive
// gets onCreate on its first activation. A component added to an active object is visited at
// once. If a callback deactivates the object being visited, the visit stops there.
//
// Deactivation. When an object stops being active in the hierarchy, each running component
// gets onDisable (components in order, then children depth first). Its routines end; its
// delayed calls stay pending. Disabling a single component runs its onDisable and keeps its
// routines.
//
// A frame (Engine::tick):
//   1. the clock advances; systems sample input (System::beginFrame);
//   2. start pass: onStart for every component enabled since the last pass, in the order they
//      were enabled; components enabled during the pass start in the same pass;
//   3. for each physics step the scaled clock owes (0.02 s each): a start pass, onPhysicsStep
//      for every started component, the systems' physics step (simulation, then contact and
//      trigger callbacks), then the removal flush;
//   4. onFrame for every started component;
//   5. the routine phase, then the delayed-call phase (see Scheduler.h);
//   6. onLateFrame; the systems' end of frame (animation, UI, audio);
//   7. the GUI pass (onGui);
//   8. the removal flush;
//   9. a scene load requested during the frame is carried out.
// Components are visited in each step in the order they started. A component that starts
// during a frame gets its first onFrame in that frame only if it started before step 4.
//
// Removal. remove() marks an object (with its subtree) or a component; it stays readable and
// its Refs stay valid until the next removal flush, but it gets no further callbacks except
// the teardown: onDisable (if running) and onDestroy (if created), then it is freed. Removal
// after a delay is a delayed call on the scaled clock. Teardown callbacks may remove or create
// objects; the flush repeats until nothing is pending.
//
// Scene loads. loadScene() records a request carried out at the end of the frame (the last
// request wins). The new scene is built first (not live); if that fails the current scene stays
// and an error is logged. Then every object of the old scene is torn down (as in removal),
// every call and routine owned by them is dropped, and the new scene's roots are activated in
// order. Objects marked with keepAcrossLoads() survive. A load requested outside a frame runs at
// once, or, from inside a callback, when the outermost walk ends.
//
// CHANGES DURING WALKS. A walk is an activation or deactivation visit, a start pass, a callback
// list (physics step, frame, late frame, GUI), a removal flush or a scene load. Any callback may
// reparent, (de)activate, enable or disable, create, instantiate or remove objects and
// components, anywhere in the tree. What the walk then does:
//   - applied at once: reparenting, (de)activation, enabling and disabling, adding. The object
//     or component concerned is brought to its new state by the change itself; a walk that
//     meets it later finds nothing to do, so nothing gets a callback twice.
//   - children: an activation visit walks the children present when it reaches them, each only
//     while it is still a child of the visited object; one moved away follows its new parent,
//     one added meanwhile was visited when it was added. Siblings are never skipped.
//   - callback lists: a component that leaves a list during a walk and rejoins it before the
//     walk ends keeps its place (one turn, as if it never left); one that joins for the first
//     time, or after a walk, is appended and first visited by the next walk.
//   - deferred: freeing. Nothing is freed while a walk runs, so the walk itself never meets a
//     freed object: flushRemovals() from a callback waits for the frame's next flush point,
//     outside a frame for the end of the outermost walk; so does a scene load (see above).
//   - joining a removal: an object or component created under, or moved under, an object
//     marked for removal is marked too and goes with it (torn down at once when that object
//     already was).
// Forbidden (programmer errors, reported with log::programmerError, refused in release):
// reparenting an object marked for removal (it would outlive the flush or be freed unseen), and
// dereferencing a null or stale Ref. Engine::tick from inside a frame or a callback is refused
// with an error.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"
#include "engine/time/Scheduler.h"

namespace jb {

/// The roots of a scene that is being built (not live yet).
struct SceneContent {
    std::vector<std::unique_ptr<GameObject>> roots;
};

/// Fills a SceneContent; returns false with a message when the scene cannot be built.
using SceneBuilder = std::function<bool(Engine&, SceneContent&, std::string& error)>;

/// One entry of the build list.
struct SceneEntry {
    std::string name;
    /// Other names that load the same scene.
    std::vector<std::string> aliases;
    SceneBuilder build;
};

/// An engine service with hooks into the frame loop (physics, input, animation, UI, audio).
class System {
public:
    virtual ~System() = default;
    /// Start of a frame, before the start pass (input sampling).
    virtual void beginFrame() {}
    /// One physics step, after the onPhysicsStep callbacks: simulate, then report contacts.
    virtual void physicsStep(float /*dt*/) {}
    /// After onLateFrame, before the GUI pass.
    virtual void endFrame() {}
    /// Just before the objects of the active scene are torn down for a scene load.
    virtual void beforeSceneUnload() {}
    /// Just after a new scene's roots were activated.
    virtual void afterSceneLoad() {}
};

class Engine {
public:
    explicit Engine(std::uint32_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Time -----------------------------------------------------------------------------------

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    Random& random() { return random_; }

    /// Runs one frame that lasted unscaledDt real seconds (see the order above).
    void tick(float unscaledDt);
    /// True while tick() runs.
    bool inFrame() const { return inFrame_; }
    /// Pauses or resumes the whole frame loop (the app lost or regained focus). While paused,
    /// tick() returns at once: neither clock advances and no callback, routine, delayed call or
    /// system runs. The time scale is left alone, so the game's own pause and resume neither
    /// undo this pause nor are undone by it. A change made inside a frame applies from the next.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    /// True during the GUI pass (onGui callbacks), when immediate-mode labels may be drawn.
    bool inGuiPass() const { return inGuiPass_; }

    // --- Objects --------------------------------------------------------------------------------

    /// Creates an empty live object in the active scene (under parent when given).
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    /// Makes an object tree that is not live (templates, scenes being built).
    static std::unique_ptr<GameObject> makeDetached(std::string name);
    /// Copies source (a template or a live object, with its subtree) at a world position and
    /// rotation; the copy's root is named source's name + "(Clone)". References from the
    /// copied fields into the copied subtree are redirected to the copy.
    GameObject& instantiate(const GameObject& source, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    /// Copies a template by reference; logs an error and returns null when it is unset.
    GameObject* instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    /// Deep copy of a tree, not live (used by instantiate and by the scene loader). A component
    /// whose type cannot be copied is left out with a logged error; when uncopyable is given
    /// the copy stops instead and returns null with that type's name in *uncopyable.
    static std::unique_ptr<GameObject> cloneTree(const GameObject& source,
                                                 std::string* uncopyable = nullptr);
    /// Appends a tree that is not live (a detached root) to the children of parent, which is
    /// not live either; returns the child.
    static GameObject& adoptDetached(GameObject& parent, std::unique_ptr<GameObject> child);

    /// Requests removal of an object and its subtree, now (end of step) or after delay seconds.
    void remove(GameObject& obj, float delay = 0);
    /// Requests removal of one component, now (end of step) or after delay seconds.
    void remove(Component& c, float delay = 0);
    /// Carries out pending removals (the frame loop calls this; tests may too). Called from a
    /// callback it waits for the next flush point of the frame, or outside a frame for the end
    /// of the outermost walk.
    void flushRemovals();

    /// Moves a root object (a child is first detached) to the set kept across scene loads.
    void keepAcrossLoads(GameObject& obj);

    // --- Templates ------------------------------------------------------------------------------

    /// Adds a named template; the tree must not be live. A second template of the same name is
    /// refused with a logged error (the first stays, so references to it stay valid).
    void addTemplate(std::string name, std::unique_ptr<GameObject> root);
    /// The template's root, or null.
    const GameObject* findTemplate(std::string_view name) const;
    /// A TemplateRef for a template name (unresolved when unknown).
    TemplateRef templateRef(std::string_view name) const;

    // --- Look-up --------------------------------------------------------------------------------
    // Objects marked for removal are still found until the removal flush (readable until then).

    /// Roots of the active scene, then the persistent roots.
    std::vector<GameObject*> roots() const;
    /// First active object with this name; a name with '/' is a path from a root.
    GameObject* find(std::string_view nameOrPath) const;
    /// Object by path from a root, active or not.
    GameObject* findPath(std::string_view path) const;
    /// First active object with this tag.
    GameObject* findWithTag(std::string_view tag) const;
    /// Every active object with this tag, depth first.
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    /// Visits every live object (active only unless includeInactive), depth first.
    void forEachObject(const std::function<void(GameObject&)>& fn,
                       bool includeInactive = false) const;

    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        forEachObjectUntil(
            [&](GameObject& o) {
                for (const auto& c : o.components())
                    if (!c->isBeingRemoved() && (includeInactive || c->isActiveAndEnabled()))
                        if (auto* t = dynamic_cast<T*>(c.get())) {
                            found = t;
                            return true;
                        }
                return false;
            },
            includeInactive);
        return found;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachObject(
            [&](GameObject& o) {
                for (const auto& c : o.components())
                    if (!c->isBeingRemoved() && (includeInactive || c->isActiveAndEnabled()))
                        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            },
            includeInactive);
        return out;
    }

    // --- Scenes ---------------------------------------------------------------------------------

    /// Appends a scene to the build list; returns its build index.
    int addScene(SceneEntry entry);
    const std::vector<SceneEntry>& buildList() const { return buildList_; }
    /// Build index of a scene name or alias; -1 when unknown.
    int sceneIndex(std::string_view nameOrAlias) const;
    /// Requests a scene load by name/alias or build index, carried out at the end of the
    /// frame (at once when no frame is running; later when its scene is not ready, see
    /// setSceneReady). Unknown names log an error and change nothing. Returns false for unknown
    /// scenes.
    bool loadScene(std::string_view nameOrAlias);
    bool loadScene(int buildIndex);
    /// Reloads the active scene.
    bool reloadScene();
    /// Build index of the active scene (-1 before the first load).
    int activeSceneIndex() const { return activeIndex_; }
    const std::string& activeSceneName() const { return activeName_; }
    /// Number of scene loads carried out.
    int sceneLoadCount() const { return loadCount_; }
    /// True while a requested load waits for the end of the frame (or for its scene).
    bool loadPending() const { return pendingLoad_ >= 0; }
    /// Scenes whose files may still be on their way (a browser fetches the levels after the
    /// first frame): while ready(buildIndex) is false, a load of that scene stays requested and
    /// is carried out at the end of the first frame after ready turns true, unless a later
    /// request replaced it. Without one (the default) every scene is ready.
    void setSceneReady(std::function<bool(int buildIndex)> ready) {
        sceneReady_ = std::move(ready);
    }

    // --- Systems and extensions --------------------------------------------------------------

    /// Adds a system; systems run in the order they were added.
    void addSystem(System* system);
    void removeSystem(System* system);

    /// Process-wide services and state keyed by type (physics world, input, the game's run
    /// state). The engine owns them; they are destroyed in reverse order of creation.
    template <class T, class... Args>
    T& emplaceExtension(Args&&... args) {
        auto p = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
        T& ref = p->value;
        extensionOrder_.push_back(std::type_index(typeid(T)));
        extensions_[std::type_index(typeid(T))] = std::move(p);
        return ref;
    }
    template <class T>
    T* extension() const {
        auto it = extensions_.find(std::type_index(typeid(T)));
        return it == extensions_.end() ? nullptr
                                       : &static_cast<Holder<T>*>(it->second.get())->value;
    }

    /// Hash of the world's state: objects (names, tags, flags, poses), component fields, the
    /// clock and any extra state hashers. Same script and seed give the same hash.
    std::uint64_t stateHash() const;
    /// Adds extra state to stateHash (the game's process-wide state).
    void addStateHasher(std::function<void(std::uint64_t&)> hasher);

    // --- Internal, used by GameObject and Component -------------------------------------------

    /// Marks a walk over the tree or a callback list for its lifetime (walks nest). Objects are
    /// freed and scene loads carried out only when no walk runs (see "Changes during walks").
    class WalkScope {
    public:
        explicit WalkScope(Engine& engine) : engine_(engine) { ++engine_.walkDepth_; }
        ~WalkScope() {
            if (--engine_.walkDepth_ == 0 && !engine_.inFrame_ &&
                (engine_.flushDeferred_ || engine_.pendingLoad_ >= 0))
                engine_.runDeferred();
        }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;

    private:
        Engine& engine_;
    };
    /// Marks an object and its subtree for removal without queueing it (it goes with an
    /// ancestor that is queued); tears it down at once when that ancestor already was.
    void joinRemoval(GameObject& obj, const GameObject& doomedParent);
    void onComponentEnabledChanged(Component& c);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c, bool objectDeactivated);
    /// Root lists are linked lists so that removing one of thousands of roots is O(1); each
    /// root keeps its position (GameObject::rootPos_).
    using RootList = std::list<std::unique_ptr<GameObject>>;
    RootList& rootListOf(GameObject& obj);
    /// Appends a live root to the right list and records its position.
    void addRoot(std::unique_ptr<GameObject> obj);
    /// Takes a root out of its list (ownership goes to the caller).
    std::unique_ptr<GameObject> takeRoot(GameObject& obj);

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder : HolderBase {
        template <class... Args>
        explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
        T value;
    };

    struct DispatchList {
        std::vector<Component*> items;
        std::vector<Component*> pending;
        // Components that left the list during the current walk; their slot stays empty and is
        // given back if they rejoin before the walk ends, so toggling one never costs its turn.
        std::vector<Component*> ghosts;
        int iterating = 0;
        std::size_t holes = 0;
    };
    enum ListKind { kListFrame, kListLate, kListPhysics, kListGui, kListCount };

    void addToLists(Component& c);
    void compact(DispatchList& l, int kind);
    void removeFromLists(Component& c);
    template <class Fn>
    void dispatch(ListKind kind, Fn&& fn);
    void runStartPass();
    void teardown(GameObject& obj);
    void teardownComponent(Component& c);
    void markRemoving(GameObject& obj);
    void flushNow();
    void runDeferred();
    void performLoad(int index);
    bool sceneIsReady(int buildIndex) const;
    void forEachObjectUntil(const std::function<bool(GameObject&)>& fn, bool includeInactive) const;

    Clock clock_;
    Scheduler scheduler_;
    Random random_;
    bool inFrame_ = false;
    bool inGuiPass_ = false;
    int walkDepth_ = 0;
    bool flushDeferred_ = false;
    bool paused_ = false;

    RootList sceneRoots_;
    RootList persistentRoots_;
    std::map<std::string, std::unique_ptr<GameObject>, std::less<>> templates_;

    std::vector<SceneEntry> buildList_;
    int activeIndex_ = -1;
    std::string activeName_;
    int pendingLoad_ = -1;
    int loadCount_ = 0;
    std::function<bool(int)> sceneReady_;

    DispatchList lists_[kListCount];
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<GameObject>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
    std::vector<std::unique_ptr<GameObject>> doomed_;

    std::vector<System*> systems_;
    std::map<std::type_index, std::unique_ptr<HolderBase>> extensions_;
    std::vector<std::type_index> extensionOrder_;
    std::vector<std::function<void(std::uint64_t&)>> stateHashers_;
};

}  // namespace jb
