// Timed routines: when each kind of wait resumes, in which order, and when routines stop.

#include "engine/core/routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace engine {
namespace {

using test::End;
using test::Lines;
using test::Next;
using test::Probe;
using test::Seconds;
using test::TestWorld;
using test::WaitFor;
using Strings = std::vector<std::string>;

class RoutineTest : public TestWorld {};

/// Notes "<what> released" when the routine frame holding it is destroyed.
struct NoteOnRelease {
    Probe* owner;
    const char* what;
    // Runs when the frame is destroyed, whether the routine was stopped or ran to its end, so the
    // journal shows the moment of release. The owner must still exist then.
    ~NoteOnRelease() { owner->Note(std::string(what) + " released"); }
};

/// Loops on next-frame waits, noting each resume; notes when its frame is released.
Routine Loop(Probe* owner, std::string name, WaitFor wait) {
    // A local of the coroutine body, so it lives in the frame. The loop has no exit of its own, so
    // the note means that the routine was stopped and its frame destroyed.
    NoteOnRelease guard{owner, "loop"};
    for (;;) {
        co_await wait;
        owner->Note(name + " resumed");
    }
}

TEST_F(RoutineTest, FirstStepRunsInsideStartRoutine) {
    Probe* p = nullptr;
    RoutineHandle waiting;
    RoutineHandle finished;
    LoadNow([&](World& w) {
        p = AddProbe(w.CreateObject("P"));
        p->On("Update", [&](Probe& self) {
            if (world.frameCount() != 1) return;
            self.Note("before");
            waiting = self.StartRoutine(test::Script(&self, "r", {Next()}));
            self.Note("after");
            finished = self.StartRoutine(test::Script(&self, "no waits", {}));
        });
    });
    Step();
    EXPECT_EQ(journal.With("1 P."),
              (Strings{"1 P.Start", "1 P.Update", "1 P.before", "1 P.r begins", "1 P.after",
                       "1 P.no waits begins", "1 P.no waits ends", "1 P.LateUpdate"}))
        << Lines(journal.lines());
    EXPECT_TRUE(waiting.IsRunning());
    EXPECT_FALSE(finished.IsRunning()) << "a routine without waits is over when Start returns";
    EXPECT_EQ(world.routines().RunningCount(), 1u);
    Step();
    EXPECT_FALSE(waiting.IsRunning());
    EXPECT_EQ(world.routines().RunningCount(), 0u);
}

TEST(RoutineWaits, EachWaitResumesInItsDocumentedFrameAndPhase) {
    enum class Begin {
        AwakeAtStartUp,    // in Awake, loaded before the first frame
        AwakeInSceneLoad,  // in Awake, in the scene load at the end of frame 2
        Update,            // in frame 2's Update
        RoutinePhase,      // from a routine resumed in frame 2's routine phase
        LateUpdate,        // in frame 2's LateUpdate
        EndOfFrame,        // from a routine resumed at the end of frame 2
    };
    struct Case {
        Begin begin;
        WaitFor wait;
        const char* resumes;  // "<frame> <phase>"
        const char* why;
    };
    // Waits in seconds count frames from the one after the begin: from frame 2, 0.2 s is 12
    // frames, 3 to 14, and 1.2 s is 72 frames, 3 to 74. Begun before frame 1, 0.2 s covers frames
    // 1 to 12. As floats 0.2 and 1.2 are slightly larger than the decimal values, yet the wait
    // must not slip by a frame to 15 or 75.
    const Case cases[] = {
        {Begin::AwakeAtStartUp, Next(), "1 routines", "created before frame 1"},
        {Begin::AwakeAtStartUp, End(), "1 end of frame", "the managers' late hooks"},
        {Begin::AwakeAtStartUp, Seconds(0.2), "12 routines", "12 frames of 1/60 s"},
        {Begin::AwakeInSceneLoad, End(), "3 end of frame", "the load is after frame 2's end"},
        {Begin::AwakeInSceneLoad, Next(), "3 routines", ""},
        {Begin::Update, Next(), "3 routines", ""},
        {Begin::Update, End(), "2 end of frame", "the end of this frame"},
        {Begin::Update, Seconds(0.2), "14 routines", "counted from the next frame"},
        {Begin::Update, Seconds(static_cast<float>(0.2)), "14 routines", "0.2 held as a float"},
        {Begin::Update, Seconds(static_cast<float>(1.2)), "74 routines", "1.2 held as a float"},
        {Begin::Update, Seconds(0.0), "3 routines", "never in the frame it began"},
        {Begin::RoutinePhase, Next(), "3 routines", "not picked up by the running phase"},
        {Begin::RoutinePhase, End(), "2 end of frame", ""},
        {Begin::RoutinePhase, Seconds(0.2), "14 routines", ""},
        {Begin::LateUpdate, Next(), "3 routines", ""},
        {Begin::LateUpdate, End(), "2 end of frame", ""},
        {Begin::LateUpdate, Seconds(0.2), "14 routines", ""},
        {Begin::EndOfFrame, End(), "3 end of frame", "begun in the phase: the next frame's end"},
        {Begin::EndOfFrame, Next(), "3 routines", ""},
        {Begin::EndOfFrame, Seconds(0.2), "14 routines", ""},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(row++) + " resumes " + c.resumes + ". " + c.why);
        test::LogCapture log;
        test::Journal j;
        // Declared after the journal, so it is destroyed first; its probes hold a pointer to the
        // journal.
        World w;
        HeadlessDriver d(w);
        auto start = [](Probe& p, std::vector<WaitFor> waits) {
            p.StartRoutine(test::Script(&p, "r", std::move(waits)));
        };
        w.RegisterScene(1, "Loaded", [&](World& sw) {
            sw.CreateObject("Q").AddComponent<Probe>(&j, "Q")->On(
                "Awake", [&](Probe& self) { start(self, {c.wait}); });
        });
        w.RegisterScene(0, "First", [&](World& sw) {
            Probe* p = sw.CreateObject("P").AddComponent<Probe>(&j, "P");
            switch (c.begin) {
                case Begin::AwakeAtStartUp:
                    p->On("Awake", [&](Probe& self) { start(self, {c.wait}); });
                    break;
                case Begin::AwakeInSceneLoad:
                    p->On("Update", [&](Probe&) {
                        // The request is made in Update, but the load and Q's Awake come after
                        // frame 2's end-of-frame phase, so an End wait begun there has to wait for
                        // frame 3.
                        if (w.frameCount() == 2) w.LoadScene(1);
                    });
                    break;
                case Begin::Update:
                case Begin::LateUpdate:
                    p->On(c.begin == Begin::Update ? "Update" : "LateUpdate", [&](Probe& self) {
                        if (w.frameCount() == 2) start(self, {c.wait});
                    });
                    break;
                case Begin::RoutinePhase:
                    p->On("Update", [&](Probe& self) {
                        // The extra Next wait, begun in frame 1, brings the routine into frame 2's
                        // routine phase, and c.wait begins there.
                        if (w.frameCount() == 1) start(self, {Next(), c.wait});
                    });
                    break;
                case Begin::EndOfFrame:
                    p->On("Update", [&](Probe& self) {
                        // The leading End wait resumes at the end of frame 2, so c.wait begins
                        // inside that phase and must not be served by it again.
                        if (w.frameCount() == 2) start(self, {End(), c.wait});
                    });
                    break;
            }
        });
        ASSERT_TRUE(w.LoadSceneNow(0));
        d.Step(80);
        const Strings resumed = j.With("resumed");
        ASSERT_FALSE(resumed.empty()) << Lines(j.lines());
        // Rows with a leading wait note two resumes; the last one belongs to the wait under test.
        const std::string& last = resumed.back();
        // "14 P.r resumed in routines" gives frame "14" and phase "routines": the text before the
        // first space and the text after " in ".
        const std::string frame = last.substr(0, last.find(' '));
        const std::string phase = last.substr(last.find(" in ") + 4);
        EXPECT_EQ(frame + " " + phase, c.resumes) << Lines(resumed);
        EXPECT_EQ(j.With("r ends").size(), 1u);
    }
}

