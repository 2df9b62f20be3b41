/*
 * Turns a glTF binary, from memory or a file, into the engine's ModelData. tinygltf parses the
 * bytes and hands pictures to decodePicture; loadModel then walks the parsed model, reading
 * numbers through Reader, which checks bounds first. Nodes are renumbered so that parents come
 * first, and skins, parents and clip channels follow that numbering, while mesh, skin, picture and
 * material indices stay as in the file. Geometry, node transforms, bind matrices and clips are all
 * mirrored in x, since they must agree. A failed check throws Refused, which loadGlb catches, so
 * the caller's model changes only on success.
 */
#include "engine/render/GltfLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>

// tinygltf is compiled here with every path to the outside world closed: no file system (so no
// external buffer or picture is ever read), no external pictures, and pictures decoded by the
// engine's own PNG reader instead of stb.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NOEXCEPTION
#include <tiny_gltf.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/image/Png.h"

namespace jb {

namespace {

// Used twice: as the decoder's limit, and again in loadModel when a decoded picture is copied into
// the model.
constexpr int kMaxPictureSide = 1024;
constexpr std::size_t kMaxClips = 256;
// Counts key times summed over every channel of every clip in a file, not per clip: 2^20 is
// 1,048,576 keys.
constexpr std::size_t kMaxKeys = std::size_t{1} << 20;
constexpr std::size_t kMaxNodes = 4096;

/// Thrown inside the loader only; loadGlb turns it into its false result.
struct Refused {
    // Becomes the caller's error text as it stands, so it should name the element at fault.
    std::string why;
};

// Never returns, so code after a failed check may rely on what was checked. Call it only from code
// run by loadModel: that call alone sits inside the try block that catches Refused.
[[noreturn]] void refuse(std::string why) {
    throw Refused{std::move(why)};
}

// Runs inside tinygltf's parse, before loadGlb's try block, so it reports failure through err and
// a false result instead of refuse. A false result fails the whole load.
bool decodePicture(tinygltf::Image* image, const int index, std::string* err, std::string*, int,
                   int, const unsigned char* bytes, int size, void*) {
    RgbaImage img;
    std::string why;
    // The limits go to the decoder itself, so that an oversized picture is turned down there and
    // not after it has been unpacked.
    PngLimits limits;
    limits.maxSide = kMaxPictureSide;
    limits.maxPixels = static_cast<std::size_t>(kMaxPictureSide) * kMaxPictureSide;
    if (bytes == nullptr || size <= 0 ||
        !decodePng(
            std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)),
            img, why, limits)) {
        if (err) *err += "picture " + std::to_string(index) + ": " + why + "\n";
        return false;
    }
    // Describes the pixels as four 8-bit channels, whatever the PNG held. loadModel checks for
    // exactly this layout before it copies a picture.
    image->width = img.width;
    image->height = img.height;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(img.rgba);
    return true;
}

