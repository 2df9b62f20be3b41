/*
 * Builds the vertices and indices of the primitive shapes, centred on the origin. Flat faces come
 * from addQuad, curved sides from revolve, which sweeps a profile around the y axis, and round
 * caps from disc; each appends to the mesh it is given, so one shape can combine several. The
 * builders do not care which way their triangles turn: makeMesh and makeQuad finish with
 * fixWinding, which orders them by the vertex normals. Normals must therefore point out of the
 * shape, or its faces end up reversed.
 */
#include "app/desktop/Meshes.h"

#include <algorithm>
#include <cmath>

namespace jb::desktop {

namespace {

constexpr float kPi = 3.14159265358979f;

// The corners go around the edge in order, and the face is split along the a-c diagonal. Indices
// start at the current vertex count: the second quad of a mesh has base 4 and adds 4, 5, 6 and 4,
// 6, 7.
void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0, 0}});
    m.vertices.push_back({b, n, {1, 0}});
    m.vertices.push_back({c, n, {1, 1}});
    m.vertices.push_back({d, n, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Each face has its own four vertices, 24 in all, because a corner shared between faces could hold
// only one normal and the edges would look rounded.
MeshData box() {
    MeshData m;
    const float h = 0.5f;
    addQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    addQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    addQuad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    addQuad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    addQuad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    addQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    return m;
}

/// A surface of revolution about y: profile points (radius, y, normal radius part, normal y).
struct ProfilePoint {
    // The normal parts need not have unit length, as revolve normalizes them; v is the texture
    // coordinate along the profile.
    float r, y, nr, ny, v;
};

void revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const int rows = static_cast<int>(profile.size());
    for (int i = 0; i < rows; ++i) {
        const ProfilePoint& p = profile[static_cast<std::size_t>(i)];
        // One column more than there are segments: the last lies on the first in space but has u =
        // 1 instead of 0, so the texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::sin(a), cz = std::cos(a);
            Vec3 n{p.nr * cx, p.ny, p.nr * cz};
            const float len = glm::length(n);
            // A zero normal cannot be normalized, so it becomes straight up or straight down.
            n = len > 0 ? n / len : Vec3{0, p.ny >= 0 ? 1.0f : -1.0f, 0};
            m.vertices.push_back({{p.r * cx, p.y, p.r * cz},
                                  n,
                                  {static_cast<float>(s) / static_cast<float>(segments), p.v}});
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int i = 0; i + 1 < rows; ++i)
        for (int s = 0; s < segments; ++s) {
            // With 6 segments the stride is 7, so row 1, column 2 gives a = base + 9 and b = base
            // + 16, the vertex below it in the next profile row.
            const std::uint32_t a =
                base + static_cast<std::uint32_t>(i) * stride + static_cast<std::uint32_t>(s);
            const std::uint32_t b = a + stride;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

// The cap gets its own rim vertices, since those of the side carry sideways normals. The flag up
// changes only the normal; the index order is the same either way and fixWinding sorts it out.
void disc(MeshData& m, float y, float radius, bool up, int segments) {
    const auto centre = static_cast<std::uint32_t>(m.vertices.size());
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{radius * std::sin(a), y, radius * std::cos(a)},
                              n,
                              {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    for (int s = 0; s < segments; ++s)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + static_cast<std::uint32_t>(s),
                                           centre + 2 + static_cast<std::uint32_t>(s)});
}

MeshData sphere(int segments) {
    MeshData m;
    std::vector<ProfilePoint> prof;
    // Half as many rings as segments keeps the steps equal in both directions, with at least 4: 6
    // segments give 4 rings, so 5 rows of 7 vertices.
    const int rings = std::max(4, segments / 2);
    for (int i = 0; i <= rings; ++i) {
        const float t = kPi * static_cast<float>(i) / static_cast<float>(rings);  // 0 top .. pi
        const float r = 0.5f * std::sin(t), y = 0.5f * std::cos(t);
        prof.push_back(
            {r, y, std::sin(t), std::cos(t), static_cast<float>(i) / static_cast<float>(rings)});
    }
    revolve(m, prof, segments);
    return m;
}

// The radius is fixed at 0.5, so ratio is the total height over the diameter. Here half is half
// the length of the straight part: ratio 2 gives 0.5, with the ends at y = 1 and y = -1. No code
// adds the wall itself; revolve makes it by joining the last row of the top cap to the first row
// of the bottom one.
MeshData capsule(int segments, float ratio) {
    MeshData m;
    const float half = std::max(0.0f, (ratio - 1) * 0.5f);
    std::vector<ProfilePoint> prof;
    const int rings = std::max(2, segments / 4);
    const float total = ratio;
    // Texture v follows height, 0 at the top and 1 at the bottom: for ratio 2, y = 0.5 gives 0.25.
    auto vOf = [&](float y) { return (0.5f * total - y) / total; };
    for (int i = 0; i <= rings; ++i) {  // top cap
        const float t = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
        const float y = half + 0.5f * std::cos(t);
        prof.push_back({0.5f * std::sin(t), y, std::sin(t), std::cos(t), vOf(y)});
    }
    for (int i = 0; i <= rings; ++i) {  // bottom cap
        const float t = 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
        const float y = -half + 0.5f * std::cos(t);
        prof.push_back({0.5f * std::sin(t), y, std::sin(t), std::cos(t), vOf(y)});
    }
    revolve(m, prof, segments);
    return m;
}

MeshData cylinder(int segments) {
    MeshData m;
    revolve(m, {{0.5f, 0.5f, 1, 0, 0}, {0.5f, -0.5f, 1, 0, 1}}, segments);
    disc(m, 0.5f, 0.5f, true, segments);
    disc(m, -0.5f, 0.5f, false, segments);
    return m;
}

// The tip is a full row of vertices at one point, so each column keeps its own slanted normal
// there.
MeshData cone(int segments) {
    MeshData m;
    // Side normals lean up by the slope: radius 0.5 over height 1.
    const float nr = 1, ny = 0.5f;
    revolve(m, {{0.0f, 0.5f, nr, ny, 0}, {0.5f, -0.5f, nr, ny, 1}}, segments);
    disc(m, -0.5f, 0.5f, false, segments);
    return m;
}

MeshData plane() {
    MeshData m;
    addQuad(m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
    return m;
}

}  // namespace

// Puts every triangle in the same turning order relative to its normals. The box's +z face starts
// with a cross product along +z, so its dot product is positive and 0, 1, 2 becomes 0, 2, 1. A
// triangle without area gives 0 and is left alone.
void fixWinding(MeshData& mesh) {
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vertex& a = mesh.vertices[mesh.indices[i]];
        const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
        const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
        const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        const Vec3 n = a.normal + b.normal + c.normal;
        // In a left-handed frame a triangle that looks counter-clockwise from outside has its
        // right-handed cross product pointing inward.
        if (glm::dot(face, n) > 0) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
}

MeshData makeMesh(PrimitiveShape shape, int segments, float capsuleRatio) {
    // The lower limit also keeps revolve and disc from dividing by zero. Box and Plane ignore the
    // count.
    segments = std::clamp(segments, 6, 96);
    MeshData m;
    switch (shape) {
        case PrimitiveShape::Box:
            m = box();
            break;
        case PrimitiveShape::Sphere:
            m = sphere(segments);
            break;
        case PrimitiveShape::Capsule:
            m = capsule(segments, quantizeCapsuleRatio(capsuleRatio));
            break;
        case PrimitiveShape::Cylinder:
            m = cylinder(segments);
            break;
        case PrimitiveShape::Cone:
            m = cone(segments);
            break;
        case PrimitiveShape::Plane:
            m = plane();
            break;
    }
    fixWinding(m);
    return m;
}

// An upright unit square in the xy plane that faces -z, unlike the Plane shape, which lies flat
// and faces up.
MeshData makeQuad() {
    MeshData m;
    addQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    fixWinding(m);
    return m;
}

}  // namespace jb::desktop
