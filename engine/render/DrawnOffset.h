#pragma once
// DrawnOffset: moves where an object and everything below it are drawn, never where they are.
// The offset (a position and then a rotation in the object's local axes) is composed into the
// drawn pose after the object's own transform, like the extra rotation of a part motion; the
// transform, colliders and every game rule keep the real pose. Used where a simulated anchor
// and the model drawn around it disagree, e.g. a mouth anchor whose held body should appear
// between the jaws of the creature's model rather than on its head.

#include "engine/base/Math.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

class DrawnOffset : public Component {
public:
    /// Local offset, metres in the object's axes (before its scale).
    Vec3 position{0};
    /// Local rotation, Euler degrees (the engine's convention), applied after the offset.
    Vec3 rotation{0};

    /// The offset as a local matrix: translate(position) x rotate(rotation). A non-finite
    /// field counts as zero.
    glm::mat4 local() const;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<DrawnOffset>& t);

private:
    friend class RenderRegistry;
    detail::RegistrySlot renderSlot_;
};

}  // namespace jb