// Bytes per component. 0 marks an unknown type, which Reader::bytes turns into a refusal. Signed
// types have a size here, but the checks in floats and indices do not accept them.
int componentSize(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// Components per element. Types the loader has no use for, such as 2x2 and 3x3 matrices, give 0,
// which matches no use's width list.
int widthOf(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

/// What a use of an accessor allows.
struct AccessorUse {
    const char* what;
    // An initializer_list does not own its numbers, so an AccessorUse must not be kept beyond the
    // expression or scope that wrote it out.
    std::initializer_list<int> widths;
    bool floats = true;       // float components
    bool normalized = false;  // normalised unsigned bytes and shorts (read as 0..1)
    bool integers = false;    // unsigned bytes, shorts (and ints when indices) read as they are
    bool uint32 = false;
};

// Holds a reference to the parsed model, which must outlive it. Both public readers look the
// accessor up, check its type for the use, then check its byte range, and only then copy.
class Reader {
public:
    explicit Reader(const tinygltf::Model& m) : m_(m) {}

    /// The accessor's numbers, count x width of them; width is the accessor's.
    std::vector<float> floats(int index, const AccessorUse& use, int& width,
                              std::size_t& count) const {
        const tinygltf::Accessor& a = accessor(index, use.what);
        width = widthOf(a.type);
        // The width is returned as well as checked because a use may allow several: COLOR_0 takes
        // 3 or 4, and its caller steps through the result by the width found.
        if (std::find(use.widths.begin(), use.widths.end(), width) == use.widths.end())
            refuse(std::string(use.what) + ": accessor " + std::to_string(index) +
                   " has the wrong element type");
        const int ct = a.componentType;
        const bool isFloat = ct == TINYGLTF_COMPONENT_TYPE_FLOAT;
        const bool isSmall = ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                             ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        const bool isUint = ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        const bool ok = (isFloat && use.floats) || (isSmall && (use.normalized || use.integers)) ||
                        (isUint && use.uint32);
        if (!ok)
            refuse(std::string(use.what) + ": accessor " + std::to_string(index) +
                   " has a component type its use does not allow");
        // The use decides the scaling, not the accessor's own normalized flag. When a use sets
        // both flags, integers wins and the numbers stay unscaled.
        const bool normalize = isSmall && use.normalized && !use.integers;
        count = a.count;
        const std::size_t w = static_cast<std::size_t>(width);
        // Must come before strideOf and the allocation: it proves that the buffer view index is
        // valid and that count elements really exist in the file, so a false count cannot ask for
        // memory the data does not back.
        const std::uint8_t* base = bytes(a, index, use.what);
        const std::size_t stride = strideOf(a);
        std::vector<float> out(count * w);
        for (std::size_t i = 0; i < count; ++i) {
            // Elements may be interleaved with other data, so the step is the stride and not the
            // element size. Positions of 12 bytes in a 32-byte vertex are read at 0, 32, 64 and so
            // on.
            const std::uint8_t* e = base + i * stride;
            for (std::size_t c = 0; c < w; ++c) {
                float v = 0;
                switch (ct) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT:
                        // memcpy because a view may start at any byte offset; reading through a
                        // cast pointer would need aligned data.
                        std::memcpy(&v, e + c * 4, 4);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                        // Normalised bytes map 0..255 to 0..1, so 51 reads as 0.2. Unnormalised
                        // ones, such as joint numbers, keep their value, which a float holds
                        // exactly.
                        v = static_cast<float>(e[c]) / (normalize ? 255.0f : 1.0f);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        std::uint16_t s = 0;
                        std::memcpy(&s, e + c * 2, 2);
                        v = static_cast<float>(s) / (normalize ? 65535.0f : 1.0f);
                        break;
                    }
                    default: {
                        std::uint32_t u = 0;
                        std::memcpy(&u, e + c * 4, 4);
                        v = static_cast<float>(u);
                        break;
                    }
                }
                // Refusing here spares the callers: positions, weights, key times and matrices
                // from this method need no further test for NaN or infinity.
                if (!std::isfinite(v))
                    refuse(std::string(use.what) + ": accessor " + std::to_string(index) +
                           " holds a number that is not finite");
                out[i * w + c] = v;
            }
        }
        return out;
    }

    /// Indices as they are (unsigned bytes, shorts or ints).
    std::vector<std::uint32_t> indices(int index) const {
        // Kept apart from floats so that no index passes through a float, which holds whole
        // numbers exactly only up to 2^24. Whether an index lies within the vertices is left to
        // loadPrimitive.
        const tinygltf::Accessor& a = accessor(index, "indices");
        const int ct = a.componentType;
        if (widthOf(a.type) != 1 || (ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                     ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                     ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
            refuse("indices: accessor " + std::to_string(index) + " is not unsigned scalars");
        const std::uint8_t* base = bytes(a, index, "indices");
        const std::size_t stride = strideOf(a);
        std::vector<std::uint32_t> out(a.count);
        for (std::size_t i = 0; i < a.count; ++i) {
            const std::uint8_t* e = base + i * stride;
            if (ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
                out[i] = e[0];
            } else if (ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                std::uint16_t s = 0;
                std::memcpy(&s, e, 2);
                out[i] = s;
            } else {
                std::memcpy(&out[i], e, 4);
            }
        }
        return out;
    }

    std::size_t countOf(int index, const char* what) const { return accessor(index, what).count; }

private:
    // Every access by index goes through here, which fixes the range of count for the rest of the
    // loader.
    const tinygltf::Accessor& accessor(int index, const char* what) const {
        if (index < 0 || static_cast<std::size_t>(index) >= m_.accessors.size())
            refuse(std::string(what) + ": no accessor " + std::to_string(index));
        const tinygltf::Accessor& a = m_.accessors[static_cast<std::size_t>(index)];
        if (a.sparse.isSparse) refuse(std::string(what) + ": sparse accessors are not supported");
        // Zero is refused because bytes computes count - 1, which would wrap, and loadClip takes
        // the last key time. The factor 3 leaves room for index lists, which hold three entries
        // per triangle.
        if (a.count == 0 || a.count > kMaxModelVertices * 3)
            refuse(std::string(what) + ": accessor " + std::to_string(index) +
                   " has a count out of range");
        return a;
    }

    // Distance between element starts; a view's stride of 0 means tightly packed. Indexes
    // bufferViews without a check, so bytes must have accepted the accessor's view index first.
    std::size_t strideOf(const tinygltf::Accessor& a) const {
        const std::size_t elem = static_cast<std::size_t>(componentSize(a.componentType)) *
                                 static_cast<std::size_t>(widthOf(a.type));
        const tinygltf::BufferView& v = m_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        return v.byteStride != 0 ? v.byteStride : elem;
    }

    /// The accessor's first byte, after checking that every element lies inside its view and
    /// the view inside its buffer.
    const std::uint8_t* bytes(const tinygltf::Accessor& a, int index, const char* what) const {
        const std::string where = std::string(what) + ": accessor " + std::to_string(index);
        const std::size_t elem = static_cast<std::size_t>(componentSize(a.componentType)) *
                                 static_cast<std::size_t>(widthOf(a.type));
        if (elem == 0) refuse(where + " has an unknown component or element type");
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m_.bufferViews.size())
            refuse(where + " has no buffer view");
        const tinygltf::BufferView& v = m_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m_.buffers.size())
            refuse(where + ": its view has no buffer");
        const std::vector<unsigned char>& data =
            m_.buffers[static_cast<std::size_t>(v.buffer)].data;
        // Written as a subtraction after the first test, since byteOffset + byteLength could wrap
        // around and pass.
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
            refuse(where + ": its view lies outside its buffer");
        const std::size_t stride = strideOf(a);
        // A stride below the element size would make elements overlap, and the upper bound keeps
        // the product below from overflowing.
        if (stride < elem || stride > 252) refuse(where + " has a bad stride");
        if (a.byteOffset > v.byteLength) refuse(where + " starts past its view");
        const std::size_t room = v.byteLength - a.byteOffset;
        // count <= 3 * 2^20 and stride <= 252: the product cannot overflow.
        if (elem > room || (a.count - 1) * stride > room - elem)
            refuse(where + " runs past the end of its view");
        return data.data() + v.byteOffset + a.byteOffset;
    }

    const tinygltf::Model& m_;
};

