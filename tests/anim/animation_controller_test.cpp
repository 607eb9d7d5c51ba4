// Animation controllers: triggers and transitions frame by frame, looping and once clips,
// cross-fades, default states, clip assets and instantiated copies.
//
// The fixture is a small dog: "Dog" with "Legs/FrontLeft" and "BackLeftLeg" below it, and a
// controller on "Dog" with three states:
//   Idle  FrontLeft at z = 10 (held)
//   Run   FrontLeft z from 0 to 60 over 1 s, looping (so z = frames since entry), and
//         BackLeftLeg turned 40° about x
//   Pet   once: the dog itself dips to y = -1 at 0.25 s and back to 0 at 0.5 s
// and the transitions Idle -Run-> Run (cut), Run -Stop-> Idle (0.2 s fade), any -Pet-> Pet
// (0.2 s fade).

#include "engine/anim/animation_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_system.h"
#include "engine/core/headless.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/anim/anim_fixture.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

using test::ExpectVec;
using test::Script;

float DegreesAboutX(const glm::quat& q) {
    return glm::degrees(2.0f * std::atan2(q.x, q.w));
}

class ControllerTest : public ::testing::Test {
protected:
    ControllerTest() {
        controller = dog.AddComponent<AnimationController>();
        controller->AddState(
            "Idle", ClipBuilder("Idle").Position("Legs/FrontLeft",
                                                 {{0.0f, {0, 0, 10}}, {1.0f, {0, 0, 10}}}));
        controller->AddState(
            "Run", ClipBuilder("Run")
                       .Position("Legs/FrontLeft", {{0.0f, {0, 0, 0}}, {1.0f, {0, 0, 60}}})
                       .Rotation("BackLeftLeg", {{0.0f, {40, 0, 0}}}));
        controller->AddState("Pet",
                             ClipBuilder("HandPet").Once().Position(
                                 "", {{0.0f, {0, 0, 0}}, {0.25f, {0, -1, 0}}, {0.5f, {0, 0, 0}}}));
        controller->AddTransition("Idle", "Run", "Run");
        controller->AddTransition("Run", "Stop", "Idle", 0.2f);
        controller->AddTransition("", "Pet", "Pet", 0.2f);
    }

    void Step(int frames = 1) { driver.Step(frames); }
    float Z() const { return frontLeft.transform().localPosition().z; }

    test::LogCapture warnings;
    engine::test::EngineWorld world;
    HeadlessDriver driver{world};
    GameObject& dog = world.CreateObject("Dog");
    GameObject& legs = world.CreateObject("Legs", &dog);
    GameObject& frontLeft = world.CreateObject("FrontLeft", &legs);
    GameObject& backLeft = world.CreateObject("BackLeftLeg", &dog);
    Script& script = *world.CreateObject("Script").AddComponent<Script>();
    AnimationController* controller = nullptr;
};

