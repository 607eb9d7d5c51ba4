// Virtual cameras: which one is live, following with offset and damping, clearing the follow
// target, looking at a point, and a framing that widens with the subject's extent.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera/camera_system.h"
#include "tests/camera/camera_fixture.h"
#include "tests/support/engine_world.h"

namespace engine::test {
namespace {

// Runs virtual cameras through whole frames and compares the brain's pose and the camera
// transforms with positions worked out by hand. Most tests share the fixture's world, brain and
// error log; the damping test builds its own world because it needs a chosen frame time. A test
// changes cameras or targets first and then steps, since the results are read from finished
// frames. The expected numbers come from the follow target's position plus the offset, with any
// damping error still left added.
TEST_F(CameraTest, LiveCameraIsTheMostRecentlyEnabledOneStillEnabled) {
    brain->blendTime = 0.0f;  // cuts, so the pose shows the live camera at once
    VirtualCamera* a = AddCamera("A", {1.0f, 0.0f, 0.0f});
    // B and C start switched off, so that A alone is enabled in the first row. The three x
    // positions differ, which lets the pose tell which camera supplied it.
    VirtualCamera* b = AddCamera("B", {2.0f, 0.0f, 0.0f}, false);
    VirtualCamera* c = AddCamera("C", {3.0f, 0.0f, 0.0f}, false);
    GameObject& ao = a->gameObject();
    GameObject& bo = b->gameObject();
    GameObject& co = c->gameObject();

    struct Row {
        const char* what;
        // Runs once, just before the row's single frame.
        std::function<void()> act;
        VirtualCamera* live;
        float poseX;  // the brain's pose: the live camera's, or the last one held
    };
    // The rows are one continuous story: each starts from the state the row before left, so they
    // cannot be reordered or run alone. After the third row the order of enabling is A, B, C;
    // switching C off leaves B, and switching B off leaves A.
    const std::vector<Row> rows = {
        {"the only enabled camera is live", [] {}, a, 1.0f},
        {"activating a camera makes it live", [&] { bo.SetActive(true); }, b, 2.0f},
        {"the newest of three", [&] { co.SetActive(true); }, c, 3.0f},
        {"deactivating the live one falls back to the previous", [&] { co.SetActive(false); }, b,
         2.0f},
        {"and again, down to the first", [&] { bo.SetActive(false); }, a, 1.0f},
        {"reactivated, a camera is the newest again", [&] { bo.SetActive(true); }, b, 2.0f},
        {"deactivating one that is not live changes nothing", [&] { ao.SetActive(false); }, b,
         2.0f},
        {"activated again it is the newest", [&] { ao.SetActive(true); }, a, 1.0f},
        {"disabling the component counts as deactivating", [&] { a->SetEnabled(false); }, b, 2.0f},
        {"two activations in one frame: the later is live",
         [&] {
             // The order inside the frame decides the row: A is enabled first and C second, so C
             // wins although B has been active all along.
             a->SetEnabled(true);
             co.SetActive(true);
         },
         c, 3.0f},
        {"destroying the live camera falls back in the same frame", [&] { world.Destroy(co); }, a,
         1.0f},
        {"with no enabled camera the brain holds its last pose",
         [&] {
             // Between these two calls B is the only enabled camera, yet the expected x is A's 1
             // and not B's 2: no frame runs in between, so B does not reach the pose. C was
             // destroyed by the row before, so its reference must not be used here.
             ao.SetActive(false);
             bo.SetActive(false);
         },
         nullptr, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.act();
        Step();
        EXPECT_EQ(brain->liveCamera(), row.live);
        // The brain and the world's camera system have to agree on the live camera, also when
        // there is none.
        EXPECT_EQ(CameraSystem::Of(world).live(), row.live);
        EXPECT_FLOAT_EQ(brain->pose().position.x, row.poseX);
        // The pose is also written to the main camera's transform, and stays there when no camera
        // is live.
        EXPECT_FLOAT_EQ(mainCamera->transform().position().x, row.poseX);
    }
    EXPECT_TRUE(log.Errors().empty());
}

// After a jump of the target, the error left on an axis with damping d after t seconds is
// 0.01^(t/d), whatever the frame rate; an axis without damping is exact every frame.
class FollowDamping : public ::testing::TestWithParam<double> {};

TEST_P(FollowDamping, LagsPerAxisIndependentlyOfTheFrameRateAndConverges) {
    const double frameTime = GetParam();
    LogCapture log;
    engine::test::EngineWorld world;
    HeadlessDriver driver(world, frameTime);
    world.CreateObject("Main Camera").AddComponent<CameraBrain>();
    GameObject& dog = world.CreateObject("Dog");
    GameObject& cameraObject = world.CreateObject("Chase");
    cameraObject.transform().SetPosition({50.0f, 50.0f, 50.0f});
    auto* camera = cameraObject.AddComponent<VirtualCamera>();
    camera->follow = &dog;
    camera->followOffset = {0.0f, 9.0f, -11.0f};
    camera->damping = {0.5f, 0.25f, 0.0f};

    driver.Step();
    {
        SCOPED_TRACE("the first update after enabling goes straight to the follow point");
        ExpectNear(cameraObject.transform().position(), {0.0f, 9.0f, -11.0f}, 1e-5f);
    }

    dog.transform().SetPosition({4.0f, 8.0f, 10.0f});
    const auto framesFor = [&](double seconds) {
        return static_cast<int>(std::lround(seconds / frameTime));
    };
    driver.Step(framesFor(0.25));
    // x: 0.01^(0.25/0.5) = 0.1 of 4 left; y: 0.01 of 8 left; z: exact.
    ExpectNear(cameraObject.transform().position(), {4.0f - 0.4f, 17.0f - 0.08f, -1.0f}, 1e-4f);
    driver.Step(framesFor(0.25));
    ExpectNear(cameraObject.transform().position(), {4.0f - 0.04f, 17.0f - 0.0008f, -1.0f}, 1e-4f);
    driver.Step(framesFor(2.0));
    ExpectNear(cameraObject.transform().position(), {4.0f, 17.0f, -1.0f}, 1e-5f);
    EXPECT_TRUE(log.Errors().empty());
}

// Both rates divide the quarter seconds evenly, so the same expected positions hold for both.
INSTANTIATE_TEST_SUITE_P(FrameTimes, FollowDamping, ::testing::Values(1.0 / 60.0, 1.0 / 20.0));

TEST_F(CameraTest, FollowsAndLooksAfterTheLateUpdateOfTheSameFrame) {
    GameObject& dog = world.CreateObject("Dog");
    VirtualCamera* camera = AddCamera("Chase", {0.0f, 0.0f, 0.0f});
    camera->follow = &dog;
    camera->followOffset = {0.0f, 9.0f, -11.0f};
    camera->lookAt = &dog;
    camera->lookAtOffset = {0.0f, 0.0f, 6.0f};
    float z = 0.0f;
    // Moves the target during late update. A camera that followed before this point would trail by
    // 1 on z in each frame; in frame 1 the dog is at z = 1 and the camera has to be at -10
    // already.
    dog.AddComponent<LateAction>([&] {
        z += 1.0f;
        dog.transform().SetPosition({2.0f, 0.0f, z});
    });
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Step();
        // The dog moved in this frame's late update.
        const glm::vec3 at = dog.transform().position();
        ExpectNear(camera->transform().position(), at + glm::vec3(0.0f, 9.0f, -11.0f), 1e-5f);
        ExpectNear(brain->pose().position, camera->transform().position(), 1e-5f);
        // The look-at point is at the centre of the screen.
        const glm::vec3 s = brain->WorldToScreen(at + glm::vec3(0.0f, 0.0f, 6.0f));
        // 540 and 960 are half of the 1080 by 1920 logical screen.
        EXPECT_NEAR(s.x, 540.0f, 1e-2f);
        EXPECT_NEAR(s.y, 960.0f, 1e-2f);
        // From the camera to the look-at point is (0, 0, 6) - (0, 9, -11) = (0, -9, 17). The point
        // lies on the view axis, so its depth equals this length, about 19.2.
        EXPECT_NEAR(s.z, std::sqrt(81.0f + 289.0f), 1e-3f);
    }
}

TEST_F(CameraTest, WithoutAFollowTargetTheCameraStaysWithoutErrors) {
    struct Row {
        const char* what;
        std::function<void(VirtualCamera&, GameObject&)> clear;
    };
    const std::vector<Row> rows = {
        {"cleared by the operation", [](VirtualCamera& c, GameObject&) { c.ClearFollow(); }},
        {"handle set to nothing", [](VirtualCamera& c, GameObject&) { c.follow = nullptr; }},
        {"target destroyed (stops at the request)",
         [this](VirtualCamera&, GameObject& target) { world.Destroy(target); }},
    };
    // Each row adds a new camera; a blend from the previous one could still be running when the
    // pose is compared.
    brain->blendTime = 0.0f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GameObject& dog = world.CreateObject("Dog");
        VirtualCamera* camera = AddCamera("Chase", {0.0f, 0.0f, 0.0f});
        camera->follow = &dog;
        camera->followOffset = {0.0f, 9.0f, -11.0f};
        // Only x is damped, so a camera that went on following would jump at once on z and creep
        // on x.
        camera->damping = {0.5f, 0.0f, 0.0f};
        const glm::quat placed = camera->transform().rotation();
        dog.transform().SetPosition({0.0f, 0.0f, 5.0f});
        // The first frame snaps to the follow point, (0, 9, -11) plus the dog's z of 5, and the
        // second has nothing left to move.
        Step(2);
        const glm::vec3 held = camera->transform().position();
        ExpectNear(held, {0.0f, 9.0f, -6.0f}, 1e-5f);

        // The target moves before the row clears it, with no frame between. One more follow update
        // would take z to 20 - 11 = 9, so holding -6 shows that the new position is not used.
        dog.transform().SetPosition({3.0f, 0.0f, 20.0f});
        row.clear(*camera, dog);
        Step(30);
        // A tolerance of zero: standing still means the very same numbers after 30 frames.
        ExpectNear(camera->transform().position(), held, 0.0f);
        EXPECT_EQ(camera->transform().rotation(), placed);  // no look-at: as placed
        EXPECT_EQ(brain->liveCamera(), camera);
        ExpectNear(brain->pose().position, held, 0.0f);
        // Takes this row's camera out of play before the next row adds its own.
        camera->gameObject().SetActive(false);
    }
    EXPECT_TRUE(log.Errors().empty());
}

// A chase camera on a head whose tail moves away: offsets (0, 9, -11) and (0, 0, 4) at an
// extent of 3, plus (0, 1, -2) and (0, 0, -0.5) per unit beyond it, eased over 0.5 s.
class ExtentFraming : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        world.CreateObject("Main Camera").AddComponent<CameraBrain>()->blendTime = 0.0f;
        head = &world.CreateObject("Head");
        tail = &world.CreateObject("Tail");
        tail->transform().SetPosition({0.0f, 0.0f, -3.0f});
        camera = world.CreateObject("Chase").AddComponent<VirtualCamera>();
        camera->follow = head;
        camera->followOffset = {0.0f, 9.0f, -11.0f};
        camera->lookAt = head;
        camera->lookAtOffset = {0.0f, 0.0f, 4.0f};
        camera->extentTarget = tail;
        camera->extentBase = 3.0f;
        camera->followOffsetPerUnit = {0.0f, 1.0f, -2.0f};
        camera->lookAtOffsetPerUnit = {0.0f, 0.0f, -0.5f};
        camera->extentDamping = 0.5f;
    }
    int FramesFor(double seconds) const {
        return static_cast<int>(std::lround(seconds / frameTime_));
    }
    /// Where the camera stands for an extent: the offsets grown by its units beyond 3.
    static glm::vec3 PlaceFor(float extent) {
        const float g = std::max(0.0f, extent - 3.0f);
        return {0.0f, 9.0f + g, -11.0f - 2.0f * g};
    }

    double frameTime_ = GetParam();
    LogCapture log;
    engine::test::EngineWorld world;
    HeadlessDriver driver{world, frameTime_};
    GameObject* head = nullptr;
    GameObject* tail = nullptr;
    VirtualCamera* camera = nullptr;
};