// --- glTF's frame to the game's: x negated -------------------------------------------------

Vec3 flipX(Vec3 v) {
    // Serves positions and directions alike. A mirror keeps lengths, so a unit normal stays a unit
    // normal.
    return {-v.x, v.y, v.z};
}

Quat flipX(const Quat& q) {
    // Mirroring x keeps the sense of turns about x and reverses those about y and z: 90 degrees
    // about y becomes -90. The result equals the matrix version below for a pure rotation, and
    // loadClip does the same to its keys.
    return Quat{q.w, q.x, -q.y, -q.z};
}

glm::mat4 flipX(const glm::mat4& m) {
    // Mirrors on both sides, so that S*M*S applied to a mirrored point S*p gives S*(M*p), the
    // mirror of the old result. In effect the first row and first column change sign, except their
    // shared corner, which changes twice.
    const glm::mat4 s = glm::scale(glm::mat4(1), Vec3{-1, 1, 1});
    return s * m * s;
}

// Reads either form of a node's transform, a matrix or separate parts, and mirrors the result once
// at the end for both. A part that is absent keeps the value NodeTransform starts with. Scale
// needs no mirroring: its factors lie along the axes.
NodeTransform nodeTransform(const tinygltf::Node& n, int index) {
    NodeTransform t;
    auto finite = [&](const std::vector<double>& v) {
        for (double d : v)
            if (!std::isfinite(d)) refuse("node " + std::to_string(index) + ": non-finite value");
    };
    // A full matrix takes precedence and the separate parts are then not looked at.
    if (n.matrix.size() == 16) {
        finite(n.matrix);
        glm::mat4 m;
        // The file stores columns one after another, as glm does, so entries 12 to 14 land in
        // m[3], the translation.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(n.matrix[c * 4 + r]);
        // decompose demands these two outputs, but a NodeTransform is filled only with
        // translation, rotation and scale.
        Vec3 skew;
        Vec4 persp;
        if (!glm::decompose(m, t.scale, t.rotation, t.translation, skew, persp))
            refuse("node " + std::to_string(index) + ": matrix does not decompose");
    } else {
        if (!n.matrix.empty()) refuse("node " + std::to_string(index) + ": bad matrix");
        finite(n.translation);
        finite(n.rotation);
        finite(n.scale);
        if (n.translation.size() == 3)
            t.translation = Vec3{n.translation[0], n.translation[1], n.translation[2]};
        // The file orders a quaternion x, y, z, w while this constructor takes w first, hence
        // index 3 in front. Normalising lets a file's slightly off-unit rotation through.
        if (n.rotation.size() == 4)
            t.rotation = glm::normalize(
                Quat{static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                     static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])});
        if (n.scale.size() == 3) t.scale = Vec3{n.scale[0], n.scale[1], n.scale[2]};
    }
    // A rotation that did not come out finite is replaced by no rotation instead of failing the
    // model.
    if (!isFinite(t.rotation)) t.rotation = Quat{1, 0, 0, 0};
    t.translation = flipX(t.translation);
    t.rotation = flipX(t.rotation);
    return t;
}

