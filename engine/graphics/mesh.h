#pragma once
// Procedural meshes described in data: a MeshAsset is a list of primitive parts (box, sphere,
// cylinder, capsule, torus, cone), each placed by an offset, rotation and scale, shaded flat
// or smooth and drawn with one of the renderer's material slots; groups place several parts
// together (and can repeat them, for fence posts or lane stripes).
//
//   auto& hydrant = world.CreateAsset<engine::MeshAsset>("meshes/Hydrant");
//   hydrant.parts = {
//       {.shape = engine::PrimitiveShape::Cylinder, .scale = {0.6f, 1.0f, 0.6f}},
//       {.shape = engine::PrimitiveShape::Sphere, .offset = {0, 0.5f, 0}, .materialSlot = 1},
//   };
//   const engine::MeshData& data = hydrant.mesh();  // built once, on first use
//
// Unit primitives, in the part's own space, centred on the origin with their axis along y:
// box 1 × 1 × 1; sphere of diameter 1; cylinder and cone of diameter 1 and height 1 (the cone's
// tip up); capsule of diameter 1 with a straight middle of `length` (height length + 1);
// torus lying in the xz plane, its ring of diameter 1 and its tube of radius `thickness`.
// A part's matrix is translate(offset) · rotate(rotation, degrees: z, then x, then y, as for
// transforms) · scale(scale).
//
// Building is deterministic (the same parts give the same bytes) and low-poly: a unit box
// has 24 vertices and 36 indices; curved shapes use `segments` around their axis and `rings`
// from pole to pole (or across the torus's tube). Triangles wind counter-clockwise seen from
// outside. Normals are unit length: flat parts get one normal per triangle (their vertices
// are not shared), smooth parts share vertices along curved surfaces and keep hard edges
// at the rims of caps. A box is always flat.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/asset.h"

namespace engine {

enum class PrimitiveShape { Box, Sphere, Cylinder, Capsule, Torus, Cone };

/// One primitive of a mesh.
struct MeshPart {
    /// What designer data may ask for: segments 3 to 64, rings 2 to 64 (building clamps other
    /// values into these ranges; loading refuses them). A 64 × 64 sphere is round on any
    /// screen, and the most detailed part (a faceted torus, 24,576 vertices) fits a mesh.
    static constexpr int kMaxSegments = 64;
    static constexpr int kMaxRings = 64;

    PrimitiveShape shape = PrimitiveShape::Box;
    glm::vec3 offset{0.0f};
    glm::vec3 rotation{0.0f};  ///< Euler angles in degrees
    glm::vec3 scale{1.0f};
    /// Which of the renderer's materials draws it.
    int materialSlot = 0;
    /// Smooth normals across curved surfaces; false for facets.
    bool smooth = true;
    /// Around the axis (at least 3).
    int segments = 12;
    /// From pole to pole for spheres and capsules, around the tube for a torus (at least 2).
    int rings = 6;
    /// Torus: the tube's radius.
    float thickness = 0.15f;
    /// Capsule: the straight part between the two half spheres.
    float length = 1.0f;
};

/// Parts placed together: the group's matrix (as a part's) applies to each of its parts.
/// With `count` > 1 the group repeats, copy k moved by k × `step` (before its own offset).
struct MeshGroup {
    /// At most this many copies (designer data: 1 to kMaxCount; building repeats at least once
    /// and at most kMaxCount times).
    static constexpr int kMaxCount = 1000;
    /// At most this many parts in a group (designer data).
    static constexpr std::size_t kMaxParts = 256;

    std::string name;
    glm::vec3 offset{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
    int count = 1;
    glm::vec3 step{0.0f};
    std::vector<MeshPart> parts;
};

/// A range of the index list drawn with one material slot.
struct Submesh {
    int materialSlot = 0;
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
};

/// Vertex data ready for the GPU (and the CPU skinning).
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;  ///< triangles, three per triangle
    /// One per material slot in use, slot order ascending, each one contiguous range.
    std::vector<Submesh> submeshes;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};

    [[nodiscard]] std::size_t vertexCount() const { return positions.size(); }
    [[nodiscard]] std::size_t triangleCount() const { return indices.size() / 3; }
};

/// The most vertices one mesh may have: 65,536 (2 MB of vertex data), some seventy times our
/// largest mesh. Every count of a mesh multiplies into its size (parts × group copies ×
/// segments × rings), so limits on each field alone would still allow billions.
inline constexpr std::uint64_t kMaxMeshVertices = std::uint64_t{1} << 16;

/// The triangles of one part, placed by its matrix, appended to `out` (submeshes and bounds
/// are left to the caller).
void AppendPrimitive(const MeshPart& part, const glm::mat4& placement, MeshData& out);
/// The vertices BuildMesh would make for these parts and groups, at most (triangles without
/// area are dropped when building); counted without building anything, saturating at the
/// largest 64-bit value.
[[nodiscard]] std::uint64_t MeshVertexCount(const std::vector<MeshPart>& parts,
                                            const std::vector<MeshGroup>& groups = {});
/// A mesh of parts and groups: the parts first, then each group's, in order; the indices
/// grouped by material slot (in part order within a slot), and the bounds of every vertex.
/// Parts and groups that would make more than kMaxMeshVertices make an empty mesh instead.
[[nodiscard]] MeshData BuildMesh(const std::vector<MeshPart>& parts,
                                 const std::vector<MeshGroup>& groups = {});
/// The placement matrix of an offset, Euler rotation in degrees (z, x, y) and scale.
[[nodiscard]] glm::mat4 PlacementMatrix(const glm::vec3& offset, const glm::vec3& rotation,
                                        const glm::vec3& scale);

class MeshAsset : public Asset {
public:
    /// At most this many parts, and this many groups, in designer data.
    static constexpr std::size_t kMaxParts = 256;
    static constexpr std::size_t kMaxGroups = 256;

    // --- Designer fields ---------------------------------------------------------------

    std::vector<MeshPart> parts;
    std::vector<MeshGroup> groups;

    /// Builds the vertex data of the parts now (see BuildMesh).
    [[nodiscard]] MeshData BuildMesh() const;
    /// The vertex data, built on first use and kept; call Rebuild after changing the parts.
    /// A mesh over kMaxMeshVertices is empty, with an error logged once.
    [[nodiscard]] const MeshData& mesh() const;
    /// Forgets the built data so the next mesh() builds it again.
    void Rebuild() { built_ = false; }

private:
    mutable MeshData cache_;
    mutable bool built_ = false;
};

}  // namespace engine
