// Rigid bodies on scene objects: which body a collider belongs to, dynamic poses written back
// to transforms, the knocked ball, and the kinematic dog against a dynamic body.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using engine::ForceMode;

TEST(Attachment, AColliderBelongsToTheNearestBodyInTheWorldOnItsObjectOrAbove) {
    PhysicsScene s;
    engine::physics::PhysicsWorld& w = s.physics.physicsWorld();
    GameObject& rig = s.Object("Rig", {0, 0, 0});
    GameObject& part = s.Object("Part", {0, 0, 1}, &rig);
    BoxCollider& box = s.Box(part, {1, 1, 1}, false);
    EXPECT_EQ(box.attachedRigidbody(), nullptr) << "no body anywhere: static";

    Rigidbody& rigBody = s.Body(rig, true);  // added after the collider, above it
    EXPECT_EQ(box.attachedRigidbody(), &rigBody);
    EXPECT_EQ(w.GetColliderBody(box.id()), rigBody.id());

    Rigidbody& own = s.Body(part, false);  // a nearer one
    EXPECT_EQ(box.attachedRigidbody(), &own);
    own.SetEnabled(false);  // out of the world: back to the rig's
    EXPECT_EQ(box.attachedRigidbody(), &rigBody);
    EXPECT_EQ(w.GetColliderBody(box.id()), rigBody.id());

    GameObject& elsewhere = s.Object("Elsewhere", {5, 0, 0});
    part.SetParent(&elsewhere);  // no body there
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
    EXPECT_TRUE(w.GetColliderBody(box.id()).IsNull());
    // It follows its new parent now, and no longer the old one.
    s.physics.SyncTransforms();
    elsewhere.transform().SetPosition({5, 0, 20});
    rig.transform().SetPosition({0, 7, 0});
    s.physics.SyncTransforms();
    EXPECT_FLOAT_EQ(box.bounds().min.z, 20.5f);
    EXPECT_FLOAT_EQ(box.bounds().min.y, -0.5f);
    rig.transform().SetPosition({0, 0, 0});
    elsewhere.transform().SetPosition({5, 0, 0});
    part.SetParent(&rig);
    EXPECT_EQ(box.attachedRigidbody(), &rigBody);

    rig.SetActive(false);  // takes both out
    EXPECT_FALSE(rigBody.IsInWorld());
    EXPECT_FALSE(box.IsInWorld());
    rig.SetActive(true);
    EXPECT_EQ(box.attachedRigidbody(), &rigBody);
    EXPECT_EQ(w.GetColliderBody(box.id()), rigBody.id());
}

TEST(Attachment, AChildColliderMovesAndIsSweptWithItsParentsKinematicBody) {
    // The body is on the rig, the box on a child 1 m ahead; only the rig is driven (60 m/s,
    // 1.2 m a step). The thin gate at z 7.6 is crossed by the box (front at z + 1.5) within
    // step 6 (z 6.0 → 7.2), reported by the sweep and exited in step 7.
    PhysicsScene s;
    GameObject& gate = s.Object("Gate", {0, 0, 7.6f});
    s.Box(gate, {3, 1, 0.1f}, true);
    GameObject& rig = s.Object("Rig", {0, 0, 0});
    s.Body(rig, true);
    s.Drive(rig, {0, 0, 0}, {0, 0, 60});
    GameObject& part = s.Object("Part", {0, 0, 1}, &rig);
    s.Box(part, {1, 1, 1}, false);
    s.Listen(part);
    s.Frames(12);
    EXPECT_EQ(s.contacts.lines(), Passage("Part", "Gate", 6, 7)) << Lines(s.contacts.lines());
}

TEST(Dynamics, DynamicPosesAreWrittenToTransformsAndSettingATransformTeleports) {
    PhysicsScene s;
    GameObject& ball = s.Object("Ball", {0, 10, 0});
    s.Sphere(ball, 0.5f, false);
    Rigidbody& body = s.Body(ball, false);
    s.Frames(12);  // 10 steps of falling
    const engine::physics::BodyPose pose = s.physics.physicsWorld().GetBodyPose(body.id());
    EXPECT_EQ(ball.transform().position(), pose.position);
    EXPECT_LT(pose.position.y, 10.0f - 0.5f * 9.81f * 0.2f * 0.2f + 0.01f);
    const glm::vec3 falling = body.velocity();
    EXPECT_NEAR(falling.y, -9.81f * 0.2f, 1e-4f);

    ball.transform().SetPosition({3, 20, 0});  // a teleport: the fall goes on from there
    s.Frames(1);                               // frame 13: no step
    EXPECT_EQ(ball.transform().position(), glm::vec3(3, 20, 0));
    s.Frames(1);  // step 11
    EXPECT_FLOAT_EQ(body.velocity().y, falling.y - 9.81f * 0.02f);
    EXPECT_FLOAT_EQ(ball.transform().position().y, 20.0f + body.velocity().y * 0.02f);
    EXPECT_FLOAT_EQ(ball.transform().position().x, 3.0f);
}

