/*
 * Draws one prepared RenderList per frame with OpenGL. For each camera pass it renders a shadow
 * map if asked, then instanced batches of primitive shapes, models, ground marks, particles and
 * lens flares, in that order, since the later ones are tested against the depth the earlier ones
 * wrote. Motion blur and the stretch to screen size follow once the passes are done. Work is
 * handed on through shared members: the instance list and its buffer, the light matrix, and the
 * framebuffer now drawn to, so a step may overwrite what the one before it left. init must succeed
 * before anything is drawn, and the GL calls need the context to be current.
 */
#include "app/desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/GlUtil.h"
#include "app/desktop/Meshes.h"
#include "engine/base/Log.h"

namespace jb::desktop {

namespace {

// The model matrix arrives as four instance columns. Normals are divided by the squared length of
// each column before the matrix is applied, which gives the inverse scale without inverting a
// matrix: an axis scaled by 2 becomes n / 4 x 2 = n / 2. This holds while the columns are at right
// angles (rotation and scale, no shear). The 1e-8 floor avoids a division by zero for an object
// flattened to no size on an axis.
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

// Built twice: with RECEIVE_SHADOWS 1 for items the shadow map can darken and 0 for the rest.
// A software rasteriser runs every branch of a shader for every pixel, so leaving the shadow
// lookup out of the program is what spares it.
const char* kMeshFs = R"(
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
#if RECEIVE_SHADOWS
uniform sampler2DShadow uShadow;
uniform float uShadowTexel;
#endif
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
#if RECEIVE_SHADOWS
        if (d > 0.0) {
            vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
            if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0) {
                float bias = 0.0008 + 0.002 * (1.0 - d);
                // The mean of four bilinear comparisons half a texel either way, which covers
                // the 3 x 3 texels around p with weights (1 - f, 1, f) / 2 on each axis; taken
                // as nine single-texel comparisons, which cost less than four filtered ones.
                vec2 t = p.xy / uShadowTexel;
                vec2 corner = floor(t) - 0.5;
                vec2 f = t - floor(t);
                vec3 wx = vec3(1.0 - f.x, 1.0, f.x);
                vec3 wy = vec3(1.0 - f.y, 1.0, f.y);
                sh = 0.0;
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i)
                        sh += wx[i] * wy[j] *
                              texture(uShadow, vec3((corner + vec2(i, j)) * uShadowTexel,
                                                    p.z - bias));
                sh *= 0.25;
            }
        }
#endif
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

// Reads the model matrix from the same locations, 3 to 6, as the mesh shader, so the shadow pass
// can use the same VAOs and instance buffer.
const char* kDepthVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=3) in vec4 iM0;
layout(location=4) in vec4 iM1;
layout(location=5) in vec4 iM2;
layout(location=6) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// Nothing to compute: the depth of each fragment is written without the shader's help.
const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// A sprite's outline is drawn here rather than read from a texture: 0 a soft disc, 1 a flame
// (a teardrop with a hot core), 2 a puff with a lumpy rim, 3 a streak four times as long as
// wide along its angle, 4 a hard-edged chunk.
const char* kParticleVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=3) in vec4 iPosSize;
layout(location=4) in vec4 iColor;
layout(location=5) in vec2 iShape;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vLocal;
out vec4 vColor;
out float vUpness;
flat out int vShape;
void main() {
    int shape = int(iShape.x + 0.5);
    vec2 q = aPos.xy;
    vLocal = q * 2.0;
    if (shape == 3) q.x *= 4.0;
    float c = cos(iShape.y), s = sin(iShape.y);
    q = vec2(c * q.x - s * q.y, s * q.x + c * q.y);
    vUpness = q.y * 2.0;
    vShape = shape;
    vColor = iColor;
    vec3 w = iPosSize.xyz + (q.x * uRight + q.y * uUp) * iPosSize.w;
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// vLocal is the position in the quad before rotation, so outlines turn with the sprite. vUpness is
// measured after rotation, so a puff stays lighter at its upper side however it is turned. A flame
// narrows from full width at p.y = -1 to 0.3 of it at p.y = 1, and its core is brightened to 0.7 +
// 0.9 = 1.6 times the colour. Fragments without any cover are discarded.
const char* kParticleFs = R"(#version 330 core
in vec2 vLocal;
in vec4 vColor;
in float vUpness;
flat in int vShape;
out vec4 frag;
void main() {
    vec2 p = vLocal;
    vec3 rgb = vColor.rgb;
    float a;
    if (vShape == 1) {
        float w = mix(1.0, 0.3, clamp(p.y * 0.5 + 0.5, 0.0, 1.0));
        float d = length(vec2(p.x / w, p.y));
        a = clamp(1.0 - d, 0.0, 1.0);
        a = a * a * (3.0 - 2.0 * a);
        rgb *= 0.7 + 0.9 * a;
    } else if (vShape == 2) {
        float lump = 0.1 * sin(atan(p.y, p.x) * 5.0) + 0.05 * sin(atan(p.y, p.x) * 9.0 + 1.7);
        a = clamp((1.0 - length(p) / (0.85 + lump)) * 1.8, 0.0, 1.0);
        rgb *= 0.85 + 0.2 * clamp(vUpness, -1.0, 1.0);
    } else if (vShape == 3) {
        a = clamp(1.0 - abs(p.x), 0.0, 1.0) * clamp(1.0 - p.y * p.y, 0.0, 1.0);
        rgb *= 1.0 + a;
    } else if (vShape == 4) {
        a = max(abs(p.x), abs(p.y) * 1.4) < 0.75 ? 1.0 : 0.0;
        rgb *= 0.8 + 0.3 * step(0.0, p.y);
    } else {
        a = clamp(1.0 - dot(p, p), 0.0, 1.0);
    }
    if (a <= 0.0) discard;
    frag = vec4(rgb, vColor.a * a);
}
)";

