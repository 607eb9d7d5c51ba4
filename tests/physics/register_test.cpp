// The physics types in designer data: every collider and body field read from a template, and
// copies of it that each get their own place in the physics world.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/response_list.h"

#include "engine/data/content.h"
#include "engine/data/file_source.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

using engine::CapsuleCollider;
using engine::CapsuleDirection;
using engine::data::Content;
using engine::data::MemoryFileSource;
using engine::data::TypeRegistry;

/// Calls what designers bound to `onHit`.
class Switchboard : public Component {
public:
    engine::ResponseList<> onHit;
};

TEST(Registration, TemplatesSetEveryFieldAndEachCopyHasItsOwnColliders) {
    // Both registrations have to come before the load, because the template names its component
    // types and fields only as strings. Switchboard belongs to this test, so it is registered by
    // hand, and the member pointer ties the JSON key "onHit" to its list.
    engine::RegisterAllEngineTypes(TypeRegistry::Get());
    TypeRegistry::Get().Component<Switchboard>("Switchboard").Field("onHit", &Switchboard::onHit);
    PhysicsScene s;
    auto files = std::make_shared<MemoryFileSource>();
    // The three bound operations each flip a value set in this same file: the box starts disabled
    // and is enabled, the sphere starts as a trigger and turns solid, the body starts dynamic and
    // turns kinematic. The checks after the invoke therefore cannot pass on the loaded state
    // alone.
    files->Add("templates/Ball.json", R"({"name": "Ball", "components": [
        {"type": "SphereCollider", "isTrigger": true, "center": [0, 0.5, 0], "radius": 0.4,
         "layer": 2, "material": {"friction": 0.3, "restitution": 0.1}},
        {"type": "Rigidbody", "isKinematic": false, "mass": 2, "useGravity": false,
         "velocity": [1, 2, 3], "angularVelocity": [0, 1, 0], "drag": 0.5, "angularDrag": 0.7},
        {"type": "Switchboard", "onHit": [
          {"target": "Ball/Band:BoxCollider", "operation": "BoxCollider.SetEnabled", "argument": true},
          {"target": "Ball", "operation": "Collider.SetIsTrigger", "argument": false},
          {"target": "Ball", "operation": "Rigidbody.SetIsKinematic", "argument": true}]}],
      "children": [{"name": "Band", "components": [
        {"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 0.2, 1], "enabled": false},
        {"type": "CapsuleCollider", "radius": 0.2, "height": 1.5, "direction": "Z"}]}]})");
    Content& content = Content::Attach(s.world, files);
    engine::Result<GameObject*> loaded = content.LoadTemplate("templates/Ball");
    ASSERT_TRUE(loaded) << loaded.error();
    // A successful load is not enough for this test: anything noted in the diagnostics fails it
    // too.
    EXPECT_TRUE(content.diagnostics().empty());
    const GameObject& original = *loaded.value();
    EXPECT_FALSE(original.GetComponent<Collider>()->IsInWorld()) << "templates never run";

    const glm::quat still(1, 0, 0, 0);
    GameObject& a = s.world.Instantiate(original, {0, 0, 0}, still);
    GameObject& b = s.world.Instantiate(original, {5, 0, 0}, still);
    // Reading through the physics world shows that a value reached the simulation, where the
    // component getters only show what the component holds.
    const engine::physics::PhysicsWorld& w = s.physics.physicsWorld();

    auto* sphere = a.GetComponent<SphereCollider>();
    EXPECT_TRUE(sphere->isTrigger());
    EXPECT_EQ(sphere->center(), glm::vec3(0, 0.5f, 0));
    EXPECT_FLOAT_EQ(sphere->radius(), 0.4f);
    EXPECT_EQ(sphere->layer(), 2);
    EXPECT_FLOAT_EQ(sphere->material().friction, 0.3f);
    EXPECT_FLOAT_EQ(sphere->material().restitution, 0.1f);
    EXPECT_TRUE(w.IsTrigger(sphere->id()));
    // The lowest point of the sphere is the object's y plus the centre offset less the radius: 0 +
    // 0.5 - 0.4 = 0.1.
    EXPECT_FLOAT_EQ(w.GetBounds(sphere->id()).min.y, 0.1f);

    auto* body = a.GetComponent<Rigidbody>();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FLOAT_EQ(body->mass(), 2.0f);
    EXPECT_FALSE(body->useGravity());
    // No frame is advanced in this test, so gravity, drag and contacts have had no chance to alter
    // the velocities read from the file.
    EXPECT_EQ(body->velocity(), glm::vec3(1, 2, 3));
    EXPECT_EQ(body->angularVelocity(), glm::vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(body->drag(), 0.5f);
    EXPECT_FLOAT_EQ(body->angularDrag(), 0.7f);

    const GameObject& band = *a.FindChild("Band");
    auto* box = band.GetComponent<BoxCollider>();
    EXPECT_EQ(box->size(), glm::vec3(1, 0.2f, 1));
    EXPECT_EQ(box->center(), glm::vec3(0, 1, 0));
    EXPECT_FALSE(box->IsInWorld()) << "disabled in the file";
    auto* capsule = band.GetComponent<CapsuleCollider>();
    EXPECT_EQ(capsule->direction(), CapsuleDirection::Z);
    // The world holds the direction as an axis index, so Z must arrive as 2.
    EXPECT_EQ(w.GetShape(capsule->id()).axis, 2);
    EXPECT_FLOAT_EQ(w.GetShape(capsule->id()).height, 1.5f);
    // Band has no body of its own, so the capsule must find the one on its parent, and it must be
    // the body of this copy.
    EXPECT_EQ(capsule->attachedRigidbody(), body) << "the child's capsule is on the ball's body";

    // The second copy: its own colliders and body, where it was put.
    auto* sphereB = b.GetComponent<SphereCollider>();
    EXPECT_NE(sphereB->id(), sphere->id());
    EXPECT_NE(b.GetComponent<Rigidbody>()->id(), body->id());
    // Copy b was placed at x 5 and the sphere has no x offset, so its left edge is 5 - 0.4 = 4.6.
    EXPECT_FLOAT_EQ(w.GetBounds(sphereB->id()).min.x, 4.6f);

    // The switches designers bind in response lists.
    a.GetComponent<Switchboard>()->onHit.Invoke();
    // The targets are written as paths from the template's root, yet they must resolve to the
    // objects of the copy whose list is invoked.
    EXPECT_TRUE(box->IsInWorld());
    EXPECT_FALSE(w.IsTrigger(sphere->id()));
    EXPECT_TRUE(w.IsKinematic(body->id()));
    EXPECT_TRUE(w.IsTrigger(sphereB->id())) << "the other copy's are its own";
}

}  // namespace
}  // namespace physics_test
