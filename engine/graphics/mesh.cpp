/*
 * Turns lists of primitive parts and repeated groups into one triangle mesh with a submesh per
 * material slot. MeshVertexCount predicts the size first, and BuildMesh returns an empty mesh when
 * the limit is passed. Otherwise MakeShape generates each part in its own space, and
 * AppendPrimitive places it and adds it to the shared vertex arrays. BuildMesh then reorders the
 * indices by slot and measures the bounds, and MeshAsset keeps the first result. The counting
 * formulas mirror the generators, so a change to one needs the matching change in the other.
 */
#include "engine/graphics/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"

namespace engine {

namespace {

// A primitive in its own space before placement: vertices with outward normals and
// triangles already wound counter-clockwise seen from outside.
struct Shape {
    // Positions, normals and uvs run in parallel: Vertex appends to all three, so one index reads
    // the same vertex from each.
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    bool faceted = false;  // normals are per face already (the box): nothing to unweld

    std::uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return static_cast<std::uint32_t>(positions.size() - 1);
    }

    // Adds a triangle wound so that it faces the way its vertex normals point; drops one
    // without area (the poles of a sphere, the tip of a cone).
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // The cross product is twice the triangle's area long, so the test drops areas below about
        // 5e-8. Only the indices are skipped; the vertices stay.
        const glm::vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        if (glm::dot(face, face) < 1e-14f) return;
        const glm::vec3 outward = normals[a] + normals[b] + normals[c];
        // Generators may pass corners in either order, since the vertex normals decide. Cap relies
        // on this: its one corner order faces down, so the upward cap is swapped here.
        if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }

    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        // The corners must go round the quad in order, as both triangles share the diagonal a-c.
        // Where one edge has shrunk to a point, Triangle drops one half and keeps the other.
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    // Connects rows of `columns` + 1 vertices each, starting at `first`, into quads.
    void Grid(std::uint32_t first, int rows, int columns) {
        const auto stride = static_cast<std::uint32_t>(columns + 1);
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                const std::uint32_t a =
                    first + static_cast<std::uint32_t>(i) * stride + static_cast<std::uint32_t>(j);
                // With first = 0 and columns = 3 the stride is 4, so row 1, column 2 gives a = 6
                // and the quad 6, 10, 11, 7.
                Quad(a, a + stride, a + stride + 1, a + 1);
            }
        }
    }

    // A flat disc of radius 0.5 at height y facing up (+1) or down (-1).
    void Cap(float y, float facing, int segments) {
        const glm::vec3 n(0.0f, facing, 0.0f);
        const std::uint32_t centre = Vertex({0.0f, y, 0.0f}, n, {0.5f, 0.5f});
        const std::uint32_t rim = static_cast<std::uint32_t>(positions.size());
        // The rim's first point is repeated at the end, so the last triangle needs no wrap-around.
        // With the centre that makes segments + 2 vertices, the figure PartVertexCount uses.
        for (int j = 0; j <= segments; ++j) {
            const float phi =
                glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
            const float c = std::cos(phi);
            const float s = std::sin(phi);
            Vertex({0.5f * c, y, 0.5f * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
        }
        for (int j = 0; j < segments; ++j) {
            Triangle(centre, rim + static_cast<std::uint32_t>(j),
                     rim + static_cast<std::uint32_t>(j + 1));
        }
    }
};

Shape MakeBox() {
    Shape s;
    s.faceted = true;
    // Each face: its normal and two edge directions whose cross product is the normal.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const glm::vec3 centre = f[0] * 0.5f;
        // For the +x face this corner is (0.5, -0.5, 0.5) and the opposite one, c, is (0.5, 0.5,
        // -0.5). Faces share no vertices, which keeps the edges hard.
        const std::uint32_t a = s.Vertex(centre - 0.5f * f[1] - 0.5f * f[2], f[0], {0, 0});
        const std::uint32_t b = s.Vertex(centre + 0.5f * f[1] - 0.5f * f[2], f[0], {1, 0});
        const std::uint32_t c = s.Vertex(centre + 0.5f * f[1] + 0.5f * f[2], f[0], {1, 1});
        const std::uint32_t d = s.Vertex(centre - 0.5f * f[1] + 0.5f * f[2], f[0], {0, 1});
        s.Quad(a, b, c, d);
    }
    return s;
}

