#pragma once
// A model as the engine holds it after loading a glTF binary (GltfLoader.h): meshes, materials,
// pictures, the node hierarchy with its skin and the clips, in game coordinates (x right, y up,
// z forward; the loader converts from glTF's frame). No graphics API here: the desktop app
// uploads the meshes and pictures once per model and poses every instance from this data.
//
// POSING. A pose is one local transform per node (Clip.h). restPose() gives the nodes' own
// transforms; sampling a clip changes the animated ones; nodeWorld() composes them down the
// hierarchy into model space; skinMatrices() gives each joint's model-space matrix times its
// inverse bind matrix, which is what a vertex weighted to it is moved by. A skinned mesh is drawn
// in model space (its own node's transform does not apply, as glTF prescribes).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/Clip.h"
#include "engine/base/Math.h"

namespace jb {

/// Joints a skin may have: the GPU skinning limit (uniform space on WebGL 2).
constexpr int kMaxSkinJoints = 64;

struct ModelVertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0};
    /// Linear RGBA, multiplied into the material's colour (white when the file has none).
    Vec4 color{1};
    /// Skin joint indices (into ModelSkin::joints) and their weights, summing to 1; all
    /// weight on joint 0 for meshes without a skin.
    std::uint16_t joints[4] = {0, 0, 0, 0};
    Vec4 weights{1, 0, 0, 0};
};

/// One draw: triangles of one material.
struct ModelPrimitive {
    std::vector<ModelVertex> vertices;
    /// Triangles, front faces wound as the engine's primitive meshes are.
    std::vector<std::uint32_t> indices;
    /// Index into ModelData::materials, or -1 for the default white material.
    int material = -1;
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
};

struct ModelMaterial {
    std::string name;
    /// Linear RGBA factor.
    Vec4 baseColor{1};
    /// Index into ModelData::images, or -1.
    int image = -1;
    bool doubleSided = false;
    /// Alpha-blended (glTF alphaMode BLEND).
    bool blend = false;
    /// Named "..._tint": a model renderer's tint colours it.
    bool tinted = false;
    /// Named "..._water": a water surface whose vertices the renderer moves in waves.
    bool water = false;
};

struct ModelImage {
    int width = 0, height = 0;
    /// RGBA8 rows from the top.
    std::vector<std::uint8_t> rgba;
};

struct ModelNode {
    std::string name;
    /// Index of the parent node, or -1; parents come before their children.
    int parent = -1;
    NodeTransform rest;
    /// Index into ModelData::meshes, or -1.
    int mesh = -1;
    /// Index into ModelData::skins, or -1.
    int skin = -1;
};

struct ModelSkin {
    /// Node index of each joint (at most kMaxSkinJoints).
    std::vector<int> joints;
    /// Model space to each joint's bind space.
    std::vector<glm::mat4> inverseBind;
};

struct ModelData {
    std::vector<ModelNode> nodes;
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelImage> images;
    std::vector<ModelSkin> skins;
    std::vector<AnimClip> clips;
    /// Bounds of every vertex at rest, model space.
    Vec3 boundsMin{0}, boundsMax{0};

    /// The nodes' own transforms.
    std::vector<NodeTransform> restPose() const;
    /// Node index by name, or -1.
    int findNode(std::string_view name) const;
    /// Primitives over every mesh (one draw call each per instance).
    std::size_t primitiveCount() const;
};

/// Model-space matrix of every node for a pose (one entry per node, parents first).
void nodeWorld(const ModelData& model, const std::vector<NodeTransform>& pose,
               std::vector<glm::mat4>& out);

/// Each joint's model-space matrix times its inverse bind matrix, for a skin.
void skinMatrices(const ModelData& model, int skin, const std::vector<glm::mat4>& world,
                  std::vector<glm::mat4>& out);

/// A wheel the renderer turns: a skin joint named "wheel..." and the radius of the vertices
/// bound to it about its axle, the model's x axis through the joint's rest position.
struct ModelWheel {
    int node = -1;
    float radius = 0;
};

/// The model's wheels: every skin joint whose name starts with "wheel" and that carries
/// vertices of its own (most of their weight on it), the radius at least kMinWheelRadius.
/// Needs the vertex data: call it before they are dropped.
constexpr float kMinWheelRadius = 0.05f;
std::vector<ModelWheel> findWheels(const ModelData& model);

/// Turns every wheel about its axle by the angle that rolls it `distance` metres forward
/// (along +z, so a wheel's top moves forward), in the model-space matrices from nodeWorld().
/// Wheels are leaf joints: nodes under them do not follow.
void spinWheels(const std::vector<ModelWheel>& wheels, float distance,
                std::vector<glm::mat4>& world);

/// The pose an animator's layer shows: the rest pose with the clip named after the current
/// state sampled at the state's clip time, cross-faded into the destination state's clip by the
/// transition's progress. A state without a clip of its name keeps the rest pose for its share.
void poseFromAnimator(const ModelData& model, const AnimPose& anim,
                      std::vector<NodeTransform>& pose, std::vector<NodeTransform>& scratch);

}  // namespace jb
