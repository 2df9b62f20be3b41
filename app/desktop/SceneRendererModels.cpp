// The scene renderer's model path: skinned glTF models posed by their animators, drawn with
// the mesh fragment shader (same lighting, fog and shadows as the primitives), one draw call per
// primitive (material) per mesh per instance. Vertices are skinned on the GPU: each draw gets
// its joints' matrices as uniforms.

#include <algorithm>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/GlUtil.h"
#include "app/desktop/SceneRenderer.h"
#include "engine/render/ModelRenderer.h"

namespace jb::desktop {

namespace {

// Joint matrices as three rows of an affine matrix each: 64 joints take 192 of the 256 uniform
// vectors WebGL 2 promises a vertex shader.
const char* kSkinning = R"(
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec2 aUv;
layout(location=3) in vec4 aColor;
layout(location=4) in vec4 aJoints;
layout(location=5) in vec4 aWeights;
uniform mat4 uModel;
uniform vec4 uJoints[192];
mat4 jointMatrix(float j) {
    int i = int(j + 0.5) * 3;
    vec4 r0 = uJoints[i], r1 = uJoints[i + 1], r2 = uJoints[i + 2];
    return mat4(vec4(r0.x, r1.x, r2.x, 0.0), vec4(r0.y, r1.y, r2.y, 0.0),
                vec4(r0.z, r1.z, r2.z, 0.0), vec4(r0.w, r1.w, r2.w, 1.0));
}
mat4 skinMatrix() {
    return jointMatrix(aJoints.x) * aWeights.x + jointMatrix(aJoints.y) * aWeights.y +
           jointMatrix(aJoints.z) * aWeights.z + jointMatrix(aJoints.w) * aWeights.w;
}
)";

// The normal needs the inverse transpose of the matrix. For a matrix made of rotation and scale
// that equals dividing the normal by each column's squared length before multiplying: at scale 2
// along x, s2.x is 4, so a normal's x of 1 becomes 0.25 and then 0.5, the inverse scale. The 1e-8
// floor keeps an axis scaled to zero from dividing by zero. The result is not unit length.
const char* kSkinnedVs = R"(
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uColor;
uniform vec2 uFlags;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec4 vLight;
flat out vec2 vFlags;
void main() {
    mat4 m = uModel * skinMatrix();
    vec4 w = m * vec4(aPos, 1.0);
    mat3 m3 = mat3(m);
    vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
    vNormal = m3 * (aNormal / max(s2, vec3(1e-8)));
    vWorld = w.xyz;
    vUv = aUv;
    vColor = aColor * uColor;
    vFlags = uFlags;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

// Uses the same position product as kSkinnedVs, so the shadow matches the drawn pose. The
// attributes, uModel and skinMatrix come from kSkinning, which must be joined in front.
const char* kSkinnedDepthVs = R"(
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * skinMatrix() * vec4(aPos, 1.0); }
)";

// Has its own version line because it is passed to buildProgram as it stands, while the vertex
// pieces get theirs in initModels. The body is empty because depth is written without any colour
// output.
const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// glm indexes by column first, so m[c][r] walks the matrix row by row. The fourth row is dropped,
// which is right only for affine matrices; jointMatrix puts 0, 0, 0, 1 back. A translation of (5,
// 6, 7) lands in the last float of each row, at offsets 3, 7 and 11.
void appendRows(const glm::mat4& m, std::vector<float>& out) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out.push_back(m[c][r]);
}

}  // namespace

// All or nothing: either every program of both model paths exists, or everything is released and
// the handles are 0. The version line has to come first in the joined source, before kSkinning.
bool SceneRenderer::initModels(const std::string& shadowedFs, const std::string& plainFs) {
    const std::string head = "#version 330 core\n";
    const std::string vs = head + kSkinning + kSkinnedVs;
    const std::string depthVs = head + kSkinning + kSkinnedDepthVs;
    skinnedProgram_ = buildProgram("skinned mesh", vs.c_str(), shadowedFs.c_str());
    plainSkinnedProgram_ =
        buildProgram("skinned mesh without shadows", vs.c_str(), plainFs.c_str());
    skinnedDepthProgram_ = buildProgram("skinned depth", depthVs.c_str(), kDepthFs);
    if (skinnedProgram_ && plainSkinnedProgram_ && skinnedDepthProgram_ &&
        initStillModels(shadowedFs, plainFs))
        return true;
    shutdownModels();
    return false;
}

void SceneRenderer::shutdownModels() {
    for (GLuint p : {skinnedProgram_, plainSkinnedProgram_, skinnedDepthProgram_})
        if (p) glDeleteProgram(p);
    // Zeroed handles make a second call harmless, and prepareModels reads a skinnedProgram_ of 0
    // as "no models can be drawn".
    skinnedProgram_ = plainSkinnedProgram_ = skinnedDepthProgram_ = 0;
    shutdownStillModels();
}

