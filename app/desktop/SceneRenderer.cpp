#include "app/desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/GlUtil.h"
#include "app/desktop/Meshes.h"
#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/PartMotion.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderView.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/GameObject.h"

namespace jb::desktop {

QualitySettings qualitySettings(int level) {
    switch (std::clamp(level, 0, 2)) {
        case 0:
            return {0.55f, 0, 0, 0.3f, 12};
        case 1:
            return {0.8f, 1024, 45, 0.6f, 20};
        default:
            return {1.0f, 2048, 70, 1.0f, 32};
    }
}

namespace {

const char* kMeshVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec2 aUv;
layout(location=3) in vec4 iM0;
layout(location=4) in vec4 iM1;
layout(location=5) in vec4 iM2;
layout(location=6) in vec4 iM3;
layout(location=7) in vec4 iColor;
layout(location=8) in vec4 iUv;
layout(location=9) in vec4 iFlags;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
flat out vec2 vFlags;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    mat3 m3 = mat3(m);
    vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
    vNormal = m3 * (aNormal / max(s2, vec3(1e-8)));
    vWorld = w.xyz;
    vUv = aUv * iUv.zw + iUv.xy;
    vColor = iColor;
    vFlags = iFlags.xy;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
flat in vec2 vFlags;
uniform vec3 uSunDir;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform int uShadowOn;
uniform float uShadowTexel;
out vec4 frag;
void main() {
    vec4 base = vColor;
    if (vFlags.y > 0.5) base *= texture(uTex, vUv);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 lit;
    if (vFlags.x > 0.5) {
        lit = base.rgb;
    } else {
        float d = max(dot(n, -uSunDir), 0.0);
        float sh = 1.0;
        if (uShadowOn == 1 && d > 0.0) {
            vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
            if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0) {
                float bias = 0.0008 + 0.002 * (1.0 - d);
                sh = 0.0;
                for (int i = -1; i <= 1; ++i)
                    for (int j = -1; j <= 1; ++j)
                        sh += texture(uShadow, vec3(p.xy + vec2(i, j) * uShadowTexel, p.z - bias));
                sh /= 9.0;
            }
        }
        vec3 amb = uAmbient * (0.8 + 0.2 * n.y);
        lit = base.rgb * (amb + uSun * d * sh);
    }
    if (uFog.y > 0.0) {
        float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        lit = mix(lit, uFogColor, f);
    }
    frag = vec4(lit, base.a);
}
)";

const char* kDepthVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=3) in vec4 iM0;
layout(location=4) in vec4 iM1;
layout(location=5) in vec4 iM2;
layout(location=6) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

const char* kDepthFs = R"(#version 330 core
void main() {}
)";

const char* kParticleVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=3) in vec4 iPosSize;
layout(location=4) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vLocal;
out vec4 vColor;
void main() {
    vec3 w = iPosSize.xyz + (aPos.x * uRight + aPos.y * uUp) * iPosSize.w;
    vLocal = aPos.xy * 2.0;
    vColor = iColor;
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* kParticleFs = R"(#version 330 core
in vec2 vLocal;
in vec4 vColor;
uniform int uSquare;
out vec4 frag;
void main() {
    float a = uSquare == 1 ? 1.0 : clamp(1.0 - dot(vLocal, vLocal), 0.0, 1.0);
    frag = vec4(vColor.rgb, vColor.a * a);
}
)";

const char* kScreenVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
uniform vec4 uRect;
out vec2 vUv;
out vec2 vLocal;
void main() {
    vUv = aPos.xy + 0.5;
    vLocal = aPos.xy * 2.0;
    gl_Position = vec4(uRect.xy + aPos.xy * 2.0 * uRect.zw, 0.0, 1.0);
}
)";