// Rows of latitude from the top pole down: a sphere when `straight` is 0, a capsule otherwise
// (the upper half sphere raised by straight / 2, the lower one lowered by as much).
Shape MakeRoundBody(int segments, int rings, float straight) {
    Shape s;
    // Rows per half sphere of a capsule; an odd count rounds down, so 5 rings give 2.
    // PartVertexCount repeats this formula.
    const int half = std::max(1, rings / 2);
    const bool capsule = straight > 0.0f;
    // Latitude angles (from the top pole) and heights of each row.
    std::vector<float> theta;
    std::vector<float> lift;
    if (capsule) {
        for (int k = 0; k <= half; ++k) {
            theta.push_back(glm::half_pi<float>() * static_cast<float>(k) / half);
            lift.push_back(0.5f * straight);
        }
        // Starts at the equator again, so the capsule has two equator rows with equal normals and
        // different heights. The quads Grid puts between them are the straight wall.
        for (int k = 0; k <= half; ++k) {
            theta.push_back(glm::half_pi<float>() * (1.0f + static_cast<float>(k) / half));
            lift.push_back(-0.5f * straight);
        }
    } else {
        for (int k = 0; k <= rings; ++k) {
            theta.push_back(glm::pi<float>() * static_cast<float>(k) / rings);
            lift.push_back(0.0f);
        }
    }
    // Used to spread v from 0 at the bottom to 1 at the top. With straight = 1 the top is at y = 1
    // and the total is 2, so v = 0.5 + 1 / 2 = 1.
    const float totalHeight = 1.0f + std::max(straight, 0.0f);
    for (std::size_t i = 0; i < theta.size(); ++i) {
        const float st = std::sin(theta[i]);
        const float ct = std::cos(theta[i]);
        // The last column lies on the first but has u = 1 instead of 0; sharing one vertex would
        // squeeze the whole texture backwards into the last column.
        for (int j = 0; j <= segments; ++j) {
            const float phi =
                glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
            const glm::vec3 n(st * std::cos(phi), ct, st * std::sin(phi));
            const glm::vec3 p = 0.5f * n + glm::vec3(0.0f, lift[i], 0.0f);
            s.Vertex(p, n, {static_cast<float>(j) / segments, 0.5f + p.y / totalHeight});
        }
    }
    s.Grid(0, static_cast<int>(theta.size()) - 1, segments);
    return s;
}

// Builds the side from two rows with horizontal normals, then adds caps with vertices of their
// own, because the rim needs a different normal on the side than on the cap.
Shape MakeCylinder(int segments) {
    Shape s;
    for (int i = 0; i < 2; ++i) {
        const float y = i == 0 ? 0.5f : -0.5f;
        for (int j = 0; j <= segments; ++j) {
            const float phi =
                glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
            const glm::vec3 n(std::cos(phi), 0.0f, std::sin(phi));
            s.Vertex(0.5f * n + glm::vec3(0.0f, y, 0.0f), n,
                     {static_cast<float>(j) / segments, y + 0.5f});
        }
    }
    s.Grid(0, 1, segments);
    s.Cap(0.5f, 1.0f, segments);
    s.Cap(-0.5f, -1.0f, segments);
    return s;
}

Shape MakeCone(int segments) {
    Shape s;
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    auto sideNormal = [](float phi) {
        // Perpendicular to the line from base to tip: at phi = 0 that line is (-0.5, 1, 0), and
        // its dot product with (1, 0.5, 0) is 0.
        return glm::normalize(glm::vec3(std::cos(phi), 0.5f, std::sin(phi)));
    };
    const std::uint32_t base = static_cast<std::uint32_t>(s.positions.size());
    for (int j = 0; j <= segments; ++j) {
        const float phi =
            glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
        s.Vertex({0.5f * std::cos(phi), -0.5f, 0.5f * std::sin(phi)}, sideNormal(phi),
                 {static_cast<float>(j) / segments, 0.0f});
    }
    // One tip vertex per segment, its normal half-way round, so the side shades smoothly.
    for (int j = 0; j < segments; ++j) {
        const float phi =
            glm::two_pi<float>() * (static_cast<float>(j) + 0.5f) / static_cast<float>(segments);
        const std::uint32_t tip = s.Vertex({0.0f, 0.5f, 0.0f}, sideNormal(phi),
                                           {(static_cast<float>(j) + 0.5f) / segments, 1.0f});
        s.Triangle(base + static_cast<std::uint32_t>(j), base + static_cast<std::uint32_t>(j + 1),
                   tip);
    }
    s.Cap(-0.5f, -1.0f, segments);
    return s;
}

