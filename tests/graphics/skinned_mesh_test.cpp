// Skinning between two bones along z: the weights, the rest pose and the bent pose.

#include "engine/graphics/skinned_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

TEST(SkinWeightsTest, WeightsBlendByZBetweenTheBones) {
    struct Case {
        float z;
        float front;  // the front bone's weight
    };
    const Case cases[] = {{-2.0f, 0.0f},  {-0.5f, 0.0f}, {0.0f, 0.5f},
                          {0.25f, 0.75f}, {0.5f, 1.0f},  {3.0f, 1.0f}};
    MeshData mesh;
    for (const Case& c : cases) mesh.positions.push_back({7.0f, -1.0f, c.z});
    const std::vector<BoneWeights> w = WeightsAlongZ(mesh, -0.5f, 0.5f, 0, 1);
    ASSERT_EQ(w.size(), mesh.positions.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        SCOPED_TRACE("z = " + std::to_string(cases[i].z));
        EXPECT_EQ(w[i].bones[0], 0);
        EXPECT_EQ(w[i].bones[1], 1);
        EXPECT_FLOAT_EQ(w[i].weights[1], cases[i].front);
        EXPECT_FLOAT_EQ(w[i].weights[0] + w[i].weights[1], 1.0f);
        EXPECT_EQ(w[i].weights[2] + w[i].weights[3], 0.0f);
    }

    // Bones at the same z: a hard split there.
    const std::vector<BoneWeights> split = WeightsAlongZ(mesh, 0.0f, 0.0f);
    EXPECT_EQ(split[1].weights[1], 0.0f);
    EXPECT_EQ(split[2].weights[1], 1.0f);
}

/// The dog's body: a capsule along z hanging from a rear and a front point, children of the
/// body at z = -0.5 and +0.5.
class SkinnedBodyTest : public ::testing::Test {
protected:
    SkinnedBodyTest() {
        Log::SetConsoleEnabled(false);
        MeshPart capsule;
        capsule.shape = PrimitiveShape::Capsule;
        capsule.rotation = {90.0f, 0.0f, 0.0f};  // its axis along z
        capsule.scale = {1.0f, 0.5f, 1.0f};      // z from -0.5 to 0.5 (after the turn)
        capsule.length = 1.0f;
        bodyMesh.parts = {capsule};

        body.transform().SetPosition({0.0f, 0.5f, 10.0f});
        // The stretch also applies to the child points: their local z of -0.5 and 0.5 puts them at
        // world z 8.5 and 11.5.
        body.transform().SetLocalScale({1.0f, 1.0f, 3.0f});  // the dog's length
        rear.transform().SetLocalPosition({0.0f, 0.0f, -0.5f});
        front.transform().SetLocalPosition({0.0f, 0.0f, 0.5f});
        skin = body.AddComponent<SkinnedMeshRenderer>();
        skin->mesh = &bodyMesh;
        skin->bones = {&rear, &front};
        // Comes after the points are placed, because the weights and the rest pose follow from
        // where the bones stand at this moment.
        skin->Bind();
    }
    ~SkinnedBodyTest() override { Log::SetConsoleEnabled(true); }

    const MeshData& rest() const { return bodyMesh.mesh(); }

    World world;
    MeshAsset& bodyMesh = world.CreateAsset<MeshAsset>("meshes/DogBody");
    GameObject& body = world.CreateObject("Body");
    GameObject& rear = world.CreateObject("RearPoint", &body);
    GameObject& front = world.CreateObject("FrontPoint", &body);
    SkinnedMeshRenderer* skin = nullptr;
};

TEST_F(SkinnedBodyTest, BindingWeighsTheMeshBetweenTheTwoPoints) {
    ASSERT_TRUE(skin->bound());
    const Skin& s = skin->skin();
    ASSERT_EQ(s.weights.size(), rest().vertexCount());
    ASSERT_EQ(s.bindPoses.size(), 2u);
    for (std::size_t v = 0; v < rest().vertexCount(); ++v) {
        const float z = rest().positions[v].z;
        // The rear bone's z is subtracted and the result divided by the distance between the
        // bones, which is 1. A vertex at z 0.2 gets a front weight of 0.7.
        const float expected = std::clamp((z + 0.5f) / 1.0f, 0.0f, 1.0f);
        ASSERT_NEAR(s.weights[v].weights[1], expected, 1e-5f) << "vertex " << v;
    }
    // The mesh ends exactly at the bones, so its tail has a front weight of 0 and its nose 1. The
    // bending test relies on both.
    EXPECT_NEAR(rest().boundsMin.z, -0.5f, 1e-5f);
    EXPECT_NEAR(rest().boundsMax.z, 0.5f, 1e-5f);
}

