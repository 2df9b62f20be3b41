#pragma once
// Models on the GPU, one load and one upload per model name shared by every instance that
// draws it. Internal to the desktop app.
//
// A name resolves to <content>/models/<name>.glb (names as for textures: plain letters, digits,
// '_', '-' and '.', at most 64 characters). A model that cannot be loaded logs one error and
// draws nothing; the scene renderer then draws the primitive parts it would have stood in for.
// After the upload only what posing needs stays in memory (nodes, skins, clips, materials);
// the vertex and picture data are dropped.
//
// Where the model files arrive after the game has started (the browser fetches them as a pack
// of their own after the first frame), the library is told to wait: until modelsArrived() every
// name answers null, quietly and without being remembered, so whatever stands in for a model
// draws meanwhile and the model takes over on the first frame after the files are in.

#include "app/desktop/Gl.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/ModelData.h"

namespace jb::desktop {

struct GpuModel {
    struct Primitive {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        int material = -1;
    };
    /// Per mesh, its primitives.
    std::vector<std::vector<Primitive>> meshes;
    /// Per picture, its texture (0 for none).
    std::vector<GLuint> textures;
    /// Colours and the posing data; primitives and pictures emptied.
    ModelData data;
    /// Rest pose, kept for models without an animator.
    std::vector<NodeTransform> rest;
    /// Joints turned by the distance the model rolled (findWheels, before the vertices go).
    std::vector<ModelWheel> wheels;
};

class ModelLibrary {
public:
    explicit ModelLibrary(std::string contentDir) : contentDir_(std::move(contentDir)) {}
    ~ModelLibrary();
    ModelLibrary(const ModelLibrary&) = delete;
    ModelLibrary& operator=(const ModelLibrary&) = delete;

    /// The model for a name, loading and uploading it on first use; null when it cannot be
    /// loaded (logged once) or when this build has no glTF loader.
    const GpuModel* get(std::string_view name);
    /// Models uploaded so far.
    std::size_t loadedCount() const;
    /// Whether the model files are still to come (see above; false unless told otherwise).
    bool waiting() const { return waiting_; }
    /// The model files are not there yet: get() answers null until modelsArrived().
    void waitForModels() { waiting_ = true; }
    /// The model files are in place: names load on their next use, those refused before
    /// included.
    void modelsArrived();
    /// Deletes every GL object (before the context goes).
    void clear();

private:
    std::unique_ptr<GpuModel> load(const std::string& name);

    std::string contentDir_;
    bool waiting_ = false;
    std::map<std::string, std::unique_ptr<GpuModel>, std::less<>> models_;
};

}  // namespace jb::desktop
