// Procedural meshes: counts, normals, winding, bounds, placement and material slots.

#include "engine/graphics/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/support/log_capture.h"

namespace engine {
namespace {

/// Every triangle's own normal (from its corners, counter-clockwise) agrees with its vertex
/// normals, every normal is unit length and every index names a vertex.
void ExpectWellFormed(const MeshData& m) {
    // The sizes are checked first because the loops below use one index for positions and normals
    // alike.
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    // Whole triangles only, which keeps t + 2 inside the index list in the loop below.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-5f);
    // Indices are checked before any is used to look up a position.
    for (std::uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        const glm::vec3 face =
            glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // A triangle without area has a zero cross product, which cannot be normalised, so this
        // has to come before the dot product.
        ASSERT_GT(glm::length(face), 0.0f) << "triangle " << t / 3 << " has no area";
        for (std::uint32_t v : {a, b, c}) {
            // Only the sign is checked: on a smooth shape the vertex normals lean away from the
            // flat face, so they need not equal its normal.
            ASSERT_GT(glm::dot(glm::normalize(face), m.normals[v]), 0.0f)
                << "triangle " << t / 3 << " winds against its normals";
        }
    }
}

/// The unit shape's outward direction at a surface point, for checking normals point out.
glm::vec3 Outward(PrimitiveShape shape, const glm::vec3& p) {
    // For the torus, outward means away from the nearest point of the ring inside the tube, which
    // has radius 0.5 in the xz plane. At (0.65, 0, 0) that gives (0.15, 0, 0). At (0.35, 0, 0), on
    // the inner side, it gives (-0.15, 0, 0), which points into the hole.
    if (shape == PrimitiveShape::Torus) {
        const glm::vec2 flat(p.x, p.z);
        const glm::vec2 ring = 0.5f * glm::normalize(flat);
        return p - glm::vec3(ring.x, 0.0f, ring.y);
    }
    return p;  // convex shapes around the origin
}

TEST(MeshTest, PrimitivesHaveTheirCountsNormalsAndBounds) {
    struct Case {
        const char* why;
        PrimitiveShape shape;
        bool smooth;
        // Rows and columns have one vertex more than they have steps. The smooth sphere has (6 +
        // 1) * (12 + 1) = 91, and the capsule's 104 are 8 rows of 13.
        std::size_t vertices;
        // Three per triangle. The sphere has 6 bands of 12 quads, but the bands at the poles give
        // one triangle per segment instead of two: (6 * 24 - 2 * 12) * 3 = 360.
        std::size_t indices;
        glm::vec3 lo;
        glm::vec3 hi;
    };
    // Defaults: 12 segments, 6 rings, torus tube 0.15, capsule middle 1.
    const Case cases[] = {
        {"box: 6 faces of 4", PrimitiveShape::Box, true, 24, 36, glm::vec3(-0.5f), glm::vec3(0.5f)},
        {"sphere: 7 rows of 13, no triangles at the poles", PrimitiveShape::Sphere, true, 91, 360,
         glm::vec3(-0.5f), glm::vec3(0.5f)},
        {"cylinder: side rows and two caps", PrimitiveShape::Cylinder, true, 54, 144,
         glm::vec3(-0.5f), glm::vec3(0.5f)},
        {"capsule: two half spheres and the middle",
         PrimitiveShape::Capsule,
         true,
         104,
         432,
         {-0.5f, -1.0f, -0.5f},
         {0.5f, 1.0f, 0.5f}},
        // Six rings round the tube: its highest row is 60 degrees up.
        {"torus: 13 by 7",
         PrimitiveShape::Torus,
         true,
         91,
         432,
         {-0.65f, -0.15f * std::sin(glm::radians(60.0f)), -0.65f},
         {0.65f, 0.15f * std::sin(glm::radians(60.0f)), 0.65f}},
        {"cone: base ring, a tip per segment, base cap", PrimitiveShape::Cone, true, 39, 72,
         glm::vec3(-0.5f), glm::vec3(0.5f)},
        {"flat sphere: three vertices per triangle", PrimitiveShape::Sphere, false, 360, 360,
         glm::vec3(-0.5f), glm::vec3(0.5f)},
        {"flat cylinder", PrimitiveShape::Cylinder, false, 144, 144, glm::vec3(-0.5f),
         glm::vec3(0.5f)},
        {"flat box is the same box", PrimitiveShape::Box, false, 24, 36, glm::vec3(-0.5f),
         glm::vec3(0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MeshPart part;
        part.shape = c.shape;
        part.smooth = c.smooth;
        const MeshData m = BuildMesh({part});
        EXPECT_EQ(m.vertexCount(), c.vertices);
        EXPECT_EQ(m.indices.size(), c.indices);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m.boundsMin[axis], c.lo[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(m.boundsMax[axis], c.hi[axis], 1e-5f) << "axis " << axis;
        }
        ExpectWellFormed(m);
        for (std::size_t v = 0; v < m.vertexCount(); ++v) {
            // The check before this one shows only that normals and winding agree, which a shape
            // turned wholly inside out would also pass. This one ties the normals to the real
            // outside.
            ASSERT_GT(glm::dot(m.normals[v], Outward(c.shape, m.positions[v])), 0.0f)
                << "vertex " << v << " faces inwards";
        }
        // The part keeps its default slot, so a single submesh has to cover every index.
        ASSERT_EQ(m.submeshes.size(), 1u);
        EXPECT_EQ(m.submeshes[0].indexCount, m.indices.size());
    }
}

TEST(MeshTest, SmoothSphereNormalsPointFromTheCentre) {
    MeshPart part;
    part.shape = PrimitiveShape::Sphere;
    part.segments = 16;
    part.rings = 9;
    const MeshData m = BuildMesh({part});
    for (std::size_t v = 0; v < m.vertexCount(); ++v) {
        // The sphere is centred on the origin, so a vertex's direction from there is also its
        // normal.
        const glm::vec3 expected = glm::normalize(m.positions[v]);
        ASSERT_NEAR(glm::distance(m.normals[v], expected), 0.0f, 1e-5f) << "vertex " << v;
        ASSERT_NEAR(glm::length(m.positions[v]), 0.5f, 1e-5f);
    }
}

TEST(MeshTest, PlacementMovesTurnsAndScalesAPart) {
    // A box stretched along x, then turned a quarter about y (x becomes -z), then raised.
    MeshPart box;
    box.scale = {2.0f, 1.0f, 1.0f};
    box.rotation = {0.0f, 90.0f, 0.0f};
    box.offset = {0.0f, 1.0f, 0.0f};
    const MeshData m = BuildMesh({box});
    // Scale comes first, then rotation, then offset. The half sizes (1, 0.5, 0.5) become (0.5,
    // 0.5, 1) after the quarter turn, and the lift moves y to 0.5..1.5. Turning before scaling
    // would leave the long side on x.
    EXPECT_NEAR(m.boundsMin.x, -0.5f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.x, 0.5f, 1e-5f);
    EXPECT_NEAR(m.boundsMin.y, 0.5f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.y, 1.5f, 1e-5f);
    EXPECT_NEAR(m.boundsMin.z, -1.0f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.z, 1.0f, 1e-5f);
    ExpectWellFormed(m);

    // An ellipsoid: normals of a squashed sphere stay square to its surface, whose normal at
    // (x, y, z) points along (x / a², y / b², z / c²).
    MeshPart egg;
    egg.shape = PrimitiveShape::Sphere;
    egg.scale = {1.0f, 3.0f, 0.5f};
    const MeshData e = BuildMesh({egg});
    ExpectWellFormed(e);
    // The unit sphere has radius 0.5, so the half axes are (0.5, 1.5, 0.25).
    const glm::vec3 axes = 0.5f * egg.scale;
    for (std::size_t v = 0; v < e.vertexCount(); ++v) {
        // Dividing by the squared axes gives the direction the surface faces. Normals merely
        // scaled along with the positions would lean towards the long axis and fail here.
        const glm::vec3 expected = glm::normalize(e.positions[v] / (axes * axes));
        ASSERT_NEAR(glm::distance(e.normals[v], expected), 0.0f, 1e-4f) << "vertex " << v;
    }

    // A mirrored part still winds outwards.
    MeshPart mirrored;
    mirrored.shape = PrimitiveShape::Cone;
    // One negative scale turns every triangle's winding round, so the builder has to reverse the
    // corner order to keep the faces outward. The smooth and the faceted form are both checked.
    mirrored.scale = {-1.0f, 1.0f, 1.0f};
    ExpectWellFormed(BuildMesh({mirrored}));
    mirrored.smooth = false;
    ExpectWellFormed(BuildMesh({mirrored}));
}

TEST(MeshTest, TrianglesAreGroupedByMaterialSlot) {
    MeshPart body;  // slot 1
    body.shape = PrimitiveShape::Capsule;
    body.materialSlot = 1;
    MeshPart collar;  // slot 0
    collar.shape = PrimitiveShape::Torus;
    // The copy takes over the slot as well as the shape, so only the shape and offset need
    // changing.
    MeshPart paw = body;  // slot 1 again
    paw.shape = PrimitiveShape::Sphere;
    paw.offset = {0.0f, -1.0f, 0.0f};

    // The parts are passed with slot 1 first, so the submeshes can come out right only if they are
    // ordered by slot and not by part.
    const MeshData m = BuildMesh({body, collar, paw});
    ExpectWellFormed(m);
    ASSERT_EQ(m.submeshes.size(), 2u);
    EXPECT_EQ(m.submeshes[0].materialSlot, 0);
    EXPECT_EQ(m.submeshes[0].indexStart, 0u);
    EXPECT_EQ(m.submeshes[0].indexCount, 432u) << "the torus";
    EXPECT_EQ(m.submeshes[1].materialSlot, 1);
    EXPECT_EQ(m.submeshes[1].indexStart, 432u);
    EXPECT_EQ(m.submeshes[1].indexCount, 432u + 360u) << "the capsule and the sphere";
    EXPECT_EQ(m.indices.size(), 432u + 432u + 360u);
    // The torus's vertices come after the capsule's; its triangles use only those.
    for (std::uint32_t k = 0; k < m.submeshes[0].indexCount; ++k) {
        // Grouping reorders the indices but not the vertices, which stay in part order: the
        // capsule has 0 to 103, the torus 104 to 194 and the sphere those from 195.
        ASSERT_GE(m.indices[k], 104u);
        ASSERT_LT(m.indices[k], 104u + 91u);
    }
}

TEST(MeshTest, GroupsPlaceAndRepeatTheirParts) {
    // A fence: three posts two units apart, the whole group lifted by one.
    MeshGroup fence;
    fence.offset = {0.0f, 1.0f, 0.0f};
    fence.count = 3;
    fence.step = {0.0f, 0.0f, 2.0f};
    MeshPart post;
    post.scale = {0.2f, 1.0f, 0.2f};
    post.materialSlot = 2;
    fence.parts = {post};
    MeshPart ground;
    ground.scale = {1.0f, 0.1f, 1.0f};

    const MeshData m = BuildMesh({ground}, {fence});
    ExpectWellFormed(m);
    // One ground box and three posts, each with 24 vertices of its own.
    EXPECT_EQ(m.vertexCount(), 4u * 24u);
    EXPECT_NEAR(m.boundsMin.z, -0.5f, 1e-5f);
    // The posts stand at z = 0, 2 and 4 and reach 0.1 to either side, so the last ends at 4.1. The
    // ground gives the lower bound of -0.5.
    EXPECT_NEAR(m.boundsMax.z, 4.1f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.y, 1.5f, 1e-5f);
    ASSERT_EQ(m.submeshes.size(), 2u);
    // Nothing uses slot 1, so it gets no submesh. A submesh's position in the list is therefore
    // not its slot number.
    EXPECT_EQ(m.submeshes[1].materialSlot, 2);
    EXPECT_EQ(m.submeshes[1].indexCount, 3u * 36u);
}

TEST(MeshTest, DetailIsKeptInRange) {
    // Too few segments or rings still make a closed, well-formed shape.
    for (PrimitiveShape shape :
         {PrimitiveShape::Sphere, PrimitiveShape::Cylinder, PrimitiveShape::Capsule,
          PrimitiveShape::Torus, PrimitiveShape::Cone}) {
        SCOPED_TRACE(static_cast<int>(shape));
        MeshPart part;
        part.shape = shape;
        part.segments = 0;
        part.rings = -4;
        const MeshData m = BuildMesh({part});
        // An empty mesh would pass the checks below, since their loops would have nothing to
        // visit.
        EXPECT_GT(m.triangleCount(), 0u);
        ExpectWellFormed(m);
    }
    MeshPart flat;
    flat.scale = {1.0f, 0.0f, 1.0f};
    EXPECT_EQ(BuildMesh({flat}).vertexCount(), 0u) << "a part squashed flat draws nothing";
}

TEST(MeshTest, AnAssetBuildsOnceUntilRebuilt) {
    MeshAsset asset;
    asset.parts = {MeshPart{}};
    // This pointer is read only before Rebuild, because the mesh it points to may be replaced by
    // then.
    const MeshData* first = &asset.mesh();
    EXPECT_EQ(first->vertexCount(), 24u);
    asset.parts.push_back(MeshPart{});
    EXPECT_EQ(asset.mesh().vertexCount(), 24u) << "kept until Rebuild";
    asset.Rebuild();
    EXPECT_EQ(asset.mesh().vertexCount(), 48u);
}

TEST(MeshTest, TheVertexCountIsKnownBeforeBuilding) {
    // Every shape, smooth and faceted, at its default detail and at the most: the count is
    // what building makes, or more where faceting drops triangles without area (a pole).
    for (PrimitiveShape shape :
         {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Cylinder,
          PrimitiveShape::Capsule, PrimitiveShape::Torus, PrimitiveShape::Cone}) {
        for (bool smooth : {true, false}) {
            // Below the least detail, the default, the most and far beyond it. Counting has to
            // limit the detail just as building does, or the two would differ at the ends.
            for (int detail : {0, 12, MeshPart::kMaxSegments, 100000}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(shape)) +
                             (smooth ? " smooth " : " flat ") + std::to_string(detail));
                MeshPart part;
                part.shape = shape;
                part.smooth = smooth;
                part.segments = detail;
                part.rings = detail / 2;
                const std::uint64_t counted = MeshVertexCount({part});
                const std::size_t built = BuildMesh({part}).vertexCount();
                if (smooth || shape == PrimitiveShape::Box) {
                    EXPECT_EQ(built, counted);
                } else {
                    EXPECT_LE(built, counted);
                    // Counting may be too high but not wildly so. The default faceted sphere
                    // builds 360 vertices where a grid with no triangles dropped would have 6 * 24
                    // * 3 = 432.
                    EXPECT_GE(built, counted / 2);
                }
            }
        }
    }
}

TEST(MeshTest, CountsThatWouldSizeMemoryByTheBillionAreBounded) {
    MeshPart box;
    MeshPart sphere;
    sphere.shape = PrimitiveShape::Sphere;
    sphere.segments = MeshPart::kMaxSegments;
    sphere.rings = MeshPart::kMaxRings;
    MeshGroup fence;
    fence.count = 2000000000;
    fence.step = {0.0f, 0.0f, 2.0f};
    fence.parts = {box};
    // The count of two thousand million is cut to 1000, which gives 24000 vertices and stays under
    // the limit for one mesh.
    EXPECT_EQ(BuildMesh({}, {fence}).vertexCount(), MeshGroup::kMaxCount * 24u)
        << "a group repeats at most kMaxCount times";

    MeshGroup balls = fence;
    balls.parts = {sphere};
    // 1000 repeats of a sphere with 65 rows of 65 make 4225000 vertices. The number is worked out
    // without building any of them.
    EXPECT_EQ(MeshVertexCount({}, {balls}), 1000u * 65u * 65u);
    EXPECT_EQ(BuildMesh({}, {balls}).vertexCount(), 0u) << "over the limit: nothing is built";
    // The parts and the groups together make 4229225000 vertices, more than a signed 32-bit number
    // can hold, so the sum has to be kept in a wider or unsigned type.
    EXPECT_EQ(
        MeshVertexCount(std::vector<MeshPart>(1000, sphere), std::vector<MeshGroup>(1000, balls)),
        1000u * 4225u + 1000u * 1000u * 4225u);

    // Built by an asset, the refusal is logged once, naming it.
    test::LogCapture log;
    World world;
    MeshAsset& asset = world.CreateAsset<MeshAsset>("meshes/Balls");
    asset.groups = {balls};
    EXPECT_EQ(asset.mesh().vertexCount(), 0u);
    // The second call must return the kept empty mesh and not try again, or the error would be
    // logged twice.
    EXPECT_EQ(asset.mesh().vertexCount(), 0u);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                "The mesh \"meshes/Balls\" would have 4225000 vertices, more than "
                                "the 65536 a mesh may have; it draws nothing"});
}

}  // namespace
}  // namespace engine