// A step of the extent from 3 to 13 is followed as a critically damped spring from rest:
// (1 + w t) e^(-w t) of it is left after t seconds, 1 % after the damping's 0.5 s, whatever
// the frame rate, and the framing never overshoots.
TEST_P(ExtentFraming, PullsBackAsTheSubjectLengthensEasedWithoutOvershoot) {
    driver.Step();
    EXPECT_FLOAT_EQ(camera->extent(), 3.0f) << "the first update takes the extent as it is";
    ExpectNear(camera->transform().position(), PlaceFor(3.0f), 1e-5f);

    tail->transform().SetPosition({0.0f, 0.0f, -13.0f});
    const double omega = 6.638352067993813 / 0.5;
    const auto left = [&](double t) { return 10.0 * (1.0 + omega * t) * std::exp(-omega * t); };
    float previous = camera->extent();
    int stepped = 0;
    for (double t : {0.1, 0.25, 0.5}) {
        SCOPED_TRACE("after " + std::to_string(t) + " s");
        for (; stepped < FramesFor(t); ++stepped) {
            driver.Step();
            EXPECT_GE(camera->extent(), previous) << "rises steadily";
            EXPECT_LE(camera->extent(), 13.0f) << "never past the new extent";
            previous = camera->extent();
        }
        EXPECT_NEAR(camera->extent(), 13.0 - left(t), 1e-4);
        ExpectNear(camera->transform().position(), PlaceFor(camera->extent()), 1e-4f);
        // The look-at point moves back with it: it stays at the centre of the picture.
        const glm::vec3 look = glm::vec3(0.0f, 0.0f, 4.0f - 0.5f * (camera->extent() - 3.0f));
        const glm::vec3 s = camera->pose().WorldToScreen(look, {1080.0f, 1920.0f});
        EXPECT_NEAR(s.x, 540.0f, 1e-2f);
        EXPECT_NEAR(s.y, 960.0f, 1e-2f);
    }
    EXPECT_NEAR(camera->extent(), 13.0f - 0.1f, 1e-4f) << "1 % left after the damping time";
    EXPECT_TRUE(log.Errors().empty());
}

