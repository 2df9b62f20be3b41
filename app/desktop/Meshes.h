#pragma once
// Unit primitive meshes on the CPU (no GL here, so tests check them directly).
//
// Every mesh is centred on the origin and spans 1 unit on each axis it has (see
// ShapeRenderer.h), except capsules, which are made for a height-to-width ratio: radius 0.5
// and total height `ratio` (>= 1, quantised as the render list does), so their ends stay round
// under any stretch. Triangles are
// wound counter-clockwise as seen from outside in the world's own frame (x right, y up, z
// forward), which is also counter-clockwise on screen after the view transform.

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/RenderList.h"
#include "engine/render/ShapeRenderer.h"

namespace jb::desktop {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

/// Segments around the circle of round primitives (more on higher quality).
MeshData makeMesh(PrimitiveShape shape, int segments = 24, float capsuleRatio = 2);
/// A unit quad in x-y (-0.5..0.5) facing the viewer, for billboards and screen passes.
MeshData makeQuad();
/// Puts every triangle's winding in the convention above, using the vertex normals.
void fixWinding(MeshData& mesh);

}  // namespace jb::desktop
