/*
 * Clamps the creature's position after each frame and removes watched objects that stray too far.
 * Start fills the watch list by walking the level's tree, and the physics steps then work through
 * it with a cursor that persists between steps. A dropped entry is overwritten by the last one, so
 * the list keeps no order and the same index has to be checked again after a drop.
 */
#include "game/world/LevelBounds.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "game/world/MoverSteps.h"

namespace jb::game {

namespace {
/// Objects that get a rigid body when the creature or an attack strikes them.
bool mayGetBody(const GameObject& o) {
    return o.compareTag("EnvProps") || o.compareTag("Tree");
}
}  // namespace

void LevelBounds::onStart() {
    if (GameObject* c = mover_detail::findCreature(engine())) creature = c->ref();
    watch_.clear();
    cursor_ = 0;
    if (GameObject* root = level.get())
        collect(*root);
    else
        log::warning("LevelBounds on '" + gameObject().path() +
                     "' has no level; only the creature is kept inside");
}

void LevelBounds::collect(GameObject& o) {
    if (o.getComponent<RigidBody>() != nullptr || mayGetBody(o)) watch_.push_back(o.ref());
    for (std::size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i));
}

// The creature is looked for only at start: a search is a walk over the whole scene, too dear
// for every frame of a level without one.
void LevelBounds::onLateFrame() {
    if (GameObject* c = creature.get()) keepInside(*c);
}

void LevelBounds::onPhysicsStep() {
    for (std::size_t n = 0; n < kChecksPerStep && !watch_.empty(); ++n) {
        // The cursor can stand past the end after a full pass or a drop, so it wraps before use.
        // With 5 entries, the 16 checks of one step go round the list about three times.
        if (cursor_ >= watch_.size()) cursor_ = 0;
        if (check(cursor_)) {
            ++cursor_;
        } else {
            // The cursor stays put, so the former last entry, now in this slot, is checked next.
            watch_[cursor_] = watch_.back();
            watch_.pop_back();
        }
    }
}

void LevelBounds::checkAll() {
    for (std::size_t i = 0; i < watch_.size();) {
        if (check(i)) {
            ++i;
        } else {
            watch_[i] = watch_.back();
            watch_.pop_back();
        }
    }
    cursor_ = 0;
}

bool LevelBounds::check(std::size_t i) {
    GameObject* o = watch_[i].get();
    if (o == nullptr || o->isBeingRemoved()) return false;
    if (!hasLeft(o->position())) return true;
    log::info("LevelBounds: " + o->path() + " left the map and is removed");
    engine().remove(*o);
    return false;
}

bool LevelBounds::keepInside(GameObject& o) const {
    const Vec3 c = gameObject().position();
    const Vec3 p = o.position();
    const float x = std::clamp(p.x, c.x - halfSize.x, c.x + halfSize.x);
    const float z = std::clamp(p.z, c.z - halfSize.y, c.z + halfSize.y);
    // Exact comparison works because clamp returns a value already in range unchanged; the
    // position is then not written at all.
    if (x == p.x && z == p.z) return false;
    o.setPosition(Vec3(x, p.y, z));
    return true;
}

bool LevelBounds::hasLeft(const Vec3& p) const {
    const Vec3 c = gameObject().position();
    // With the default fields a body is out beyond 70 units from the centre on x or z, or more
    // than 10 below it. Exactly 70 still counts as inside, and there is no upper height limit.
    return std::fabs(p.x - c.x) > halfSize.x + edgeMargin ||
           std::fabs(p.z - c.z) > halfSize.y + edgeMargin || p.y < c.y - fallDepth;
}

}  // namespace jb::game
