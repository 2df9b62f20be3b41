#pragma once
// The physics world: an engine extension and System that simulates rigid bodies, reports
// contacts and trigger overlaps to behaviours, and answers sphere and ray queries.
//
//     auto& physics = PhysicsWorld::install(engine);   // once per Engine
//
// THE PHYSICS STEP (System::physicsStep, after the onPhysicsStep callbacks):
//   1. apply the changes made since the last step: colliders and bodies added, removed,
//      enabled, disabled or edited; kinematic bodies and static colliders whose object moved
//      are moved to it; a dynamic body whose object was moved by game code is teleported there
//      (keeping its velocity); velocities and forces set by game code are handed over;
//   2. simulate one fixed step (gravity 9.81 m/s² down by default);
//   3. write the poses of dynamic bodies back to their objects (parents before children);
//   4. gather the touching pairs and diff them against the previous step, then deliver the
//      events: first every End/Leave, then Start/Enter and Lasting/Stay, each group ordered by
//      the pair's collider ids (creation order), and within a pair the side with the older
//      collider first.
//
// CHANGES ARE TOLD, NOT SEARCHED FOR. Writes of collider and body fields (TrackedField, also
// through the scene field table), the motion setters and enabling or disabling tell the world
// about their component; objects that carry colliders or bodies, and their ancestors, tell it
// when they move, change parent or layer, or gain or lose a contact or trigger receiver
// (ObjectWatcher). Step 1 looks at what told it and nothing else: a collider or body, also a
// kinematic or transform-driven one, that did not change costs nothing.
//
// WHICH PAIRS REPORT. Every collider is on a dynamic body, on a kinematic body, or static (no
// RigidBody on its object or any ancestor). A pair of colliders reports when at least one of
// them belongs to a rigid body (dynamic or kinematic). So dynamic and kinematic objects (the
// creature, walkers, cars: moved by their transforms or by the simulation) meet each other,
// static scenery and trigger zones; static colliders and static zones never report against each
// other, even when a static one is moved by its transform (give a moving object a kinematic
// body). Two colliders of the same object or of the same body never pair. A pair with a trigger
// reports overlaps (onTriggerEnter/Stay/Leave); any other pair reports contacts
// (onContactStart/Lasting/End).
// Only pairs with a dynamic side and no trigger push each other apart. Events are per pair of
// colliders: an object touching another with two colliders gets two Starts.
//
// WHO RECEIVES. For each side of a pair: every component of the collider's object and, when
// the collider belongs to a body on another object (an ancestor), every component of the
// body's object, that overrides the callback, is not being removed and whose object is active
// in the hierarchy (the component's own enabled flag does not matter). `other` / the
// Collision describe the other side: its collider's object, its collider and its body.
// Pairs are tracked only while a side has such a component (on the collider's object or its
// body's object); a receiver added during a contact hears it start at the next step.
// Callbacks may change anything, including physics: events are gathered before any is
// delivered, and changes reach Bullet at the next step or query, never while Bullet iterates.
//
// WHEN A COLLIDER STOPS TAKING PART (disabled, its object deactivated, the collider removed,
// or its trigger flag, shape or body changed so that a pair no longer reports), its contacts
// and overlaps end with End/Leave at the next physics step (a removal counts from the removal
// flush at the end of the step it was asked in), delivered to both sides under the rule above
// (so an inactive side hears nothing; a removed collider appears as a null
// Collision::collider). Enabling it again starts them again with Start/Enter; disabling and
// enabling it between two steps changes nothing. A pair that turns from contact to overlap (or
// back) ends and starts again in the same step. When an OBJECT is
// removed, its pairs end at once during the removal, while it is still readable: the other
// side gets End/Leave naming it, the removed object's own behaviours get nothing. A scene load
// removes objects the same way, so objects kept across loads hear the ends.
//
// SLEEP. A dynamic body that has moved slower than 0.8 m/s and turned slower than 1 rad/s for
// 2 s falls asleep together with the bodies it touches: it is not simulated, its object is not
// written and its velocity reads 0, until it is woken. Its contacts and overlaps keep going as
// they were (Lasting/Stay every step, no End) while nothing near it moves. A sleeping body
// wakes, at the next physics step or query, when:
//   - game code sets its velocity or angular velocity, adds a force or an explosion force,
//     changes its drag, gravity flag or frozen rotation, or the world's gravity changes;
//   - its object is moved by game code (a teleport), or the body is rebuilt (mass, kinematic
//     flag, colliders changed), or its object's layer changes or the layer matrix changes;
//   - an awake body touches it (Bullet's islands), or a kinematic body has a contact with it;
//   - a kinematic body or a static collider moved by its transform sweeps (old and new bounds
//     together) over its bounds, so a transform-driven wall pushes a resting crate;
//   - a collider or body whose bounds overlap it leaves the world (removed, disabled, reshaped,
//     turned into a trigger or onto another body), so a crate whose support went away falls.
// Kinematic bodies never sleep. A static collider (or a body's trigger collider) that was
// added or moved has its pairs evaluated again in the next step, so zones moved over sleeping
// bodies still report Enter and Leave.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Math.h"
#include "engine/scene/Engine.h"