// Must run before partsToDraw, drawModels and drawModelShadows, and with the same list, since
// those look up posed_ by the index of the item in list.models.
void SceneRenderer::prepareModels(const RenderList& list, FrameStats& stats) {
    stats.modelsDrawn = 0;
    stats.modelsMissing = 0;
    // Entries kept from an earlier call still hold their old contents, so asset and draws are
    // reset for every item below.
    posed_.resize(list.models.size());
    for (std::size_t i = 0; i < list.models.size(); ++i) {
        const ModelItem& item = list.models[i];
        PosedModel& p = posed_[i];
        p.asset = models_ != nullptr && skinnedProgram_ != 0 ? models_->get(item.renderer->model)
                                                             : nullptr;
        p.draws.clear();
        if (p.asset == nullptr) {
            ++stats.modelsMissing;
            continue;
        }
        // A still model needs no rows of its own: drawStillModels poses it from the asset's rest
        // pose.
        p.still = isStill(*p.asset, item);
        if (p.still) continue;
        const ModelData& data = p.asset->data;
        // A heldClipTime_ of 0 or more freezes every animated model at that clip time. The change
        // is made on a copy, with the next state and blend cleared so that no crossfade mixes in,
        // and the list's own pose stays as it was.
        if (item.animated && heldClipTime_ >= 0) {
            AnimPose held = item.pose;
            held.clipTime = heldClipTime_;
            held.nextState.clear();
            held.blend = 0;
            poseFromAnimator(data, held, pose_, poseScratch_);
        } else if (item.animated) {
            poseFromAnimator(data, item.pose, pose_, poseScratch_);
        } else
            pose_ = p.asset->rest;
        // nodeWorld_ is scratch space reused by each item, so the wheels must be handled after it
        // is filled and before its matrices are copied into the draws.
        nodeWorld(data, pose_, nodeWorld_);
        spinWheels(p.asset->wheels, item.rolled, nodeWorld_);
        for (std::size_t n = 0; n < data.nodes.size(); ++n) {
            const ModelNode& node = data.nodes[n];
            if (node.mesh < 0) continue;
            std::vector<float> rows;
            // A skinned mesh gets 12 floats per joint, so 64 joints make 768 floats, the 192
            // vectors of uJoints. A mesh without a skin sends its node's world matrix as the only
            // joint, in slot 0.
            if (node.skin >= 0) {
                skinMatrices(data, node.skin, nodeWorld_, skin_);
                rows.reserve(skin_.size() * 12);
                for (const glm::mat4& m : skin_) appendRows(m, rows);
            } else {
                appendRows(nodeWorld_[n], rows);
            }
            p.draws.emplace_back(static_cast<int>(n), std::move(rows));
        }
    }
}

// Drops the primitives that a model stands in for, but only once that model's asset is there;
// until then they stay as its fallback. The result refers either to refs or to partRefs_, so the
// next call may overwrite it.
const std::vector<DrawRef>& SceneRenderer::partsToDraw(const RenderList& list,
                                                       const std::vector<DrawRef>& refs) {
    auto hidden = [&](const DrawRef& r) {
        // A negative coveredBy means no model covers the part, and an index past the end of posed_
        // counts the same.
        const std::int32_t m = list.items[r.item].coveredBy;
        return m >= 0 && static_cast<std::size_t>(m) < posed_.size() &&
               posed_[static_cast<std::size_t>(m)].asset != nullptr;
    };
    if (std::none_of(refs.begin(), refs.end(), hidden)) return refs;
    partRefs_.clear();
    for (const DrawRef& r : refs)
        if (!hidden(r)) partRefs_.push_back(r);
    return partRefs_;
}