TEST_F(ControllerTest, TriggerChangesStateAndPoseInTheFramesAnimationPhase) {
    struct Case {
        bool setInLateUpdate;
        std::uint64_t entryFrame;
        const char* why;
    };
    const Case cases[] = {
        {false, 5, "set in Update of frame 5: the animation phase of frame 5 fires it"},
        {true, 6, "set in the late update of frame 5, after that frame's animation: frame 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine::test::EngineWorld w;
        HeadlessDriver d(w);
        GameObject& root = w.CreateObject("Dog");
        GameObject& leg = w.CreateObject("FrontLeft", &root);
        auto* ctrl = root.AddComponent<AnimationController>();
        ctrl->AddState("Idle", ClipBuilder("Idle").Position("FrontLeft", {{0.0f, {0, 0, 10}}}));
        ctrl->AddState("Run", ClipBuilder("Run").Position("FrontLeft",
                                                          {{0.0f, {0, 0, 0}}, {1.0f, {0, 0, 60}}}));
        ctrl->AddTransition("Idle", "Run", "Run");
        auto& s = *w.CreateObject("Script").AddComponent<Script>();
        std::vector<std::string> seen;
        s.update = [&](Script&) {
            if (!c.setInLateUpdate && w.frameCount() == 5) ctrl->SetTrigger("Run");
        };
        s.lateUpdate = [&](Script&) {
            seen.push_back(
                std::to_string(w.frameCount()) + " " + ctrl->CurrentState() + " z=" +
                std::to_string(static_cast<int>(std::lround(leg.transform().localPosition().z))) +
                (ctrl->IsTriggerSet("Run") ? " set" : ""));
            if (c.setInLateUpdate && w.frameCount() == 5) ctrl->SetTrigger("Run");
        };
        d.Step(8);
        std::vector<std::string> expected;
        for (std::uint64_t f = 1; f <= 8; ++f) {
            std::string line = std::to_string(f) + " ";
            if (f < c.entryFrame) {
                line += "Idle z=10";
            } else {
                line += "Run z=" + std::to_string(f - c.entryFrame);
            }
            expected.push_back(line);
        }
        EXPECT_EQ(expected, seen);
    }
}

TEST_F(ControllerTest, TriggersAreConsumedByTheirTransitionAndWaitOtherwise) {
    Step();
    ASSERT_EQ("Idle", controller->CurrentState());

    // No transition leaves Idle on Stop: it waits, set.
    controller->SetTrigger("Stop");
    Step();
    EXPECT_EQ("Idle", controller->CurrentState());
    EXPECT_TRUE(controller->IsTriggerSet("Stop"));

    // Run fires and is consumed; the waiting Stop fires in the next evaluation, one per frame.
    controller->SetTrigger("Run");
    Step();
    EXPECT_EQ("Run", controller->CurrentState());
    EXPECT_FALSE(controller->IsTriggerSet("Run"));
    EXPECT_TRUE(controller->IsTriggerSet("Stop"));
    Step();
    EXPECT_EQ("Idle", controller->CurrentState());
    EXPECT_FALSE(controller->IsTriggerSet("Stop"));
    Step(3);
    EXPECT_EQ("Idle", controller->CurrentState());  // nothing left over to fire

    // A reset trigger never fires; an unknown one is refused.
    controller->SetTrigger("Run");
    controller->ResetTrigger("Run");
    controller->SetTrigger("Jump");
    Step();
    EXPECT_EQ("Idle", controller->CurrentState());
    ASSERT_EQ(1u, warnings.AtLeast(LogLevel::Warning).size());
    EXPECT_NE(std::string::npos,
              warnings.AtLeast(LogLevel::Warning)[0].find("unknown trigger \"Jump\""));
}

TEST_F(ControllerTest, LoopingStateWrapsAndOnceStateHoldsItsLastKey) {
    GameObject& dropping = world.CreateObject("Dropping");
    auto* crush = dropping.AddComponent<AnimationController>();
    crush->AddState("Crush", ClipBuilder("Poop Crush")
                                 .Once()
                                 .Scale("", {{0.0f, {1, 1, 1}}, {0.2f, {1.4f, 0.3f, 1.4f}}}));
    controller
        ->AddState("RunOnce", ClipBuilder("Run").Position("Legs/FrontLeft",
                                                          {{0.0f, {0, 0, 0}}, {1.0f, {0, 0, 60}}}))
        .loop = false;

    struct Case {
        const char* state;
        int frames;  // frames after the state's first evaluation
        float expected;
        bool scaleY;  // read the dropping's y scale, else FrontLeft's z
        const char* why;
    };
    const Case cases[] = {
        {"Run", 30, 30.0f, false, "looping, within the first cycle"},
        {"Run", 70, 10.0f, false, "looping: 70 frames are 10 frames into the second cycle"},
        {"Run", 125, 5.0f, false, "looping, third cycle"},
        {"RunOnce", 70, 60.0f, false, "the same clip in a state that plays once holds its end"},
        {"Crush", 6, 0.65f, true, "the squash halfway"},
        {"Crush", 12, 0.3f, true, "the squash at its last key"},
        {"Crush", 100, 0.3f, true, "and held there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AnimationController* target = c.scaleY ? crush : controller;
        target->Play(c.state);
        Step(1 + c.frames);
        const float value = c.scaleY ? dropping.transform().localScale().y : Z();
        EXPECT_NEAR(c.expected, value, 1e-3f);
    }
}

TEST_F(ControllerTest, CrossFadeBlendsThePosesOverItsTime) {
    controller->Play("Run");
    Step(10);  // Run is on its frame 9: z = 9
    controller->SetTrigger("Stop");

    // Frame 11 enters Idle with a 0.2 s fade from Run, which keeps playing (z = frames in Run).
    struct Row {
        int frame;
        float z;
        float legDegrees;  // BackLeftLeg: Run holds 40°, Idle leaves it to its rest of 0°
    };
    const Row rows[] = {
        {11, 10.0f, 40.0f},                   // fade weight 0
        {17, (16.0f + 10.0f) / 2.0f, 20.0f},  // halfway
        {22, 21.0f + (10.0f - 21.0f) * 11.0f / 12.0f, 40.0f / 12.0f},
        {23, 10.0f, 0.0f},  // fade over: Idle alone
        {30, 10.0f, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        while (world.frameCount() < static_cast<std::uint64_t>(r.frame)) Step();
        EXPECT_EQ("Idle", controller->CurrentState());
        EXPECT_NEAR(r.z, Z(), 1e-3f);
        EXPECT_NEAR(r.legDegrees, DegreesAboutX(backLeft.transform().localRotation()), 1e-2f);
    }
    EXPECT_FALSE(controller->IsFading());
}

TEST_F(ControllerTest, TransitionDuringAFadeBlendsOnFromThePoseOnScreen) {
    dog.transform().SetLocalPosition({0, 2, 0});  // the dog's rest height, until Pet binds it
    controller->Play("Run");
    Step(10);
    controller->SetTrigger("Stop");
    Step(7);  // frame 17: halfway through the Run → Idle fade, z = 13
    ASSERT_NEAR(13.0f, Z(), 1e-3f);
    controller->SetTrigger("Pet");
    Step();  // frame 18: Pet enters, fading from what frame 17 showed
    EXPECT_EQ("Pet", controller->CurrentState());
    EXPECT_NEAR(13.0f, Z(), 1e-3f);
    EXPECT_NEAR(20.0f, DegreesAboutX(backLeft.transform().localRotation()), 1e-2f);
    Step(6);  // halfway: Pet does not animate FrontLeft, so it heads for its rest z of 0
    EXPECT_NEAR(6.5f, Z(), 1e-3f);
    // The dog itself, animated by Pet only, blends from its rest y of 2: at 0.1 s Pet is at
    // -0.4, so halfway shows 0.8.
    EXPECT_NEAR(0.8f, dog.transform().localPosition().y, 1e-3f);
}

// Idle holds still (its two keys hold the same z), so once posed it is not sampled again;
// it must still win over other writers every frame, fire its triggers in the frame they are
// set, keep its clock and leave alone what it does not animate, after a fade as after a cut.
TEST_F(ControllerTest, StateThatHoldsStillKeepsItsPoseTriggersAndClock) {
    std::vector<std::string> seen;
    auto look = [&](const char* when) {
        seen.push_back(std::to_string(world.frameCount()) + " " + when + " " +
                       controller->CurrentState() +
                       " z=" + std::to_string(static_cast<int>(std::lround(Z()))) + " leg=" +
                       std::to_string(static_cast<int>(
                           std::lround(DegreesAboutX(backLeft.transform().localRotation())))));
    };
    auto turnLeg = [&](float degrees) {
        backLeft.transform().SetLocalRotation(EulerDegreesToQuat({degrees, 0, 0}));
    };
    double idleTime = -1.0;
    script.update = [&](Script&) {
        switch (world.frameCount()) {
            case 5:  // a tween or game code moves the part before the animation
                frontLeft.transform().SetLocalPosition({0, 0, 3});
                break;
            case 7:
                look("update");  // frame 6's late write is still there
                break;
            case 10:
            case 40:
                controller->SetTrigger("Run");
                break;
            case 20:
                controller->SetTrigger("Stop");  // 0.2 s back to Idle: BackLeftLeg to rest
                break;
            case 35:
                turnLeg(30.0f);  // Idle does not animate the leg
                break;
            case 45:
                controller->Play("Idle");  // a cut: BackLeftLeg keeps Run's 40°
                break;
            case 50:
                turnLeg(0.0f);
                break;
            case 60:
                controller->SetTrigger("Pet");  // fades from Idle's held pose
                break;
            default:
                break;
        }
    };
    script.lateUpdate = [&](Script&) {
        switch (world.frameCount()) {
            case 6:
                frontLeft.transform().SetLocalPosition({0, 0, 4});  // after the animation
                break;
            case 9:
                idleTime = controller->StateTime();
                break;
            case 5:
            case 7:
            case 10:
            case 11:
            case 32:
            case 35:
            case 36:
            case 45:
            case 50:
            case 60:
            case 66:
                look("late");
                break;
            default:
                break;
        }
    };
    Step(66);
    const std::vector<std::string> expected = {
        "5 late Idle z=10 leg=0",   "7 update Idle z=4 leg=0",  "7 late Idle z=10 leg=0",
        "10 late Run z=0 leg=40",   "11 late Run z=1 leg=40",   "32 late Idle z=10 leg=0",
        "35 late Idle z=10 leg=30", "36 late Idle z=10 leg=30", "45 late Idle z=10 leg=40",
        "50 late Idle z=10 leg=0",  "60 late Pet z=10 leg=0",   "66 late Pet z=5 leg=0",
    };
    EXPECT_EQ(expected, seen);
    // Frames 2 to 9 each add their 1/60 s to the clock the state entered at 0 in frame 1.
    double expectedTime = 0.0;
    for (int frame = 2; frame <= 9; ++frame) expectedTime += World::kHeadlessFrameTime;
    EXPECT_EQ(expectedTime, idleTime);
}

TEST_F(ControllerTest, EnablingEntersTheDefaultStateAndDisablingDropsTriggers) {
    Step();
    controller->Play("Run");
    Step(5);
    controller->defaultState = "Pet";
    controller->SetTrigger("Stop");
    controller->SetEnabled(false);
    controller->SetEnabled(true);
    EXPECT_EQ("Pet", controller->CurrentState());
    EXPECT_FALSE(controller->IsTriggerSet("Stop"));
    Step();
    EXPECT_EQ(0.0, controller->StateTime());
    Step(15);
    EXPECT_NEAR(-1.0f, dog.transform().localPosition().y, 1e-4f);

    // A disabled controller poses nothing.
    controller->SetEnabled(false);
    dog.transform().SetLocalPosition({0, 5, 0});
    Step(3);
    EXPECT_EQ(5.0f, dog.transform().localPosition().y);

    controller->SetEnabled(true);
    controller->Play("Sit");  // unknown: refused, the state stays
    EXPECT_EQ("Pet", controller->CurrentState());
    ASSERT_EQ(1u, warnings.AtLeast(LogLevel::Warning).size());
    EXPECT_NE(std::string::npos,
              warnings.AtLeast(LogLevel::Warning)[0].find("unknown state \"Sit\""));
}

TEST_F(ControllerTest, StateFromAClipAssetSkipsAMissingChildWithAWarning) {
    auto& asset = world.CreateAsset<AnimationClipAsset>("anim/Wag");
    static_cast<AnimationClip&>(asset) =
        ClipBuilder("Wag")
            .Position("Tail", {{0.0f, {0, 0, 0}}, {1.0f, {6, 0, 0}}})
            .Position("BackLeftLeg", {{0.0f, {0, 0, 0}}, {1.0f, {0, 6, 0}}});
    controller->AddState("Wag", asset);
    controller->Play("Wag");
    Step(11);
    ExpectVec({0, 1, 0}, backLeft.transform().localPosition());
    ASSERT_EQ(1u, warnings.AtLeast(LogLevel::Warning).size());
    EXPECT_NE(std::string::npos, warnings.AtLeast(LogLevel::Warning)[0].find("\"Tail\""));
}

TEST_F(ControllerTest, InstantiatedControllerAnimatesTheCopysOwnChildren) {
    controller->Play("Run");
    Step(3);
    GameObject& copy = world.Instantiate(dog);
    GameObject* copyLeg = copy.FindChild("Legs")->FindChild("FrontLeft");
    auto* copyController = copy.GetComponent<AnimationController>();
    copyController->Play("Run");
    frontLeft.transform().SetLocalPosition({0, 0, 0});
    controller->Play("Idle");
    Step(7);
    EXPECT_NEAR(6.0f, copyLeg->transform().localPosition().z, 1e-3f);  // copy: Run, frame 6
    EXPECT_NEAR(10.0f, Z(), 1e-3f);                                    // original: Idle
    EXPECT_EQ(2u, AnimationSystem::Of(world).ControllerCount());
}

}  // namespace
}  // namespace engine
