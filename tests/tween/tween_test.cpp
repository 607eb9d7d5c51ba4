// Tweens: frame-exact timing, easing, kill and complete by target, destroyed targets, two
// tweens of one value, and the transform tweens. Every world here steps exactly 1/60 s.

#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

// Runs test code in a component's per-frame steps, so a tween can be started or a target
// destroyed at a known point of a frame.
class Script : public Component {
public:
    // Left empty, the step does nothing: Update() tests it first, because calling an empty
    // std::function throws.
    std::function<void()> update;
    std::function<void()> late;

protected:
    void Update() override {
        if (update) update();
    }
    void LateUpdate() override {
        if (late) late();
    }
};

// A float behind a component, with every write and completion written down as
// "<frame> set <value>" / "<frame> done".
class Value : public Component {
public:
    float value = 0.0f;
    // Not owned, and may be null, in which case notes are dropped. Whatever it points to has to
    // outlive the last write of a running tween.
    std::vector<std::string>* journal = nullptr;

    // Starts a tween of `value` with this component as its target, so Tween::Kill(v) finds it.
    // Both lambdas hold a raw `this`, so a tween that went on after the component's deletion would
    // touch dead memory. No ease is set here; callers chain SetEase() or get the default curve.
    TweenHandle To(float to, float seconds) {
        return Tween::Float(
            *this, [this] { return value; },
            [this](float v) {
                value = v;
                // std::to_string prints six decimals, so journal comparisons are only that fine;
                // tests that need the exact float compare `value` itself.
                Note("set " + std::to_string(v));
            },
            to, seconds);
    }
    void Note(const std::string& what) {
        // The frame comes from the component's own world, so notes stay right in tests that build
        // a second world beside the fixture's.
        if (journal) journal->push_back(std::to_string(world().frameCount()) + " " + what);
    }
};

class TweenTest : public ::testing::Test {
protected:
    TweenTest() { Log::SetConsoleEnabled(false); }
    // The console switch is a static setting of Log, not of this fixture, so it has to be turned
    // on again for the tests that follow.
    ~TweenTest() override { Log::SetConsoleEnabled(true); }

    Script& AddScript() { return *world.CreateObject("Script").AddComponent<Script>(); }
    Value& AddValue(float start) {
        Value& v = *world.CreateObject("Value").AddComponent<Value>();
        v.value = start;
        v.journal = &journal;
        return v;
    }
    void Step(int frames = 1) { driver.Step(frames); }
    // Steps until the world has run `frame`.
    void StepTo(std::uint64_t frame) {
        while (world.frameCount() < frame) driver.Step();
    }

    // Declared before `world`, so it is destroyed after it: the Value components in that world
    // keep a pointer to this vector.
    std::vector<std::string> journal;
    engine::test::EngineWorld world;
    World::Scope current_{world};  // the test's own Tween:: calls reach this world
    // Takes a reference to `world`, as `current_` does, so both must stay below it: built after it
    // and destroyed before it.
    HeadlessDriver driver{world};
};

// EXPECT_NEAR accepts a difference equal to the tolerance, so passing 0.0f asks for exactly equal
// components.
void ExpectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// --- Timing ----------------------------------------------------------------------------------

