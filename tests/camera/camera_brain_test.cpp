// The main camera's brain: blends between live cameras, and the world-to-screen projection.

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "tests/camera/camera_fixture.h"

namespace engine::test {
namespace {

// Drives a CameraBrain frame by frame in a small test world and compares its pose and projection
// with numbers worked out by hand. The blend tests switch virtual cameras on and off, step at 1/60
// s and read the pose back; the frame of a switch shows progress 0, so a blend of N frames needs N
// + 1 steps to finish. The projection tests set the blend time to zero, so that one step brings a
// new camera's pose into the brain, then check WorldToScreen and the brain's matrices against the
// same expected pixels.
constexpr float kPi = 3.14159265358979f;

struct BlendCase {
    const char* name;
    float blendTime;
    Ease ease;
    float (*curve)(float);  // the expected eased progress, written out independently
};

class BlendProgress : public CameraTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendProgress, EasesFromTheOldPoseToTheNewOverTheBlendTime) {
    const BlendCase& c = GetParam();
    brain->blendTime = c.blendTime;
    brain->blendEase = c.ease;
    VirtualCamera* a = AddCamera("A", {0.0f, 0.0f, 0.0f});
    // B starts inactive so that A is the only enabled camera in the first step; activating B later
    // is what begins the blend.
    VirtualCamera* b = AddCamera("B", {10.0f, 0.0f, 0.0f}, false);
    b->fieldOfView = 40.0f;
    b->transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});

    Step();
    SCOPED_TRACE("the first live camera is a cut");
    EXPECT_EQ(brain->liveCamera(), a);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(brain->blendProgress(), 1.0f);

    b->gameObject().SetActive(true);
    const int frames = static_cast<int>(std::lround(c.blendTime * 60.0f));
    int done = 0;
    for (const int frame : {0, frames / 4, frames / 2, frames - 1, frames}) {
        SCOPED_TRACE("frame " + std::to_string(frame) + " of the blend");
        // Steps only the frames not yet run, since the brain keeps its state between checks: a
        // blend of 60 frames is stepped by 1, 15, 15, 29 and 1.
        Step(frame - done + (frame == 0 ? 1 : 0));  // frame 0: the frame of the switch
        done = frame;
        // Position, field of view and yaw must share this one eased weight. A quarter of the way
        // along the sine curve w is about 0.146, which gives x = 1.46, a field of view of 57.07
        // and a yaw of 13.2 degrees.
        const float w = c.curve(static_cast<float>(frame) / static_cast<float>(frames));
        EXPECT_NEAR(brain->blendProgress(), w, 1e-5f);
        EXPECT_EQ(brain->IsBlending(), frame < frames);
        EXPECT_NEAR(brain->pose().position.x, 10.0f * w, 1e-4f);
        EXPECT_NEAR(brain->pose().fieldOfView, 60.0f - 20.0f * w, 1e-4f);
        const glm::vec3 forward = brain->pose().Forward();
        EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), 90.0f * w, 1e-3f);
        EXPECT_EQ(mainCamera->transform().position(), brain->pose().position);
    }
    // Compared exactly, unlike the frames above: a finished blend must leave no rounding from the
    // mixing.
    EXPECT_EQ(brain->pose().position, b->pose().position);
    EXPECT_EQ(brain->pose().fieldOfView, 40.0f);
}

float SineInOut(float t) {
    return (1.0f - std::cos(kPi * t)) * 0.5f;
}
float Straight(float t) {
    return t;
}
// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
std::string CaseName(const ::testing::TestParamInfo<BlendCase>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Curves, BlendProgress,
    ::testing::Values(BlendCase{"default_one_second_ease_in_out", 1.0f, Ease::InOutSine, SineInOut},
                      BlendCase{"half_a_second_linear", 0.5f, Ease::Linear, Straight}),
    CaseName);