const char* kScreenFs = R"(#version 330 core
in vec2 vUv;
in vec2 vLocal;
uniform int uMode;
uniform vec4 uColor;
uniform sampler2D uTex;
out vec4 frag;
void main() {
    if (uMode == 0) {
        frag = vec4(texture(uTex, vUv).rgb, uColor.a);
    } else if (uMode == 1) {
        float r = length(vLocal);
        float a = pow(clamp(1.0 - r, 0.0, 1.0), 2.0);
        frag = vec4(uColor.rgb * a * uColor.a, 1.0);
    } else {
        float r = length(vLocal);
        float a = clamp(1.0 - abs(r - 0.8) * 8.0, 0.0, 1.0);
        frag = vec4(uColor.rgb * a * uColor.a, 1.0);
    }
}
)";

constexpr int kCapsuleKeyBase = 100;

int meshKeyOf(PrimitiveShape shape, float capsuleRatio) {
    if (shape != PrimitiveShape::Capsule) return static_cast<int>(shape);
    return kCapsuleKeyBase +
           static_cast<int>(std::lround(quantizeCapsuleRatio(capsuleRatio) / kCapsuleRatioStep));
}

glm::mat4 localMatrix(const GameObject& o, const Quat& extra) {
    glm::mat4 m = glm::translate(glm::mat4(1), o.localPosition());
    m *= glm::mat4_cast(o.localRotation() * extra);
    return glm::scale(m, o.localScale());
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    shutdown();
}

bool SceneRenderer::init(std::string& error) {
    meshProgram_ = buildProgram("mesh", kMeshVs, kMeshFs);
    depthProgram_ = buildProgram("depth", kDepthVs, kDepthFs);
    particleProgram_ = buildProgram("particle", kParticleVs, kParticleFs);
    screenProgram_ = buildProgram("screen", kScreenVs, kScreenFs);
    if (!meshProgram_ || !depthProgram_ || !particleProgram_ || !screenProgram_) {
        error = "shader programs failed to build (see the log)";
        return false;
    }
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &particleVbo_);
    ready_ = true;
    quad_ = mesh(-1);
    return checkGl("renderer set-up");
}

void SceneRenderer::shutdown() {
    if (!ready_) return;
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes_.clear();
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &particleVbo_);
    for (GLuint p : {meshProgram_, depthProgram_, particleProgram_, screenProgram_})
        glDeleteProgram(p);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (historyFbo_) glDeleteFramebuffers(1, &historyFbo_);
    if (historyTex_) glDeleteTextures(1, &historyTex_);
    ready_ = false;
}

SceneRenderer::GpuMesh& SceneRenderer::mesh(int key) {
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    MeshData data;
    const int seg = meshSegments_ > 0 ? meshSegments_ : 24;
    if (key < 0)
        data = makeQuad();
    else if (key >= kCapsuleKeyBase)
        data = makeMesh(PrimitiveShape::Capsule, seg,
                        static_cast<float>(key - kCapsuleKeyBase) * kCapsuleRatioStep);
    else
        data = makeMesh(static_cast<PrimitiveShape>(key), seg);
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.count = static_cast<GLsizei>(data.indices.size());
    for (GLuint loc = 3; loc <= 9; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    return meshes_.emplace(key, m).first->second;
}

void SceneRenderer::bindInstanceAttributes(std::size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t base = firstInstance * sizeof(Instance);
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + i * 16));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, uv)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, flags)));
}

