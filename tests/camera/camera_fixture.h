#pragma once
// A world with a main camera (a CameraBrain) stepped at exactly 1/60 s per frame, and a
// helper to add virtual cameras at known places.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/headless.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/support/engine_world.h"
#include "tests/support/test_world.h"

namespace engine::test {

/// Runs a function in its object's late update: the last game step before the camera phase.
class LateAction : public Component {
public:
    explicit LateAction(std::function<void()> f) : f_(std::move(f)) {}

protected:
    void LateUpdate() override { f_(); }

private:
    std::function<void()> f_;
};

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        mainCamera = &world.CreateObject("Main Camera");
        brain = mainCamera->AddComponent<CameraBrain>();
    }

    /// A virtual camera on a new object at `position`; an inactive one is enabled when its
    /// object is activated.
    VirtualCamera* AddCamera(const std::string& name, glm::vec3 position, bool active = true) {
        GameObject& object = world.CreateObject(name);
        object.transform().SetPosition(position);
        object.SetActive(active);
        return object.AddComponent<VirtualCamera>();
    }

    void Step(int frames = 1) { driver.Step(frames); }

    LogCapture log;
    engine::test::EngineWorld world;
    HeadlessDriver driver{world};
    GameObject* mainCamera = nullptr;
    CameraBrain* brain = nullptr;
};

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace engine::test