TEST_F(CameraTest, ASwitchDuringABlendStartsFromTheMixedPose) {
    AddCamera("A", {0.0f, 0.0f, 0.0f});
    VirtualCamera* b = AddCamera("B", {10.0f, 0.0f, 0.0f}, false);
    VirtualCamera* c = AddCamera("C", {20.0f, 0.0f, 0.0f}, false);
    brain->blendEase = Ease::Linear;
    Step();
    b->gameObject().SetActive(true);
    Step(31);  // the switch frame, then half of the second
    EXPECT_NEAR(brain->pose().position.x, 5.0f, 1e-4f);

    c->gameObject().SetActive(true);  // B stays enabled; the picture is half way to it
    Step();
    EXPECT_EQ(brain->liveCamera(), c);
    EXPECT_EQ(brain->blendProgress(), 0.0f);
    EXPECT_NEAR(brain->pose().position.x, 5.0f, 1e-4f);  // no jump to B
    Step(30);
    EXPECT_NEAR(brain->pose().position.x, 12.5f, 1e-4f);

    c->gameObject().SetActive(false);  // back to B, from where the picture is
    Step();
    EXPECT_EQ(brain->liveCamera(), b);
    EXPECT_NEAR(brain->pose().position.x, 12.5f, 1e-4f);
    Step(30);
    EXPECT_NEAR(brain->pose().position.x, 11.25f, 1e-4f);
    Step(30);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(brain->pose().position.x, 10.0f);
}

TEST_F(CameraTest, TheOutgoingCameraIsTrackedWhileEnabledThenHeldAtItsLastPose) {
    VirtualCamera* a = AddCamera("A", {0.0f, 0.0f, 0.0f});
    VirtualCamera* b = AddCamera("B", {10.0f, 0.0f, 0.0f}, false);
    brain->blendEase = Ease::Linear;
    Step();
    b->gameObject().SetActive(true);
    Step(31);

    a->transform().SetPosition({0.0f, 4.0f, 0.0f});  // still enabled, not live
    Step();
    // With 31 of 60 frames done A still weighs 29/60, so its new height gives 4 * 29/60 = 1.93. A
    // pose frozen at the switch would leave y at 0.
    EXPECT_NEAR(brain->pose().position.y, 4.0f * (1.0f - 31.0f / 60.0f), 1e-4f);

    world.Destroy(a->gameObject());
    Step(9);  // gone after its frame's destruction phase; the blend goes on from y = 4
    // A no longer exists, but its last height still fades out with the remaining weight: 4 * 20/60
    // = 1.33.
    EXPECT_NEAR(brain->pose().position.y, 4.0f * (1.0f - 40.0f / 60.0f), 1e-4f);
    Step(20);
    EXPECT_EQ(brain->pose().position, b->pose().position);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(CameraTest, WorldToScreenOfKnownPoints) {
    brain->blendTime = 0.0f;
    // Half of the 60 degree vertical field of view that these cameras have by default: at depth 10
    // the top edge lies 10 * tan30 = 5.77 units above the centre.
    const float tan30 = std::tan(glm::radians(30.0f));
    struct Row {
        const char* what;
        float screenHeight;
        glm::vec3 cameraAt;
        glm::vec3 cameraEuler;  // degrees
        glm::vec3 point;
        glm::vec3 expected;  // x, y in logical pixels from the bottom-left; depth
    };
    const float aspect1920 = 1080.0f / 1920.0f;
    const float aspect2340 = 1080.0f / 2340.0f;
    // Depth runs along the view direction and is not a distance. In the last row the point is 10
    // away, but the pitch puts it 8.66 deep and 5 up; 5 / 8.66 is tan30, hence the top edge.
    const std::vector<Row> rows = {
        {"straight ahead: the centre", 1920, {}, {}, {0, 0, 10}, {540, 960, 10}},
        {"at the top of the vertical field of view: the top edge",
         1920,
         {},
         {},
         {0, 10 * tan30, 10},
         {540, 1920, 10}},
        {"at the bottom of it: the bottom edge", 1920, {}, {}, {0, -10 * tan30, 10}, {540, 0, 10}},
        {"the horizontal edge follows the aspect",
         1920,
         {},
         {},
         {10 * tan30 * aspect1920, 0, 10},
         {1080, 960, 10}},
        {"a taller screen: the top edge", 2340, {}, {}, {0, 5 * tan30, 5}, {540, 2340, 5}},
        {"a taller screen: the left edge",
         2340,
         {},
         {},
         {-5 * tan30 * aspect2340, 0, 5},
         {0, 1170, 5}},
        {"straight behind: negative depth", 1920, {}, {}, {0, 0, -5}, {540, 960, -5}},
        {"a moved camera turned to +x", 1920, {5, 1, 0}, {0, 90, 0}, {15, 1, 0}, {540, 960, 10}},
        {"turned to +x, its right is -z",
         1920,
         {5, 1, 0},
         {0, 90, 0},
         {15, 1, -10 * tan30 * aspect1920},
         {1080, 960, 10}},
        {"pitched down 30 degrees: the horizon ahead is the top edge",
         1920,
         {},
         {30, 0, 0},
         {0, 0, 10},
         {540, 1920, 10 * std::cos(glm::radians(30.0f))}},
    };
    VirtualCamera* previous = nullptr;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (previous) previous->gameObject().SetActive(false);
        world.SetScreenSize(1080, static_cast<int>(row.screenHeight));
        VirtualCamera* camera = AddCamera(row.what, row.cameraAt);
        camera->transform().SetLocalEulerAngles(row.cameraEuler);
        previous = camera;
        Step();

        const glm::vec3 s = brain->WorldToScreen(row.point);
        ExpectNear(s, row.expected, 1e-2f);

        // The renderer's matrices agree with the projection.
        const glm::vec4 clip =
            brain->ProjectionMatrix() * brain->ViewMatrix() * glm::vec4(row.point, 1.0f);
        EXPECT_NEAR(clip.w, row.expected.z, 1e-3f);
        // Dividing by a negative w would mirror the point through the centre, so for the point
        // behind the camera only the depth is compared.
        if (clip.w > 0.0f) {
            const glm::vec2 ndc = glm::vec2(clip) / clip.w;
            EXPECT_NEAR((ndc.x + 1.0f) * 0.5f * 1080.0f, row.expected.x, 1e-2f);
            EXPECT_NEAR((ndc.y + 1.0f) * 0.5f * row.screenHeight, row.expected.y, 1e-2f);
        }
    }
}

}  // namespace

