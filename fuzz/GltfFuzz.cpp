// The glTF loader on arbitrary bytes: a model whose every reference is in range, or a refusal
// with a reason that leaves the output as it was.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/GltfLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    jb::ModelData model;
    std::string error;
    if (!jb::loadGlb(data, size, model, error)) {
        if (error.empty() || !model.nodes.empty() || !model.meshes.empty()) std::abort();
        return 0;
    }
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const jb::ModelNode& n = model.nodes[i];
        if (n.parent >= static_cast<int>(i)) std::abort();
        if (n.mesh >= static_cast<int>(model.meshes.size())) std::abort();
        if (n.skin >= static_cast<int>(model.skins.size())) std::abort();
    }
    for (const jb::ModelSkin& s : model.skins) {
        if (s.joints.empty() || s.joints.size() > static_cast<std::size_t>(jb::kMaxSkinJoints))
            std::abort();
        for (int j : s.joints)
            if (j < 0 || j >= static_cast<int>(model.nodes.size())) std::abort();
    }
    for (const jb::ModelMesh& m : model.meshes)
        for (const jb::ModelPrimitive& p : m.primitives) {
            if (p.indices.size() % 3 != 0) std::abort();
            for (std::uint32_t i : p.indices)
                if (i >= p.vertices.size()) std::abort();
            if (p.material >= static_cast<int>(model.materials.size())) std::abort();
        }
    // Posing every clip must stay inside the data.
    std::vector<jb::NodeTransform> pose = model.restPose();
    std::vector<glm::mat4> world, skin;
    for (const jb::AnimClip& c : model.clips) {
        jb::sampleClip(c, c.duration * 0.5f, pose);
        jb::nodeWorld(model, pose, world);
        for (std::size_t s = 0; s < model.skins.size(); ++s)
            jb::skinMatrices(model, static_cast<int>(s), world, skin);
    }
    return 0;
}
