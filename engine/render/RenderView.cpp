/*
 * Turns cameras into view data and answers what they can see. makeCameraView captures a camera's
 * pose and lens in a CameraView, whose sphere test and point projection work from that snapshot.
 * cameraDraws combines renderer state, layer, distance and frustum for one camera, and
 * isVisibleToAnyCamera repeats it over the drawing cameras. The screen size and draw distance
 * scale come from the engine's shared RenderContext.
 */
#include "engine/render/RenderView.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Camera.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/GameObject.h"

namespace jb {

float RenderContext::aspect() const {
    if (width <= 0 || height <= 0) return 16.0f / 9.0f;
    return static_cast<float>(width) / static_cast<float>(height);
}

RenderContext& renderContext(Engine& engine) {
    if (auto* c = engine.extension<RenderContext>()) return *c;
    return engine.emplaceExtension<RenderContext>();
}

CameraView makeCameraView(const Camera& camera, float aspect) {
    CameraView v;
    const GameObject& obj = camera.gameObject();
    const Quat q = obj.rotation();
    v.position = obj.position();
    v.forward = q * kForward;
    v.right = q * kRight;
    v.up = q * kUp;
    v.nearClip = camera.effectiveNear();
    v.farClip = camera.effectiveFar();
    v.aspect = std::isfinite(aspect) && aspect > 0 ? aspect : 16.0f / 9.0f;
    const float fovY = glm::radians(camera.effectiveFieldOfView());
    v.tanHalfFovY = std::tan(fovY * 0.5f);

    // World pose of the camera (rotation then translation), inverted, then z flipped so that
    // the world's forward (+z) becomes OpenGL's viewing direction (-z).
    glm::mat4 world = glm::mat4_cast(q);
    world[3] = glm::vec4(v.position, 1);
    const glm::mat4 flipZ = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
    // Flipping z after the inverse acts in camera space: a point 5 m ahead goes from z = 5 to z =
    // -5, as glm::perspective expects.
    v.view = flipZ * glm::inverse(world);
    v.projection = glm::perspective(fovY, v.aspect, v.nearClip, v.farClip);
    return v;
}

bool CameraView::seesSphere(const Vec3& center, float radius) const {
    const Vec3 d = center - position;
    const float z = glm::dot(d, forward);
    // Widening the depth range by the radius keeps spheres that straddle the near or far plane.
    if (z < nearClip - radius || z > farClip + radius) return false;
    const float x = glm::dot(d, right);
    const float y = glm::dot(d, up);
    // Distance from the centre to each side plane of the frustum (planes through the eye).
    const float ty = tanHalfFovY;
    const float tx = tanHalfFovY * aspect;
    // Scales the offsets below into true distances from the plane. With ty = 1, a centre at y = 6,
    // z = 5 lies (6 - 5) * 0.707 = 0.707 outside the top plane, so radius 0.5 is culled and radius
    // 1 is kept.
    const float ny = 1.0f / std::sqrt(1 + ty * ty);
    const float nx = 1.0f / std::sqrt(1 + tx * tx);
    if ((y - ty * z) * ny > radius) return false;
    if ((-y - ty * z) * ny > radius) return false;
    if ((x - tx * z) * nx > radius) return false;
    if ((-x - tx * z) * nx > radius) return false;
    return true;
}

bool CameraView::project(const Vec3& world, Vec2& screen01, float& depth) const {
    const Vec3 d = world - position;
    const float z = glm::dot(d, forward);
    // Rejects points behind or almost at the eye, where the divisions below would mirror them or
    // blow up.
    if (z <= 1e-4f) return false;
    const float x = glm::dot(d, right) / (z * tanHalfFovY * aspect);
    const float y = glm::dot(d, up) / (z * tanHalfFovY);
    // Maps -1..1 to 0..1 without clamping, so a point beside the view still returns true with
    // coordinates outside 0..1.
    screen01 = Vec2(x * 0.5f + 0.5f, y * 0.5f + 0.5f);
    // Distance along the viewing direction, not a depth-buffer value.
    depth = z;
    return true;
}

std::vector<Camera*> drawingCameras(Engine& engine) {
    std::vector<Camera*> cams;
    RenderRegistry::of(engine).forEach<Camera>([&](Camera& c) {
        if (c.isActiveAndEnabled()) cams.push_back(&c);
    });
    if (cams.size() < 2) return cams;
    // A NaN depth would break the strict ordering std::sort relies on, so non-finite depths count
    // as 0.
    auto depthOf = [](const Camera* c) { return std::isfinite(c->depth) ? c->depth : 0.0f; };
    std::sort(cams.begin(), cams.end(), [&](const Camera* a, const Camera* b) {
        if (depthOf(a) != depthOf(b)) return depthOf(a) < depthOf(b);
        // Equal depths fall back to hierarchy order, so the result does not depend on when the
        // cameras started running.
        return hierarchyBefore(engine, a->gameObject(), b->gameObject());
    });
    return cams;
}

float boundingRadius(const ShapeRenderer& renderer) {
    Vec3 s = renderer.size;
    if (renderer.shape == PrimitiveShape::Plane) s.y = 0;  // flat: its y size is ignored
    // Half the scaled box's diagonal, which covers it at any rotation: size (1, 2, 2) at scale 1
    // gives 0.5 * 3 = 1.5. The abs makes mirrored scales harmless.
    return 0.5f * glm::length(glm::abs(s * renderer.gameObject().lossyScale()));
}

bool cameraDraws(const Camera& camera, const CameraView& view, const ShapeRenderer& renderer,
                 float drawDistanceScale) {
    if (!renderer.drawable()) return false;
    const GameObject& obj = renderer.gameObject();
    const int layer = obj.layer();
    if (!camera.drawsLayer(layer)) return false;
    const Vec3 p = obj.position();
    const float scale =
        std::isfinite(drawDistanceScale) ? std::clamp(drawDistanceScale, 0.0f, 1.0f) : 1.0f;
    const float limit = camera.cullDistance(layer) * scale;
    // Measured to the object's centre, so a large object is dropped once its centre passes the
    // limit, even if its near side is closer.
    if (glm::length(p - view.position) > limit) return false;
    return view.seesSphere(p, boundingRadius(renderer));
}

bool isVisibleToAnyCamera(const ShapeRenderer& renderer) {
    if (!renderer.drawable()) return false;
    Engine& engine = renderer.engine();
    const RenderContext* ctx = engine.extension<RenderContext>();
    // Without a context the query uses default values and does not create one.
    const RenderContext defaults;
    const RenderContext& c = ctx ? *ctx : defaults;
    for (const Camera* cam : drawingCameras(engine)) {
        const CameraView view = makeCameraView(*cam, c.aspect());
        if (cameraDraws(*cam, view, renderer, c.drawDistanceScale)) return true;
    }
    return false;
}

}  // namespace jb