// A camera looking straight down with an orthographic size of 20: the track ahead (+z) is the
// screen's top, sizes do not shrink with distance, and the renderer's matrices agree.
TEST_F(CameraTest, AnOrthographicCameraMapsTheGroundWithoutPerspective) {
    brain->blendTime = 0.0f;
    world.SetScreenSize(1080, 2160);  // aspect 1:2, so half the width is 10 units
    VirtualCamera* camera = AddCamera("map", {0.0f, 50.0f, 100.0f});
    camera->orthographicSize = 20.0f;
    camera->transform().SetRotation(LookRotation({0.0f, -1.0f, 0.0f}));
    Step();
    ASSERT_TRUE(brain->pose().IsOrthographic());
    struct Row {
        const char* what;
        glm::vec3 point;
        glm::vec3 expected;  // logical pixels from the bottom-left; depth
    };
    // The orthographic size is half the visible height, so 2160 pixels cover 40 units, or 54
    // pixels per unit: 10 units to the right is 540 + 540 = 1080. Raising a point by 30 changes
    // only its depth, 50 - 30 = 20.
    const std::vector<Row> rows = {
        {"under the camera: the centre", {0, 0, 100}, {540, 1080, 50}},
        {"20 units ahead: the top edge", {0, 0, 120}, {540, 2160, 50}},
        {"20 units behind: the bottom edge", {0, 0, 80}, {540, 0, 50}},
        {"10 units to the right: the right edge", {10, 0, 100}, {1080, 1080, 50}},
        {"higher up, the same place on screen", {10, 30, 100}, {1080, 1080, 20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectNear(brain->WorldToScreen(row.point), row.expected, 1e-2f);
        const glm::vec4 clip =
            brain->ProjectionMatrix() * brain->ViewMatrix() * glm::vec4(row.point, 1.0f);
        // An orthographic projection leaves w at 1, so the lines below can use clip x and y
        // without a divide.
        EXPECT_NEAR(clip.w, 1.0f, 1e-6f);
        EXPECT_NEAR((clip.x + 1.0f) * 0.5f * 1080.0f, row.expected.x, 1e-2f);
        EXPECT_NEAR((clip.y + 1.0f) * 0.5f * 2160.0f, row.expected.y, 1e-2f);
    }
}

}  // namespace engine::test