// Sweeps a tube of radius `thickness` around a circle of radius 0.5 in the xz plane, so the outer
// radius is 0.5 + thickness.
Shape MakeTorus(int segments, int rings, float thickness) {
    Shape s;
    const float ring = 0.5f;
    for (int j = 0; j <= segments; ++j) {
        const float phi =
            glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
        for (int i = 0; i <= rings; ++i) {
            const float psi =
                glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
            const glm::vec3 n(std::cos(psi) * std::cos(phi), std::sin(psi),
                              std::cos(psi) * std::sin(phi));
            const glm::vec3 centre(ring * std::cos(phi), 0.0f, ring * std::sin(phi));
            s.Vertex(centre + thickness * n, n,
                     {static_cast<float>(j) / segments, static_cast<float>(i) / rings});
        }
    }
    // A row here is one circle around the tube, so `segments` counts the rows and `rings` the
    // columns, the reverse of MakeRoundBody.
    s.Grid(0, segments, rings);
    return s;
}

Shape MakeShape(const MeshPart& part) {
    // The least values that still enclose a volume. PartVertexCount applies the same clamps, so
    // the prediction matches what is generated.
    const int segments = std::clamp(part.segments, 3, MeshPart::kMaxSegments);
    const int rings = std::clamp(part.rings, 2, MeshPart::kMaxRings);
    switch (part.shape) {
        case PrimitiveShape::Box:
            return MakeBox();
        case PrimitiveShape::Sphere:
            return MakeRoundBody(segments, rings, 0.0f);
        case PrimitiveShape::Cylinder:
            return MakeCylinder(segments);
        case PrimitiveShape::Capsule:
            // A zero or negative length must stay just above zero: at 0 MakeRoundBody would take
            // the sphere branch, with a different row count from the one predicted for a capsule.
            return MakeRoundBody(segments, rings, std::max(part.length, 1e-4f));
        case PrimitiveShape::Torus:
            return MakeTorus(segments, rings, std::max(part.thickness, 1e-4f));
        case PrimitiveShape::Cone:
            return MakeCone(segments);
    }
    return MakeBox();
}

// The vertices one part adds, at most: its shape's own (smooth parts and boxes) or three per
// triangle (facets), as MakeShape and AppendPrimitive make them.
std::uint64_t PartVertexCount(const MeshPart& part) {
    const std::uint64_t s =
        static_cast<std::uint64_t>(std::clamp(part.segments, 3, MeshPart::kMaxSegments));
    const std::uint64_t r =
        static_cast<std::uint64_t>(std::clamp(part.rings, 2, MeshPart::kMaxRings));
    std::uint64_t vertices = 0, triangles = 0;
    switch (part.shape) {
        case PrimitiveShape::Box:
            // Six faces of four vertices, whatever `smooth` says, because AppendPrimitive copies a
            // faceted shape as it is.
            return 24;
        case PrimitiveShape::Sphere:
            vertices = (r + 1) * (s + 1);
            triangles = 2 * r * s;
            break;
        case PrimitiveShape::Capsule: {
            // Both halves have their own equator row: r = 5 gives 2 * (2 + 1) = 6 rows.
            const std::uint64_t rows = 2 * (std::max<std::uint64_t>(1, r / 2) + 1);
            vertices = rows * (s + 1);
            triangles = 2 * (rows - 1) * s;
            break;
        }
        case PrimitiveShape::Cylinder:
            // Two side rows of s + 1, and two caps of s + 2 each.
            vertices = 2 * (s + 1) + 2 * (s + 2);
            triangles = 4 * s;
            break;
        case PrimitiveShape::Cone:
            vertices = (s + 1) + s + (s + 2);
            triangles = 2 * s;
            break;
        case PrimitiveShape::Torus:
            vertices = (s + 1) * (r + 1);
            triangles = 2 * s * r;
            break;
    }
    // The facet figure also counts triangles that Triangle drops. A sphere with s = 24 and r = 12
    // is counted as 3 * 576 = 1728, though its 48 flat pole triangles are left out and 1584
    // vertices are made.
    return part.smooth ? vertices : 3 * triangles;
}

// a + b and a · b, stopping at the largest value instead of wrapping.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    // Compares against max - b because a + b could already have wrapped.
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}
std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
    // Testing b first avoids dividing by zero; a product with zero is then plain 0.
    return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b
               ? std::numeric_limits<std::uint64_t>::max()
               : a * b;
}