// Ground marks: the quad laid flat on the ground, turned about the up axis. A scorch is a dark
// blotch with a ragged rim, blood a splat with a few drops around it; both fog like the scene.
const char* kDecalVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=3) in vec4 iPosSize;
layout(location=4) in vec4 iColor;
layout(location=5) in vec2 iKind;
uniform mat4 uViewProj;
out vec2 vLocal;
out vec4 vColor;
out vec3 vWorld;
flat out int vKind;
void main() {
    float c = cos(iKind.y), s = sin(iKind.y);
    vec2 q = vec2(c * aPos.x - s * aPos.y, s * aPos.x + c * aPos.y) * iPosSize.w;
    vec3 w = iPosSize.xyz + vec3(q.x, 0.0, q.y);
    vLocal = aPos.xy * 2.0;
    vColor = iColor;
    vKind = int(iKind.x + 0.5);
    vWorld = w;
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Fog fades a mark out instead of tinting it, because the ground beneath has been fogged already.
// With uFog = (20, 100), a mark 60 units away has f = (60 - 20) / 80 = 0.5 and keeps half its
// alpha. An end distance of 0 or less turns fog off, as in the mesh shader.
const char* kDecalFs = R"(#version 330 core
in vec2 vLocal;
in vec4 vColor;
in vec3 vWorld;
flat in int vKind;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 frag;
void main() {
    vec2 p = vLocal;
    float d = length(p);
    float ang = atan(p.y, p.x);
    float a;
    vec3 rgb = vColor.rgb;
    if (vKind == 1) {
        float rim = 0.5 + 0.08 * sin(ang * 5.0) + 0.05 * sin(ang * 11.0 + 2.0);
        a = smoothstep(rim, rim - 0.06, d);
        a = max(a, step(length(p - vec2(0.68, 0.22)), 0.1));
        a = max(a, step(length(p - vec2(-0.35, 0.7)), 0.08));
        a = max(a, step(length(p - vec2(-0.6, -0.45)), 0.12));
        rgb *= 0.75 + 0.35 * d;
    } else {
        float rim = 0.78 + 0.1 * sin(ang * 7.0) + 0.06 * sin(ang * 13.0 + 1.3);
        a = smoothstep(rim, rim - 0.4, d) * (0.55 + 0.45 * (1.0 - d));
    }
    if (a <= 0.0) discard;
    if (uFog.y > 0.0) {
        float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        a *= 1.0 - f;
    }
    frag = vec4(rgb, vColor.a * a);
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

// Mode 0 shows the texture with uColor.a as its weight, for motion blur. Mode 1 is a disc that
// fades from the centre, and mode 2 a ring brightest at radius 0.8 and gone 0.125 to either side.
// Both flare modes multiply the colour by its alpha here, because they are added with GL_ONE,
// GL_ONE, which ignores alpha.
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

// Capsules take shape keys from here up, one for each quantised ratio. mesh() tells them from
// other shapes by this bound alone, so the values of PrimitiveShape have to stay below it.
constexpr int kCapsuleKeyBase = 100;
constexpr int kSegmentKeys = 128;  // segment counts stay below this (makeMesh clamps to 96)

// Boxes and planes have no segments. Their key leaves the segment part at 0, so they share one
// mesh whatever level of detail was asked for.
bool isRound(PrimitiveShape shape) {
    return shape != PrimitiveShape::Box && shape != PrimitiveShape::Plane;
}

/// Shape (and capsule ratio) times kSegmentKeys plus the segments of round shapes.
int meshKeyOf(PrimitiveShape shape, float capsuleRatio, int segments) {
    // mesh() takes the key apart again with / and %, so the two must change together. A capsule
    // three ratio steps long with 24 segments gets (100 + 3) x 128 + 24 = 13208, and back come
    // 13208 / 128 = 103 and 13208 % 128 = 24.
    int key = static_cast<int>(shape);
    if (shape == PrimitiveShape::Capsule)
        key = kCapsuleKeyBase +
              static_cast<int>(std::lround(quantizeCapsuleRatio(capsuleRatio) / kCapsuleRatioStep));
    // The clamp keeps a large segment count from running over into the shape part of the key,
    // which would pick another shape's mesh.
    return key * kSegmentKeys + (isRound(shape) ? std::clamp(segments, 0, kSegmentKeys - 1) : 0);
}

}  // namespace

// Deletes GL objects, so the context must still be current when a renderer that was set up is
// destroyed.
SceneRenderer::~SceneRenderer() {
    shutdown();
}

// Returns false with a reason if a required program does not build. ready_ is then still false,
// which makes render() and shutdown() return at once.
bool SceneRenderer::init(std::string& error) {
    // The version line must come first in a GLSL source, so kMeshFs is stored without one and gets
    // it here together with its RECEIVE_SHADOWS value.
    const std::string shadowed =
        std::string("#version 330 core\n#define RECEIVE_SHADOWS 1\n") + kMeshFs;
    const std::string plain =
        std::string("#version 330 core\n#define RECEIVE_SHADOWS 0\n") + kMeshFs;
    meshProgram_ = buildProgram("mesh", kMeshVs, shadowed.c_str());
    plainMeshProgram_ = buildProgram("mesh without shadows", kMeshVs, plain.c_str());
    depthProgram_ = buildProgram("depth", kDepthVs, kDepthFs);
    particleProgram_ = buildProgram("particle", kParticleVs, kParticleFs);
    decalProgram_ = buildProgram("decal", kDecalVs, kDecalFs);
    screenProgram_ = buildProgram("screen", kScreenVs, kScreenFs);
    if (!meshProgram_ || !plainMeshProgram_ || !depthProgram_ || !particleProgram_ ||
        !decalProgram_ || !screenProgram_) {
        error = "shader programs failed to build (see the log)";
        return false;
    }
    // Models are optional: without their programs the parts they stand in for are drawn.
    if (!initModels(shadowed, plain)) log::error("Renderer: models draw as their parts");
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &particleVbo_);
    ready_ = true;
    // Key -1 is the unit quad. quad_ is a copy of the cached entry: its buffers still belong to
    // meshes_ and are deleted from there. It has to be made before the quadVao calls, which read
    // its buffer names.
    quad_ = mesh(-1);
    // The particle sprites (and ground marks, with the same layout) and the full-screen passes
    // have VAOs of their own over the quad's buffers, with only the attributes they feed
    // enabled: WebGL refuses a draw with an enabled attribute that has no buffer behind it.
    particleVao_ = quadVao({3, 4, 5});
    screenVao_ = quadVao({});
    return checkGl("renderer set-up");
}