TEST(Dynamics, ABodyUnderATurnedParentSettlesAndSleeps) {
    // Thrown bones live under a parent object. Writing the world's poses into a child's local
    // transform and reading them back is not exact, so the system must never take its own
    // writes for moves: each would be a teleport that wakes the body, and it would never sleep.
    PhysicsScene s;
    GameObject& ground = s.Object("Ground", {0, -0.5f, 0});
    s.Box(ground, {40, 1, 40}, false);
    GameObject& trash = s.Object("Trash", {3.3f, 0.7f, -1.9f});
    trash.transform().SetRotation(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 3, 2))));
    GameObject& box = s.Object("Box", {0.2f, 1.0f, 0.3f}, &trash);
    s.Box(box, {0.5f, 0.5f, 0.5f}, false);
    Rigidbody& body = s.Body(box, false);
    body.SetDrag(0.5f);
    body.SetAngularDrag(0.5f);
    int frames = 0;
    while (!body.IsSleeping() && frames < 600) {
        s.Frames(1);
        ++frames;
    }
    ASSERT_TRUE(body.IsSleeping()) << "woken again and again";
    const engine::physics::BodyPose rest = s.physics.physicsWorld().GetBodyPose(body.id());
    EXPECT_NEAR(rest.position.y, 0.25f, 0.01f);
    EXPECT_NEAR(glm::distance(box.transform().position(), rest.position), 0.0f, 1e-5f);
    s.Frames(60);
    EXPECT_TRUE(body.IsSleeping());
}

TEST(Dynamics, KnockedBallTurnsSolidAndDynamicKeepsItsImpulsesRollsAndComesToRest) {
    // The game's ball: a trigger sphere on a kinematic body under a level object, hovering
    // 0.5 m over the ground. The dog's solid box (kinematic, z = 0.3k) reaches it in step 7
    // (frame 9); its handler detaches the ball, makes it solid and dynamic and knocks it with
    // an impulse and a torque impulse of (15, 0, 0), all in the same callback.
    PhysicsScene s;
    GameObject& ground = s.Object("Ground", {0, -0.5f, 0});
    s.Box(ground, {100, 1, 100}, false);
    GameObject& level = s.Object("Level", {0, 0, 0});
    GameObject& ball = s.Object("Ball", {0, 1, 3}, &level);
    ball.SetTag("Ball Obstacle");
    auto& ballCollider = s.Sphere(ball, 0.5f, true);
    Rigidbody& ballBody = s.Body(ball, true);
    ballBody.SetDrag(1.0f);
    ballBody.SetAngularDrag(1.0f);
    Listener& ballEars = s.Listen(ball);
    GameObject& dog = s.Object("Dog", {0, 1, 0});
    s.Box(dog, {1, 1, 1}, false);
    s.Body(dog, true);
    s.Drive(dog, {0, 1, 0}, {0, 0, 15});
    std::uint64_t knockedIn = 0;
    s.Listen(dog).onEnter = [&knockedIn](Listener& self, Collider& other) {
        if (!other.gameObject().CompareTag("Ball Obstacle")) return;
        knockedIn = self.world().frameCount();
        other.gameObject().SetParent(nullptr);
        other.SetIsTrigger(false);
        Rigidbody* body = other.attachedRigidbody();
        body->SetIsKinematic(false);
        body->AddForce({15, 0, 0}, ForceMode::Impulse);
        body->AddTorque({15, 0, 0}, ForceMode::Impulse);
    };

    s.Frames(9);
    EXPECT_EQ(knockedIn, 9u);
    EXPECT_EQ(ball.transform().position(), glm::vec3(0, 1, 3))
        << "nothing moves until the next step";
    s.Frames(1);  // step 8: the first dynamic one
    // 15 m/s from the impulse, less what friction against the dog's box (which now pushes
    // the solid ball along z) takes in this step; without the impulse it would be 0.
    EXPECT_GT(ballBody.velocity().x, 5.0f) << "the impulse was kept for it";
    EXPECT_GT(ball.transform().position().x, 0.1f);

    int frames = 0;
    while (!ballBody.IsSleeping() && frames < 2400) {
        s.Frames(1);
        ++frames;
    }
    ASSERT_TRUE(ballBody.IsSleeping()) << "never came to rest";
    const engine::physics::BodyPose rest = s.physics.physicsWorld().GetBodyPose(ballBody.id());
    EXPECT_EQ(ball.transform().position(), rest.position);
    EXPECT_EQ(ball.transform().rotation(), rest.rotation);
    EXPECT_GT(rest.position.x, 5.0f) << "knocked along +x";
    EXPECT_NEAR(rest.position.y, 0.5f, 0.01f) << "resting on the ground";
    EXPECT_LT(glm::dot(rest.rotation, glm::quat(1, 0, 0, 0)), 0.999f) << "it rolled";
    EXPECT_EQ(ball.parent(), nullptr);
    EXPECT_FALSE(ballCollider.isTrigger());
    EXPECT_FALSE(ballBody.isKinematic());
    // It landed once, and says so with the ground's side of the contact.
    std::size_t landings = 0;
    for (const Collision& c : ballEars.collisions) {
        if (c.gameObject != &ground) continue;
        ++landings;
        EXPECT_EQ(c.rigidbody, nullptr);
        EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f) << "from the ground up into the ball";
        EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
    }
    EXPECT_EQ(landings, 1u);
    EXPECT_TRUE(s.log.Errors().empty());
}