TEST_F(RoutineTest, RoutinesResumeInTheOrderTheirWaitsBegan) {
    Probe* a = nullptr;
    Probe* b = nullptr;
    LoadNow([&](World& w) {
        a = AddProbe(w.CreateObject("A"));
        b = AddProbe(w.CreateObject("B"));
    });
    auto begin = [](Probe* p, const char* name, std::vector<WaitFor> waits) {
        p->StartRoutine(test::Script(p, name, std::move(waits)));
    };
    a->On("Update", [&](Probe& self) {
        // 0.05 s is three frames of 1/60 s, counted from frame 2: 2, 3 and 4.
        if (world.frameCount() == 1) begin(&self, "s", {Seconds(0.05)});  // due in frame 4
    });
    a->On("LateUpdate", [&](Probe& self) {
        if (world.frameCount() == 3) begin(&self, "t", {Seconds(1.0 / 60)});  // due in 4
        if (world.frameCount() == 4) begin(&self, "e2", {End()});
    });
    b->On("Update", [&](Probe& self) {
        if (world.frameCount() == 3) begin(&self, "n", {Next(), End()});  // 4, then 4's end
        if (world.frameCount() == 4) begin(&self, "e1", {End()});
    });
    Step(5);
    // Three waits fall due in frame 4's routine phase. s began in frame 1, n in frame 3's Update
    // and t in its LateUpdate, so they resume as s, n, t. At the end of frame 4 the order is e1,
    // begun in Update, then n, whose End wait began when it resumed in the routine phase, then e2,
    // begun in LateUpdate.
    const Strings expected = {
        "4 A.s resumed in routines",     "4 B.n resumed in routines",
        "4 A.t resumed in routines",     "4 B.e1 resumed in end of frame",
        "4 B.n resumed in end of frame", "4 A.e2 resumed in end of frame",
    };
    EXPECT_EQ(journal.With("resumed"), expected)
        << "the begin order counts, not the owner or the kind of wait\n"
        << Lines(journal.With("resumed"));
}