// How many times BuildMesh repeats a group.
int Copies(const MeshGroup& group) {
    // A count of zero or less still gives one copy. Both the prediction and the build go through
    // here, so they agree.
    return std::clamp(group.count, 1, MeshGroup::kMaxCount);
}

}  // namespace

std::uint64_t MeshVertexCount(const std::vector<MeshPart>& parts,
                              const std::vector<MeshGroup>& groups) {
    std::uint64_t total = 0;
    for (const MeshPart& part : parts) total = SaturatingAdd(total, PartVertexCount(part));
    for (const MeshGroup& group : groups) {
        std::uint64_t one = 0;
        for (const MeshPart& part : group.parts) one = SaturatingAdd(one, PartVertexCount(part));
        // Counts one copy and multiplies, so the cost does not grow with the number of copies.
        total = SaturatingAdd(total,
                              SaturatingMultiply(one, static_cast<std::uint64_t>(Copies(group))));
    }
    return total;
}

glm::mat4 PlacementMatrix(const glm::vec3& offset, const glm::vec3& rotation,
                          const glm::vec3& scale) {
    const glm::vec3 r = glm::radians(rotation);
    // Takes degrees. Read from the right, a point turns about z, then x, then y; another order
    // would give a different pose when more than one angle is set.
    const glm::quat q = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) *
                        glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                        glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Scale acts first, then rotation, then the offset, so the offset is not scaled: with scale 2
    // and offset (0, 1, 0) and no rotation, a point at y = 0.5 lands at y = 2.
    return glm::translate(glm::mat4(1.0f), offset) * glm::mat4_cast(q) *
           glm::scale(glm::mat4(1.0f), scale);
}

void AppendPrimitive(const MeshPart& part, const glm::mat4& placement, MeshData& out) {
    const glm::mat3 linear(placement);
    const float det = glm::determinant(linear);
    // The determinant is the volume factor, so one zero scale axis is enough, and so is a uniform
    // scale of 1e-5 (1e-15). Returning here also keeps the inverse below from dividing by zero.
    if (std::abs(det) < 1e-12f) return;  // squashed flat: nothing to draw
    // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2 turns
    // the direction (1, 1, 0) into (0.5, 1, 0).
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A negative scale on one or three axes reverses the winding, so two corners of each triangle
    // are swapped below to keep it facing outward.
    const bool mirrored = det < 0.0f;

    const Shape s = MakeShape(part);
    auto place = [&](std::uint32_t i) {
        return glm::vec3(placement * glm::vec4(s.positions[i], 1.0f));
    };

    // Vertices already in `out` come first, so the shape's own indices are shifted by their
    // number.
    const auto base = static_cast<std::uint32_t>(out.positions.size());
    if (part.smooth || s.faceted) {
        for (std::size_t i = 0; i < s.positions.size(); ++i) {
            out.positions.push_back(place(static_cast<std::uint32_t>(i)));
            out.normals.push_back(glm::normalize(normalMatrix * s.normals[i]));
            out.uvs.push_back(s.uvs[i]);
        }
        for (std::size_t t = 0; t < s.indices.size(); t += 3) {
            const std::uint32_t a = s.indices[t];
            std::uint32_t b = s.indices[t + 1];
            std::uint32_t c = s.indices[t + 2];
            if (mirrored) std::swap(b, c);
            out.indices.insert(out.indices.end(), {base + a, base + b, base + c});
        }
        return;
    }
    // Facets: three vertices of its own per triangle, with the placed triangle's normal.
    for (std::size_t t = 0; t < s.indices.size(); t += 3) {
        std::uint32_t corner[3] = {s.indices[t], s.indices[t + 1], s.indices[t + 2]};
        if (mirrored) std::swap(corner[1], corner[2]);
        const glm::vec3 p0 = place(corner[0]);
        const glm::vec3 p1 = place(corner[1]);
        const glm::vec3 p2 = place(corner[2]);
        // Computed after placement and after the mirrored swap, so it needs no normal matrix and
        // still points outward.
        const glm::vec3 n = glm::normalize(glm::cross(p1 - p0, p2 - p0));
        const glm::vec3 p[3] = {p0, p1, p2};
        for (int k = 0; k < 3; ++k) {
            out.indices.push_back(static_cast<std::uint32_t>(out.positions.size()));
            out.positions.push_back(p[k]);
            out.normals.push_back(n);
            out.uvs.push_back(s.uvs[corner[k]]);
        }
    }
}