// Position, normal and UV of the Vertex in the bound array buffer, into the bound VAO.
void SceneRenderer::bindVertexAttributes() {
    // The locations match the layout qualifiers of the shaders. The pointers record the array
    // buffer bound at this moment, so binding another one later does not disturb them.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
}

// Only enables the per-instance locations and makes them advance once per instance. Where their
// data lies is left open: spriteAttributes has to set the pointers before a draw with such a VAO.
GLuint SceneRenderer::quadVao(std::initializer_list<GLuint> instanced) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, quad_.vbo);
    bindVertexAttributes();
    // The index buffer binding is part of the VAO's state, so it must be made while the VAO is
    // bound and not undone before the VAO is released.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad_.ibo);
    for (const GLuint loc : instanced) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    return vao;
}

// Makes the smaller target used below full scale, or resizes it. An unchanged size returns at
// once, so calling it each frame costs next to nothing. Renderbuffers are enough, since the
// picture is only blitted, never sampled.
void SceneRenderer::ensureSceneTarget(int width, int height) {
    if (sceneFbo_ != 0 && sceneW_ == width && sceneH_ == height) return;
    if (sceneFbo_ == 0) {
        glGenFramebuffers(1, &sceneFbo_);
        glGenRenderbuffers(2, sceneBuffers_);
    }
    // Setting the storage again replaces the old one, so a resize keeps the same framebuffer and
    // buffer names.
    glBindRenderbuffer(GL_RENDERBUFFER, sceneBuffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneBuffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              sceneBuffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              sceneBuffers_[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sceneW_ = width;
    sceneH_ = height;
}

// NaN and infinity count as full scale, as clamping would let a NaN through to the target's size.
// Finite values are limited: 0.1 becomes 0.25 and 3 becomes 1.
void SceneRenderer::setRenderScale(float scale) {
    renderScale_ = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}

// Does nothing unless init succeeded, and nothing on a second call, so the destructor may follow
// an explicit shutdown.
void SceneRenderer::shutdown() {
    if (!ready_) return;
    // This also frees the buffers behind quad_, which the sprite and screen VAOs use; those VAOs
    // are deleted separately below.
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes_.clear();
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &particleVbo_);
    for (GLuint p : {meshProgram_, plainMeshProgram_, depthProgram_, particleProgram_,
                     decalProgram_, screenProgram_})
        glDeleteProgram(p);
    shutdownModels();
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (historyFbo_) glDeleteFramebuffers(1, &historyFbo_);
    if (historyTex_) glDeleteTextures(1, &historyTex_);
    if (sceneFbo_) {
        glDeleteFramebuffers(1, &sceneFbo_);
        glDeleteRenderbuffers(2, sceneBuffers_);
        sceneFbo_ = 0;
    }
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteVertexArrays(1, &screenVao_);
    ready_ = false;
}

// Returns the GPU mesh for a key from meshKeyOf, building and caching it on first use. Building
// leaves the new vertex buffer bound as the array buffer, so callers must bind the buffer they
// need afterwards, as bindInstanceAttributes does.
SceneRenderer::GpuMesh& SceneRenderer::mesh(int key) {
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    MeshData data;
    const int shapeKey = key / kSegmentKeys;
    // A segment part of 0 falls back to 24, which also covers shapes that have no segments.
    const int seg = key % kSegmentKeys > 0 ? key % kSegmentKeys : 24;
    // The quad has to be tested for first: -1 / 128 truncates to 0 and would otherwise be taken
    // for the shape with value 0.
    if (key < 0)
        data = makeQuad();
    else if (shapeKey >= kCapsuleKeyBase)
        data = makeMesh(PrimitiveShape::Capsule, seg,
                        static_cast<float>(shapeKey - kCapsuleKeyBase) * kCapsuleRatioStep);
    else
        data = makeMesh(static_cast<PrimitiveShape>(shapeKey), seg);
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    bindVertexAttributes();
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.count = static_cast<GLsizei>(data.indices.size());
    // Turns on the instance attributes, one step per instance, without saying where they are.
    // bindInstanceAttributes must point them into the instance buffer before this VAO is drawn.
    for (GLuint loc = 3; loc <= 9; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    return meshes_.emplace(key, m).first->second;
}

// Points the bound VAO's instance attributes at one batch. OpenGL 3.3 has no draw call that starts
// at a given instance, so the start goes into the offsets: a batch whose first instance is 10
// reads from byte 10 x sizeof(Instance). It has to be repeated for each batch, even when two
// batches share a mesh.
void SceneRenderer::bindInstanceAttributes(std::size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t base = firstInstance * sizeof(Instance);
    // A mat4 attribute takes four vec4 locations, one per column, at 0, 16, 32 and 48 bytes into
    // the matrix.
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(
            3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(base + offsetof(Instance, model) + i * sizeof(float[4])));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, uv)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, flags)));
}