template <class T>
void checkIndex(int i, const std::vector<T>& v, const std::string& what, bool optional = true) {
    // Only -1 stands for "not given"; any other negative number is refused even where the index is
    // optional. Pass optional = false wherever the caller goes on to use the index.
    if ((optional && i == -1)) return;
    if (i < 0 || static_cast<std::size_t>(i) >= v.size()) refuse(what + " out of range");
}

/// Node order with parents first (depth first from the roots, in index order) and each node's
/// parent in the original numbering; refuses graphs that are not forests.
std::vector<int> orderNodes(const tinygltf::Model& m, std::vector<int>& parent) {
    const std::size_t n = m.nodes.size();
    if (n > kMaxNodes) refuse("too many nodes");
    // Length n with -1 for "no parent": this both finds the roots below and catches a second
    // parent.
    parent.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i)
        for (int c : m.nodes[i].children) {
            checkIndex(c, m.nodes, "node " + std::to_string(i) + ": child", false);
            // Catches a node listed twice, even by the same parent, and a node that is its own
            // child. With at most one parent each, nodes can only form trees and closed rings.
            if (parent[static_cast<std::size_t>(c)] != -1 || static_cast<std::size_t>(c) == i)
                refuse("node " + std::to_string(c) + " has more than one parent");
            parent[static_cast<std::size_t>(c)] = static_cast<int>(i);
        }
    std::vector<int> order;
    order.reserve(n);
    std::vector<int> stack;
    for (std::size_t r = 0; r < n; ++r) {
        if (parent[r] != -1) continue;
        // An explicit stack instead of recursion, so a long chain of nodes cannot exhaust the call
        // stack.
        stack.push_back(static_cast<int>(r));
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            order.push_back(at);
            const auto& kids = m.nodes[static_cast<std::size_t>(at)].children;
            // Pushed in reverse so that the first child is popped first. Root 2 with children 0
            // and 1 gives the order 2, 0, 1.
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
        }
    }
    // A cycle has no root, so its nodes are never reached.
    if (order.size() != n) refuse("the node graph has a cycle");
    return order;
}

