#pragma once
// Loads glTF 2.0 binaries (.glb) into ModelData (ModelData.h) through tinygltf, converting to
// game coordinates: glTF's +x is the model's left, so x is negated (positions, normals, node
// translations, rotations, inverse bind matrices and clip keys) and triangles are re-wound.
//
// Files come from content, but the loader treats them as untrusted: the whole file is checked
// before anything is kept, and a file is refused with a reason (never a crash) when
//   - it is not a glTF 2.0 binary, or larger than kMaxGlbBytes;
//   - it refers to anything outside itself (external buffers or pictures: nothing is read from
//     disk or the network);
//   - an accessor lies outside its buffer, has a component type or width its use does not
//     allow, or holds a non-finite number;
//   - an index, joint, node, mesh, material, skin or picture reference is out of range, the node
//     graph is not a forest, a skin has more than kMaxSkinJoints joints, or a primitive is not a
//     triangle list;
//   - counts exceed the caps below (vertices, clips, keys), or a picture is not a PNG within
//     1024 x 1024 (decoded by the engine's hardened PNG reader);
//   - clip key times are not finite and non-decreasing.
// Morph targets and extensions are ignored.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/ModelData.h"

namespace jb {

constexpr std::size_t kMaxGlbBytes = std::size_t{32} << 20;
constexpr std::size_t kMaxModelVertices = std::size_t{1} << 20;

/// Parses a .glb held in memory; false with a reason in error (never logs), out unchanged.
bool loadGlb(const std::uint8_t* data, std::size_t size, ModelData& out, std::string& error);

/// Reads and parses a .glb file; false with a reason in error (never logs).
bool loadGlbFile(const std::string& path, ModelData& out, std::string& error);

}  // namespace jb