void SceneRenderer::collect(Engine& engine, Frame& frame) {
    bool haveSun = false, haveAmbient = false;
    frame.sunDir = defaultSunDirection();
    frame.sun = defaultSunRadiance();
    frame.ambient = defaultAmbientRadiance();
    // Depth-first walk of the running objects, composing world matrices with part motion.
    struct Item {
        GameObject* obj;
        glm::mat4 parent;
    };
    std::vector<Item> stack;
    const std::vector<GameObject*> roots = engine.roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, glm::mat4(1)});
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        GameObject& o = *item.obj;
        if (!o.activeInHierarchy()) continue;
        Quat extra{1, 0, 0, 0};
        for (const auto& c : o.components())
            if (auto* pm = dynamic_cast<const PartMotion*>(c.get()); pm && pm->isActiveAndEnabled())
                extra = extra * pm->currentRotation();
        const glm::mat4 world = item.parent * localMatrix(o, extra);
        for (const auto& c : o.components()) {
            Component* comp = c.get();
            if (!comp->isActiveAndEnabled()) continue;
            if (auto* r = dynamic_cast<const ShapeRenderer*>(comp)) {
                if (!r->drawable()) continue;
                float ratio = 1, scaleY = 1;
                if (r->shape == PrimitiveShape::Capsule) {
                    const Vec3 ls = o.lossyScale() * r->size;
                    const float width = std::max(std::abs(ls.x), std::abs(ls.z));
                    ratio = quantizeCapsuleRatio(width > 0 ? std::abs(ls.y) / width : 1);
                    scaleY = 1.0f / ratio;
                }
                frame.drawables.push_back({r, world, meshKeyOf(r->shape, ratio), scaleY});
            } else if (auto* e = dynamic_cast<const ParticleEmitter*>(comp)) {
                frame.emitters.push_back(e);
            } else if (auto* f = dynamic_cast<const LensFlare*>(comp)) {
                frame.flares.push_back(f);
                frame.flareWorld.push_back(world);
            } else if (auto* l = dynamic_cast<const Light*>(comp)) {
                if (l->kind == LightKind::Directional && !haveSun) {
                    haveSun = true;
                    frame.sun = l->radiance();
                    const Vec3 d = glm::vec3(world * glm::vec4(0, 0, 1, 0));
                    frame.sunDir =
                        glm::length(d) > 1e-6f ? glm::normalize(d) : defaultSunDirection();
                } else if (l->kind == LightKind::Ambient && !haveAmbient) {
                    haveAmbient = true;
                    frame.ambient = l->radiance();
                }
            }
        }
        const auto& kids = o.children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({it->get(), world});
    }
}

void SceneRenderer::simulateParticles(Engine& engine, float dt, int quality) {
    const float scale = qualitySettings(quality).particleScale;
    for (ParticleEmitter* e : engine.findObjectsOfType<ParticleEmitter>()) e->simulate(dt, scale);
}