// Fills one primitive from its attributes. POSITION is read first because its count sets the
// vertex count that the other attributes and the indices are checked against. jointLimit is the
// number of joints a vertex may refer to, 0 when the mesh is drawn unskinned. totalVertices runs
// on across all meshes of the file.
void loadPrimitive(const tinygltf::Model& m, const Reader& r, const tinygltf::Primitive& p,
                   int jointLimit, ModelPrimitive& out, std::size_t& totalVertices) {
    // -1 means that no mode was given, and is taken as triangles.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES)
        refuse("a primitive is not a triangle list");
    const auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    const int pos = attr("POSITION");
    if (pos < 0) refuse("a primitive has no POSITION");
    int w = 0;
    std::size_t count = 0;
    const std::vector<float> positions = r.floats(pos, {"POSITION", {3}}, w, count);
    totalVertices += count;
    if (totalVertices > kMaxModelVertices) refuse("too many vertices");
    out.vertices.assign(count, ModelVertex{});
    for (std::size_t i = 0; i < count; ++i)
        out.vertices[i].position =
            flipX(Vec3{positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]});
    // Must be called before each further read: floats overwrites count, and the loops that follow
    // use it to index out.vertices, whose size was set from POSITION.
    auto sameCount = [&](int index, const char* what) {
        if (r.countOf(index, what) != count)
            refuse(std::string(what) + ": count differs from POSITION's");
    };
    if (const int a = attr("NORMAL"); a >= 0) {
        sameCount(a, "NORMAL");
        const auto v = r.floats(a, {"NORMAL", {3}}, w, count);
        for (std::size_t i = 0; i < count; ++i) {
            const Vec3 nrm{v[i * 3], v[i * 3 + 1], v[i * 3 + 2]};
            const float len = glm::length(nrm);
            // A normal of almost no length has no direction and would divide by about zero, so it
            // becomes straight up.
            out.vertices[i].normal = len > 1e-6f ? flipX(nrm / len) : Vec3{0, 1, 0};
        }
    }
    if (const int a = attr("TEXCOORD_0"); a >= 0) {
        sameCount(a, "TEXCOORD_0");
        const auto v = r.floats(a, {"TEXCOORD_0", {2}, true, true}, w, count);
        for (std::size_t i = 0; i < count; ++i) out.vertices[i].uv = Vec2{v[i * 2], v[i * 2 + 1]};
    }
    if (const int a = attr("COLOR_0"); a >= 0) {
        sameCount(a, "COLOR_0");
        const auto v = r.floats(a, {"COLOR_0", {3, 4}, true, true}, w, count);
        for (std::size_t i = 0; i < count; ++i) {
            // w is the width just read, 3 or 4, so it must be the step here. Colours without alpha
            // count as opaque.
            const float* c = &v[i * static_cast<std::size_t>(w)];
            out.vertices[i].color = Vec4{c[0], c[1], c[2], w == 4 ? c[3] : 1.0f};
        }
    }
    const int ja = attr("JOINTS_0"), wa = attr("WEIGHTS_0");
    if ((ja >= 0) != (wa >= 0)) refuse("JOINTS_0 and WEIGHTS_0 come together");
    // With no skin to draw it the joint data is left unread, so the vertices keep ModelVertex's
    // own joints and weights.
    if (ja >= 0 && jointLimit > 0) {
        sameCount(ja, "JOINTS_0");
        sameCount(wa, "WEIGHTS_0");
        AccessorUse ju{"JOINTS_0", {4}, false, false, true};
        const auto joints = r.floats(ja, ju, w, count);
        const auto weights = r.floats(wa, {"WEIGHTS_0", {4}, true, true}, w, count);
        for (std::size_t i = 0; i < count; ++i) {
            ModelVertex& v = out.vertices[i];
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                const float wt = std::max(0.0f, weights[i * 4 + static_cast<std::size_t>(k)]);
                const float jt = joints[i * 4 + static_cast<std::size_t>(k)];
                // Only joints that carry weight are checked, as files may leave any number in
                // unused slots. The slot is then set to joint 0, so every stored joint lies below
                // jointLimit.
                if (wt > 0 && jt >= static_cast<float>(jointLimit))
                    refuse("a vertex is weighted to joint " + std::to_string(static_cast<int>(jt)) +
                           " of a skin with " + std::to_string(jointLimit));
                v.joints[k] = wt > 0 ? static_cast<std::uint16_t>(jt) : 0;
                v.weights[k] = wt;
                sum += wt;
            }
            // Scales the weights to a sum of 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). A
            // vertex with practically no weight would divide by zero, so it follows its first slot
            // fully, which is joint 0 when all its weights were 0.
            v.weights = sum > 1e-6f ? v.weights / sum : Vec4{1, 0, 0, 0};
        }
    }
    if (p.indices >= 0) {
        out.indices = r.indices(p.indices);
    } else {
        // Without an index list the vertices are taken in file order, so 6 vertices become the
        // triangles 0 1 2 and 3 4 5. Later code then always finds indices.
        out.indices.resize(count);
        for (std::size_t i = 0; i < count; ++i) out.indices[i] = static_cast<std::uint32_t>(i);
    }
    if (out.indices.size() % 3 != 0) refuse("a triangle list's index count is not a multiple of 3");
    for (std::uint32_t i : out.indices)
        if (i >= count) refuse("an index is past its primitive's vertices");
    // The index order stays: glTF's counter-clockwise front faces in its right-handed frame,
    // mirrored into the game's left-handed one, are wound as the engine's own meshes are.
    checkIndex(p.material, m.materials, "a primitive's material");
    out.material = p.material;
}

