#pragma once
// Registration of the render data types with the scene registry.

namespace jb {

/// Makes ShapeRenderer, Camera, Light, ParticleEmitter, LensFlare, MotionBlur and PartMotion
/// loadable from scene files under those names (idempotent).
void registerRenderComponents();

}  // namespace jb