TEST_F(RoutineTest, RoutinesStopForGoodWhenTheirObjectIsDeactivated) {
    GameObject* parent = nullptr;
    RoutineHandle own;
    RoutineHandle child;
    LoadNow([&](World& w) {
        parent = &w.CreateObject("P");
        Probe* p = AddProbe(*parent);
        Probe* c = AddProbe(w.CreateObject("C", parent));
        // c is captured by value because it is a local of the scene builder, which has returned by
        // the time Start runs; own and child belong to the test body and are captured by
        // reference.
        p->On("Start", [&, c](Probe& self) {
            own = self.StartRoutine(Loop(&self, "next", Next()));
            child = c->StartRoutine(Loop(c, "end", End()));
        });
        AddProbe(w.CreateObject("Switch"))->On("Update", [&](Probe&) {
            if (world.frameCount() == 3) parent->SetActive(false);
            if (world.frameCount() == 5) parent->SetActive(true);
        });
    });
    Step(8);
    // The Update of frame 3 comes before that frame's routine phase, so P's wait due there is
    // already gone. C, a child of P, loses its routine too although only P was deactivated.
    EXPECT_EQ(journal.With("resumed"),
              (Strings{"1 C.end resumed", "2 P.next resumed", "2 C.end resumed"}))
        << "nothing resumes from frame 3 on, not even after reactivation in frame 5\n"
        << Lines(journal.lines());
    EXPECT_EQ(journal.With("released"), (Strings{"3 P.loop released", "3 C.loop released"}))
        << "deactivation ends the routines at once";
    EXPECT_FALSE(own.IsRunning());
    EXPECT_FALSE(child.IsRunning());
}

TEST_F(RoutineTest, DestroyStopsRoutinesAtOnceAndLaterStartsSilentlyDoNothing) {
    Probe* p = nullptr;
    RoutineHandle handle;
    RoutineHandle late;
    LoadNow([&](World& w) {
        p = AddProbe(w.CreateObject("P"));
        p->On("Start", [&](Probe& self) { handle = self.StartRoutine(Loop(&self, "r", Next())); });
        AddProbe(w.CreateObject("Killer"))->On("Update", [&](Probe& self) {
            if (world.frameCount() != 2) return;
            // Destroy stops the routine inside the call, while OnDisable and OnDestroy follow
            // later in the frame. That is why p can still be used for the late start below.
            world.Destroy(p->gameObject());
            self.Note(handle.IsRunning() ? "still running" : "stopped");
            late = p->StartRoutine(test::Script(p, "late", {Next()}));
        });
    });
    Step(3);
    EXPECT_EQ(journal.Without(
                  {".Awake", ".OnEnable", ".Start", ".FixedUpdate", ".Update", ".LateUpdate"}),
              (Strings{"2 P.loop released", "2 Killer.stopped", "2 P.OnDisable", "2 P.OnDestroy"}))
        << "the wait due in frame 2's routine phase never resumes; the late start runs no "
           "step\n"
        << Lines(journal.lines());
    EXPECT_FALSE(late.IsRunning());
    EXPECT_TRUE(log.Errors().empty()) << "starting on a destroyed object is silent";
}

