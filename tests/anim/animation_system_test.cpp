// The animation phase: controllers evaluate in the order they were enabled, and controllers
// set to CullPoseWhenFar skip their pose while out of every camera's reach (and sleep while
// only their clocks run), with clocks, triggers and transitions going on exactly as those of
// a controller that always animates.
//
// The rigs are small dogs: "Dog" with "FrontLeft", "BackLeftLeg" and "Body" below it, and a
// controller on "Dog" with the states
//   Idle  FrontLeft at z = 10 (held)
//   Run   FrontLeft z from 0 to 60 over 1 s, BackLeftLeg from 0° to 60° about x, looping
//         (so both read the frames since entry)
//   Pet   once: the body dips to y = -1 at 0.25 s and back to 0 at 0.5 s
// and the transitions Idle -Run-> Run (cut), Run -Stop-> Idle (0.2 s fade), Run -Halt->
// Idle (cut), any -Pet-> Pet (0.2 s fade).
// The camera: a main camera (CameraBrain, far plane 1000) filming through a fixed virtual
// camera at the origin, so its reach is a little over 1,200 units.

#include "engine/anim/animation_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_controller.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/headless.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/anim/anim_fixture.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

using test::Script;

constexpr float kFar = 5000.0f;  // well out of the camera's reach

struct Rig {
    GameObject* dog = nullptr;
    GameObject* frontLeft = nullptr;
    GameObject* backLeft = nullptr;
    GameObject* body = nullptr;
    AnimationController* controller = nullptr;
};

Rig MakeRig(World& world, const std::string& name, glm::vec3 at, AnimatorCulling culling) {
    Rig r;
    r.dog = &world.CreateObject(name);
    r.dog->transform().SetPosition(at);
    r.frontLeft = &world.CreateObject("FrontLeft", r.dog);
    r.backLeft = &world.CreateObject("BackLeftLeg", r.dog);
    r.body = &world.CreateObject("Body", r.dog);
    // Set before the component is added: it is enabled inside AddComponent.
    AnimationController c;
    c.culling = culling;
    c.AddState("Idle", ClipBuilder("Idle").Position("FrontLeft", {{0.0f, {0, 0, 10}}}));
    c.AddState("Run", ClipBuilder("Run")
                          .Position("FrontLeft", {{0.0f, {0, 0, 0}}, {1.0f, {0, 0, 60}}})
                          .Rotation("BackLeftLeg", {{0.0f, {0, 0, 0}}, {1.0f, {60, 0, 0}}}));
    c.AddState("Pet", ClipBuilder("Pet").Once().Position(
                          "Body", {{0.0f, {0, 0, 0}}, {0.25f, {0, -1, 0}}, {0.5f, {0, 0, 0}}}));
    c.AddTransition("Idle", "Run", "Run");
    c.AddTransition("Run", "Stop", "Idle", 0.2f);
    c.AddTransition("Run", "Halt", "Idle");
    c.AddTransition("", "Pet", "Pet", 0.2f);
    r.controller = r.dog->AddComponent<AnimationController>(c);
    return r;
}

class CullingTest : public ::testing::Test {
protected:
    CullingTest() {
        mainCamera = &world.CreateObject("Main Camera");
        mainCamera->AddComponent<CameraBrain>()->blendTime = 0.0f;
        camera = &world.CreateObject("Camera");
        camera->AddComponent<VirtualCamera>();
    }

    void Step(int frames = 1) { driver.Step(frames); }

    test::LogCapture warnings;
    engine::test::EngineWorld world;
    HeadlessDriver driver{world};
    GameObject* mainCamera = nullptr;
    GameObject* camera = nullptr;
    Script& script = *world.CreateObject("Script").AddComponent<Script>();
};

