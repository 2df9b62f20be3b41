// The scene renderer's path for still models (no skin, no animator: buildings, props, trees,
// water): every visible copy of one model is drawn with one instanced call per primitive
// (material) per mesh, its matrix and colour per instance. Materials named "..._water" move
// their vertices in waves from the frame's clock (presentation only).

#include <algorithm>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/GlUtil.h"
#include "app/desktop/SceneRenderer.h"
#include "engine/render/ModelRenderer.h"

namespace jb::desktop {

namespace {

// Attribute locations past the model vertex's own (0-5).
constexpr GLuint kInstanceMatrix = 6, kInstanceColor = 10, kInstanceFlags = 11;

// The wave depends only on world x and z and on the time, so neighbouring water pieces meet
// without a step. The three weights add up to 1, so h stays within -1 and 1: the surface rises by
// 0.01 to 0.19 and the colour is scaled by 0.74 to 1.10. The normal exaggerates the slope four
// times to make the small waves show in the lighting. Other materials get the same normal
// correction as skinned models.
const char* kStillVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec2 aUv;
layout(location=3) in vec4 aColor;
layout(location=6) in vec4 iM0;
layout(location=7) in vec4 iM1;
layout(location=8) in vec4 iM2;
layout(location=9) in vec4 iM3;
layout(location=10) in vec4 iColor;
layout(location=11) in vec4 iFlags;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uTime;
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
    vec3 n = m3 * (aNormal / max(s2, vec3(1e-8)));
    vec4 c = aColor * iColor;
    if (iFlags.z > 0.5) {
        // Three travelling waves in world space: the surface rises and falls, its normal
        // follows the slope and the crests catch a lighter colour.
        vec2 p = w.xz;
        vec2 k0 = vec2(0.31, 0.17), k1 = vec2(-0.13, 0.37), k2 = vec2(0.55, -0.47);
        float a0 = dot(p, k0) + uTime * 1.3, a1 = dot(p, k1) + uTime * 0.9;
        float a2 = dot(p, k2) + uTime * 2.1;
        float h = 0.5 * sin(a0) + 0.35 * sin(a1) + 0.15 * sin(a2);
        vec2 slope = 0.5 * cos(a0) * k0 + 0.35 * cos(a1) * k1 + 0.15 * cos(a2) * k2;
        const float amp = 0.09;
        w.y += 0.1 + amp * h;
        n = vec3(-amp * slope.x * 4.0, 1.0, -amp * slope.y * 4.0);
        c.rgb *= 0.92 + 0.18 * h;
    }
    vNormal = n;
    vWorld = w.xyz;
    vUv = aUv;
    vColor = c;
    vFlags = iFlags.xy;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

// Reads only the position and the matrix from the same instance layout. The waves are left out, so
// water is drawn at its unmoved height here.
const char* kStillDepthVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=6) in vec4 iM0;
layout(location=7) in vec4 iM1;
layout(location=8) in vec4 iM2;
layout(location=9) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

const char* kStillDepthFs = R"(#version 330 core
void main() {}
)";

}  // namespace

// Builds three programs and the one instance buffer shared by every still draw. If any of them is
// missing, all are released again.
bool SceneRenderer::initStillModels(const std::string& shadowedFs, const std::string& plainFs) {
    stillProgram_ = buildProgram("still model", kStillVs, shadowedFs.c_str());
    plainStillProgram_ = buildProgram("still model without shadows", kStillVs, plainFs.c_str());
    stillDepthProgram_ = buildProgram("still model depth", kStillDepthVs, kStillDepthFs);
    glGenBuffers(1, &stillVbo_);
    if (stillProgram_ && plainStillProgram_ && stillDepthProgram_ && stillVbo_) return true;
    shutdownStillModels();
    return false;
}

// Works after a partial init and when called twice, since handles of 0 are skipped and all are
// zeroed at the end.
void SceneRenderer::shutdownStillModels() {
    for (GLuint p : {stillProgram_, plainStillProgram_, stillDepthProgram_})
        if (p) glDeleteProgram(p);
    stillProgram_ = plainStillProgram_ = stillDepthProgram_ = 0;
    if (stillVbo_) glDeleteBuffers(1, &stillVbo_);
    stillVbo_ = 0;
}

// An item without an animator still takes the skinned path if a node with a mesh has a skin,
// because the still shader reads no joints. A skin on a node without a mesh does not matter.
bool SceneRenderer::isStill(const GpuModel& asset, const ModelItem& item) {
    if (item.animated) return false;
    return std::none_of(asset.data.nodes.begin(), asset.data.nodes.end(),
                        [](const ModelNode& n) { return n.mesh >= 0 && n.skin >= 0; });
}

