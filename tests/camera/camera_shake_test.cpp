// Camera shake: the pose filmed moves, the camera's object does not; the impulse falls to
// exactly zero at its duration; tops up rather than stacks; the world's switch.

#include "engine/camera/camera_shake.h"

#include <cmath>

#include "tests/camera/camera_fixture.h"

namespace engine::test {
namespace {

class CameraShakeTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        camera = AddCamera("Chase", {0.0f, 9.0f, -11.0f});
        shake = camera->gameObject().AddComponent<CameraShake>();
        shake->amplitude = 0.4f;
        shake->frequency = 15.0f;
        shake->duration = 0.3f;  // 18 frames of 1/60 s
        Step();
    }
    /// How far the filmed pose stands from the camera's object.
    float Offset() const {
        return glm::length(camera->pose().position - camera->transform().position());
    }

    VirtualCamera* camera = nullptr;
    CameraShake* shake = nullptr;
};

TEST_F(CameraShakeTest, AShakeMovesThePoseNotTheObjectAndEndsExactlyAtZero) {
    const glm::vec3 placed = camera->transform().position();
    shake->Shake();
    float most = 0.0f;
    float early = 0.0f;
    float late = 0.0f;
    for (int frame = 1; frame <= 18; ++frame) {
        Step();
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_EQ(camera->transform().position(), placed) << "the follow state is untouched";
        most = std::max(most, Offset());
        if (frame <= 6) early = std::max(early, Offset());
        if (frame >= 12 && frame < 18) late = std::max(late, Offset());
        ASSERT_LE(Offset(), shake->amplitude);
    }
    EXPECT_GT(most, 0.1f);
    EXPECT_LT(late, early) << "it decays";
    EXPECT_EQ(Offset(), 0.0f) << "exactly still at its duration";
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(brain->pose().position, placed) << "the main camera films it still too";
    Step(30);
    EXPECT_EQ(Offset(), 0.0f);
}

TEST_F(CameraShakeTest, AShakeDuringAShakeStartsTheDecayAgainAtTheLargerStrength) {
    shake->Shake(0.5f);
    Step(10);
    shake->Shake(0.2f);  // weaker: the running strength holds, the decay starts again
    Step(17);
    EXPECT_TRUE(shake->shaking()) << "17 frames after the top-up";
    Step();
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(Offset(), 0.0f);
}

TEST_F(CameraShakeTest, SwitchedOffForTheWorldNothingShakesAndARunningShakeStops) {
    shake->Shake();
    Step(3);
    ASSERT_TRUE(shake->shaking());
    CameraShake::SetEnabled(world, false);
    EXPECT_FALSE(CameraShake::Enabled(world));
    Step();
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(Offset(), 0.0f);
    shake->Shake();
    Step();
    EXPECT_FALSE(shake->shaking()) << "refused while off";
    CameraShake::SetEnabled(world, true);
    shake->Shake();
    Step();
    EXPECT_GT(Offset(), 0.0f);
    camera->gameObject().SetActive(false);
    EXPECT_FALSE(shake->shaking()) << "a camera switched off forgets its shake";
}

}  // namespace
}  // namespace engine::test