// Turns the references into sorted instances, uploads them and describes each run of like items as
// a Batch. keyed_, instances_ and the instance buffer are reused by each call, so the batches of
// one call must be drawn before the next call. That is why render() builds a pass's batches only
// after its shadow map is done.
void SceneRenderer::buildBatches(const RenderList& list, const std::vector<DrawRef>& refs,
                                 std::vector<Batch>& batches) {
    // Sort by transparency, shadow receiving, mesh and texture so each batch is one instanced
    // draw. Items out of the shadow map's reach come first: they are drawn while the map may
    // still be being rendered.
    keyed_.clear();
    // Reserved in advance, since the list is filled anew for each shadow map and each pass.
    keyed_.reserve(refs.size());
    for (const DrawRef& r : refs) {
        const DrawItem& d = list.items[r.item];
        keyed_.push_back({d.transparent, r.receivesShadow,
                          meshKeyOf(d.shape, d.capsuleRatio, r.segments),
                          textures_.get(d.renderer->texture), r.item});
    }
    // Opaque items come before transparent ones, which must blend over a finished background. The
    // sort is stable, so items with equal keys stay in the order of refs, and that is the order in
    // which the instances of one draw are blended.
    std::stable_sort(keyed_.begin(), keyed_.end(), [](const Keyed& a, const Keyed& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.receivesShadow != b.receivesShadow) return !a.receivesShadow;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.tex < b.tex;
    });
    instances_.clear();
    batches.clear();
    for (const Keyed& k : keyed_) {
        const DrawItem& d = list.items[k.item];
        Instance inst;
        // glm stores matrices by column, as the shader expects them, so the 16 floats are copied
        // as they are.
        std::memcpy(inst.model, glm::value_ptr(d.model), sizeof inst.model);
        inst.color[0] = d.color.r;
        inst.color[1] = d.color.g;
        inst.color[2] = d.color.b;
        inst.color[3] = d.color.a;
        std::memcpy(inst.uv, glm::value_ptr(d.uv), sizeof inst.uv);
        // The mesh shader tests both flags against 0.5: the first skips lighting, the second
        // switches the texture on.
        inst.flags[0] = d.unlit ? 1.0f : 0.0f;
        inst.flags[1] = k.tex ? 1.0f : 0.0f;
        inst.flags[2] = inst.flags[3] = 0;
        // Any change in the sorted key opens a batch that starts at the next free instance. Keys
        // A, A, B give one batch with first 0 and count 2, and one with first 2 and count 1.
        if (batches.empty() || batches.back().meshKey != k.mesh ||
            batches.back().texture != k.tex || batches.back().transparent != k.transparent ||
            batches.back().receivesShadow != k.receivesShadow) {
            batches.push_back({k.mesh, k.tex, k.transparent, k.receivesShadow, d.doubleSided,
                               instances_.size(), 0});
        }
        ++batches.back().count;
        instances_.push_back(inst);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Replaces the buffer's whole store instead of writing into it, so draws already issued from
    // the earlier contents keep their data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
}