// Needs posed_ as prepareModels left it for this list. It picks the still items, groups them by
// asset and issues one instanced call per primitive of each group. The depth pass also leaves out
// items that do not cast shadows.
void SceneRenderer::drawStillModels(const RenderList& list, const std::vector<std::uint32_t>& items,
                                    bool depthOnly, GLuint program, FrameStats& stats) {
    if (stillProgram_ == 0) return;
    stillOrder_.clear();
    for (std::uint32_t i : items)
        if (posed_[i].asset != nullptr && posed_[i].still &&
            (!depthOnly || list.models[i].castShadows))
            stillOrder_.push_back(i);
    if (stillOrder_.empty()) return;
    // Sorting by asset address puts all copies of a model side by side: items using A, B, A become
    // A, A, B, which makes two groups instead of three. std::less gives a valid order even for
    // unrelated pointers, and the stable sort keeps the copies in their incoming order.
    std::stable_sort(stillOrder_.begin(), stillOrder_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::less<const GpuModel*>()(posed_[a].asset, posed_[b].asset);
    });
    glUseProgram(program);
    const GLint timeLoc = depthOnly ? -1 : glGetUniformLocation(program, "uTime");
    if (timeLoc >= 0) glUniform1f(timeLoc, list.time);
    // Must be bound before the attribute pointers are set, since each pointer records the buffer
    // bound at that moment. Binding a vertex array does not change this binding.
    glBindBuffer(GL_ARRAY_BUFFER, stillVbo_);
    // Each pass handles the copies in [first, last), which all share one asset. The range holds at
    // least one item, so the loop moves on.
    for (std::size_t first = 0; first < stillOrder_.size();) {
        const GpuModel* asset = posed_[stillOrder_[first]].asset;
        std::size_t last = first;
        while (last < stillOrder_.size() && posed_[stillOrder_[last]].asset == asset) ++last;
        const ModelData& data = asset->data;
        // Every copy uses the same rest pose, so the node matrices are worked out once per group.
        nodeWorld(data, asset->rest, nodeWorld_);
        for (std::size_t n = 0; n < data.nodes.size(); ++n) {
            const int mesh = data.nodes[n].mesh;
            if (mesh < 0) continue;
            for (const GpuModel::Primitive& prim : asset->meshes[static_cast<std::size_t>(mesh)]) {
                const ModelMaterial* mat =
                    prim.material >= 0 ? &data.materials[static_cast<std::size_t>(prim.material)]
                                       : nullptr;
                const GLuint tex = mat && mat->image >= 0
                                       ? asset->textures[static_cast<std::size_t>(mat->image)]
                                       : 0;
                const Vec4 base = mat ? mat->baseColor : Vec4{1};
                // Rebuilt for every primitive, because colour and flags depend on its material and
                // the matrix on its node.
                stillData_.clear();
                // Each copy adds 24 floats: 16 for the matrix, 4 for the colour and 4 for the
                // flags. Ten copies make 240 floats, or 960 bytes.
                for (std::size_t k = first; k < last; ++k) {
                    const ModelItem& mi = list.models[stillOrder_[k]];
                    const glm::mat4 m = mi.model * nodeWorld_[n];
                    const float* f = glm::value_ptr(m);
                    stillData_.insert(stillData_.end(), f, f + 16);
                    const Color t = mat && mat->tinted ? mi.tint : Color{1, 1, 1, 1};
                    stillData_.insert(stillData_.end(),
                                      {base.x * t.r, base.y * t.g, base.z * t.b, base.w * t.a});
                    // The second flag tells that a texture is bound, and the third switches on the
                    // waves in kStillVs.
                    stillData_.insert(stillData_.end(), {0.0f, tex ? 1.0f : 0.0f,
                                                         mat && mat->water ? 1.0f : 0.0f, 0.0f});
                }
                const auto count = static_cast<GLsizei>(last - first);
                glBindVertexArray(prim.vao);
                // Replaces the whole buffer store each time, so draws already issued keep the data
                // they were given.
                glBufferData(GL_ARRAY_BUFFER,
                             static_cast<GLsizeiptr>(stillData_.size() * sizeof(float)),
                             stillData_.data(), GL_STREAM_DRAW);
                constexpr GLsizei stride = 24 * sizeof(float);
                // A matrix takes four attribute locations, 6 to 9, one per column, at byte offsets
                // 0, 16, 32 and 48. The divisor of 1 moves on once per copy instead of once per
                // vertex. These settings are stored in the primitive's own vertex array.
                for (GLuint c = 0; c < 4; ++c) {
                    glEnableVertexAttribArray(kInstanceMatrix + c);
                    glVertexAttribPointer(
                        kInstanceMatrix + c, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(std::size_t{c} * 4 * sizeof(float)));
                    glVertexAttribDivisor(kInstanceMatrix + c, 1);
                }
                // The colour follows the matrix at byte 64 and the flags start at byte 80, which
                // fills the stride of 96.
                glEnableVertexAttribArray(kInstanceColor);
                glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<void*>(16 * sizeof(float)));
                glVertexAttribDivisor(kInstanceColor, 1);
                glEnableVertexAttribArray(kInstanceFlags);
                glVertexAttribPointer(kInstanceFlags, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<void*>(20 * sizeof(float)));
                glVertexAttribDivisor(kInstanceFlags, 1);
                if (!depthOnly) {
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, tex);
                }
                if (mat && mat->doubleSided)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
                glDrawElementsInstanced(GL_TRIANGLES, prim.count, GL_UNSIGNED_INT, nullptr, count);
                ++stats.drawCalls;
            }
        }
        // Counts copies once per group and only in the colour pass: 5 copies of a model with 3
        // primitives add 3 draw calls but 5 drawn models.
        if (!depthOnly) {
            stats.drawnRenderers += static_cast<int>(last - first);
            stats.modelsDrawn += static_cast<int>(last - first);
        }
        first = last;
    }
    // Unbound so that later attribute changes cannot alter the last primitive's vertex array.
    glBindVertexArray(0);
}

}  // namespace jb::desktop