namespace jb {

class Collider;
class RigidBody;

/// Whether a query may return trigger colliders.
enum class QueryTriggers { Include, Ignore };

/// Object layers a query looks at: bit n for layer n (a collider counts with the layer it
/// counts with in the layer matrix). Every layer by default.
using LayerMask = std::uint32_t;
constexpr LayerMask kAllLayers = 0xffffffffu;

/// The closest hit of a ray.
struct RaycastHit {
    /// The collider hit (valid until the end of the current step).
    Collider* collider = nullptr;
    /// Its body, or null for a static collider.
    RigidBody* rigidBody = nullptr;
    Vec3 point{0};
    /// Surface normal at the hit, facing the ray's origin side.
    Vec3 normal{0};
    /// Distance from the origin along the ray.
    float distance = 0;
};

/// Scene data for the layer matrix: each entry of ignoredPairs (two layer numbers) stops those
/// layers from meeting while this component exists (set when it is created, undone when it is
/// removed). Place it early in the scene so that pairs are never formed in the first place.
class PhysicsLayers : public Component {
public:
    std::vector<Vec2> ignoredPairs;
    void onCreate() override;
    void onDestroy() override;
    static void describe(TypeBuilder<PhysicsLayers>& t) {
        t.name("PhysicsLayers").field("ignoredPairs", &PhysicsLayers::ignoredPairs);
    }
};

/// How a world is made. Bullet takes contact manifolds and pair algorithms from pools it
/// allocates and touches up front (about 4 MB at the default sizes) and goes to the heap when a
/// pool runs dry, so the sizes change what an allocation costs, never what is simulated.
struct PhysicsWorldDesc {
    int manifoldPoolSize = 4096;
    int algorithmPoolSize = 4096;
};

class PhysicsWorld : public System {
public:
    /// Makes a world for this engine and adds it as a system. Colliders and bodies already
    /// active in the engine join it.
    explicit PhysicsWorld(Engine& engine, const PhysicsWorldDesc& desc = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The engine's world, created (as an extension) on first use; desc counts only then.
    static PhysicsWorld& install(Engine& engine, const PhysicsWorldDesc& desc = {});

    // --- Settings -------------------------------------------------------------------------------

    /// Gravity in m/s² (default 0, -9.81, 0).
    Vec3 gravity() const;
    /// Sets gravity; a non-finite vector is refused with a logged error.
    void setGravity(const Vec3& g);

    /// Whether objects on two layers meet (both directions; all layers meet by default). A
    /// collider counts with its object's layer; the solid colliders of a body count with the
    /// body object's layer; an object moved to another layer is judged under it from the next
    /// step on. A pair that stops meeting ends (End/Leave) at the next step.
    /// Layers out of 0..31 are refused with a logged error. Queries ignore the matrix.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;

    // --- Queries (see the current transforms, also between steps) ---------------------------
    // Queries see every pose change and every collider or body that joined or left since the
    // last step. Edits of collider shape fields (size, radius, centre, trigger flag) are seen
    // from the next physics step on.

    /// Every enabled collider that overlaps (touches or penetrates) the sphere, ordered by
    /// physicsId (creation order); colliders marked for removal (or on objects marked for
    /// removal) are left out. Pointers stay valid until the end of the current step.
    std::vector<Collider*> overlapSphere(const Vec3& centre, float radius,
                                         QueryTriggers triggers = QueryTriggers::Include);

    /// The closest collider hit by a ray from origin along direction (need not be normalised)
    /// within maxDistance; colliders marked for removal are left out.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      QueryTriggers triggers = QueryTriggers::Include,
                                      LayerMask layers = kAllLayers);

    /// The first collider that a sphere of `radius` meets when swept from origin along
    /// direction (need not be normalised) within maxDistance: the hit's distance is how far the
    /// sphere's centre travels before touching it, its point where they touch. Colliders the
    /// sphere already overlaps at origin are left out (a sweep out of a shape finds the next).
    /// Like every query it reads the world only: it adds nothing and changes no body, pair or
    /// event.
    std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                         float maxDistance,
                                         QueryTriggers triggers = QueryTriggers::Include,
                                         LayerMask layers = kAllLayers);

    // --- Introspection ---------------------------------------------------------------------

    /// Colliders and bodies taking part now.
    int colliderCount() const;
    int bodyCount() const;
    /// Pairs that were touching at the end of the last step, counting only pairs in which a
    /// side has a component with a contact or trigger callback (others are not tracked).
    int touchingPairCount() const;
    /// Dynamic bodies asleep after the last step, and whether a given one is (see SLEEP above).
    int sleepingBodyCount() const;
    bool isSleeping(const RigidBody& body) const;

    // --- System hooks ---------------------------------------------------------------------------

    void physicsStep(float dt) override;

    // --- Internal, used by the physics components -----------------------------------------------
    void attach(Collider& c);
    void detach(Collider& c);
    void destroyed(Collider& c);
    void attach(RigidBody& b);
    void detach(RigidBody& b);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

/// Registers BoxCollider, SphereCollider, CapsuleCollider and RigidBody for scene files.
void registerPhysicsComponents();

}  // namespace jb