// The caller must have made program current and checked that the item has an asset. The depth pass
// skips colour, flags and texture, but keeps culling per material.
void SceneRenderer::drawModel(std::size_t item, const RenderList& list, GLuint program,
                              bool depthOnly, FrameStats& stats) {
    const PosedModel& p = posed_[item];
    const ModelItem& mi = list.models[item];
    const ModelData& data = p.asset->data;
    glUniformMatrix4fv(glGetUniformLocation(program, "uModel"), 1, GL_FALSE,
                       glm::value_ptr(mi.model));
    const GLint jointsLoc = glGetUniformLocation(program, "uJoints");
    const GLint colorLoc = depthOnly ? -1 : glGetUniformLocation(program, "uColor");
    const GLint flagsLoc = depthOnly ? -1 : glGetUniformLocation(program, "uFlags");
    for (const auto& [node, rows] : p.draws) {
        // The count is in vec4 units: 10 joints give 120 floats and so 30 vectors.
        glUniform4fv(jointsLoc, static_cast<GLsizei>(rows.size() / 4), rows.data());
        const int mesh = data.nodes[static_cast<std::size_t>(node)].mesh;
        for (const GpuModel::Primitive& prim : p.asset->meshes[static_cast<std::size_t>(mesh)]) {
            const ModelMaterial* mat =
                prim.material >= 0 ? &data.materials[static_cast<std::size_t>(prim.material)]
                                   : nullptr;
            if (!depthOnly) {
                const Vec4 base = mat ? mat->baseColor : Vec4{1};
                const Color t = mat && mat->tinted ? mi.tint : Color{1, 1, 1, 1};
                // Only materials marked as tinted take the item's colour: a base red of 0.5 with a
                // tint red of 0.5 gives 0.25, while an untinted one stays 0.5.
                glUniform4f(colorLoc, base.x * t.r, base.y * t.g, base.z * t.b, base.w * t.a);
                const GLuint tex = mat && mat->image >= 0
                                       ? p.asset->textures[static_cast<std::size_t>(mat->image)]
                                       : 0;
                glUniform2f(flagsLoc, 0.0f, tex ? 1.0f : 0.0f);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, tex);
            }
            // Set for each primitive, because the one before may have left culling the other way.
            if (mat && mat->doubleSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            // The vertex array also holds the index buffer binding, so the null pointer below
            // means offset 0 into that buffer.
            glBindVertexArray(prim.vao);
            glDrawElements(GL_TRIANGLES, prim.count, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
        }
    }
}

// Draws the still models first and then the posed ones, so each path needs one program switch.
// With nothing to draw it returns before touching any GL state.
void SceneRenderer::drawModels(const RenderList& list, const CameraPass& pass, FrameStats& stats) {
    bool any = false, anyStill = false;
    for (std::uint32_t i : pass.visibleModels) {
        if (posed_[i].asset == nullptr) continue;
        (posed_[i].still ? anyStill : any) = true;
    }
    if (!any && !anyStill) return;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Uniform values belong to a program object, so the scene's values are set again for each
    // program. The shadow map goes to unit 1 because the material textures use unit 0; a 2048 map
    // gives a texel of 1/2048.
    auto use = [&](GLuint program) {
        glUseProgram(program);
        setSceneUniforms(program, list, pass);
        if (!pass.shadow.enabled) return;
        glUniform1i(glGetUniformLocation(program, "uShadow"), 1);
        glUniform1f(glGetUniformLocation(program, "uShadowTexel"),
                    shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
    };
    if (anyStill) {
        const GLuint program = pass.shadow.enabled ? stillProgram_ : plainStillProgram_;
        use(program);
        drawStillModels(list, pass.visibleModels, false, program, stats);
    }
    if (any) {
        const GLuint program = pass.shadow.enabled ? skinnedProgram_ : plainSkinnedProgram_;
        use(program);
        for (std::uint32_t i : pass.visibleModels) {
            if (posed_[i].asset == nullptr || posed_[i].still) continue;
            drawModel(i, list, program, false, stats);
            ++stats.drawnRenderers;
            ++stats.modelsDrawn;
        }
    }
    // Takes the shadow map off unit 1, so it is not left bound for sampling when it is next
    // rendered to, and leaves unit 0 active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
}

// Fills the depth target that the caller has bound, seen from the light. It adds to drawCalls but
// not to modelsDrawn, so a model that casts a shadow is not counted twice.
void SceneRenderer::drawModelShadows(const RenderList& list, const ShadowView& shadow,
                                     FrameStats& stats) {
    bool any = false;
    for (std::uint32_t i : shadow.modelCasters) any = any || posed_[i].asset != nullptr;
    if (!any) return;
    glUseProgram(stillDepthProgram_);
    glUniformMatrix4fv(glGetUniformLocation(stillDepthProgram_, "uLightViewProj"), 1, GL_FALSE,
                       glm::value_ptr(shadow.lightViewProj));
    drawStillModels(list, shadow.modelCasters, true, stillDepthProgram_, stats);
    glUseProgram(skinnedDepthProgram_);
    glUniformMatrix4fv(glGetUniformLocation(skinnedDepthProgram_, "uLightViewProj"), 1, GL_FALSE,
                       glm::value_ptr(shadow.lightViewProj));
    for (std::uint32_t i : shadow.modelCasters)
        if (posed_[i].asset != nullptr && !posed_[i].still)
            drawModel(i, list, skinnedDepthProgram_, true, stats);
    glBindVertexArray(0);
}

}  // namespace jb::desktop