TEST_F(RoutineTest, StartingARoutineOnAnInactiveObjectLogsAnErrorAndStartsNothing) {
    struct Case {
        const char* object;
        bool logs;
        const char* why;
    };
    const Case cases[] = {
        {"Off", true, "deactivated after it ran"},
        {"UnderOff", true, "active itself, under an inactive parent"},
        {"Sleeper", true, "inactive since the load, never created"},
        {"Doomed", false, "destruction requested: silent"},
    };
    LoadNow([&](World& w) {
        GameObject& off = w.CreateObject("Off");
        AddProbe(off);
        AddProbe(w.CreateObject("UnderOff", &off));
        GameObject& sleeper = w.CreateObject("Sleeper");
        AddProbe(sleeper);
        // Deactivated while the scene is being built, so it has been inactive from the start,
        // unlike Off, which runs for a frame before it is deactivated.
        sleeper.SetActive(false);
        AddProbe(w.CreateObject("Doomed"));
    });
    Step();
    GameObject& off = *world.FindByName("Off");
    GameObject& underOff = *off.FindChild("UnderOff");
    // Sleeper is the second root: Off is at 0, UnderOff is a child and not a root, and Doomed
    // comes after. Changing the order of creation above breaks this index.
    GameObject& sleeper = *world.activeScene().roots()[1];
    GameObject& doomed = *world.FindByName("Doomed");
    off.SetActive(false);
    world.Destroy(doomed);
    // Same order as cases; the loop pairs the two by index, and the name check there catches a
    // mismatch.
    GameObject* objects[] = {&off, &underOff, &sleeper, &doomed};

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.object) + ": " + c.why);
        // The checks below want this row's lines alone, including exactly one error; what earlier
        // rows and the deactivation wrote must go.
        log.Clear();
        journal.Clear();
        Probe* p = objects[i]->GetComponent<Probe>();
        ASSERT_EQ(objects[i]->name(), c.object);
        const RoutineHandle h = p->StartRoutine(test::Script(p, "r", {Next()}));
        EXPECT_FALSE(h.IsRunning());
        EXPECT_TRUE(journal.lines().empty()) << "its first step never runs";
        if (c.logs) {
            ASSERT_EQ(log.Errors().size(), 1u);
            EXPECT_EQ(log.Errors()[0], "Cannot start a routine on \"" + std::string(c.object) +
                                           "\" (Probe): its object is inactive");
        } else {
            EXPECT_TRUE(log.Errors().empty());
        }
    }
    EXPECT_EQ(world.routines().RunningCount(), 0u);
}

/// Waits a frame, stops itself through its own handle, then waits again.
Routine StopsItself(Probe* owner, std::shared_ptr<RoutineHandle> self) {
    NoteOnRelease guard{owner, "self-stopper"};
    co_await NextFrame{};
    // The handle is shared because StartRoutine returns it only after the first step has run. The
    // test stores it afterwards, and it is read here, after the first wait, when it has been set.
    // Stop does not destroy the frame under the running code: the next line still runs, and the
    // frame goes at the following wait.
    self->Stop();
    owner->Note("runs on to its next wait");
    co_await NextFrame{};
    owner->Note("resumed after stopping");
}

/// Stops every routine of its component from inside one of them.
Routine StopsAll(Probe* owner) {
    NoteOnRelease guard{owner, "stop-all"};
    co_await NextFrame{};
    owner->StopAllRoutines();
    // The wait falls due in the same frame, so a routine that was not really stopped would show
    // itself at that frame's end.
    co_await EndOfFrame{};
    owner->Note("resumed after StopAllRoutines");
}