// Issues one instanced draw per batch. In the shadow pass the caller's depth program stays in use,
// and transparent items are left out, so they cast no shadow. In the colour pass the program
// follows receivesShadow; both mesh programs must have this pass's uniforms already. The batches
// must come from the latest buildBatches call, whose instances are still in the buffer.
void SceneRenderer::drawBatches(const std::vector<Batch>& batches, bool shadowPass,
                                FrameStats& stats) {
    int receiving = -1;  // which mesh program is in use: none yet, plain (0) or shadowed (1)
    for (const Batch& b : batches) {
        if (shadowPass && b.transparent) continue;
        // Because the batches are sorted by transparency and then by shadow receiving, the program
        // changes at most four times in a pass.
        if (!shadowPass && receiving != static_cast<int>(b.receivesShadow)) {
            receiving = static_cast<int>(b.receivesShadow);
            glUseProgram(b.receivesShadow ? meshProgram_ : plainMeshProgram_);
            // The map is bound only for the draws that read it, so the ones before need not
            // wait for it.
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, b.receivesShadow ? shadowTex_ : 0);
        }
        GpuMesh& m = mesh(b.meshKey);
        glBindVertexArray(m.vao);
        bindInstanceAttributes(b.first);
        if (!shadowPass) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, b.texture);
            // Transparent surfaces are tested against depth but do not write it. Otherwise one
            // drawn first would hide another behind it that is drawn later.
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
    // glClear obeys the depth mask: left off after a transparent batch, it would keep the next
    // depth clear from doing anything.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Makes the depth texture and its framebuffer, again only when the size changes. All shadow maps
// of a frame share this one target, so each must be used before the next is rendered.
void SceneRenderer::ensureShadowTarget(int size) {
    if (shadowSize_ == size && shadowFbo_) return;
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // 16 bits resolve millimetres over the shadow box and halve what each frame clears.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 gl::kDepth16Type, nullptr);
    // Single-texel comparisons: the mesh shader does its own filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The shader's 3 x 3 lookup can reach just past the map's edge; clamping repeats the border
    // texel there instead of wrapping to the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Needed for the shader's sampler2DShadow: a lookup returns the result of the comparison, 1
    // where the fragment's depth is at most the stored depth and so is lit, else 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    gl::noColourBuffers();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize_ = size;
}