TEST_F(SkinnedBodyTest, TheRestPoseHoldsWhereverTheBodyGoes) {
    // Moving, turning and stretching the body carries its bones along: nothing bends.
    body.transform().SetPosition({3.0f, 1.0f, 42.0f});
    body.transform().SetRotation(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 0))));
    body.transform().SetLocalScale({1.0f, 1.0f, 5.0f});
    // The result is in the body's space, so the new position, turn and stretch must cancel out and
    // leave the rest vertices.
    const MeshData& bent = skin->SkinnedMesh();
    ASSERT_EQ(bent.vertexCount(), rest().vertexCount());
    EXPECT_EQ(bent.indices, rest().indices);
    for (std::size_t v = 0; v < bent.vertexCount(); ++v) {
        ASSERT_NEAR(glm::distance(bent.positions[v], rest().positions[v]), 0.0f, 1e-4f);
        ASSERT_NEAR(glm::distance(bent.normals[v], rest().normals[v]), 0.0f, 1e-4f);
    }
}

TEST_F(SkinnedBodyTest, MovingTheFrontPointSidewaysBendsTheBody) {
    // The forward rig pulls the front point one unit to the right (world x), as the position
    // constraint does.
    const glm::vec3 at = front.transform().position();
    // The move is made in world space. The body is not turned and its x scale is 1, so one world
    // unit along x is also one unit in the body's space.
    front.transform().SetPosition(at + glm::vec3(1.0f, 0.0f, 0.0f));
    const MeshData& bent = skin->SkinnedMesh();
    for (std::size_t v = 0; v < bent.vertexCount(); ++v) {
        const glm::vec3 p = rest().positions[v];
        // The share of the one-unit move this vertex takes: at z 0.2 it shifts by 0.7, at the rear
        // end by nothing.
        const float t = std::clamp(p.z + 0.5f, 0.0f, 1.0f);
        SCOPED_TRACE("vertex " + std::to_string(v) + " at z " + std::to_string(p.z));
        // In the body's space (its x scale is 1) the shift is the front weight's share.
        ASSERT_NEAR(bent.positions[v].x - p.x, t, 1e-4f);
        ASSERT_NEAR(bent.positions[v].y, p.y, 1e-4f);
        ASSERT_NEAR(bent.positions[v].z, p.z, 1e-4f);
        ASSERT_NEAR(glm::length(bent.normals[v]), 1.0f, 1e-4f);
    }
    // In the world the nose has moved the full unit, the tail end not at all.
    std::size_t nose = 0;
    // Both searches start at vertex 0 and compare strictly, so of several vertices at the same
    // extreme z the first is kept.
    std::size_t tail = 0;
    for (std::size_t v = 0; v < bent.vertexCount(); ++v) {
        if (rest().positions[v].z > rest().positions[nose].z) nose = v;
        if (rest().positions[v].z < rest().positions[tail].z) tail = v;
    }
    const glm::mat4 toWorld = body.transform().LocalToWorld();
    // Takes both versions of a vertex to world space and returns their difference, which leaves
    // only what the bending added.
    auto moved = [&](std::size_t v) {
        return glm::vec3(toWorld * glm::vec4(bent.positions[v], 1.0f)) -
               glm::vec3(toWorld * glm::vec4(rest().positions[v], 1.0f));
    };
    EXPECT_NEAR(glm::distance(moved(nose), glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(moved(tail)), 0.0f, 1e-4f);
}

TEST_F(SkinnedBodyTest, AMissingBoneLeavesItsShareWhereItWas) {
    // The surviving bone is moved so that the two shares can be told apart: a vertex at z 0.25 has
    // a rear share of 0.25 and shifts by just that much.
    rear.transform().SetPosition(rear.transform().position() + glm::vec3(1.0f, 0.0f, 0.0f));
    world.Destroy(front);
    // One step carries out the destruction, after which the slot of the front bone reads as empty
    // while the list keeps its place for it.
    HeadlessDriver(world).Step();
    ASSERT_FALSE(skin->bones[1]);
    const MeshData& bent = skin->SkinnedMesh();
    for (std::size_t v = 0; v < bent.vertexCount(); ++v) {
        const float rearShare = 1.0f - std::clamp(rest().positions[v].z + 0.5f, 0.0f, 1.0f);
        ASSERT_NEAR(bent.positions[v].x - rest().positions[v].x, rearShare, 1e-4f);
    }
}

// Instantiation has to redirect the bone list from the template's child to the copy's child, and
// bind the copy within the call, since no step runs before bound() is checked.
TEST_F(SkinnedBodyTest, AwakeBindsAnInstantiatedCopy) {
    GameObject& original = world.CreateTemplate("Dog");
    GameObject& point = world.CreateTemplate("Point", &original);
    point.transform().SetLocalPosition({0.0f, 0.0f, 0.5f});
    auto* templateSkin = original.AddComponent<SkinnedMeshRenderer>();
    templateSkin->mesh = &bodyMesh;
    templateSkin->bones = {&point};
    EXPECT_FALSE(templateSkin->bound()) << "a template never runs";

    GameObject& copy = world.Instantiate(original);
    auto* copySkin = copy.GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(copySkin, nullptr);
    EXPECT_TRUE(copySkin->bound());
    ASSERT_EQ(copySkin->bones.size(), 1u);
    EXPECT_EQ(copySkin->bones[0], copy.FindChild("Point")) << "bones point into the copy";

    // Moved after binding, so the two units in y count as a deformation. With a single bone each
    // vertex has full weight and rises by the whole amount.
    copy.FindChild("Point")->transform().SetLocalPosition({0.0f, 2.0f, 0.5f});
    const MeshData& lifted = copySkin->SkinnedMesh();
    for (std::size_t v = 0; v < lifted.vertexCount(); ++v) {
        ASSERT_NEAR(lifted.positions[v].y - rest().positions[v].y, 2.0f, 1e-4f)
            << "one bone holds every vertex";
    }
}

// A renderer on a child of the body, skinned in the body's space: the child's own scale
// fattens the rest pose before the bones bend it, so the bulge stays on the bent body's axis
// however far the bones have moved aside; by default (the child's own space) the bones undo it.
TEST_F(SkinnedBodyTest, InTheParentsSkinSpaceTheRenderersOwnScaleFattensTheBentBody) {
    GameObject& visual = world.CreateObject("Visual", &body);
    auto* coat = visual.AddComponent<SkinnedMeshRenderer>();
    coat->mesh = &bodyMesh;
    coat->bones = {&rear, &front};
    coat->skinSpace = &body;
    coat->Bind();
    auto* plain = world.CreateObject("Plain", &body).AddComponent<SkinnedMeshRenderer>();
    plain->mesh = &bodyMesh;
    plain->bones = {&rear, &front};
    plain->Bind();

    body.transform().SetLocalScale({1.0f, 1.0f, 6.0f});  // a long dog
    // Both points far aside (the rigs steer the body's ends, not its object), the front more.
    rear.transform().SetPosition(rear.transform().position() + glm::vec3(3.0f, 0.0f, 0.0f));
    front.transform().SetPosition(front.transform().position() + glm::vec3(4.0f, 0.0f, 0.0f));
    const glm::mat4 bodyToWorld = body.transform().LocalToWorld();
    auto drawn = [](const SkinnedMeshRenderer& r, const MeshData& mesh, std::size_t v) {
        return glm::vec3(r.gameObject().transform().LocalToWorld() *
                         glm::vec4(mesh.positions[v], 1.0f));
    };
    const MeshData atRest = coat->SkinnedMesh();
    const MeshData bentByBody = skin->SkinnedMesh();
    for (std::size_t v = 0; v < atRest.vertexCount(); ++v) {
        ASSERT_NEAR(
            glm::distance(drawn(*coat, atRest, v),
                          glm::vec3(bodyToWorld * glm::vec4(bentByBody.positions[v], 1.0f))),
            0.0f, 1e-3f)
            << "at rest the child draws what the body would, vertex " << v;
    }

    // The middle of the drawn x extent.
    auto middleX = [&](const SkinnedMeshRenderer& r, const MeshData& mesh) {
        float lo = 1e9f, hi = -1e9f;
        for (std::size_t v = 0; v < mesh.vertexCount(); ++v) {
            lo = std::min(lo, drawn(r, mesh, v).x);
            hi = std::max(hi, drawn(r, mesh, v).x);
        }
        return 0.5f * (lo + hi);
    };
    const float restMiddle = middleX(*coat, atRest);

    const glm::vec3 bump(1.3f, 1.3f, 1.0f);
    visual.transform().SetLocalScale(bump);
    plain->gameObject().transform().SetLocalScale(bump);
    const MeshData& fat = coat->SkinnedMesh();
    const MeshData& undone = plain->SkinnedMesh();
    const std::span<const glm::mat4> bodyBones = skin->BoneMatrices();
    const Skin& weights = skin->skin();
    for (std::size_t v = 0; v < fat.vertexCount(); ++v) {
        SCOPED_TRACE("vertex " + std::to_string(v));
        // The rest vertex scaled about the body's axis, then bent as the body bends.
        const glm::vec4 scaled(rest().positions[v] * bump, 1.0f);
        glm::vec3 expected(0.0f);
        for (int k = 0; k < 2; ++k) {
            const BoneWeights& w = weights.weights[v];
            expected += w.weights[k] * glm::vec3(bodyToWorld * bodyBones[w.bones[k]] * scaled);
        }
        ASSERT_NEAR(glm::distance(drawn(*coat, fat, v), expected), 0.0f, 1e-3f);
        ASSERT_NEAR(
            glm::distance(drawn(*plain, undone, v),
                          glm::vec3(bodyToWorld * glm::vec4(bentByBody.positions[v], 1.0f))),
            0.0f, 1e-3f)
            << "undone in its own space";
    }
    EXPECT_NEAR(middleX(*coat, fat), restMiddle, 1e-3f)
        << "the bulge stays centred on the bent body";
}

}  // namespace
}  // namespace engine