TEST_P(ExtentFraming, HoldsAtTheBaseBelowItAndWhileAnEndIsMissing) {
    camera->extentDamping = 0.0f;  // exact, to read each case at once
    struct Row {
        const char* what;
        std::function<void()> act;
        float extent;
        glm::vec3 offset;
    };
    const std::vector<Row> rows = {
        {"shorter than the base: the designed offsets",
         [&] {
             tail->transform().SetPosition({0.0f, 0.0f, -1.0f});
         },
         1.0f, PlaceFor(3.0f)},
        {"the extent is a distance, sideways too",
         [&] {
             tail->transform().SetPosition({6.0f, 0.0f, -8.0f});
         },
         10.0f, PlaceFor(10.0f)},
        {"no extent target: the framing holds",
         [&] {
             camera->extentTarget = nullptr;
             tail->transform().SetPosition({0.0f, 0.0f, -30.0f});
         },
         10.0f, PlaceFor(10.0f)},
        {"a destroyed extent target: the same",
         [&] {
             camera->extentTarget = tail;
             world.Destroy(*tail);
         },
         10.0f, PlaceFor(10.0f)},
    };
    driver.Step();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.act();
        driver.Step();
        EXPECT_FLOAT_EQ(camera->extent(), row.extent);
        ExpectNear(camera->transform().position(), row.offset, 1e-4f);  // the head is at 0
    }
    EXPECT_TRUE(log.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, ExtentFraming, ::testing::Values(1.0 / 60.0, 1.0 / 20.0));

}  // namespace
}  // namespace engine::test