// Two rigs far away, one always animating and one culled, get the same calls. In the update
// of frame 40 the camera moves next to them, so the camera phase of frame 40 films them and
// from the animation phase of frame 41 on the culled one must show exactly what the other
// shows (or the camera is switched off: nothing is culled from frame 40 on). Its state,
// clock and fade match every frame, also while it is culled and asleep.
TEST_F(CullingTest, CulledControllerRunsOnAndShowsTheRightPoseOnceNear) {
    using Call = std::function<void(AnimationController&)>;
    const Call run = [](AnimationController& c) { c.SetTrigger("Run"); };
    struct Case {
        const char* why;
        std::map<int, Call> calls;  // in the frame's update
        int culledFrames = 40;      // frames 1 to 40 by default
        bool cameraOff = false;     // at frame 40, instead of moving it
    };
    const Case cases[] = {
        {"a looping state plays on", {{2, run}}},
        {"a fade runs its course while far",
         {{2, run}, {10, [](auto& c) { c.SetTrigger("Stop"); }}}},
        {"a cut by trigger leaves the old state's pose of the frame before",
         {{2, run}, {12, [](auto& c) { c.SetTrigger("Halt"); }}}},
        {"a cut by Play likewise", {{2, run}, {12, [](auto& c) { c.Play("Idle"); }}}},
        {"a transition during a fade blends from the pose it would have shown",
         {{2, run},
          {10, [](auto& c) { c.SetTrigger("Stop"); }},
          {14, [](auto& c) { c.SetTrigger("Pet"); }}}},
        {"a trigger fires while far, the pose after it is written once near",
         {{2, run}, {30, [](auto& c) { c.SetTrigger("Pet"); }}}},
        {"disabled while far, it leaves the pose it would have left",
         {{2, run}, {20, [](auto& c) { c.SetEnabled(false); }}},
         19},
        {"its destruction requested while far, its clock stops in that frame",
         {{2, run}, {20, [](auto& c) { c.world().Destroy(c); }}},
         20},
        {"without a camera every controller animates", {{2, run}}, 39, true},
    };
    AnimationSystem& system = AnimationSystem::Of(world);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const float x = static_cast<float>(world.frameCount());  // rigs of earlier cases aside
        Rig always = MakeRig(world, "Always", {x, 0, kFar}, AnimatorCulling::AlwaysAnimate);
        Rig culled = MakeRig(world, "Culled", {x, 0, kFar}, AnimatorCulling::CullPoseWhenFar);
        const Ref<AnimationController> alwaysRef(always.controller);
        const Ref<AnimationController> culledRef(culled.controller);
        const std::uint64_t start = world.frameCount();
        bool differed = false;
        bool slept = false;
        int culledFrames = 0;
        script.update = [&](Script&) {
            const int frame = static_cast<int>(world.frameCount() - start);
            if (auto call = c.calls.find(frame); call != c.calls.end()) {
                call->second(*always.controller);
                call->second(*culled.controller);
            }
            if (frame != 40) return;
            if (c.cameraOff) {
                mainCamera->SetActive(false);
            } else {
                camera->transform().SetPosition({x, 0, kFar - 10.0f});
            }
        };
        script.lateUpdate = [&](Script&) {
            const int frame = static_cast<int>(world.frameCount() - start);
            slept = slept || system.SleeperCount() > 0;
            if (!alwaysRef || !culledRef) return;  // destroyed
            AnimationController& a = *always.controller;
            AnimationController& b = *culled.controller;
            ASSERT_EQ(a.CurrentState(), b.CurrentState()) << "frame " << frame;
            ASSERT_EQ(a.StateTime(), b.StateTime()) << "frame " << frame;
            ASSERT_EQ(a.IsFading(), b.IsFading()) << "frame " << frame;
            EXPECT_FALSE(a.IsCulled());
            if (b.IsCulled()) ++culledFrames;
            const bool same = always.frontLeft->transform().localPosition() ==
                                  culled.frontLeft->transform().localPosition() &&
                              always.backLeft->transform().localRotation() ==
                                  culled.backLeft->transform().localRotation() &&
                              always.body->transform().localPosition() ==
                                  culled.body->transform().localPosition();
            if (frame <= 40) {
                differed = differed || !same;
            } else {
                EXPECT_FALSE(b.IsCulled()) << "frame " << frame;
                EXPECT_TRUE(same) << "frame " << frame;
            }
        };
        Step(50);
        EXPECT_EQ(c.culledFrames, culledFrames);
        EXPECT_TRUE(differed);  // the culled one did skip poses meanwhile
        EXPECT_TRUE(slept);     // and slept at times
        EXPECT_EQ(0u, system.SleeperCount());
        script.update = nullptr;
        script.lateUpdate = nullptr;
        world.Destroy(*always.dog);
        world.Destroy(*culled.dog);
        Step();
        mainCamera->SetActive(true);
        camera->transform().SetPosition({0, 0, 0});
        Step();
    }
}