// Renders the casters' depth as seen from the light. Afterwards target_ is bound again, but the
// viewport still has the map's size, so the caller has to set its own.
void SceneRenderer::renderShadowMap(const RenderList& list, const ShadowView& shadow,
                                    FrameStats& stats) {
    ensureShadowTarget(shadow.mapSize);
    // Kept in a member because setSceneUniforms hands the same matrix to the mesh shaders. The
    // lookup only fits the map if both used one matrix, so the shadow map must come before the
    // pass's uniforms.
    lightViewProj_ = shadow.lightViewProj;
    std::vector<Batch> batches;
    buildBatches(list, partsToDraw(list, shadow.casters), batches);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadow.mapSize, shadow.mapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(glGetUniformLocation(depthProgram_, "uLightViewProj"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProj_));
    // Pushes the stored depths slightly away from the light, more on steep surfaces, so that lit
    // faces do not shadow themselves through rounding. The shader's own bias adds to this.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    drawBatches(batches, true, stats);
    drawModelShadows(list, shadow, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

// The glUniform calls write to the program in use, so the caller must have made this program
// current. A uniform the program lacks gets location -1, which GL ignores; this lets the decal
// program share the function although it has no sun or texture.
void SceneRenderer::setSceneUniforms(GLuint program, const RenderList& list,
                                     const CameraPass& pass) const {
    auto loc = [&](const char* n) { return glGetUniformLocation(program, n); };
    const CameraView& view = pass.view;
    const glm::mat4 viewProj = view.projection * view.view;
    glUniformMatrix4fv(loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(loc("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    glUniform3fv(loc("uSunDir"), 1, glm::value_ptr(list.sunDirection));
    glUniform3fv(loc("uSun"), 1, glm::value_ptr(list.sun));
    glUniform3fv(loc("uAmbient"), 1, glm::value_ptr(list.ambient));
    glUniform3fv(loc("uCamPos"), 1, glm::value_ptr(view.position));
    glUniform3fv(loc("uFogColor"), 1, glm::value_ptr(pass.fogColor));
    glUniform2f(loc("uFog"), pass.fogStart, pass.fogEnd);
    glUniform1i(loc("uTex"), 0);
}

// Draws the whole frame into the window's framebuffer, or through the scene target below full
// scale. The counters are cleared before the early return, so a skipped frame reports zeros and
// not the last frame's numbers.
void SceneRenderer::render(const RenderList& list, FrameStats& stats) {
    stats.drawnRenderers = 0;
    stats.drawCalls = 0;
    stats.particles = 0;
    stats.decals = 0;
    if (!ready_ || list.width <= 0 || list.height <= 0) return;
    // Below full scale the scene draws into a smaller target that is stretched over the
    // screen at the end; the UI then draws sharp at full size over it.
    const bool scaled = renderScale_ < 1.0f;
    // At scale 0.75 a 1280 x 720 screen is drawn at 960 x 540. The minimum of 1 matters for tiny
    // windows: 3 pixels at 0.25 would truncate to 0.
    const int width =
        scaled ? std::max(1, static_cast<int>(static_cast<float>(list.width) * renderScale_))
               : list.width;
    const int height =
        scaled ? std::max(1, static_cast<int>(static_cast<float>(list.height) * renderScale_))
               : list.height;
    if (scaled) ensureSceneTarget(width, height);
    // The shadow pass and the motion blur bind this again when they are done with their own
    // framebuffers, so it must be set before either runs.
    target_ = scaled ? sceneFbo_ : 0;
    prepareModels(list, stats);

    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width, height);
    // A scissor box or a closed depth mask left by other drawing would limit the clear below, so
    // both are reset first.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.08f, 0.08f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);

    for (const CameraPass& pass : list.passes) {
        stats.drawnRenderers += static_cast<int>(partsToDraw(list, pass.visible).size());
        if (pass.shadow.enabled) renderShadowMap(list, pass.shadow, stats);

        // Repeated for each pass, because a shadow map leaves its own viewport behind.
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        glViewport(0, 0, width, height);
        // A solid clear wipes what earlier passes drew. Clearing only depth keeps their picture
        // and lets this pass draw over it whatever the distances.
        if (pass.clear == CameraClear::SolidColor) {
            const Color& c = pass.clearColor;
            glClearColor(c.r, c.g, c.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (pass.clear == CameraClear::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }

        buildBatches(list, partsToDraw(list, pass.visible), batches_);
        // Uniform values belong to a program, so both variants get them now, before drawBatches
        // switches between them. The order counts: meshProgram_ comes last and is still in use for
        // the two shadow uniforms set after the loop.
        for (const GLuint program : {plainMeshProgram_, meshProgram_}) {
            glUseProgram(program);
            setSceneUniforms(program, list, pass);
        }
        // Texture unit 1, where drawBatches binds the shadow map; unit 0 holds the item's own
        // texture.
        glUniform1i(glGetUniformLocation(meshProgram_, "uShadow"), 1);
        glUniform1f(glGetUniformLocation(meshProgram_, "uShadowTexel"),
                    shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
        drawBatches(batches_, false, stats);
        drawModels(list, pass, stats);
        // Releases the shadow map, so the next pass can render into it without it still being
        // bound for reading, and returns to unit 0, which later code expects to be active.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);

        // Marks and particles blend over the finished solids and are tested against their depth
        // without writing any. Flares come last, as they read that depth.
        drawDecals(list, pass, stats);
        drawParticles(pass, stats);
        if (!pass.flares.empty()) drawFlares(pass, width, height);
    }
    // The blur draws a quad over the whole target, which neither culling nor the scene's depth may
    // cut away.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    if (list.motionBlur > 0) {
        applyMotionBlur(list.motionBlur, width, height);
    } else {
        // Drops the stored picture, so that blur switched on again later does not mix in an old
        // scene.
        historyValid_ = false;
    }
    glUseProgram(0);
    // Stretches the finished colour over the window with linear filtering. The window is left
    // bound with a full-size viewport for whatever draws next.
    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, list.width, list.height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, list.width, list.height);
        target_ = 0;
    }
    checkGl("scene rendering");
}

// Uploads the sprites into the bound array buffer and points locations 3 to 5 of the bound VAO at
// them; callers bind both first. The stride is 40 bytes: 4 floats for position and size, 4 for
// colour, 2 for shape and angle.
void SceneRenderer::spriteAttributes(const void* data, std::size_t bytes) {
    // Sprites and marks go to the GPU as they are: position and size, colour, then shape (or
    // kind) and angle.
    static_assert(sizeof(ParticleSprite) == 10 * sizeof(float));
    // Marks go through the ParticleSprite offsets below, so these checks stop the build if the two
    // layouts drift apart.
    static_assert(sizeof(DecalSprite) == sizeof(ParticleSprite));
    static_assert(offsetof(DecalSprite, color) == offsetof(ParticleSprite, color));
    static_assert(offsetof(DecalSprite, kind) == offsetof(ParticleSprite, shape));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite),
                          reinterpret_cast<void*>(offsetof(ParticleSprite, position)));
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite),
                          reinterpret_cast<void*>(offsetof(ParticleSprite, color)));
    glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite),
                          reinterpret_cast<void*>(offsetof(ParticleSprite, shape)));
}

