/*
 * Loads glTF models by name, uploads their meshes and pictures to OpenGL, and remembers the
 * outcome for each name, failures included. get() is the way in: it answers from the map or goes
 * through load(), which reads the file, finds the wheels, uploads and then empties the vertex and
 * picture data. A null entry marks a name that failed, and modelsArrived() drops those entries so
 * they are tried again. Loading and clear() make GL calls, so both need the context to be current.
 */
#include "app/desktop/ModelLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "app/desktop/GlUtil.h"
#include "app/desktop/Textures.h"
#include "engine/base/Log.h"
#if JB_HAS_GLTF
#include "engine/render/GltfLoader.h"
#endif

namespace jb::desktop {

namespace {

/// The renderer lights in gamma space, as every other colour in the game is given; glTF's
/// vertex colours and colour factors are linear.
float toGamma(float linear) {
    // The clamp comes first because a negative base would give NaN, and values above 1 are cut to
    // 1. A linear 0.5 becomes about 0.73, while 0 and 1 stay as they are.
    return std::pow(std::clamp(linear, 0.0f, 1.0f), 1.0f / 2.2f);
}

// Alpha is not a light value, so w passes through unchanged.
Vec4 toGamma(const Vec4& c) {
    return {toGamma(c.x), toGamma(c.y), toGamma(c.z), c.w};
}

// A picture without pixels still yields an entry, 0, so texture indices keep matching the model's
// image indices.
GLuint uploadPicture(const ModelImage& img) {
    return img.rgba.empty() ? 0 : uploadRgbaTexture(img.width, img.height, img.rgba.data());
}

// Changes its argument: the colours are converted in place and both arrays are emptied at the end,
// so a primitive can be uploaded only once. The index count is stored before that, for drawing.
GpuModel::Primitive uploadPrimitive(ModelPrimitive& p) {
    for (ModelVertex& v : p.vertices) v.color = toGamma(v.color);
    GpuModel::Primitive g;
    g.material = p.material;
    g.count = static_cast<GLsizei>(p.indices.size());
    glGenVertexArrays(1, &g.vao);
    // Bound before the buffers are set up, since the vertex array object records the attribute
    // layout and the index buffer binding made while it is bound.
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.vertices.size() * sizeof(ModelVertex)),
                 p.vertices.data(), GL_STATIC_DRAW);
    const auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    constexpr GLsizei stride = sizeof(ModelVertex);
    // Locations 0 to 5 are position, normal, uv, colour, joints and weights; the vertex shader's
    // inputs have to use the same numbers.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, color)));
    // Joint indices reach the shader as floats (exact for 0..63): no integer attributes needed.
    glEnableVertexAttribArray(4);
    // GL_FALSE turns normalising off, so joint 5 arrives as 5.0 and not as 5/65535.
    glVertexAttribPointer(4, 4, GL_UNSIGNED_SHORT, GL_FALSE, stride,
                          at(offsetof(ModelVertex, joints)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ModelVertex, weights)));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(p.indices.size() * sizeof(std::uint32_t)),
                 p.indices.data(), GL_STATIC_DRAW);
    // The vertex array is unbound while the index buffer is still bound to it; unbinding that
    // buffer first would remove it from the recorded state.
    glBindVertexArray(0);
    // Only the GPU copy is needed from here on.
    p.vertices = {};
    p.indices = {};
    return g;
}

}  // namespace

// Makes no GL calls, so the GL objects are released only if clear() ran beforehand.
ModelLibrary::~ModelLibrary() = default;

// While waiting, this returns before looking at the map, so even a model already uploaded answers
// null. Otherwise the pointer stays valid until clear(), as the map owns each model through its
// own allocation.
const GpuModel* ModelLibrary::get(std::string_view name) {
    if (waiting_) return nullptr;
    auto it = models_.find(name);
    if (it != models_.end()) return it->second.get();
    std::unique_ptr<GpuModel> m;
    // The name becomes part of a file path in load(), so it is checked first; a refused one is
    // logged cut to 64 characters.
    if (!isPlainTextureName(name))
        log::error("Models: refused the model name \"" + std::string(name).substr(0, 64) +
                   "\"; drawing its parts instead");
    else
        m = load(std::string(name));
    // A null result is stored too, which is what keeps a failure from being loaded and logged
    // again on each frame.
    return models_.emplace(std::string(name), std::move(m)).first->second.get();
}

std::size_t ModelLibrary::loadedCount() const {
    // The comparison adds 1 for an uploaded model and 0 for a remembered failure.
    std::size_t n = 0;
    for (const auto& [name, m] : models_) n += m != nullptr;
    return n;
}

void ModelLibrary::modelsArrived() {
    waiting_ = false;
    // Uploaded models stay; a name that failed is looked up again.
    for (auto it = models_.begin(); it != models_.end();)
        it = it->second ? std::next(it) : models_.erase(it);
}

std::unique_ptr<GpuModel> ModelLibrary::load(const std::string& name) {
#if JB_HAS_GLTF
    auto m = std::make_unique<GpuModel>();
    std::string error;
    if (!loadGlbFile(contentDir_ + "/models/" + name + ".glb", m->data, error)) {
        log::error("Models: " + error + "; drawing its parts instead");
        return nullptr;
    }
    // Has to come before the upload loop, which empties the vertices it reads.
    m->wheels = findWheels(m->data);
    for (ModelMesh& mesh : m->data.meshes) {
        // A mesh without primitives still gets its empty list, so mesh indices stay the same as in
        // the model data.
        m->meshes.emplace_back();
        for (ModelPrimitive& p : mesh.primitives) m->meshes.back().push_back(uploadPrimitive(p));
    }
    for (ModelImage& img : m->data.images) {
        m->textures.push_back(uploadPicture(img));
        img.rgba = {};
    }
    for (ModelMaterial& mat : m->data.materials) mat.baseColor = toGamma(mat.baseColor);
    m->rest = m->data.restPose();
    return m;
#else
    log::info("Models: this build has no glTF loader; " + name + " draws as its parts");
    return nullptr;
#endif
}

// Pointers handed out by get() are dangling after this. The names are forgotten as well, so a
// later get() loads them afresh.
void ModelLibrary::clear() {
    for (auto& [name, m] : models_) {
        if (!m) continue;
        for (auto& mesh : m->meshes)
            for (GpuModel::Primitive& p : mesh) {
                glDeleteVertexArrays(1, &p.vao);
                glDeleteBuffers(1, &p.vbo);
                glDeleteBuffers(1, &p.ibo);
            }
        for (GLuint t : m->textures)
            if (t) glDeleteTextures(1, &t);
    }
    models_.clear();
}

}  // namespace jb::desktop