TEST_F(CullingTest, WithinReachOrWithoutACameraEverythingAnimates) {
    struct Case {
        float z;
        AnimatorCulling culling;
        bool cameraOn;
        bool culled;
        const char* why;
    };
    constexpr auto kCull = AnimatorCulling::CullPoseWhenFar;
    const Case cases[] = {
        {kFar, kCull, true, true, "beyond the far plane's corners"},
        {1150.0f, kCull, true, false, "past the far plane ahead, within reach of its corners"},
        {-1150.0f, kCull, true, false, "behind the camera as far: the reach is all around"},
        {kFar, kCull, false, false, "no camera: nothing is culled"},
        {kFar, AnimatorCulling::AlwaysAnimate, true, false, "the default animates anywhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        mainCamera->SetActive(c.cameraOn);
        Rig rig = MakeRig(world, "Dog", {0, 0, c.z}, c.culling);
        rig.controller->SetTrigger("Run");
        Step(10);  // Run from frame 1: z = 9
        EXPECT_EQ(c.culled, rig.controller->IsCulled());
        EXPECT_EQ(c.culled ? 0.0f : 9.0f, std::round(rig.frontLeft->transform().localPosition().z));
        world.Destroy(*rig.dog);
        Step();
    }
}

// The rig's position is taken when it is enabled and then a few controllers per frame, so a
// rig moved into reach is posed within a round of those, however many rigs there are.
TEST_F(CullingTest, RigMovedIntoReachIsPosedWithinARoundOfPositionReads) {
    struct Case {
        int rigs;
        const char* why;
    };
    const Case cases[] = {
        {1, "alone: read every frame"},
        {10, "ten: each read within a round of frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<Rig> rigs;
        for (int i = 0; i < c.rigs; ++i) {
            rigs.push_back(MakeRig(world, "Dog", {static_cast<float>(i), 0, kFar},
                                   AnimatorCulling::CullPoseWhenFar));
        }
        const Rig& moved = rigs.back();
        Step(3);
        ASSERT_TRUE(moved.controller->IsCulled());
        moved.dog->transform().SetPosition({0, 0, 20});
        const int round = (c.rigs + AnimationSystem::kRefreshesPerFrame - 1) /
                          AnimationSystem::kRefreshesPerFrame;
        int frames = 0;
        while (moved.controller->IsCulled() && frames < round + 1) {
            Step();
            ++frames;
        }
        EXPECT_LE(frames, round);
        EXPECT_EQ(10.0f, moved.frontLeft->transform().localPosition().z);  // Idle's pose
        for (const Rig& r : rigs) {
            EXPECT_EQ(&r == &moved, !r.controller->IsCulled());
            world.Destroy(*r.dog);
        }
        Step();
    }
}

// Three controllers write the same part: the last one to evaluate wins, which shows the
// order. A controller enabled again goes to the end; leaving ones keep the others' order,
// also once the gaps they leave are squeezed out.
TEST(AnimationSystemTest, ControllersEvaluateInTheOrderTheyWereEnabled) {
    engine::test::EngineWorld world;
    HeadlessDriver driver(world);
    GameObject& part = world.CreateObject("Part");
    std::vector<AnimationController*> controllers;
    for (int i = 0; i < 6; ++i) {
        AnimationController c;
        c.AddState("Hold", ClipBuilder("Hold").Position("", {{0.0f, {0, 0, float(i)}}}));
        controllers.push_back(part.AddComponent<AnimationController>(c));
    }
    auto winner = [&] {
        driver.Step();
        return static_cast<int>(part.transform().localPosition().z);
    };
    AnimationSystem& system = AnimationSystem::Of(world);
    EXPECT_EQ(5, winner());
    controllers[5]->SetEnabled(false);
    EXPECT_EQ(4, winner());
    controllers[2]->SetEnabled(false);
    controllers[2]->SetEnabled(true);
    EXPECT_EQ(2, winner());
    for (int i : {0, 1, 3}) controllers[i]->SetEnabled(false);  // more gaps than controllers
    EXPECT_EQ(2u, system.ControllerCount());
    EXPECT_EQ(2, winner());
    controllers[2]->SetEnabled(false);
    EXPECT_EQ(4, winner());
    controllers[0]->SetEnabled(true);
    EXPECT_EQ(0, winner());
    EXPECT_EQ(2u, system.ControllerCount());
}

}  // namespace
}  // namespace engine