// Draws all marks of the pass with one instanced call, using the particles' VAO and buffer. The
// depth test stays on from render(), so objects standing in front of a mark hide it.
void SceneRenderer::drawDecals(const RenderList& list, const CameraPass& pass, FrameStats& stats) {
    if (pass.decals.empty()) return;
    stats.decals += static_cast<int>(pass.decals.size());
    glUseProgram(decalProgram_);
    setSceneUniforms(decalProgram_, list, pass);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Pulled towards the camera in depth so that the ground under a mark does not show through.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -4.0f);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    spriteAttributes(pass.decals.data(), pass.decals.size() * sizeof(DecalSprite));
    glDrawElementsInstanced(GL_TRIANGLES, quad_.count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(pass.decals.size()));
    ++stats.drawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws the sprites facing the camera: the shader spreads each quad along the view's right and up
// vectors. Depth is tested but not written, so solids hide sprites while sprites do not cut each
// other off.
void SceneRenderer::drawParticles(const CameraPass& pass, FrameStats& stats) {
    if (pass.blended.empty() && pass.additive.empty()) return;
    stats.particles += static_cast<int>(pass.blended.size() + pass.additive.size());
    const CameraView& view = pass.view;
    glUseProgram(particleProgram_);
    const glm::mat4 viewProj = view.projection * view.view;
    glUniformMatrix4fv(glGetUniformLocation(particleProgram_, "uViewProj"), 1, GL_FALSE,
                       glm::value_ptr(viewProj));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uRight"), 1, glm::value_ptr(view.right));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uUp"), 1, glm::value_ptr(view.up));
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Blended sprites go first and additive ones second, so the added light lies over the smoke
    // and is not dimmed by it.
    for (int p = 0; p < 2; ++p) {
        const std::vector<ParticleSprite>& sprites = p == 0 ? pass.blended : pass.additive;
        if (sprites.empty()) continue;
        if (p == 0)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        // The second round replaces the contents of the same buffer; GL keeps the first round's
        // data for the draw already issued.
        spriteAttributes(sprites.data(), sprites.size() * sizeof(ParticleSprite));
        glDrawElementsInstanced(GL_TRIANGLES, quad_.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(sprites.size()));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Adds a glow, a white core and three ghosts for each visible flare. It reads depth from the bound
// framebuffer, so it must run while the pass's target is still bound. f.screen runs from 0 to 1
// starting at the bottom left, as GL counts pixels.
void SceneRenderer::drawFlares(const CameraPass& pass, int width, int height) {
    glUseProgram(screenProgram_);
    glBindVertexArray(screenVao_);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    for (const FlareSprite& f : pass.flares) {
        // Hidden behind geometry: compare with the depth buffer at the flare's pixel.
        // OpenGL ES (the browser) cannot read depth back: there every flare in view shows.
        float bufferDepth = 1;
#if !JB_PLATFORM_WEB
        // Scaling by width - 1 and height - 1 keeps a flare at exactly 1.0 on the last pixel
        // instead of one beyond it.
        glReadPixels(static_cast<GLint>(f.screen.x * static_cast<float>(width - 1)),
                     static_cast<GLint>(f.screen.y * static_cast<float>(height - 1)), 1, 1,
                     GL_DEPTH_COMPONENT, GL_FLOAT, &bufferDepth);
#endif
        // The small tolerance keeps a light lying on a surface from being hidden by that same
        // surface through rounding.
        if (f.depth > bufferDepth + 1e-4f) continue;
        // One pixel decides for the whole flare: once it passes, the discs are drawn without a
        // depth test, so nearby geometry does not cut into the glow.
        glDisable(GL_DEPTH_TEST);
        const float b = f.brightness;
        const Vec2 ndc = f.screen * 2.0f - 1.0f;
        // The width is divided by the aspect ratio to keep discs round. At 1280 x 720 a size of
        // 0.18 gives a radius of 0.10125 x 640 = 64.8 pixels across and 0.18 x 360 = 64.8 pixels
        // up.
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
        // Ghosts lie on the line from the flare through the middle of the screen, at 0.6, 0.3 and
        // -0.1 of its distance. For a flare at ndc.x = 0.5 they fall at 0.3, 0.15 and -0.05, the
        // last one across the centre.
        const float ghosts[] = {-0.4f, -0.7f, -1.1f};
        for (int g = 0; g < 3; ++g) {
            const Vec2 at = ndc * (1 + ghosts[g]);
            // Sizes grow from 0.04 through 0.07 to 0.1, times the brightness; the middle ghost is
            // drawn as a ring.
            disc(at, (0.04f + 0.03f * static_cast<float>(g)) * b,
                 Color{c.r, c.g * 0.8f, c.b * 0.6f, 0.35f}, g == 1 ? 2 : 1);
        }
        glEnable(GL_DEPTH_TEST);
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Blends the stored picture over the new one, then stores the result, so older frames fade step by
// step: with amount 0.5 the newest counts 0.5, the one before 0.25, then 0.125. Culling and the
// depth test must be off when it is called.
void SceneRenderer::applyMotionBlur(float amount, int width, int height) {
    // A changed size, which a new render scale also causes, needs a new texture. Its contents are
    // undefined, so the history counts as empty and this frame passes without blur.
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
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        historyW_ = width;
        historyH_ = height;
        historyValid_ = false;
    }
    if (historyValid_) {
        // picture = new x (1 - amount) + previous pictures x amount
        glUseProgram(screenProgram_);
        glBindVertexArray(screenVao_);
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
    // Copies the blended picture, not the bare new frame; that is what carries the trail on. Both
    // sides have the same size, so nearest filtering copies pixel for pixel.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, historyFbo_);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binds both the read and the draw side back to the target, so that nothing further is drawn
    // into the history.
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    historyValid_ = true;
}

}  // namespace jb::desktop