MeshData BuildMesh(const std::vector<MeshPart>& parts, const std::vector<MeshGroup>& groups) {
    MeshData out;
    // Counted before anything is made: a group count of two billion must cost nothing.
    if (MeshVertexCount(parts, groups) > kMaxMeshVertices) return out;
    struct Range {
        int slot;
        std::uint32_t start;
        std::uint32_t count;
    };
    std::vector<Range> ranges;
    std::vector<std::uint32_t> built;  // indices in part order, regrouped below
    auto add = [&](const MeshPart& part, const glm::mat4& placement) {
        // AppendPrimitive writes to out.indices, so `built` takes its place during the call and is
        // swapped back after. This leaves out.indices empty for the regrouping, while the vertices
        // go straight into `out`.
        std::swap(out.indices, built);
        const auto start = static_cast<std::uint32_t>(out.indices.size());
        AppendPrimitive(part, placement, out);
        // Negative slots count as slot 0. A part squashed flat records a range of count 0.
        ranges.push_back({std::max(part.materialSlot, 0), start,
                          static_cast<std::uint32_t>(out.indices.size()) - start});
        std::swap(out.indices, built);
    };

    for (const MeshPart& part : parts) {
        add(part, PlacementMatrix(part.offset, part.rotation, part.scale));
    }
    for (const MeshGroup& group : groups) {
        const glm::mat4 own = PlacementMatrix(group.offset, group.rotation, group.scale);
        for (int k = 0; k < Copies(group); ++k) {
            // The step is applied after the group's own placement, so it is neither turned nor
            // scaled by it: step (2, 0, 0) puts copy 3 six units along x from copy 0.
            const glm::mat4 copy =
                glm::translate(glm::mat4(1.0f), static_cast<float>(k) * group.step) * own;
            for (const MeshPart& part : group.parts) {
                add(part, copy * PlacementMatrix(part.offset, part.rotation, part.scale));
            }
        }
    }

    // Regroup the triangles by material slot, keeping part order within a slot.
    std::vector<int> slots;
    for (const Range& r : ranges) slots.push_back(r.slot);
    // Sorting first lets std::unique drop every repeat, as it removes only neighbours: 2, 0, 2
    // becomes 0, 2.
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    out.indices.reserve(built.size());
    for (int slot : slots) {
        Submesh sub;
        sub.materialSlot = slot;
        sub.indexStart = static_cast<std::uint32_t>(out.indices.size());
        for (const Range& r : ranges) {
            if (r.slot != slot) continue;
            // Only indices move; the vertices stay where they were, so the index values remain
            // valid.
            out.indices.insert(out.indices.end(), built.begin() + r.start,
                               built.begin() + r.start + r.count);
        }
        sub.indexCount = static_cast<std::uint32_t>(out.indices.size()) - sub.indexStart;
        // A slot whose parts were all squashed flat gets no submesh, so a submesh's place in the
        // list can differ from its slot number.
        if (sub.indexCount > 0) out.submeshes.push_back(sub);
    }

    if (!out.positions.empty()) {
        // Starting from the reversed extremes makes the first vertex set both corners. Without
        // vertices the bounds keep their initial values.
        out.boundsMin = glm::vec3(std::numeric_limits<float>::max());
        out.boundsMax = glm::vec3(std::numeric_limits<float>::lowest());
        for (const glm::vec3& p : out.positions) {
            out.boundsMin = glm::min(out.boundsMin, p);
            out.boundsMax = glm::max(out.boundsMax, p);
        }
    }
    return out;
}

MeshData MeshAsset::BuildMesh() const {
    // The qualifier is needed because this method's name hides the free function. Each call builds
    // anew and leaves the cache alone.
    return engine::BuildMesh(parts, groups);
}

const MeshData& MeshAsset::mesh() const {
    // Built on the first call and kept, so later edits to parts or groups do not show while built_
    // stays set.
    if (!built_) {
        const std::uint64_t vertices = MeshVertexCount(parts, groups);
        if (vertices > kMaxMeshVertices) {
            Log::Error("graphics", "The mesh \"" + path() + "\" would have " +
                                       std::to_string(vertices) + " vertices, more than the " +
                                       std::to_string(kMaxMeshVertices) +
                                       " a mesh may have; it draws nothing");
        }
        // An oversized mesh comes back empty and is cached as well, so the error above is not
        // logged again on each call.
        cache_ = BuildMesh();
        built_ = true;
    }
    return cache_;
}

}  // namespace engine
