#pragma once
// What the cameras see: the list of drawing cameras, their view and projection, and the culling
// rules the app's renderer and game code (ShapeRenderer::isVisible) share.
//
// CONVENTIONS. The world is x right, y up, z forward (a left-handed frame); OpenGL's eye space
// is right-handed and looks down -z. The view matrix here is the one place that maps between
// them: it is the inverse of the camera's world pose followed by a flip of z, so matrices from
// this header can be handed to OpenGL as they are.
//
// CULLING. A renderer is drawn by a camera when all hold:
//   - it is drawable (ShapeRenderer::drawable) and its object's layer is in the cullingMask;
//   - the distance from the camera to its object's position is at most the layer's culling
//     distance (Camera::cullDistance) times the draw-distance scale of the RenderContext;
//   - its bounding sphere touches the view frustum between the near and far planes.

#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/base/Math.h"
#include "engine/scene/Engine.h"

namespace jb {

class Camera;
class ShapeRenderer;

/// Drawing settings of one run that game-side queries must agree with: the screen's size and
/// the draw-distance scale of the graphics quality. An engine extension; the app keeps it up to
/// date. Without one, queries assume a 1280 x 720 screen and scale 1.
struct RenderContext {
    int width = 1280;
    int height = 720;
    /// Multiplies every culling distance (the quality level's draw distance), 0..1.
    float drawDistanceScale = 1;

    float aspect() const;
};

/// The engine's RenderContext, created on first use.
RenderContext& renderContext(Engine& engine);

/// A camera's view for one frame.
struct CameraView {
    glm::mat4 view{1};        ///< world to OpenGL eye space
    glm::mat4 projection{1};  ///< OpenGL clip space (depth -1..1)
    Vec3 position{0};
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    float nearClip = 0.3f;
    float farClip = 1000;
    float tanHalfFovY = 0.577f;
    float aspect = 16.0f / 9.0f;

    /// True when a sphere touches the frustum.
    bool seesSphere(const Vec3& center, float radius) const;
    /// Projects a world point to normalised screen coordinates (0..1, origin bottom-left) and
    /// its eye depth; false when the point is behind the camera.
    bool project(const Vec3& world, Vec2& screen01, float& depth) const;
};

/// The view of a camera for a screen aspect ratio (width / height).
CameraView makeCameraView(const Camera& camera, float aspect);

/// The running cameras in draw order: increasing depth (non-finite counts as 0), equal depths
/// in hierarchy order.
std::vector<Camera*> drawingCameras(Engine& engine);

/// Radius of a sphere around the renderer's object position that holds its primitive.
float boundingRadius(const ShapeRenderer& renderer);

/// True when the camera draws the renderer (see CULLING), with the given draw-distance scale.
bool cameraDraws(const Camera& camera, const CameraView& view, const ShapeRenderer& renderer,
                 float drawDistanceScale = 1);

/// True when some drawing camera draws the renderer this frame, using the engine's
/// RenderContext (or its defaults).
bool isVisibleToAnyCamera(const ShapeRenderer& renderer);

}  // namespace jb