TEST_F(RoutineTest, StoppingThroughTheHandleOrStopAllRoutinesEndsTheRoutineForGood) {
    Probe* p = nullptr;
    LoadNow([&](World& w) { p = AddProbe(w.CreateObject("P")); });
    Step();

    // From outside, while it waits; the other routine of the component carries on.
    RoutineHandle stopped = p->StartRoutine(Loop(p, "stopped", Next()));
    RoutineHandle kept = p->StartRoutine(Loop(p, "kept", Next()));
    Step();
    journal.Clear();
    stopped.Stop();
    // No frame has been stepped since, so the release carries frame 2 and comes from Stop itself.
    EXPECT_EQ(journal.lines(), (Strings{"2 P.loop released"}));
    EXPECT_FALSE(stopped.IsRunning());
    stopped.Stop();  // stopping a stopped routine is harmless
    Step();
    EXPECT_EQ(journal.With("resumed"), (Strings{"3 P.kept resumed"}));
    kept.Stop();

    // From inside: it runs on to its next wait and is never resumed.
    auto self = std::make_shared<RoutineHandle>();
    *self = p->StartRoutine(StopsItself(p, self));
    journal.Clear();
    // The resume comes in frame 4; frames 5 and 6 give a routine that went on by mistake the
    // chance to show it.
    Step(3);
    EXPECT_EQ(journal.Without({".FixedUpdate", ".Update", ".LateUpdate"}),
              (Strings{"4 P.runs on to its next wait", "4 P.self-stopper released"}))
        << Lines(journal.lines());
    EXPECT_FALSE(self->IsRunning());

    // StopAllRoutines from inside one of them stops it and the others.
    RoutineHandle other = p->StartRoutine(Loop(p, "other", End()));
    // stopper first resumes in frame 7. The other routine's release is noted first, as its frame
    // is destroyed inside StopAllRoutines, while stopper's own frame stays until its next wait.
    RoutineHandle stopper = p->StartRoutine(StopsAll(p));
    journal.Clear();
    Step(2);
    EXPECT_EQ(journal.Without({".FixedUpdate", ".Update", ".LateUpdate"}),
              (Strings{"7 P.loop released", "7 P.stop-all released"}))
        << "the stop comes in frame 7's routine phase, before the end-of-frame resume\n"
        << Lines(journal.lines());
    EXPECT_FALSE(other.IsRunning());
    EXPECT_FALSE(stopper.IsRunning());
    EXPECT_EQ(world.routines().RunningCount(), 0u);
}

/// Throws at the chosen step: 0 is the first step, 1 after one wait, 2 after two.
Routine ThrowsAt(Probe* owner, int step) {
    // Thrown before any wait, so it surfaces inside StartRoutine, which must log it and return a
    // handle that is not running instead of passing it on.
    if (step == 0) throw std::runtime_error("bad step");
    co_await NextFrame{};
    if (step == 1) throw std::runtime_error("bad step");
    co_await EndOfFrame{};
    throw std::runtime_error("bad step");
    owner->Note("unreachable");
}

TEST_F(RoutineTest, AnExceptionEscapingARoutineIsLoggedNamingTheObjectAndTheFrameGoesOn) {
    struct Case {
        int step;
        const char* why;
    };
    const Case cases[] = {
        {0, "in the first step, inside StartRoutine"},
        {1, "after a next-frame wait"},
        {2, "after an end-of-frame wait"},
    };
    Probe* p = nullptr;
    Probe* q = nullptr;
    LoadNow([&](World& w) {
        p = AddProbe(w.CreateObject("Thrower"));
        q = AddProbe(w.CreateObject("Other"));
    });
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        log.Clear();
        journal.Clear();
        const RoutineHandle h = p->StartRoutine(ThrowsAt(p, c.step));
        // Begun after the thrower, so its waits resume after it in both phases; reaching "fine
        // ends" shows that the phase goes on past the exception.
        const RoutineHandle fine = q->StartRoutine(test::Script(q, "fine", {Next(), End()}));
        // The first frame holds both waits, the next-frame one and the end-of-frame one. The
        // second accounts for the second LateUpdate and shows that the error is logged only once.
        Step(2);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Errors()[0], "Exception in a routine of \"Thrower\" (Probe): bad step");
        EXPECT_FALSE(h.IsRunning());
        EXPECT_FALSE(fine.IsRunning());
        EXPECT_EQ(journal.With("Other.fine ends").size(), 1u) << Lines(journal.lines());
        EXPECT_EQ(journal.With("Thrower.LateUpdate").size(), 2u) << "its object runs on";
    }
}

}  // namespace
}  // namespace engine