TEST(Dynamics, KinematicDogAgainstADynamicBodyBeginsOnceOnBothObjects) {
    // The dog's box (1 m, created first, z = 0.1k) drives into a floating sphere (r 0.5, its
    // back at z 2.54): 0.04 short after step 20, 0.06 into it after step 21 — the collision
    // begins in step 21 (frame 26), once, however long the dog keeps pushing.
    PhysicsScene s;
    GameObject& dog = s.Object("Dog", {0, 0, 0});
    BoxCollider& dogBox = s.Box(dog, {1, 1, 1}, false);
    Rigidbody& dogBody = s.Body(dog, true);
    s.Drive(dog, {0, 0, 0}, {0, 0, 5});
    Listener& dogA = s.Listen(dog, "Dog:A");
    s.Listen(dog, "Dog:B");
    GameObject& ball = s.Object("Ball", {0, 0, 3.04f});
    SphereCollider& ballSphere = s.Sphere(ball, 0.5f, false);
    Rigidbody& ballBody = s.Body(ball, false, false);
    Listener& ballC = s.Listen(ball, "Ball:C");
    s.Listen(ball, "Ball:D");
    s.Frames(72);  // 60 steps

    EXPECT_EQ(s.contacts.lines(),
              (std::vector<std::string>{
                  "26 Dog:A OnCollisionEnter Ball", "26 Dog:B OnCollisionEnter Ball",
                  "26 Ball:C OnCollisionEnter Dog", "26 Ball:D OnCollisionEnter Dog"}))
        << Lines(s.contacts.lines());
    ASSERT_EQ(dogA.collisions.size(), 1u);
    const Collision& ofBall = dogA.collisions[0];
    EXPECT_EQ(ofBall.collider, &ballSphere);
    EXPECT_EQ(ofBall.gameObject, &ball);
    EXPECT_EQ(ofBall.rigidbody, &ballBody);
    EXPECT_NEAR(ofBall.normal.z, -1.0f, 1e-5f) << "from the ball towards the dog";
    EXPECT_NEAR(ofBall.point.z, 2.57f, 1e-3f);
    ASSERT_EQ(ballC.collisions.size(), 1u);
    const Collision& ofDog = ballC.collisions[0];
    EXPECT_EQ(ofDog.collider, &dogBox);
    EXPECT_EQ(ofDog.rigidbody, &dogBody);
    EXPECT_NEAR(ofDog.normal.z, 1.0f, 1e-5f);
    EXPECT_EQ(ofDog.point, ofBall.point);
    // Pushed ahead of the box (front at z 6.5), its transform following.
    EXPECT_NEAR(ball.transform().position().z, 7.0f, 0.05f);
    EXPECT_NEAR(ballBody.velocity().z, 5.0f, 0.05f);
}

}  // namespace
}  // namespace physics_test
