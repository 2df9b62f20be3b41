#pragma once
// Light: a directional light (shining along its object's forward axis) or the ambient light
// that lights every surface evenly. The app uses the first running light of each kind in
// hierarchy order; without one it uses a warm sun from high up and a soft sky ambient.

#include "engine/base/Math.h"
#include "engine/render/RenderRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeInfo.h"

namespace jb {

enum class LightKind : int { Directional, Ambient };

class Light : public Component {
public:
    LightKind kind = LightKind::Directional;
    Color color{1.0f, 0.96f, 0.86f, 1};
    /// Multiplies the colour; negative or non-finite values light nothing.
    float intensity = 1;

    /// colour x intensity (black for an unusable intensity).
    Vec3 radiance() const;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<Light>& t) {
        t.name("Light")
            .enumField("kind", &Light::kind, {"Directional", "Ambient"})
            .field("color", &Light::color)
            .field("intensity", &Light::intensity);
    }

private:
    friend class RenderRegistry;
    detail::RegistrySlot renderSlot_;
};

/// The default lights used when a scene has none of a kind.
Vec3 defaultSunDirection();
Vec3 defaultSunRadiance();
Vec3 defaultAmbientRadiance();

}  // namespace jb
