/*
 * Keeps the component in its engine's render registry while it is enabled, and builds its offset
 * matrix with non-finite input taken out.
 */
#include "engine/render/DrawnOffset.h"

#include <cmath>

namespace jb {

namespace {

// Judges each axis alone, so a bad number costs only its own axis: (NaN, 2, 3) becomes (0, 2, 3).
Vec3 finiteOrZero(const Vec3& v) {
    auto axis = [](float x) { return std::isfinite(x) ? x : 0.0f; };
    return {axis(v.x), axis(v.y), axis(v.z)};
}

}  // namespace

glm::mat4 DrawnOffset::local() const {
    const glm::mat4 m = glm::translate(glm::mat4(1), finiteOrZero(position));
    return m * glm::mat4_cast(eulerDegrees(finiteOrZero(rotation)));
}

void DrawnOffset::onEnable() {
    RenderRegistry::of(engine()).join(*this);
}

void DrawnOffset::onDisable() {
    RenderRegistry::of(engine()).leave(*this);
}

void DrawnOffset::describe(TypeBuilder<DrawnOffset>& t) {
    t.name("DrawnOffset")
        .presentationOnly()
        .field("position", &DrawnOffset::position)
        .field("rotation", &DrawnOffset::rotation);
}

}  // namespace jb
