#pragma once
// Draws the running cameras' views of the world with OpenGL 3.3: instanced primitives lit by
// one directional and one ambient light with fog, shadow maps on higher quality levels,
// particles, lens flares and motion blur. Internal to the desktop app.

#include <GL/glew.h>

#include <map>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/Textures.h"
#include "engine/base/Math.h"
#include "engine/scene/Engine.h"

namespace jb {
class Camera;
class ParticleEmitter;
class LensFlare;
class ShapeRenderer;
struct CameraView;
}  // namespace jb

namespace jb::desktop {

/// What a graphics quality level draws.
struct QualitySettings {
    /// Multiplies every camera's draw distance.
    float drawDistance = 1;
    /// Side of the shadow map in texels; 0 draws no shadows.
    int shadowMapSize = 0;
    /// How far from the camera shadows reach, metres.
    float shadowDistance = 0;
    /// Multiplies particle emission.
    float particleScale = 1;
    /// Segments around round primitives.
    int segments = 24;
};

/// Settings of quality level 0 (low), 1 (medium) or 2 (high); other values are clamped.
QualitySettings qualitySettings(int level);

class SceneRenderer {
public:
    explicit SceneRenderer(TextureLibrary& textures) : textures_(textures) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Compiles shaders and makes buffers; false with a message on failure.
    bool init(std::string& error);
    void shutdown();

    /// Advances every running particle emitter by the frame's scaled time.
    void simulateParticles(Engine& engine, float dt, int quality);
    /// Draws every running camera into the current framebuffer (width x height pixels).
    void render(Engine& engine, int width, int height, int quality, FrameStats& stats);

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    struct Instance {
        float model[16];
        float color[4];
        float uv[4];
        float flags[4];
    };
    struct Drawable {
        const ShapeRenderer* renderer;
        glm::mat4 world;  // object pose with part motion, before the primitive size
        int meshKey;
        float capsuleScaleY;
    };
    struct Batch {
        int meshKey;
        GLuint texture;
        bool transparent;
        bool doubleSided;
        std::size_t first, count;
    };
    struct Frame {
        std::vector<Drawable> drawables;
        std::vector<const ParticleEmitter*> emitters;
        std::vector<const LensFlare*> flares;
        std::vector<glm::mat4> flareWorld;
        Vec3 sunDir, sun, ambient;
        float blur = 0;
    };

    void collect(Engine& engine, Frame& frame);
    GpuMesh& mesh(int key);
    void bindInstanceAttributes(std::size_t firstInstance);
    void buildBatches(const std::vector<const Drawable*>& list, std::vector<Batch>& batches);
    void drawBatches(const std::vector<Batch>& batches, bool shadowPass, FrameStats& stats);
    void renderShadowMap(const Frame& frame, const Camera& cam, const CameraView& view,
                         const QualitySettings& q, FrameStats& stats);
    void drawParticles(const Frame& frame, const Camera& cam, const CameraView& view,
                       FrameStats& stats);
    void drawFlares(const Frame& frame, const CameraView& view, int width, int height);
    void applyMotionBlur(float amount, int width, int height);
    void ensureShadowTarget(int size);

    TextureLibrary& textures_;
    bool ready_ = false;
    GLuint meshProgram_ = 0, depthProgram_ = 0, particleProgram_ = 0, screenProgram_ = 0;
    std::map<int, GpuMesh> meshes_;
    int meshSegments_ = 0;
    GpuMesh quad_;
    GLuint instanceVbo_ = 0;
    GLuint particleVbo_ = 0;
    std::vector<Instance> instances_;
    std::vector<Batch> batches_;
    // Shadows.
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    bool shadowsOn_ = false;
    glm::mat4 lightViewProj_{1};
    // Motion blur history.
    GLuint historyFbo_ = 0, historyTex_ = 0;
    int historyW_ = 0, historyH_ = 0;
    bool historyValid_ = false;
};

}  // namespace jb::desktop