TEST_F(TweenTest, LinearTweenStartedInUpdateEndsInExactFrameThenCompletes) {
    struct Case {
        float seconds;
        int frames;  // frames after the start frame in which the end value lands
        const char* why;
    };
    const Case cases[] = {
        {0.2f, 12, "the common UI pop: 12 frames of 1/60 s are 0.2 s"},
        {1.2f, 72, "a float duration that is not exact in binary still ends on frame 72"},
        {0.05f, 3, "a short tween"},
        {0.0f, 1, "a 0-second tween completes in the next frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets its own world, so frames count from the beginning again and kStart means
        // the same frame in every row.
        engine::test::EngineWorld w;
        World::Scope current(w);
        HeadlessDriver d(w);
        std::vector<std::string> lines;
        constexpr std::uint64_t kStart = 3;
        Value& v = *w.CreateObject("Value").AddComponent<Value>();
        v.journal = &lines;
        Script& s = *w.CreateObject("Script").AddComponent<Script>();
        s.update = [&] {
            // Update runs in every frame; this lets one frame through, so exactly one tween is
            // started.
            if (w.frameCount() != kStart) return;
            v.To(1.0f, c.seconds).SetEase(Ease::Linear).OnComplete([&] {
                v.Note("done at " + std::to_string(v.value));
            });
            // Written after To() in the same frame. The expected list has no "set" line for frame
            // 3, so starting a tween must not write a value; the first write comes in frame 4.
            v.Note("started");
        };
        while (w.frameCount() < kStart + c.frames + 3) d.Step();

        std::vector<std::string> expected = {std::to_string(kStart) + " started"};
        // For 0.05 s this gives "4 set 0.333333", "5 set 0.666667" and "6 set 1.000000", followed
        // by "6 done at 1.000000". For 0 s there is one pass, which expects the end value in frame
        // 4.
        for (int k = 1; k <= c.frames; ++k) {
            const float value = k == c.frames ? 1.0f : static_cast<float>(k) / c.frames;
            expected.push_back(std::to_string(kStart + k) + " set " + std::to_string(value));
        }
        expected.push_back(std::to_string(kStart + c.frames) + " done at " + std::to_string(1.0f));
        // The loop above ran three frames past the end, so a late write or a second completion
        // would add a line and fail here.
        EXPECT_EQ(expected, lines);
        EXPECT_EQ(1.0f, v.value);  // exactly the end value
    }
}

// A 0.2 s tween takes 12 frames, so after 6 steps t is 0.5: out-quad gives 1 - 0.5 * 0.5 = 0.75,
// and sine-in 1 - cos(45°), about 0.293.
TEST_F(TweenTest, EaseShapesTheMidpoint) {
    struct Case {
        bool setEase;
        Ease ease;
        float midpoint;  // value halfway through a 0 → 1 tween
        const char* why;
    };
    const float pi = 3.14159265358979f;
    const Case cases[] = {
        {false, Ease::Linear, 0.75f, "no ease set: out-quad, 1 - (1 - t)^2"},
        {true, Ease::Linear, 0.5f, "linear"},
        {true, Ease::InSine, 1.0f - std::cos(pi / 4.0f), "sine-in, 1 - cos(t pi / 2)"},
        {true, Ease::InOutCubic, 0.5f, "symmetric in-out curve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        journal.clear();
        Value& v = AddValue(0.0f);
        TweenHandle h = v.To(1.0f, 0.2f);
        // Skipped for the first row, which checks the default curve. Setting the ease after the
        // start is early enough, since no step has run in between.
        if (c.setEase) h.SetEase(c.ease);
        Step(6);
        EXPECT_NEAR(c.midpoint, v.value, 1e-5f);
        Step(6);
        // Exact for each curve: the tween must land on the end value itself, not on a rounded
        // result of the ease formula.
        EXPECT_EQ(1.0f, v.value);
    }
}

TEST_F(TweenTest, TweenStartedFromACompletionFirstAdvancesInTheNextFrame) {
    Value& v = AddValue(0.0f);
    // Puts the start between frames 1 and 2, so the first tween's three frames are 2, 3 and 4.
    StepTo(1);
    v.To(1.0f, 0.05f).SetEase(Ease::Linear).OnComplete([&] {
        v.Note("first done");
        // Starts from the value the first tween left: 1.
        v.To(2.0f, 0.05f).SetEase(Ease::Linear).OnComplete([&] { v.Note("second done"); });
    });
    StepTo(10);
    // The second tween starts in frame 4 and runs from 1 to 2, so its first step is 1 + 1/3 = 4/3
    // in frame 5. Had it advanced in the frame of its start, a second "4 set" line would appear
    // and everything after would come a frame early.
    const std::vector<std::string> expected = {
        "2 set " + std::to_string(1.0f / 3.0f), "3 set " + std::to_string(2.0f / 3.0f),
        "4 set " + std::to_string(1.0f),        "4 first done",
        "5 set " + std::to_string(4.0f / 3.0f), "6 set " + std::to_string(5.0f / 3.0f),
        "7 set " + std::to_string(2.0f),        "7 second done",
    };
    EXPECT_EQ(expected, journal);
}

TEST_F(TweenTest, CompletionsRunInStartOrderAfterEveryValueOfTheFrame) {
    Value& a = AddValue(0.0f);
    Value& b = AddValue(0.0f);
    Value& c = AddValue(0.0f);
    a.To(1.0f, 0.05f).OnComplete([&] {
        // b started after a, yet its value must already be 1 here: all values of a frame are
        // written before the first completion runs.
        a.Note("a done, b=" + std::to_string(b.value));
        Tween::Kill(c);  // c also ended this frame: its completion must not run
    });
    b.To(1.0f, 0.05f).OnComplete([&] { b.Note("b done"); });
    c.To(1.0f, 0.05f).OnComplete([&] { c.Note("c done"); });
    Step(3);
    std::vector<std::string> frame3;
    for (const std::string& line : journal) {
        // True only if the line begins with "3 "; the space keeps out frames such as 30. Earlier
        // frames hold eased values that this test does not compare.
        if (line.rfind("3 ", 0) == 0) frame3.push_back(line);
    }
    const std::string one = std::to_string(1.0f);
    const std::vector<std::string> expected = {"3 set " + one, "3 set " + one, "3 set " + one,
                                               "3 a done, b=" + one, "3 b done"};
    // c still has its "set" line but no "c done": the kill takes away the completion and does not
    // undo the value already written.
    EXPECT_EQ(expected, frame3);
}

// --- Kill and complete by target -------------------------------------------------------------

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweensWhereTheyAre) {
    GameObject& a = world.CreateObject("A");
    GameObject& b = world.CreateObject("B");
    int completions = 0;
    Tween::LocalScale(a, glm::vec3(2.0f), 0.2f).SetEase(Ease::Linear).OnComplete([&] {
        ++completions;
    });
    Tween::PositionX(a, 5.0f, 0.2f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Tween::PositionX(b, 5.0f, 0.2f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    // Half of the 12 frames, so a kill that snapped to either the start or the end value could be
    // told from one that stops in place.
    Step(6);
    // Returns how many tweens it ended: a's scale and position tweens, not the one on b.
    EXPECT_EQ(2, Tween::Kill(a));
    const glm::vec3 scale = a.transform().localScale();
    const glm::vec3 position = a.transform().position();
    EXPECT_FALSE(Tween::IsTweening(a));
    EXPECT_TRUE(Tween::IsTweening(b));
    // Six frames would finish b's tween; twelve also leave time for a's tweens to move on if the
    // kill had missed them.
    Step(12);
    ExpectVec(scale, a.transform().localScale(), 0.0f);
    ExpectVec(position, a.transform().position(), 0.0f);
    EXPECT_EQ(5.0f, b.transform().position().x);
    EXPECT_EQ(1, completions);  // b's only
    EXPECT_EQ(0, Tween::Kill(a));
}

TEST_F(TweenTest, CompleteByTargetJumpsToTheEndAndRunsCompletionsNow) {
    GameObject& a = world.CreateObject("A");
    std::vector<std::string> seen;
    Tween::LocalScale(a, glm::vec3(2.0f), 0.2f).OnComplete([&] {
        seen.push_back("scale done, x=" + std::to_string(a.transform().position().x));
    });
    Tween::PositionX(a, 5.0f, 0.5f).OnComplete([&] { seen.push_back("move done"); });
    Step(3);
    // Runs the completions inside this call, in start order, although the scale tween was due in
    // frame 12 and the move in frame 30.
    EXPECT_EQ(2, Tween::Complete(a));
    // Both end values are applied before the first completion runs.
    const std::vector<std::string> expected = {"scale done, x=" + std::to_string(5.0f),
                                               "move done"};
    EXPECT_EQ(expected, seen);
    ExpectVec(glm::vec3(2.0f), a.transform().localScale(), 0.0f);
    // Moves the scale off its end value, so a tween still running would show by overwriting it
    // during the next 40 frames, more than the 30 the longer tween needed.
    a.transform().SetLocalScale(glm::vec3(1.0f));
    Step(40);
    ExpectVec(glm::vec3(1.0f), a.transform().localScale(), 0.0f);  // nothing left running
    EXPECT_EQ(2u, seen.size());
}

TEST_F(TweenTest, HandleKillsOrCompletesItsOwnTween) {
    GameObject& a = world.CreateObject("A");
    int done = 0;
    TweenHandle scale = Tween::LocalScaleZ(a, 3.0f, 0.2f).OnComplete([&] { ++done; });
    TweenHandle move = Tween::PositionY(a, 4.0f, 0.2f).OnComplete([&] { ++done; });
    Step(2);
    // A plain Kill() leaves the value where it is and skips the completion; Kill(true) below
    // writes the end value and runs it. That is why `done` is 1 and only y has reached its goal.
    scale.Kill();
    move.Kill(true);
    EXPECT_EQ(1, done);
    EXPECT_EQ(4.0f, a.transform().position().y);
    EXPECT_FALSE(scale.IsRunning());
    EXPECT_FALSE(move.IsRunning());
    EXPECT_FALSE(Tween::IsTweening(a));
    scale.Kill(true);  // an ended tween's handle does nothing
    EXPECT_EQ(1, done);
}

TEST_F(TweenTest, KillAndCompleteByTargetAllocateNothingOnceWarmAlsoFromACompletion) {
    GameObject& a = world.CreateObject("A");
    GameObject& b = world.CreateObject("B");
    int done = 0;
    // One round starts four tweens and completes a's two. The first completion kills both of b's
    // tweens while Complete(a) is still working through its list, so the system must cope with
    // being re-entered there.
    auto round = [&] {
        Tween::LocalScale(a, glm::vec3(2.0f), 0.2f).OnComplete([&] {
            ++done;
            Tween::Kill(b);  // a kill from inside a complete by target
        });
        Tween::PositionX(a, 5.0f, 0.2f).OnComplete([&] { ++done; });
        Tween::PositionY(b, 3.0f, 0.2f);
        Tween::LocalScaleZ(b, 4.0f, 0.2f);
        Step(2);
        Tween::Complete(a);
        Tween::Kill(b);
        Step();
    };
    // Warm-up: these rounds let the system's storage grow to the size a round needs, so the
    // counted ones can reuse it. Counting covers the whole round, including starting tweens and
    // stepping.
    for (int i = 0; i < 5; ++i) round();
    const test::CountAllocations counting;
    for (int i = 0; i < 5; ++i) round();
    EXPECT_EQ(counting.count(), 0u);
    // Two completions on a in each of the 5 + 5 rounds; b's tweens have none.
    EXPECT_EQ(done, 20);
    EXPECT_FALSE(Tween::IsTweening(b));
}

// --- Destroyed targets -----------------------------------------------------------------------

TEST_F(TweenTest, DestroyedTargetIsLeftUntouchedAndItsCompletionNeverRuns) {
    struct Case {
        bool destroyInLateUpdate;  // else in Update: destruction requested, handle still valid
        bool component;            // the target is a component instead of its object
        const char* why;
    };
    const Case cases[] = {
        {false, false, "object destroyed before the tween phase: readable but stopped"},
        {false, true, "component destroyed before the tween phase"},
        {true, false, "object deleted by the previous frame: the handle is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine::test::EngineWorld w;
        World::Scope current(w);
        HeadlessDriver d(w);
        GameObject& target = w.CreateObject("Target");
        Value& v = *target.AddComponent<Value>();
        Script& s = *w.CreateObject("Script").AddComponent<Script>();
        int done = 0;
        float seen = 0.0f;
        glm::vec3 scaleSeen{0.0f};
        // Names the target through the common base, so one Tween::Float call below serves both
        // kinds. The getter and setter work on `v` in either case; the key only decides whose
        // destruction stops the tween.
        Handled& key = c.component ? static_cast<Handled&>(v) : target;
        Tween::Float(
            key, [&] { return v.value; }, [&](float x) { v.value = x; }, 1.0f, 0.2f)
            .OnComplete([&] { ++done; });
        // Left out when only the component is destroyed: the object would live on, its scale tween
        // would finish, and `done` would no longer be 0.
        if (!c.component)
            Tween::LocalScale(target, glm::vec3(3.0f), 0.2f).OnComplete([&] { ++done; });
        constexpr std::uint64_t kDestroy = 4;
        s.update = [&] {
            if (!c.destroyInLateUpdate && w.frameCount() == kDestroy) {
                // Update comes before the tween phase and LateUpdate after it. Noting the values
                // here and comparing them in `late` shows that the tween phase in between wrote
                // nothing, while the target can still be read.
                seen = v.value;
                scaleSeen = target.transform().localScale();
                if (c.component) {
                    w.Destroy(v);
                } else {
                    w.Destroy(target);
                }
            }
        };
        s.late = [&] {
            if (!c.destroyInLateUpdate && w.frameCount() == kDestroy) {
                EXPECT_EQ(seen, v.value);
                ExpectVec(scaleSeen, target.transform().localScale(), 0.0f);
            }
            // Requests destruction in frame 3, so the object is deleted before frame 4's tween
            // phase. From then on `target` and `v` dangle, which is why the comparison above is
            // limited to the other cases.
            if (c.destroyInLateUpdate && w.frameCount() == kDestroy - 1) w.Destroy(target);
        };
        while (w.frameCount() < 20) d.Step();
        // The target is gone by now: ask the system, not about the target.
        EXPECT_EQ(0, done);
        // Zero means the tweens were dropped, not merely held back. By frame 20 they would long
        // have ended, in frame 12, and raised `done`.
        EXPECT_EQ(0u, TweenSystem::Of(w).RunningCount());
    }
}

TEST_F(TweenTest, TweenOfATargetAlreadyBeingDestroyedDoesNotStart) {
    GameObject& a = world.CreateObject("A");
    // Only requests destruction: no frame is stepped, so `a` can still be passed to the calls
    // below.
    world.Destroy(a);
    TweenHandle h = Tween::LocalScale(a, glm::vec3(2.0f), 0.2f);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_FALSE(Tween::IsTweening(a));
}

// --- Transform tweens ----------------------------------------------------------------------

TEST_F(TweenTest, TwoTweensOfOneScaleBothApplyAndTheLaterStartedWins) {
    struct Case {
        bool axisFirst;  // the z-only tween starts before the all-axes one
        const char* why;
    };
    const Case cases[] = {
        {false, "all axes, then z: x and y follow the first, z the second"},
        {true, "z, then all axes: the later one writes z too, so it wins there as well"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GameObject& a = world.CreateObject("A");
        // Completions in the order they ran: 0 for the all-axes tween, 2 for the z-only one.
        std::vector<int> order;
        auto all = [&] {
            Tween::LocalScale(a, glm::vec3(2.0f), 0.2f).SetEase(Ease::Linear).OnComplete([&] {
                order.push_back(0);
            });
        };
        auto z = [&] {
            Tween::LocalScaleZ(a, 4.0f, 0.2f).SetEase(Ease::Linear).OnComplete([&] {
                order.push_back(2);
            });
        };
        if (c.axisFirst) {
            z();
            all();
        } else {
            all();
            z();
        }
        Step(6);
        // Halfway from the starting scale of 1: to 2 gives 1.5, to 4 gives 2.5. On z the tween
        // started later writes last, so its value is the one seen.
        const float allMid = 1.5f;
        const float zMid = 2.5f;
        ExpectVec(glm::vec3(allMid, allMid, c.axisFirst ? allMid : zMid),
                  a.transform().localScale());
        Step(6);
        ExpectVec(glm::vec3(2.0f, 2.0f, c.axisFirst ? 2.0f : 4.0f), a.transform().localScale(),
                  0.0f);
        // Both tweens end in the same frame, and their completions follow the order of starting,
        // just as the writes do.
        EXPECT_EQ((c.axisFirst ? std::vector<int>{2, 0} : std::vector<int>{0, 2}), order);
    }
}

// The z tween has to read x and y afresh at each write. If it kept the values from its start, x
// would fall back from 7 to 1.
TEST_F(TweenTest, ScaleZTweenLeavesXAndYAlone) {
    GameObject& a = world.CreateObject("A");
    a.transform().SetLocalScale({1.0f, 2.0f, 3.0f});
    Tween::LocalScaleZ(a, 5.0f, 0.2f);
    Step(6);
    glm::vec3 s = a.transform().localScale();
    EXPECT_EQ(1.0f, s.x);
    EXPECT_EQ(2.0f, s.y);
    // Game code changes x meanwhile; the tween keeps off it.
    a.transform().SetLocalScale({7.0f, s.y, s.z});
    Step(6);
    ExpectVec({7.0f, 2.0f, 5.0f}, a.transform().localScale(), 0.0f);
}

TEST_F(TweenTest, PositionTweenMovesAChildInWorldSpace) {
    GameObject& parent = world.CreateObject("Parent");
    parent.transform().SetLocalPosition({10.0f, 0.0f, 0.0f});
    parent.transform().SetLocalScale(glm::vec3(2.0f));
    parent.transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
    GameObject& child = world.CreateObject("Child", &parent);
    child.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    // Taken in world space: the parent's offset, scale and turn make it differ from the local
    // position, so a tween working on local values would miss the checks below.
    const glm::vec3 start = child.transform().position();
    const glm::vec3 goal{0.0f, 5.0f, 3.0f};
    Tween::Position(child, goal, 0.2f).SetEase(Ease::Linear);
    Step(6);
    // The tolerance is wider than the default because the world position is turned into a local
    // one through the parent and back, which adds rounding.
    ExpectVec(glm::mix(start, goal, 0.5f), child.transform().position(), 1e-4f);
    // The parent moves: the child still travels the world-space line.
    parent.transform().SetLocalPosition({-4.0f, 1.0f, 2.0f});
    Step(3);
    // 9 of 12 frames, so three quarters along the original line. Moving the parent carried the
    // child off it; the next step put it back, since start and goal are kept in world space.
    ExpectVec(glm::mix(start, goal, 0.75f), child.transform().position(), 1e-4f);
    Step(3);
    ExpectVec(goal, child.transform().position(), 1e-4f);
}

TEST_F(TweenTest, SingleAxisPositionTweenChangesOnlyThatWorldAxis) {
    struct Case {
        int axis;
        std::function<TweenHandle(GameObject&, float, float)> start;
    };
    const Case cases[] = {
        {0, [](GameObject& o, float to, float s) { return Tween::PositionX(o, to, s); }},
        {1, [](GameObject& o, float to, float s) { return Tween::PositionY(o, to, s); }},
        {2, [](GameObject& o, float to, float s) { return Tween::PositionZ(o, to, s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("axis " + std::to_string(c.axis));
        // A rotated parent maps each world axis onto a different local axis.
        GameObject& parent = world.CreateObject("Parent");
        parent.transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        parent.transform().SetLocalPosition({1.0f, 2.0f, 3.0f});
        GameObject& child = world.CreateObject("Child", &parent);
        child.transform().SetLocalPosition({0.5f, -1.0f, 2.0f});
        const glm::vec3 start = child.transform().position();
        // 0.1 s is six frames, so the steps below reach the end and the default ease does not
        // matter.
        c.start(child, -3.2f, 0.1f);
        Step(6);
        glm::vec3 expected = start;
        // Starts from the whole start position and replaces one component, so a drift on either of
        // the other two axes fails as well.
        expected[c.axis] = -3.2f;
        ExpectVec(expected, child.transform().position(), 1e-4f);
    }
}

// --- Without a world -------------------------------------------------------------------------

TEST(TweenWithoutWorld, GivesEmptyHandlesThatIgnoreCalls) {
    Log::SetConsoleEnabled(false);
    // The point of the test, and the reason it does not use the fixture, whose World::Scope would
    // make a world current.
    ASSERT_EQ(nullptr, World::Current());
    int done = 0;
    float x = 0.0f;
    // A bare Handled is enough to serve as a target, so no object, and hence no world, is needed.
    struct Key : Handled {
    } key;
    TweenHandle h = Tween::Float(
        key, [&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.1f);
    h.SetEase(Ease::Linear).OnComplete([&] { ++done; });
    // Even when asked to complete, an empty handle writes no end value and runs no completion, so
    // `done` stays 0.
    h.Kill(true);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(0, Tween::Kill(key, true));
    EXPECT_EQ(0, done);
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace engine