void SceneRenderer::buildBatches(const std::vector<const Drawable*>& list,
                                 std::vector<Batch>& batches) {
    // Sort by transparency, mesh and texture so each batch is one instanced draw.
    struct Keyed {
        bool transparent;
        int mesh;
        GLuint tex;
        const Drawable* d;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(list.size());
    for (const Drawable* d : list) {
        const ShapeRenderer& r = *d->renderer;
        keyed.push_back({r.color.a < 0.999f, d->meshKey, textures_.get(r.texture), d});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.tex < b.tex;
    });
    instances_.clear();
    batches.clear();
    for (const Keyed& k : keyed) {
        const ShapeRenderer& r = *k.d->renderer;
        Vec3 size = r.size;
        if (r.shape == PrimitiveShape::Plane) size.y = 1;
        glm::mat4 m =
            glm::scale(k.d->world, glm::vec3(size.x, size.y * k.d->capsuleScaleY, size.z));
        Instance inst;
        std::memcpy(inst.model, glm::value_ptr(m), sizeof inst.model);
        const Color& c = r.color;
        inst.color[0] = std::clamp(c.r, 0.0f, 1.0f);
        inst.color[1] = std::clamp(c.g, 0.0f, 1.0f);
        inst.color[2] = std::clamp(c.b, 0.0f, 1.0f);
        inst.color[3] = std::clamp(c.a, 0.0f, 1.0f);
        const Vec2 off = r.drawnTextureOffset();
        inst.uv[0] = off.x;
        inst.uv[1] = off.y;
        inst.uv[2] = std::isfinite(r.textureScale.x) ? r.textureScale.x : 1;
        inst.uv[3] = std::isfinite(r.textureScale.y) ? r.textureScale.y : 1;
        inst.flags[0] = r.unlit ? 1.0f : 0.0f;
        inst.flags[1] = k.tex ? 1.0f : 0.0f;
        inst.flags[2] = inst.flags[3] = 0;
        if (batches.empty() || batches.back().meshKey != k.mesh ||
            batches.back().texture != k.tex || batches.back().transparent != k.transparent) {
            batches.push_back({k.mesh, k.tex, k.transparent, r.shape == PrimitiveShape::Plane,
                               instances_.size(), 0});
        }
        ++batches.back().count;
        instances_.push_back(inst);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
}

void SceneRenderer::drawBatches(const std::vector<Batch>& batches, bool shadowPass,
                                FrameStats& stats) {
    for (const Batch& b : batches) {
        if (shadowPass && b.transparent) continue;
        GpuMesh& m = mesh(b.meshKey);
        glBindVertexArray(m.vao);
        bindInstanceAttributes(b.first);
        if (!shadowPass) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, b.texture);
            if (b.transparent) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        if (b.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void SceneRenderer::ensureShadowTarget(int size) {
    if (shadowSize_ == size && shadowFbo_) return;
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize_ = size;
}

void SceneRenderer::renderShadowMap(const Frame& frame, const Camera& cam, const CameraView& view,
                                    const QualitySettings& q, FrameStats& stats) {
    ensureShadowTarget(q.shadowMapSize);
    // An orthographic box around the part of the view nearest the camera, snapped to texels so
    // shadows do not shimmer as the camera moves.
    const float radius = q.shadowDistance * 0.5f;
    Vec3 centre = view.position + view.forward * radius;
    const Vec3 dir = frame.sunDir;
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    glm::mat4 lightView = glm::lookAt(centre - dir * (radius * 3), centre, up);
    const float texel = 2 * radius / static_cast<float>(q.shadowMapSize);
    glm::vec4 origin = lightView * glm::vec4(0, 0, 0, 1);
    const glm::vec2 snap = glm::vec2(origin) - glm::floor(glm::vec2(origin) / texel) * texel;
    lightView = glm::translate(glm::mat4(1), glm::vec3(-snap, 0)) * lightView;
    const glm::mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 6);
    lightViewProj_ = lightProj * lightView;

    std::vector<const Drawable*> casters;
    for (const Drawable& d : frame.drawables) {
        const ShapeRenderer& r = *d.renderer;
        if (!r.castShadows || r.color.a < 0.999f || !cam.drawsLayer(r.gameObject().layer()))
            continue;
        const Vec3 p = glm::vec3(d.world[3]);
        if (glm::length(p - centre) > radius * 1.8f + boundingRadius(r)) continue;
        casters.push_back(&d);
    }
    std::vector<Batch> batches;
    buildBatches(casters, batches);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, q.shadowMapSize, q.shadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(glGetUniformLocation(depthProgram_, "uLightViewProj"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProj_));
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    drawBatches(batches, true, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowsOn_ = true;
}

void SceneRenderer::render(Engine& engine, int width, int height, int quality, FrameStats& stats) {
    stats.drawnRenderers = 0;
    stats.drawCalls = 0;
    stats.particles = 0;
    if (!ready_ || width <= 0 || height <= 0) return;
    const QualitySettings q = qualitySettings(quality);
    if (meshSegments_ != q.segments) {
        for (auto& [k, m] : meshes_) {
            if (k < 0) continue;
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        std::erase_if(meshes_, [](const auto& kv) { return kv.first >= 0; });
        meshSegments_ = q.segments;
    }
    RenderContext& ctx = renderContext(engine);
    ctx.width = width;
    ctx.height = height;
    ctx.drawDistanceScale = q.drawDistance;

    Frame frame;
    collect(engine, frame);
    const std::vector<Camera*> cams = drawingCameras(engine);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.08f, 0.08f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);

    bool flaresDone = false;
    float blur = 0;
    for (const Camera* cam : cams) {
        const CameraView view = makeCameraView(*cam, ctx.aspect());
        if (const MotionBlur* mb = cam->gameObject().getComponent<MotionBlur>();
            mb && mb->isActiveAndEnabled())
            blur = std::max(blur, mb->effectiveAmount());

        std::vector<const Drawable*> visible;
        for (const Drawable& d : frame.drawables)
            if (cameraDraws(*cam, view, *d.renderer, q.drawDistance)) visible.push_back(&d);
        stats.drawnRenderers += static_cast<int>(visible.size());

        shadowsOn_ = false;
        const bool sunLit = frame.sun.x + frame.sun.y + frame.sun.z > 0;
        if (q.shadowMapSize > 0 && sunLit && !visible.empty())
            renderShadowMap(frame, *cam, view, q, stats);

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        if (cam->clearFlags == CameraClear::SolidColor) {
            const Color& c = cam->clearColor;
            glClearColor(c.r, c.g, c.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam->clearFlags == CameraClear::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }

        buildBatches(visible, batches_);
        const glm::mat4 viewProj = view.projection * view.view;
        glUseProgram(meshProgram_);
        auto loc = [&](const char* n) { return glGetUniformLocation(meshProgram_, n); };
        glUniformMatrix4fv(loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(loc("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
        glUniform3fv(loc("uSunDir"), 1, glm::value_ptr(frame.sunDir));
        glUniform3fv(loc("uSun"), 1, glm::value_ptr(frame.sun));
        glUniform3fv(loc("uAmbient"), 1, glm::value_ptr(frame.ambient));
        glUniform3fv(loc("uCamPos"), 1, glm::value_ptr(view.position));
        const Vec3 fogColor{cam->clearColor.r, cam->clearColor.g, cam->clearColor.b};
        glUniform3fv(loc("uFogColor"), 1, glm::value_ptr(fogColor));
        const float fogEnd = cam->fog ? view.farClip * q.drawDistance : 0.0f;
        glUniform2f(loc("uFog"), fogEnd * 0.55f, fogEnd);
        glUniform1i(loc("uTex"), 0);
        glUniform1i(loc("uShadow"), 1);
        glUniform1i(loc("uShadowOn"), shadowsOn_ ? 1 : 0);
        glUniform1f(loc("uShadowTexel"),
                    shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowsOn_ ? shadowTex_ : 0);
        drawBatches(batches_, false, stats);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);

        drawParticles(frame, *cam, view, stats);
        if (!flaresDone && !frame.flares.empty()) {
            drawFlares(frame, view, width, height);
            flaresDone = true;
        }
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    if (blur > 0) {
        applyMotionBlur(blur, width, height);
    } else {
        historyValid_ = false;
    }
    glUseProgram(0);
    checkGl("scene rendering");
}

void SceneRenderer::drawParticles(const Frame& frame, const Camera& cam, const CameraView& view,
                                  FrameStats& stats) {
    struct P {
        float pos[4];
        float color[4];
    };
    std::vector<P> blended, additive;
    for (const ParticleEmitter* e : frame.emitters) {
        if (!cam.drawsLayer(e->gameObject().layer())) continue;
        auto& out = e->additive() ? additive : blended;
        for (const Particle& p : e->particles()) {
            if (!view.seesSphere(p.position, e->particleSize(p))) continue;
            const Color c = e->particleColor(p);
            out.push_back({{p.position.x, p.position.y, p.position.z, e->particleSize(p)},
                           {c.r, c.g, c.b, c.a}});
        }
    }
    if (blended.empty() && additive.empty()) return;
    stats.particles += static_cast<int>(blended.size() + additive.size());
    glUseProgram(particleProgram_);
    const glm::mat4 viewProj = view.projection * view.view;
    glUniformMatrix4fv(glGetUniformLocation(particleProgram_, "uViewProj"), 1, GL_FALSE,
                       glm::value_ptr(viewProj));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uRight"), 1, glm::value_ptr(view.right));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uUp"), 1, glm::value_ptr(view.up));
    glUniform1i(glGetUniformLocation(particleProgram_, "uSquare"), 0);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(quad_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    for (int pass = 0; pass < 2; ++pass) {
        const auto& list = pass == 0 ? blended : additive;
        if (list.empty()) continue;
        if (pass == 0)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(P)), list.data(),
                     GL_STREAM_DRAW);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(P),
                              reinterpret_cast<void*>(offsetof(P, pos)));
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(P),
                              reinterpret_cast<void*>(offsetof(P, color)));
        glDrawElementsInstanced(GL_TRIANGLES, quad_.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(list.size()));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::drawFlares(const Frame& frame, const CameraView& view, int width, int height) {
    glUseProgram(screenProgram_);
    glBindVertexArray(quad_.vao);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    for (std::size_t i = 0; i < frame.flares.size(); ++i) {
        const LensFlare& f = *frame.flares[i];
        const float b = std::isfinite(f.brightness) ? std::clamp(f.brightness, 0.0f, 4.0f) : 0.0f;
        if (b <= 0) continue;
        const Vec3 p = glm::vec3(frame.flareWorld[i][3]);
        Vec2 s;
        float depth = 0;
        if (!view.project(p, s, depth) || depth > view.farClip || s.x < 0 || s.x > 1 || s.y < 0 ||
            s.y > 1)
            continue;
        // Hidden behind geometry: compare with the depth buffer at the flare's pixel.
        const glm::vec4 clip = view.projection * view.view * glm::vec4(p, 1);
        const float flareDepth = (clip.z / clip.w) * 0.5f + 0.5f;
        float bufferDepth = 1;
        glReadPixels(static_cast<GLint>(s.x * static_cast<float>(width - 1)),
                     static_cast<GLint>(s.y * static_cast<float>(height - 1)), 1, 1,
                     GL_DEPTH_COMPONENT, GL_FLOAT, &bufferDepth);
        if (flareDepth > bufferDepth + 1e-4f) continue;
        glDisable(GL_DEPTH_TEST);
        const Vec2 ndc = s * 2.0f - 1.0f;
        auto disc = [&](Vec2 centre, float size, Color c, int mode) {
            glUniform1i(glGetUniformLocation(screenProgram_, "uMode"), mode);
            glUniform4f(glGetUniformLocation(screenProgram_, "uColor"), c.r, c.g, c.b, c.a);
            glUniform4f(glGetUniformLocation(screenProgram_, "uRect"), centre.x, centre.y,
                        size / aspect, size);
            glDrawElements(GL_TRIANGLES, quad_.count, GL_UNSIGNED_INT, nullptr);
        };
        const Color c{f.color.r, f.color.g, f.color.b, 0.9f};
        disc(ndc, 0.18f * b, c, 1);
        disc(ndc, 0.05f * b, Color{1, 1, 1, 1}, 1);
        const float ghosts[] = {-0.4f, -0.7f, -1.1f};
        for (int g = 0; g < 3; ++g) {
            const Vec2 at = ndc * (1 + ghosts[g]);
            disc(at, (0.04f + 0.03f * static_cast<float>(g)) * b,
                 Color{c.r, c.g * 0.8f, c.b * 0.6f, 0.35f}, g == 1 ? 2 : 1);
        }
        glEnable(GL_DEPTH_TEST);
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void SceneRenderer::applyMotionBlur(float amount, int width, int height) {
    if (!historyFbo_ || historyW_ != width || historyH_ != height) {
        if (historyFbo_) glDeleteFramebuffers(1, &historyFbo_);
        if (historyTex_) glDeleteTextures(1, &historyTex_);
        glGenTextures(1, &historyTex_);
        glBindTexture(GL_TEXTURE_2D, historyTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &historyFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, historyFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, historyTex_, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        historyW_ = width;
        historyH_ = height;
        historyValid_ = false;
    }
    if (historyValid_) {
        // picture = new x (1 - amount) + previous pictures x amount
        glUseProgram(screenProgram_);
        glBindVertexArray(quad_.vao);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, historyTex_);
        glUniform1i(glGetUniformLocation(screenProgram_, "uTex"), 0);
        glUniform1i(glGetUniformLocation(screenProgram_, "uMode"), 0);
        glUniform4f(glGetUniformLocation(screenProgram_, "uColor"), 1, 1, 1, amount);
        glUniform4f(glGetUniformLocation(screenProgram_, "uRect"), 0, 0, 1, 1);
        glDrawElements(GL_TRIANGLES, quad_.count, GL_UNSIGNED_INT, nullptr);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, historyFbo_);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    historyValid_ = true;
}

}  // namespace jb::desktop
