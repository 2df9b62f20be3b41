#pragma once
// Draws a frame's render list (engine/render/RenderList.h) with OpenGL 3.3: instanced
// primitives lit by one directional and one ambient light with fog, shadow maps on higher
// quality levels, particles, lens flares and motion blur. What is drawn, from which camera and
// in which pass is the list's business; this only turns it into GL calls. Internal to the
// desktop app.

#include "app/desktop/Gl.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/desktop/DesktopHost.h"
#include "app/desktop/ModelLibrary.h"
#include "app/desktop/Textures.h"
#include "engine/base/Math.h"
#include "engine/render/RenderList.h"

namespace jb::desktop {

class SceneRenderer {
public:
    explicit SceneRenderer(TextureLibrary& textures) : textures_(textures) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Compiles shaders and makes buffers; false with a message on failure.
    bool init(std::string& error);
    void shutdown();

    /// Draws the list's passes into the default framebuffer (list.width x list.height pixels).
    void render(const RenderList& list, FrameStats& stats);
    /// Fraction of the screen's size the scene is drawn at, 0.25..1 (default 1): below 1 it
    /// draws into a smaller target stretched over the screen, so what is drawn after it (the
    /// UI) stays sharp.
    void setRenderScale(float scale);
    float renderScale() const { return renderScale_; }

    /// Where models come from (null: none are drawn and every part is). Set before drawing.
    void setModels(ModelLibrary* models) { models_ = models; }
    /// Poses animated models at `seconds` into their current clip (negative: at their
    /// animators' times, the default).
    void holdModelPoses(float seconds) { heldClipTime_ = seconds; }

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
    struct Batch {
        int meshKey;
        GLuint texture;
        bool transparent;
        bool receivesShadow;
        bool doubleSided;
        std::size_t first, count;
    };

    GpuMesh& mesh(int key);
    void bindInstanceAttributes(std::size_t firstInstance);
    void buildBatches(const RenderList& list, const std::vector<DrawRef>& refs,
                      std::vector<Batch>& batches);
    void drawBatches(const std::vector<Batch>& batches, bool shadowPass, FrameStats& stats);
    void renderShadowMap(const RenderList& list, const ShadowView& shadow, FrameStats& stats);
    void drawParticles(const CameraPass& pass, FrameStats& stats);
    void drawDecals(const RenderList& list, const CameraPass& pass, FrameStats& stats);
    /// Fills the bound array buffer with sprites (or marks) and points attributes 3 to 5 of
    /// the bound VAO at them.
    static void spriteAttributes(const void* data, std::size_t bytes);
    void drawFlares(const CameraPass& pass, int width, int height);
    void applyMotionBlur(float amount, int width, int height);
    void ensureShadowTarget(int size);
    void ensureSceneTarget(int width, int height);
    static void bindVertexAttributes();
    /// The camera, light and fog uniforms every scene program reads, for the bound program.
    void setSceneUniforms(GLuint program, const RenderList& list, const CameraPass& pass) const;
    /// A VAO over the quad's buffers; the listed attributes are enabled per instance.
    GLuint quadVao(std::initializer_list<GLuint> instanced);

    // --- Models (SceneRendererModels.cpp) ------------------------------------------------------
    /// Builds the skinned programs from the mesh fragment shader's two variants; false (and
    /// none kept) when one fails, in which case no model is drawn.
    bool initModels(const std::string& shadowedFs, const std::string& plainFs);
    void shutdownModels();
    /// Looks up each listed model and poses the ones that will draw, once per frame.
    void prepareModels(const RenderList& list, FrameStats& stats);
    /// refs without the parts of models that draw (refs itself when none are left out).
    const std::vector<DrawRef>& partsToDraw(const RenderList& list,
                                            const std::vector<DrawRef>& refs);
    void drawModels(const RenderList& list, const CameraPass& pass, FrameStats& stats);
    void drawModelShadows(const RenderList& list, const ShadowView& shadow, FrameStats& stats);
    void drawModel(std::size_t item, const RenderList& list, GLuint program, bool depthOnly,
                   FrameStats& stats);

    // --- Still models, instanced (SceneRendererStill.cpp) --------------------------------------
    bool initStillModels(const std::string& shadowedFs, const std::string& plainFs);
    void shutdownStillModels();
    /// True when the item draws its model's rest pose and no mesh has a skin.
    static bool isStill(const GpuModel& asset, const ModelItem& item);
    /// The still ones of `items` (indices into RenderList::models), one instanced draw per
    /// primitive per mesh of each model; depth only for the shadow map.
    void drawStillModels(const RenderList& list, const std::vector<std::uint32_t>& items,
                         bool depthOnly, GLuint program, FrameStats& stats);

    TextureLibrary& textures_;
    bool ready_ = false;
    // The mesh program with the shadow lookup, and the one without.
    GLuint meshProgram_ = 0, plainMeshProgram_ = 0, depthProgram_ = 0, particleProgram_ = 0,
           decalProgram_ = 0, screenProgram_ = 0;
    // Keyed by meshKey(shape and capsule ratio, segments); the quad is -1.
    std::map<int, GpuMesh> meshes_;
    GpuMesh quad_;
    GLuint instanceVbo_ = 0;
    GLuint particleVbo_ = 0;
    std::vector<Instance> instances_;
    std::vector<Batch> batches_;
    struct Keyed {
        bool transparent;
        bool receivesShadow;
        int mesh;
        GLuint tex;
        std::uint32_t item;
    };
    std::vector<Keyed> keyed_;
    // Shadows.
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    glm::mat4 lightViewProj_{1};
    // Models: the library, the skinned programs (with and without the shadow lookup, and
    // depth only), and per model item of the frame its asset (null: draw its parts) and its
    // joints' matrices as rows (3 vec4 per joint, per mesh node).
    ModelLibrary* models_ = nullptr;
    GLuint skinnedProgram_ = 0, plainSkinnedProgram_ = 0, skinnedDepthProgram_ = 0;
    struct PosedModel {
        const GpuModel* asset = nullptr;
        /// Drawn by the still path (no joint rows).
        bool still = false;
        /// Per node with a mesh: its node index and the joint rows it is drawn with.
        std::vector<std::pair<int, std::vector<float>>> draws;
    };
    std::vector<PosedModel> posed_;
    std::vector<DrawRef> partRefs_;
    std::vector<NodeTransform> pose_, poseScratch_;
    float heldClipTime_ = -1;
    std::vector<glm::mat4> nodeWorld_, skin_;
    // Still models: programs (shadowed, plain, depth), the per-instance buffer and scratch.
    GLuint stillProgram_ = 0, plainStillProgram_ = 0, stillDepthProgram_ = 0, stillVbo_ = 0;
    std::vector<std::uint32_t> stillOrder_;
    std::vector<float> stillData_;
    // Motion blur history.
    GLuint historyFbo_ = 0, historyTex_ = 0;
    int historyW_ = 0, historyH_ = 0;
    bool historyValid_ = false;
    GLuint particleVao_ = 0, screenVao_ = 0;
    // The reduced-size scene target and the framebuffer the scene draws into this frame.
    float renderScale_ = 1;
    GLuint sceneFbo_ = 0, sceneBuffers_[2] = {0, 0};
    int sceneW_ = 0, sceneH_ = 0;
    GLuint target_ = 0;
};

}  // namespace jb::desktop