// Converts one animation. Channels point at nodes by the file's numbering, so newIndex must be
// complete before this runs. A clip whose channels are all skipped is still kept by the caller,
// which keeps clip numbers equal to the file's.
void loadClip(const tinygltf::Model& m, const Reader& r, const tinygltf::Animation& a,
              const std::vector<int>& newIndex, std::size_t& totalKeys, AnimClip& clip) {
    clip.name = a.name;
    for (const tinygltf::AnimationChannel& ch : a.channels) {
        checkIndex(ch.sampler, a.samplers, "clip " + a.name + ": sampler", false);
        // Morph target weights are passed over, not refused, so a file with them still loads its
        // other motion.
        if (ch.target_path == "weights") continue;
        ClipChannel c;
        if (ch.target_path == "translation")
            c.path = ClipPath::Translation;
        else if (ch.target_path == "rotation")
            c.path = ClipPath::Rotation;
        else if (ch.target_path == "scale")
            c.path = ClipPath::Scale;
        else
            refuse("clip " + a.name + ": unknown channel path");
        checkIndex(ch.target_node, m.nodes, "clip " + a.name + ": target node", false);
        c.node = newIndex[static_cast<std::size_t>(ch.target_node)];
        const tinygltf::AnimationSampler& s = a.samplers[static_cast<std::size_t>(ch.sampler)];
        if (s.interpolation == "STEP")
            c.interpolation = ClipInterpolation::Step;
        else if (s.interpolation == "CUBICSPLINE")
            c.interpolation = ClipInterpolation::CubicSpline;
        else if (s.interpolation.empty() || s.interpolation == "LINEAR")
            c.interpolation = ClipInterpolation::Linear;
        else
            refuse("clip " + a.name + ": unknown interpolation");
        int w = 0;
        std::size_t keys = 0, values = 0;
        c.times = r.floats(s.input, {"clip times", {1}}, w, keys);
        const int width = clipValueWidth(c.path);
        // Only rotations may also come as unsigned normalised integers; translations and scales
        // must be floats.
        AccessorUse vu{"clip values", {width}, true, c.path == ClipPath::Rotation};
        c.values = r.floats(s.output, vu, w, values);
        // A cubic spline stores three values per key: incoming tangent, value, outgoing tangent.
        // Four rotation keys thus need 12 values of 4 numbers, 48 floats in all.
        const std::size_t per = c.interpolation == ClipInterpolation::CubicSpline ? 3 : 1;
        if (values != keys * per) refuse("clip " + a.name + ": value count does not match times");
        totalKeys += keys;
        if (totalKeys > kMaxKeys) refuse("too many clip keys");
        // Equal neighbouring times are allowed, so 0, 1, 1, 2 passes and 0, 2, 1 does not. Code
        // that divides by the gap between two keys must allow for zero.
        for (std::size_t k = 0; k < keys; ++k)
            if (c.times[k] < 0 || (k > 0 && c.times[k] < c.times[k - 1]))
                refuse("clip " + a.name + ": key times go backwards or below zero");
        // Mirrors the keys as flipX does for the rest pose; otherwise an animated node would leave
        // its mirrored model. Keys hold x, y, z, w, so 1 and 2 are y and z. Running over all
        // values, not keys, includes the spline tangents.
        for (std::size_t v = 0; v < values; ++v) {
            float* x = &c.values[v * static_cast<std::size_t>(width)];
            if (c.path == ClipPath::Translation) {
                x[0] = -x[0];
            } else if (c.path == ClipPath::Rotation) {
                x[1] = -x[1];
                x[2] = -x[2];
            }
        }
        // Times do not go backwards, so the last one is the channel's end, and there is at least
        // one because empty accessors are refused. A channel ending at 2.5 raises a duration of
        // 1.0 to 2.5.
        clip.duration = std::max(clip.duration, c.times.back());
        clip.channels.push_back(std::move(c));
    }
}

