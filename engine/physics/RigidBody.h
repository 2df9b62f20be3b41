#pragma once
// RigidBody: makes an object's colliders (those on it and on descendants without a body of
// their own) move as one simulated or kinematic body.
//
// Dynamic bodies (isKinematic false) are simulated: the physics step writes their pose back to
// the object. Game code may still set the object's transform; the body is then teleported to
// it (keeping its velocity) at the next step. Kinematic bodies follow their object's transform
// and push dynamic bodies they meet; forces and velocity changes do not move them.
//
// Velocities and forces can be used at any time, also before the body has entered the world
// (for example right after addComponent inside a contact callback): velocity reads and writes
// go to the component at once and reach the simulation at the next step. Fields may be changed
// at any time (a write tells the world; see TrackedField.h); invalid values (non-positive or
// non-finite mass, negative or non-finite drag) are refused with a logged error and the last valid
// value is put back.
//
// A disabled RigidBody counts as absent: its colliders act as static colliders (or belong to a
// body further up). One RigidBody per object: a second one is ignored with a logged warning.

#include <cstdint>

#include "engine/base/Math.h"
#include "engine/physics/TrackedField.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

namespace physics_detail {
struct BodyRec;
struct Access;
/// Queues a body for the world's next sync.
void bodyChanged(BodyRec& rec);
/// The simulation's velocities of a body (fallback before it was first built).
Vec3 simulatedVelocity(const BodyRec& b, const Vec3& fallback);
Vec3 simulatedAngularVelocity(const BodyRec& b, const Vec3& fallback);
}  // namespace physics_detail

/// How addForce and addExplosionForce interpret their vector.
enum class ForceMode {
    /// A force in newtons, applied over the next physics step.
    Force,
    /// An acceleration in m/s², applied over the next physics step (ignores mass).
    Acceleration,
    /// A change of momentum in N·s, applied at once: velocity += impulse / mass.
    Impulse,
    /// A change of velocity in m/s, applied at once (ignores mass).
    VelocityChange,
};

class RigidBody : public Component {
public:
    template <class T>
    using Field = TrackedField<T, RigidBody>;

    // --- Scene fields -------------------------------------------------------------------------

    /// Mass in kilograms; must be positive.
    Field<float> mass{1.0f};
    /// Linear drag per second: with no other force the speed falls by a factor e^-drag per
    /// second. 0 is no drag.
    Field<float> drag{0.0f};
    /// Angular drag per second, same meaning.
    Field<float> angularDrag{0.05f};
    Field<bool> useGravity{true};
    /// Kinematic bodies follow their transform instead of being simulated.
    Field<bool> isKinematic{false};
    /// Keeps the body from turning (its angular velocity stays 0).
    Field<bool> freezeRotation{false};

    RigidBody() { bindFields(); }
    /// A copy (template instantiation) keeps the fields, not the motion.
    RigidBody(const RigidBody& other);

    // --- Motion -------------------------------------------------------------------------------

    /// Linear velocity in m/s (world space). For a kinematic body: the velocity its transform
    /// moved with during the last step.
    Vec3 velocity() const;
    /// Sets the linear velocity (ignored, with a logged error, when not finite).
    void setVelocity(const Vec3& v);
    /// Angular velocity in radians per second about world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);

    /// Adds a force, acceleration, impulse or velocity change at the centre of mass. Ignored on
    /// kinematic bodies; a non-finite vector is refused with a logged error.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);

    /// Pushes the body away from an explosion. The strength falls linearly from `power` at
    /// `centre` to 0 at `radius` (distance from centre to the object's position; nothing at or
    /// beyond radius; a radius of 0 means no falloff). The direction points from a centre taken
    /// `upforce` units below the real one towards the object's position, so bodies are also
    /// lifted. The default mode is an impulse: velocity changes by the strength / mass.
    void addExplosionForce(float power, const Vec3& centre, float radius, float upforce = 0,
                           ForceMode mode = ForceMode::Impulse);

    static void describe(TypeBuilder<RigidBody>& t);

    void onEnable() override;
    void onDisable() override;

    /// Internal (called by the fields and the motion setters): something the simulation must
    /// hear of changed.
    void fieldWritten() {
        if (rec_ != nullptr) physics_detail::bodyChanged(*rec_);
    }

private:
    friend struct physics_detail::Access;
    void bindFields();
    /// Velocities were changed by game code since the simulation last saw them.
    bool velocityDirty_ = false;
    bool angularDirty_ = false;
    /// Velocities as set by game code or as the simulation last saw them; while the body is
    /// simulated and nothing was set, the simulation's own values are read instead.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
    /// Force (N) to apply during the next step.
    Vec3 pendingForce_{0};
    physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace jb
