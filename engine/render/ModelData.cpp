/*
 * Turns a loaded model and an animator's pose into the matrices that place its vertices.
 * poseFromAnimator() fills local transforms, nodeWorld() composes them into model space,
 * spinWheels() may then turn wheel joints in place, and skinMatrices() reads the result, so a spin
 * only shows if it comes before the skin matrices are built. findWheels() works from the rest pose
 * and vertex data instead. Nothing is kept between calls: results are returned or written to the
 * caller's vectors.
 */
#include "engine/render/ModelData.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace jb {

std::vector<NodeTransform> ModelData::restPose() const {
    std::vector<NodeTransform> pose;
    pose.reserve(nodes.size());
    for (const ModelNode& n : nodes) pose.push_back(n.rest);
    return pose;
}

// The first match wins when several nodes share a name.
int ModelData::findNode(std::string_view name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

std::size_t ModelData::primitiveCount() const {
    std::size_t n = 0;
    for (const ModelMesh& m : meshes) n += m.primitives.size();
    return n;
}

void nodeWorld(const ModelData& model, const std::vector<NodeTransform>& pose,
               std::vector<glm::mat4>& out) {
    // Nodes past the end of a shorter pose keep this identity.
    out.assign(model.nodes.size(), glm::mat4(1));
    for (std::size_t i = 0; i < model.nodes.size() && i < pose.size(); ++i) {
        const NodeTransform& t = pose[i];
        // Scale applies first, then rotation, then translation: with scale 2, no rotation and a
        // shift of 3 along x, a point at x = 1 lands at 5.
        glm::mat4 local = glm::translate(glm::mat4(1), t.translation) * glm::mat4_cast(t.rotation);
        local = glm::scale(local, t.scale);
        const int parent = model.nodes[i].parent;
        // The loader orders parents before children, so the parent's entry is final here.
        out[i] = parent >= 0 && static_cast<std::size_t>(parent) < i
                     ? out[static_cast<std::size_t>(parent)] * local
                     : local;
    }
}

void skinMatrices(const ModelData& model, int skin, const std::vector<glm::mat4>& world,
                  std::vector<glm::mat4>& out) {
    // An out-of-range skin index leaves the result empty.
    out.clear();
    if (skin < 0 || static_cast<std::size_t>(skin) >= model.skins.size()) return;
    const ModelSkin& s = model.skins[static_cast<std::size_t>(skin)];
    out.resize(s.joints.size(), glm::mat4(1));
    for (std::size_t j = 0; j < s.joints.size(); ++j) {
        const auto node = static_cast<std::size_t>(s.joints[j]);
        // The inverse bind matrix brings a vertex into the joint's space before the joint's matrix
        // places it, so inverseBind needs an entry for each joint. A joint whose node has no
        // matrix keeps the identity.
        if (node < world.size()) out[j] = world[node] * s.inverseBind[j];
    }
}

std::vector<ModelWheel> findWheels(const ModelData& model) {
    std::vector<glm::mat4> world;
    nodeWorld(model, model.restPose(), world);
    std::vector<ModelWheel> wheels;
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        const ModelNode& node = model.nodes[n];
        if (node.mesh < 0 || node.skin < 0 ||
            static_cast<std::size_t>(node.skin) >= model.skins.size() ||
            static_cast<std::size_t>(node.mesh) >= model.meshes.size())
            continue;
        const ModelSkin& skin = model.skins[static_cast<std::size_t>(node.skin)];
        for (std::size_t j = 0; j < skin.joints.size(); ++j) {
            const auto joint = static_cast<std::size_t>(skin.joints[j]);
            if (joint >= model.nodes.size() || model.nodes[joint].name.rfind("wheel", 0) != 0)
                continue;
            const Vec3 axle{world[joint][3]};
            float radius = 0;
            bool carries = false;
            for (const ModelPrimitive& p :
                 model.meshes[static_cast<std::size_t>(node.mesh)].primitives)
                for (const ModelVertex& v : p.vertices) {
                    // Slots are summed because a vertex may name one joint twice: 0.3 and 0.3 give
                    // 0.6, enough to count as bound.
                    float w = 0;
                    for (int k = 0; k < 4; ++k)
                        if (v.joints[k] == j) w += v.weights[k];
                    if (w <= 0.5f) continue;
                    carries = true;
                    // x runs along the axle and is left out: an axle at y 0.4, z 1 and a vertex at
                    // y 0.7, z 1.4 give 0.5.
                    radius =
                        std::max(radius, std::hypot(v.position.y - axle.y, v.position.z - axle.z));
                }
            if (!carries) continue;
            const auto already = std::find_if(wheels.begin(), wheels.end(), [&](const auto& w) {
                return w.node == static_cast<int>(joint);
            });
            // Several meshes or skins can reach the same joint; it stays one wheel with the
            // largest radius, so it is not spun twice.
            if (already != wheels.end()) {
                already->radius = std::max(already->radius, radius);
                continue;
            }
            wheels.push_back({static_cast<int>(joint), std::max(radius, kMinWheelRadius)});
        }
    }
    return wheels;
}

void spinWheels(const std::vector<ModelWheel>& wheels, float distance,
                std::vector<glm::mat4>& world) {
    for (const ModelWheel& w : wheels) {
        if (w.node < 0 || static_cast<std::size_t>(w.node) >= world.size() || w.radius <= 0)
            continue;
        glm::mat4& m = world[static_cast<std::size_t>(w.node)];
        // Moving the axle to the origin and back keeps the hub in place. The turn is in radians,
        // so 0.7 m on a 0.35 m radius gives 2. Applied on the left, it uses the model's x axis
        // however the joint is oriented.
        const Vec3 axle{m[3]};
        // Rotating +y toward +z about +x: the top of the wheel goes forward.
        const glm::mat4 turn = glm::translate(glm::mat4(1), axle) *
                               glm::rotate(glm::mat4(1), distance / w.radius, Vec3{1, 0, 0}) *
                               glm::translate(glm::mat4(1), -axle);
        m = turn * m;
    }
}

namespace {

void sampleState(const ModelData& model, const std::string& state, float clipTime,
                 std::vector<NodeTransform>& pose) {
    // Starting from rest resets whatever the vector held and is the result when no clip matches
    // the state.
    pose = model.restPose();
    const int clip = findClip(model.clips, state);
    if (clip >= 0) sampleClip(model.clips[static_cast<std::size_t>(clip)], clipTime, pose);
}

}  // namespace

void poseFromAnimator(const ModelData& model, const AnimPose& anim,
                      std::vector<NodeTransform>& pose, std::vector<NodeTransform>& scratch) {
    sampleState(model, anim.state, anim.clipTime, pose);
    if (!anim.nextState.empty() && anim.blend > 0) {
        // scratch must be a different vector from pose, or this would overwrite the current
        // state's sample before the blend.
        sampleState(model, anim.nextState, anim.nextClipTime, scratch);
        blendPoses(pose, scratch, anim.blend);
    }
}

}  // namespace jb