// Builds the whole model in an order that matters: node numbering before skins and clips, joint
// counts per mesh before the meshes, pictures before the materials that test them. It may throw
// halfway, leaving out partly filled, so the caller passes a scratch object.
void loadModel(const tinygltf::Model& m, ModelData& out) {
    const Reader r(m);
    std::vector<int> parent;
    const std::vector<int> order = orderNodes(m, parent);
    // The inverse of order, from file number to new number. For the order 2, 0, 1 it holds 1, 2,
    // 0.
    std::vector<int> newIndex(m.nodes.size(), -1);
    for (std::size_t i = 0; i < order.size(); ++i)
        newIndex[static_cast<std::size_t>(order[i])] = static_cast<int>(i);

    // Skins first: a mesh's joint indices are checked against the skins that draw it.
    for (std::size_t s = 0; s < m.skins.size(); ++s) {
        const tinygltf::Skin& sk = m.skins[s];
        if (sk.joints.empty() || sk.joints.size() > static_cast<std::size_t>(kMaxSkinJoints))
            refuse("skin " + std::to_string(s) + " has " + std::to_string(sk.joints.size()) +
                   " joints (1 to " + std::to_string(kMaxSkinJoints) + " allowed)");
        ModelSkin skin;
        for (int j : sk.joints) {
            checkIndex(j, m.nodes, "skin joint", false);
            // Stored in the new numbering. The position within the list stays the same, because
            // vertices and inverse bind matrices refer to joints by that position.
            skin.joints.push_back(newIndex[static_cast<std::size_t>(j)]);
        }
        // Identity matrices stand in when the skin brings none, so inverseBind is as long as
        // joints either way.
        skin.inverseBind.assign(sk.joints.size(), glm::mat4(1));
        if (sk.inverseBindMatrices >= 0) {
            int w = 0;
            std::size_t count = 0;
            const auto v =
                r.floats(sk.inverseBindMatrices, {"inverse bind matrices", {16}}, w, count);
            // Surplus matrices are ignored; only a shortage is refused, since the loop below reads
            // one matrix per joint.
            if (count < sk.joints.size())
                refuse("skin " + std::to_string(s) + ": too few matrices");
            for (std::size_t j = 0; j < sk.joints.size(); ++j) {
                glm::mat4 mat;
                std::memcpy(&mat[0][0], &v[j * 16], sizeof(float) * 16);
                skin.inverseBind[j] = flipX(mat);
            }
        }
        out.skins.push_back(std::move(skin));
    }

    // Which skin (joint count) each mesh is drawn with: -1 none yet, 0 unskinned.
    std::vector<int> meshJoints(m.meshes.size(), -1);
    // Finds the joint limit for each mesh and also validates every node's mesh and skin index,
    // which the later loops use without another check.
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const tinygltf::Node& n = m.nodes[i];
        checkIndex(n.mesh, m.meshes, "node " + std::to_string(i) + ": mesh");
        checkIndex(n.skin, m.skins, "node " + std::to_string(i) + ": skin");
        if (n.mesh < 0) continue;
        const int joints =
            n.skin >= 0 ? static_cast<int>(m.skins[static_cast<std::size_t>(n.skin)].joints.size())
                        : 0;
        int& used = meshJoints[static_cast<std::size_t>(n.mesh)];
        // A mesh drawn with several skins takes the smallest joint count, so its vertices fit all
        // of them: skins of 20 and 12 joints give a limit of 12. Two unskinned uses fall through
        // both branches and leave 0.
        if (used == -1 || (used > 0 && joints > 0))
            used = used == -1 ? joints : std::min(used, joints);
        else if ((used == 0) != (joints == 0))
            refuse("mesh " + std::to_string(n.mesh) + " is drawn both with and without a skin");
    }

    // Emitting nodes in this order puts each parent at a lower index than its children, so one
    // forward pass can compute world poses.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const tinygltf::Node& n = m.nodes[static_cast<std::size_t>(order[i])];
        ModelNode node;
        node.name = n.name;
        const int p = parent[static_cast<std::size_t>(order[i])];
        node.parent = p >= 0 ? newIndex[static_cast<std::size_t>(p)] : -1;
        node.rest = nodeTransform(n, order[i]);
        node.mesh = n.mesh;
        node.skin = n.skin;
        out.nodes.push_back(std::move(node));
    }

    std::size_t totalVertices = 0;
    bool any = false;
    for (std::size_t i = 0; i < m.meshes.size(); ++i) {
        ModelMesh mesh;
        mesh.name = m.meshes[i].name;
        for (const tinygltf::Primitive& p : m.meshes[i].primitives) {
            ModelPrimitive prim;
            // A mesh that no node draws still has -1 here and is loaded as unskinned, which keeps
            // mesh numbers equal to the file's.
            loadPrimitive(m, r, p, std::max(meshJoints[i], 0), prim, totalVertices);
            // The bounds cover the mirrored vertices in their meshes' own space; no node
            // transform, skin or animation enters into them. The flag makes the first vertex set
            // both corners, so the box need not contain the origin.
            for (const ModelVertex& v : prim.vertices) {
                out.boundsMin = any ? glm::min(out.boundsMin, v.position) : v.position;
                out.boundsMax = any ? glm::max(out.boundsMax, v.position) : v.position;
                any = true;
            }
            mesh.primitives.push_back(std::move(prim));
        }
        out.meshes.push_back(std::move(mesh));
    }

    for (std::size_t i = 0; i < m.images.size(); ++i) {
        const tinygltf::Image& img = m.images[i];
        ModelImage pic;
        // A picture that was not decoded into the expected layout stays as an empty entry, so that
        // picture numbers still match the file. It causes a refusal only if a material uses it,
        // further down.
        if (img.width > 0 && img.height > 0 && img.width <= kMaxPictureSide &&
            img.height <= kMaxPictureSide && img.component == 4 && img.bits == 8 &&
            img.image.size() == static_cast<std::size_t>(img.width) * img.height * 4) {
            pic.width = img.width;
            pic.height = img.height;
            pic.rgba = img.image;
        }
        out.images.push_back(std::move(pic));
    }
    for (const tinygltf::Material& mat : m.materials) {
        ModelMaterial mm;
        mm.name = mat.name;
        const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) {
            for (int c = 0; c < 4; ++c) {
                if (!std::isfinite(f[static_cast<std::size_t>(c)]))
                    refuse("material " + mat.name + ": colour not finite");
                // Clamping follows the finite test because clamp would let NaN through.
                mm.baseColor[c] =
                    std::clamp(static_cast<float>(f[static_cast<std::size_t>(c)]), 0.0f, 1.0f);
            }
        }
        const int tex = mat.pbrMetallicRoughness.baseColorTexture.index;
        // Only TEXCOORD_0 is loaded, so a texture that asks for another set is left out and the
        // material keeps its colour alone.
        if (tex >= 0 && mat.pbrMetallicRoughness.baseColorTexture.texCoord == 0) {
            checkIndex(tex, m.textures, "material " + mat.name + ": texture", false);
            const int src = m.textures[static_cast<std::size_t>(tex)].source;
            checkIndex(src, m.images, "texture " + std::to_string(tex) + ": picture", false);
            // Relies on out.images being filled already, with one entry per picture in the file.
            if (out.images[static_cast<std::size_t>(src)].rgba.empty())
                refuse("material " + mat.name + ": its picture is not an embedded PNG");
            mm.image = src;
        }
        mm.doubleSided = mat.doubleSided;
        // Just this mode turns blending on; any other mode leaves the material unblended.
        mm.blend = mat.alphaMode == "BLEND";
        constexpr std::string_view kTint = "_tint";
        // The name's ending carries the flag: "leaf_tint" is tinted, "tint" is not. The length
        // test must come first, or the subtraction would wrap for short names. The water flag
        // below works the same way.
        mm.tinted = mm.name.size() >= kTint.size() &&
                    mm.name.compare(mm.name.size() - kTint.size(), kTint.size(), kTint) == 0;
        constexpr std::string_view kWater = "_water";
        mm.water = mm.name.size() >= kWater.size() &&
                   mm.name.compare(mm.name.size() - kWater.size(), kWater.size(), kWater) == 0;
        out.materials.push_back(std::move(mm));
    }

    if (m.animations.size() > kMaxClips) refuse("too many clips");
    std::size_t totalKeys = 0;
    for (const tinygltf::Animation& a : m.animations) {
        AnimClip clip;
        // totalKeys is passed by reference through all clips, so the key limit applies to the file
        // as a whole.
        loadClip(m, r, a, newIndex, totalKeys, clip);
        out.clips.push_back(std::move(clip));
    }
}

}  // namespace

bool loadGlb(const std::uint8_t* data, std::size_t size, ModelData& out, std::string& error) {
    // Twelve bytes is the length of the file header; this test also lets the comparison further
    // down read the first four bytes.
    if (data == nullptr || size < 12) {
        error = "not a glTF binary (too short)";
        return false;
    }
    if (size > kMaxGlbBytes) {
        error = "larger than " + std::to_string(kMaxGlbBytes >> 20) + " MB";
        return false;
    }
    if (std::memcmp(data, "glTF", 4) != 0) {
        error = "not a glTF binary (no glTF header)";
        return false;
    }
    tinygltf::TinyGLTF gltf;
    // Needed because tinygltf's own picture decoder is compiled out above.
    gltf.SetImageLoader(&decodePicture, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    if (!gltf.LoadBinaryFromMemory(&model, &err, &warn, data, static_cast<unsigned int>(size), "",
                                   tinygltf::REQUIRE_VERSION)) {
        // decodePicture ends its message with a line break, so trailing breaks and spaces are
        // trimmed to keep the error on one line.
        error = err.empty() ? "glTF parse failed" : err;
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        return false;
    }
    // Built apart from out, so a refusal halfway leaves the caller's model as it was.
    ModelData loaded;
    try {
        loadModel(model, loaded);
    } catch (const Refused& r) {
        error = r.why;
        return false;
    }
    out = std::move(loaded);
    return true;
}

bool loadGlbFile(const std::string& path, ModelData& out, std::string& error) {
    // Opened at the end so that tellg gives the file's length, which is checked before that much
    // memory is asked for. The seek to 0 below must precede the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::streamoff len = in.tellg();
    if (len < 0 || static_cast<std::size_t>(len) > kMaxGlbBytes) {
        error = path + ": larger than " + std::to_string(kMaxGlbBytes >> 20) + " MB";
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(len));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), len)) {
        error = "cannot read " + path;
        return false;
    }
    // An empty file gets this far, with a length of 0, and is turned down here as too short.
    if (!loadGlb(bytes.data(), bytes.size(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace jb
