// The world: the frame loop, component lifecycles, activation, lookups, destruction,
// Instantiate and scene loads, frame by frame.

#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace engine {
namespace {

using test::End;
using test::Lines;
using test::Next;
using test::Probe;
using test::TestWorld;
using Strings = std::vector<std::string>;

// Drives small worlds frame by frame and checks which lifecycle steps run, for which component and
// in which frame. A test builds objects carrying probes, which write lines such as "2 P.Update"
// (frame, label, step) into a shared journal, then steps the world and compares the journal with
// an expected list. Order inside a list therefore matters as much as its content. Journals are
// usually cleared between phases so that a list covers one stretch of time. Fixture tests share
// one world, journal and log, while table-driven tests build a new world for each case so that
// frame numbers start over.
class WorldTest : public TestWorld {};

/// A component that only says whether its Awake has run.
class Marker : public Component {
public:
    // Lets a test read, from another object's step, whether this component's Awake has already
    // run. A journal line could tell the order only afterwards.
    bool awoke = false;

protected:
    void Awake() override { awoke = true; }
};
class OtherMarker : public Component {};

// --- Creation and the order of one frame -------------------------------------------------

TEST_F(WorldTest, SceneLoadCreatesEveryObjectBeforeAnyAwakeThenAwakesObjectByObject) {
    LoadNow([&](World& w) {
        GameObject& a = w.CreateObject("A");
        // A1 is the first component to awake, so finding C from here proves that the whole scene
        // was built before the first Awake. C is the last object created, which makes it the
        // strictest choice.
        AddProbe(a, "A1")->On(
            "Awake", [&w](Probe& p) { p.Note(w.FindByName("C") ? "sees C" : "misses C"); });
        AddProbe(a, "A2");
        GameObject& b = w.CreateObject("B", &a);
        AddProbe(b);
        GameObject& c = w.CreateObject("C");
        AddProbe(c);
        EXPECT_TRUE(journal.lines().empty()) << "no step runs while the scene is being built";
    });
    // Awake and OnEnable run as a pair for each component before the next component gets its
    // Awake. A2 therefore awakes after A1 is enabled, and child B follows the components of its
    // parent A. The leading 0 means that no frame has run yet.
    const Strings load = {"0 A1.Awake",   "0 A1.sees C",   "0 A1.OnEnable",
                          "0 A2.Awake",   "0 A2.OnEnable", "0 B.Awake",
                          "0 B.OnEnable", "0 C.Awake",     "0 C.OnEnable"};
    EXPECT_EQ(journal.lines(), load) << Lines(journal.lines());

    journal.Clear();
    Step();
    // Each phase goes over all components before the next phase begins, so C.Start comes before
    // A1.Update. Code in Update can therefore rely on the Start of components that awoke in the
    // same load.
    const Strings frame1 = {"1 A1.Start",      "1 A2.Start",     "1 B.Start",
                            "1 C.Start",       "1 A1.Update",    "1 A2.Update",
                            "1 B.Update",      "1 C.Update",     "1 A1.LateUpdate",
                            "1 A2.LateUpdate", "1 B.LateUpdate", "1 C.LateUpdate"};
    EXPECT_EQ(journal.lines(), frame1) << "no physics step falls in the first 1/60 s\n"
                                       << Lines(journal.lines());

    journal.Clear();
    Step();
    // Two frames of 1/60 s add up to about 0.033 s, which passes the 0.02 s physics step once.
    // FixedUpdate therefore first appears here, ahead of Update, and Start does not appear again.
    const Strings frame2 = {"2 A1.FixedUpdate", "2 A2.FixedUpdate", "2 B.FixedUpdate",
                            "2 C.FixedUpdate",  "2 A1.Update",      "2 A2.Update",
                            "2 B.Update",       "2 C.Update",       "2 A1.LateUpdate",
                            "2 A2.LateUpdate",  "2 B.LateUpdate",   "2 C.LateUpdate"};
    EXPECT_EQ(journal.lines(), frame2) << Lines(journal.lines());
}

TEST_F(WorldTest, OneFrameRunsItsPhasesInTheDocumentedOrder) {
    GameObject& spawn = world.CreateTemplate("Spawned");
    AddProbe(spawn);
    world.RegisterScene(1, "Next", [&](World& w) { AddProbe(w.CreateObject("NextScene")); });
    // Declared in the test body because the Update hook below uses it in frame 2, long after the
    // scene-building lambda has returned.
    GameObject* victim = nullptr;
    LoadNow([&](World& w) {
        Probe* p = AddProbe(w.CreateObject("P"));
        victim = &w.CreateObject("Victim");
        AddProbe(*victim);
        // Work is spread over two frames so that frame 2 shows every phase at once. The copy and
        // the "next" routine made in frame 1 supply the start and routine phases of frame 2. The
        // destroy, the load and the "end" routine requested in frame 2 supply its last phases.
        p->On("Update", [&](Probe& self) {
            if (world.frameCount() == 1) {
                world.Instantiate(spawn);
                self.StartRoutine(test::Script(&self, "next", {Next()}));
            } else if (world.frameCount() == 2) {
                world.Destroy(*victim);
                world.LoadScene(1);
                self.StartRoutine(test::Script(&self, "end", {End()}));
            }
        });
    });
    Step();
    journal.Clear();
    Step();
    // Victim still gets FixedUpdate, because physics comes before the Update that destroys it, but
    // it gets no Update, because P updates first. "P.end begins" stands directly after P.Update,
    // since a routine runs up to its first wait inside StartRoutine. The load comes last, so P
    // still finishes its end-of-frame routine before it is disabled.
    const Strings frame2 = {
        "2 Spawned.Start",  // 2 start
        "2 P.FixedUpdate",  // 3 physics
        "2 Victim.FixedUpdate",
        "2 Spawned.FixedUpdate",
        "2 P.Update",  // 4 update
        "2 P.end begins",
        "2 Spawned.Update",
        "2 P.next resumed in routines",  // 5 routines
        "2 P.next ends",
        "2 P.LateUpdate",  // 8 late update
        "2 Spawned.LateUpdate",
        "2 Victim.OnDisable",  // 11 destruction
        "2 Victim.OnDestroy",
        "2 P.end resumed in end of frame",  // 12 end of frame
        "2 P.end ends",
        "2 P.OnDisable",  // 13 scene load
        "2 Spawned.OnDisable",
        "2 P.OnDestroy",
        "2 Spawned.OnDestroy",
        "2 NextScene.Awake",
        "2 NextScene.OnEnable",
    };
    EXPECT_EQ(journal.lines(), frame2) << Lines(journal.lines());
    journal.Clear();
    Step();
    // The new scene awoke at the end of frame 2, so its Start waits for frame 3. The physics step
    // in that frame belongs to the world's running clock and does not start over with the scene.
    EXPECT_EQ(journal.lines(), (Strings{"3 NextScene.Start", "3 NextScene.FixedUpdate",
                                        "3 NextScene.Update", "3 NextScene.LateUpdate"}))
        << Lines(journal.lines());
}

TEST_F(WorldTest, ComponentCreatedDuringAFrameStartsInTheNextFrame) {
    struct Case {
        const char* where;  // the step of "Maker" in frame 2 that creates the new object
        const char* why;
    };
    const Case cases[] = {
        {"Start", "created in the start phase itself: the phase does not pick it up"},
        {"FixedUpdate", "created before the update phase: still no Update in its frame"},
        {"Update", "the common case"},
        {"LateUpdate", "created after the routine phase"},
        {"end of frame", "created by a routine at the end of the frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + ": " + c.why);
        // Declared before the world, so it is destroyed after it. Probes hold a pointer to the
        // journal and may still write to it while the world is being torn down.
        test::Journal j;
        World w;
        HeadlessDriver d(w);
        const std::string where = c.where;
        // Awake and OnEnable are expected inside this call, in whatever phase it is made. That is
        // why the expected list below has them in frame 2 for every case, while Start waits for
        // frame 3.
        auto create = [&w, &j] {
            GameObject& o = w.CreateObject("New");
            o.AddComponent<Probe>(&j, "New");
        };
        // Created in frame 1 so that its own Start falls in frame 2.
        GameObject& maker = w.CreateObject("Maker");
        // Frame 1 passes before Maker gets its probe. Had the probe been there from the beginning,
        // its Start would run in frame 1 and the "Start" case could not create anything in frame
        // 2.
        d.Step();
        Probe* m = maker.AddComponent<Probe>(&j, "Maker");
        // There is no end-of-frame hook, so that case borrows Update to start a routine that waits
        // for the end of the frame. The other cases hook the step they name.
        m->On(where == "end of frame" ? "Update" : where, [&](Probe& self) {
            // The hook may run in several frames, so it acts in frame 2 only. The name lookup
            // keeps it from creating a second object if the step runs again in that frame.
            if (w.frameCount() != 2 || w.FindByName("New")) return;
            if (where == "end of frame") {
                self.StartRoutine(test::CallAfter({End()}, create));
            } else {
                create();
            }
        });
        d.Step(2);
        // One list serves all cases, so the phase of creation must make no difference. An object
        // made in the start phase of frame 2 gets neither Start nor Update in that frame, although
        // both would still lie ahead of it.
        EXPECT_EQ(j.With("New."),
                  (Strings{"2 New.Awake", "2 New.OnEnable", "3 New.Start", "3 New.FixedUpdate",
                           "3 New.Update", "3 New.LateUpdate"}))
            << Lines(j.lines());
    }
}

TEST(WorldPhysicsSteps, FixedUpdateCountsFollowTheAccumulator) {
    struct Case {
        const char* why;
        std::vector<double> frames;      // frame times in seconds
        // Must have as many entries as the list of frame times, since the two are compared frame
        // by frame as whole vectors.
        std::vector<int> fixedPerFrame;  // FixedUpdate calls in each of them
    };
    const double f60 = 1.0 / 60.0;
    // Time left over from a frame is carried into the next one. At 30 frames per second, 0.0333 s
    // gives 1 step and leaves 0.0133, then 0.0467 gives 2 and leaves 0.0067, then 0.04 gives 2 and
    // leaves nothing, so the fourth frame gives 1 again. The sums land on exact multiples of 0.02
    // only up to rounding, which is why a tolerance is needed. A 1 s frame would be due 50 steps,
    // and the cap holds it to 8.
    const Case cases[] = {
        {"60 frames per second give 0,1,1,1,1,1: 50 steps per second",
         {f60, f60, f60, f60, f60, f60},
         {0, 1, 1, 1, 1, 1}},
        {"a frame of exactly one step runs it (the microsecond tolerance)",
         {0.02, 0.02, 0.02},
         {1, 1, 1}},
        {"30 frames per second", {1.0 / 30, 1.0 / 30, 1.0 / 30, 1.0 / 30}, {1, 2, 2, 1}},
        {"a 1 s frame runs at most 8 steps", {1.0}, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::Journal j;
        World w;
        Probe* p = w.CreateObject("P").AddComponent<Probe>(&j, "P");
        std::vector<int> counts;
        for (double t : c.frames) {
            // The probe's counter runs on over all frames, so the calls of one frame are the
            // difference before and after the step.
            const int before = p->fixedUpdates;
            w.Step(t);
            counts.push_back(p->fixedUpdates - before);
        }
        EXPECT_EQ(counts, c.fixedPerFrame);
    }

    World w;
    // Checks for drift over a longer run: 60 frames of 1/60 s must give 50 steps of 0.02 s,
    // although neither number is exact in binary. Losing a little of the remainder in each frame
    // would end at 49.
    for (int i = 0; i < 60; ++i) w.Step(f60);
    EXPECT_EQ(w.fixedStepCount(), 50u) << "one second of 1/60 s frames";
}

// --- Activation ----------------------------------------------------------------------------

TEST_F(WorldTest, SetActiveRunsDisableAndEnableStepsParentsFirstInComponentOrder) {
    GameObject* parent = nullptr;
    LoadNow([&](World& w) {
        parent = &w.CreateObject("P");
        AddProbe(*parent, "P1");
        AddProbe(*parent, "P2");
        GameObject& child = w.CreateObject("C", parent);
        AddProbe(child);
        AddProbe(w.CreateObject("G", &child));
        GameObject& off = w.CreateObject("Off", parent);
        AddProbe(off);
        // Switched off while the scene is still being built, so its probe never reaches Awake or
        // OnEnable. The later disable and enable of the parent must both pass it by.
        off.SetActive(false);
        AddProbe(w.CreateObject("Other"));
    });
    Step();
    journal.Clear();

    // Called between frames, so the steps must already be in the journal when the call returns.
    // They carry the number 1 because frame 1 was the last to run.
    parent->SetActive(false);
    EXPECT_EQ(journal.lines(),
              (Strings{"1 P1.OnDisable", "1 P2.OnDisable", "1 C.OnDisable", "1 G.OnDisable"}))
        << "the self-inactive child was never enabled, so it gets no disable step\n"
        << Lines(journal.lines());
    EXPECT_FALSE(parent->activeSelf());
    EXPECT_FALSE(parent->FindChild("C")->activeInHierarchy());
    // Only the object that was switched off loses its own flag. Children keep theirs, and this is
    // what lets the parent's SetActive(true) bring back C and G but leave Off inactive.
    EXPECT_TRUE(parent->FindChild("C")->activeSelf());

    journal.Clear();
    Step();
    EXPECT_EQ(journal.lines(),
              (Strings{"2 Other.FixedUpdate", "2 Other.Update", "2 Other.LateUpdate"}))
        << "an inactive subtree receives nothing\n"
        << Lines(journal.lines());

    journal.Clear();
    parent->SetActive(true);
    parent->SetActive(true);  // no change, no steps
    EXPECT_EQ(journal.lines(),
              (Strings{"2 P1.OnEnable", "2 P2.OnEnable", "2 C.OnEnable", "2 G.OnEnable"}))
        << Lines(journal.lines());
}

TEST_F(WorldTest, ObjectInactiveAtLoadIsCreatedWhenFirstActivated) {
    GameObject* sleeper = nullptr;
    LoadNow([&](World& w) {
        sleeper = &w.CreateObject("X");
        AddProbe(*sleeper);
        AddProbe(w.CreateObject("Y", sleeper));
        sleeper->SetActive(false);
        // Waker is created after X and Y, so its Update comes after theirs. Switched off in frame
        // 5, X and Y have already had their Update in that frame.
        AddProbe(w.CreateObject("Waker"))->On("Update", [&](Probe&) {
            if (world.frameCount() == 3) sleeper->SetActive(true);
            if (world.frameCount() == 5) sleeper->SetActive(false);
            if (world.frameCount() == 6) sleeper->SetActive(true);
        });
    });
    // Two full frames pass without even an Awake. Being inactive at load postpones the creation
    // steps themselves, and the first activation in frame 3 makes up for them.
    Step(2);
    EXPECT_TRUE(journal.With("X.").empty()) << Lines(journal.lines());
    EXPECT_TRUE(journal.With("Y.").empty()) << Lines(journal.lines());

    Step(5);
    // The first activation gives Awake and OnEnable at once and Start in the next frame. The
    // second one, in frame 6, gives OnEnable alone, and frame 7 goes straight to Update without
    // another Start.
    const Strings expected = {
        "3 X.Awake",    "3 X.OnEnable", "3 Y.Awake",     "3 Y.OnEnable",
        "4 X.Start",    "4 Y.Start",    "4 X.Update",    "4 Y.Update",
        "5 X.Update",   "5 Y.Update",   "5 X.OnDisable", "5 Y.OnDisable",
        "6 X.OnEnable", "6 Y.OnEnable", "7 X.Update",    "7 Y.Update",
    };
    const auto seen = journal.Without({"Waker.", ".FixedUpdate", ".LateUpdate"});
    EXPECT_EQ(seen, expected) << "Awake and Start run once; re-enabled in an Update, the "
                                 "object's next Update is in the next frame\n"
                              << Lines(seen);
}

TEST_F(WorldTest, AnObjectSwitchedOffByItsOwnEnableStepStaysOffWithItsChildren) {
    GameObject* panel = nullptr;
    LoadNow([&](World& w) {
        panel = &w.CreateObject("Panel");
        AddProbe(*panel)->On("OnEnable", [&](Probe& self) {
            // The frame check keeps the hook quiet during the load, when the count is 0. It acts
            // only on the activation made by hand after frame 1.
            if (world.frameCount() == 1) self.gameObject().SetActive(false);
        });
        AddProbe(w.CreateObject("Button", panel));
    });
    Step();
    panel->SetActive(false);
    journal.Clear();
    // The inner SetActive(false) runs while this outer call is still switching the tree on. The
    // outer call must look at the state again before it goes on to the children, or Button would
    // be enabled under an inactive parent.
    panel->SetActive(true);  // its OnEnable switches it off again at once
    EXPECT_FALSE(panel->activeInHierarchy());
    GameObject& button = *panel->FindChild("Button");
    EXPECT_FALSE(button.activeInHierarchy()) << "a child must not be active under an inactive "
                                                "parent";
    EXPECT_EQ(world.FindByName("Button"), nullptr);
    // Runs a whole frame before the comparison, so a Button wrongly left in the update lists would
    // show up as extra lines from frame 2.
    Step();
    EXPECT_EQ(journal.lines(), (Strings{"1 Panel.OnEnable", "1 Panel.OnDisable"}))
        << "the child is never enabled and gets no steps\n"
        << Lines(journal.lines());
}

TEST_F(WorldTest, LookupsSeeOnlyActiveObjectsThatAreNotBeingDestroyed) {
    // Each object gets a component type of its own, so a lookup by type can hit that one object
    // and nothing else. With a shared type, a hit on Seen would hide a wrong result for the
    // others.
    struct Seen : Component {};
    struct HiddenKind : Component {};
    struct UnderHiddenKind : Component {};
    struct TemplateKind : Component {};
    struct DoomedKind : Component {};
    struct DisabledKind : Component {};
    struct RemovedKind : Component {};
    LoadNow([&](World& w) {
        w.CreateObject("Seen").AddComponent<Seen>();
        GameObject& hidden = w.CreateObject("Hidden");
        hidden.AddComponent<HiddenKind>();
        w.CreateObject("UnderHidden", &hidden).AddComponent<UnderHiddenKind>();
        hidden.SetActive(false);
        w.CreateObject("Doomed").AddComponent<DoomedKind>();
        w.CreateObject("Disabled").AddComponent<DisabledKind>()->SetEnabled(false);
        w.CreateObject("Removed").AddComponent<RemovedKind>();
    });
    // No frame may run between these requests and the checks below. The objects must still exist
    // with their destruction pending, because after a step they would be gone and the lookups
    // would prove nothing.
    world.Destroy(*world.FindObjectOfType<RemovedKind>());
    world.CreateTemplate("Template").AddComponent<TemplateKind>();
    world.Destroy(*world.FindByName("Doomed"));

    struct Case {
        const char* name;
        bool found;
        // The component type is a template argument and cannot be stored in the table, so each
        // case brings its lookup as a function.
        std::function<bool()> foundByType;
        const char* why;
    };
    const Case cases[] = {
        {"Seen", true, [&] { return world.FindObjectOfType<Seen>() != nullptr; },
         "active and alive"},
        {"Hidden", false, [&] { return world.FindObjectOfType<HiddenKind>() != nullptr; },
         "inactive itself"},
        {"UnderHidden", false, [&] { return world.FindObjectOfType<UnderHiddenKind>() != nullptr; },
         "active itself under an inactive parent"},
        {"Template", false, [&] { return world.FindObjectOfType<TemplateKind>() != nullptr; },
         "templates never take part"},
        {"Doomed", false, [&] { return world.FindObjectOfType<DoomedKind>() != nullptr; },
         "destruction requested, not yet complete"},
        {"Disabled", true, [&] { return world.FindObjectOfType<DisabledKind>() != nullptr; },
         "a disabled component on an active object is still found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        EXPECT_EQ(world.FindByName(c.name) != nullptr, c.found);
        EXPECT_EQ(c.foundByType(), c.found);
    }
    EXPECT_EQ(world.FindObjectOfType<RemovedKind>(), nullptr)
        << "a component whose destruction was requested is skipped";
    // Destroying a component marks that component alone. Its object stays active and can still be
    // found by name.
    EXPECT_NE(world.FindByName("Removed"), nullptr) << "its object stays";
}

TEST_F(WorldTest, LookupByTypeDuringALoadFindsAnObjectWhoseAwakeHasNotRun) {
    Marker* found = nullptr;
    // Starts as true so that the expected false can come only from the hook having read the marker
    // during the load.
    bool awokeWhenFound = true;
    LoadNow([&](World& w) {
        // Objects are awoken one after another, so Early's OnEnable runs before Late's Awake. A
        // component found this early exists but has not set itself up, so code that looks others
        // up in OnEnable must not count on their Awake.
        AddProbe(w.CreateObject("Early"))->On("OnEnable", [&](Probe&) {
            found = world.FindObjectOfType<Marker>();
            if (found) awokeWhenFound = found->awoke;
        });
        w.CreateObject("Late").AddComponent<Marker>();
    });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->gameObject().name(), "Late");
    EXPECT_FALSE(awokeWhenFound);
    EXPECT_TRUE(found->awoke);
}

TEST_F(WorldTest, SetEnabledRunsTheStepsOfThatComponentOnly) {
    Probe* first = nullptr;
    Probe* late = nullptr;
    LoadNow([&](World& w) {
        GameObject& o = w.CreateObject("O");
        first = AddProbe(o, "First");
        AddProbe(o, "Second");
        late = AddProbe(o, "Late");
        // Disabled before the load awakes anything. A disabled component on an active object still
        // gets its Awake, unlike one on an inactive object, which gets nothing until the object is
        // activated.
        late->SetEnabled(false);
    });
    EXPECT_EQ(journal.lines(), (Strings{"0 First.Awake", "0 First.OnEnable", "0 Second.Awake",
                                        "0 Second.OnEnable", "0 Late.Awake"}))
        << "a disabled component is created but not enabled\n"
        << Lines(journal.lines());
    Step();
    journal.Clear();

    first->SetEnabled(false);
    // The repeated call must add no second OnDisable, because the steps follow a change of state
    // and not the call.
    first->SetEnabled(false);
    EXPECT_EQ(journal.lines(), (Strings{"1 First.OnDisable"}));
    EXPECT_FALSE(first->isActiveAndEnabled());
    EXPECT_TRUE(first->gameObject().activeInHierarchy());

    late->SetEnabled(true);
    // Drops the OnEnable that the call above has just written, so the next list holds only what
    // frame 2 itself does.
    journal.Clear();
    Step();
    EXPECT_EQ(journal.Without({".FixedUpdate", ".LateUpdate"}),
              (Strings{"2 Late.Start", "2 Second.Update", "2 Late.Update"}))
        << "Start waits for the first frame in which the component is enabled\n"
        << Lines(journal.lines());

    journal.Clear();
    first->SetEnabled(true);
    EXPECT_EQ(journal.lines(), (Strings{"2 First.OnEnable"}));
    Step();
    EXPECT_EQ(journal.With("First.Start").size(), 0u) << "Start ran once, in frame 1";
}

// --- Destruction -----------------------------------------------------------------------

TEST_F(WorldTest, DestroyTakesEffectAtOnceAndCompletesInTheDestructionPhase) {
    // These handles are filled while the scene is built and read by hooks and checks later. They
    // are handles and not raw pointers because the test asks whether the objects still exist after
    // their memory may be gone.
    Ref<GameObject> target;
    Ref<GameObject> child;
    Ref<Component> targetProbe;
    LoadNow([&](World& w) {
        AddProbe(w.CreateObject("Killer"))->On("Update", [&](Probe& self) {
            if (world.frameCount() != 2) return;
            world.Destroy(*target);
            world.Destroy(*target);  // a second request changes nothing
            // The request counts at once for lookups, also for the child and the marker, which
            // were never named in it. The objects themselves can still be read through handles
            // until the destruction phase.
            self.Note(world.FindByName("Target") ? "finds Target" : "no Target");
            self.Note(world.FindByName("Child") ? "finds Child" : "no Child");
            self.Note(world.FindObjectOfType<Marker>() ? "finds Marker" : "no Marker");
            self.Note(target && target->IsDestroyed() ? "Target readable, destroyed"
                                                      : "Target gone");
        });
        GameObject& t = w.CreateObject("Target");
        target = &t;
        targetProbe = AddProbe(t);
        t.AddComponent<Marker>();
        GameObject& c = w.CreateObject("Child", &t);
        child = &c;
        AddProbe(c);
        AddProbe(w.CreateObject("Watcher"))->On("LateUpdate", [&](Probe& self) {
            // LateUpdate is the last component step before destruction, so this is the latest
            // point in the frame at which the handle must still lead to the child.
            if (world.frameCount() == 2) self.Note(child ? "Child readable" : "Child gone");
        });
    });
    Step();
    journal.Clear();
    Step();
    // Target and Child come after Killer in update order, so they miss both Update and LateUpdate
    // in frame 2. In the destruction phase the whole subtree is disabled first and only then
    // destroyed, parent before child in both passes.
    const Strings frame2 = {
        "2 Killer.Update",
        "2 Killer.no Target",
        "2 Killer.no Child",
        "2 Killer.no Marker",
        "2 Killer.Target readable, destroyed",
        "2 Watcher.Update",
        "2 Killer.LateUpdate",
        "2 Watcher.LateUpdate",
        "2 Watcher.Child readable",
        "2 Target.OnDisable",
        "2 Child.OnDisable",
        "2 Target.OnDestroy",
        "2 Child.OnDestroy",
    };
    const auto seen = journal.Without({".FixedUpdate"});
    EXPECT_EQ(seen, frame2) << Lines(seen);
    EXPECT_FALSE(target);
    EXPECT_FALSE(child);
    EXPECT_FALSE(targetProbe);
    // Killer and Watcher are the roots left. Child was never a root and went with its parent.
    EXPECT_EQ(world.activeScene().roots().size(), 2u);
}

TEST(WorldDestroy, DestroyingPartsOfATreeRemovesExactlyThoseSubtreesOnce) {
    // The tree: Root { A { A1 }, B }. "X#" destroys only X's component.
    struct Case {
        std::vector<std::string> requests;
        Strings destroyed;  // objects whose component got OnDestroy, in order
        Strings remaining;  // the objects still there afterwards, depth first
    };
    // The order of OnDestroy follows the requests, and within one request it goes from parent to
    // child. For {"A1", "A"} that gives A1, then A, without a second A1. For {"A", "A1"} the first
    // request already covers A1, so the second adds nothing.
    const Case cases[] = {
        {{"A"}, {"A", "A1"}, {"Root", "B"}},
        {{"A1"}, {"A1"}, {"Root", "A", "B"}},
        {{"A1", "A"}, {"A1", "A"}, {"Root", "B"}},  // the child asked first goes first
        {{"A", "A1"}, {"A", "A1"}, {"Root", "B"}},
        {{"A1", "B"}, {"A1", "B"}, {"Root", "A"}},
        {{"Root"}, {"Root", "A", "A1", "B"}, {}},
        {{"A#", "A"}, {"A", "A1"}, {"Root", "B"}},  // its component goes with it, once
        {{"B#"}, {"B"}, {"Root", "A", "A1", "B"}},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& r : c.requests) trace += r + " ";
        SCOPED_TRACE(trace);
        test::Journal j;
        World w;
        HeadlessDriver d(w);
        GameObject& root = w.CreateObject("Root");
        GameObject& a = w.CreateObject("A", &root);
        GameObject& a1 = w.CreateObject("A1", &a);
        GameObject& b = w.CreateObject("B", &root);
        for (GameObject* o : {&root, &a, &a1, &b}) o->AddComponent<Probe>(&j, o->name());
        d.Step();
        // Raw pointers are good enough for the request loop, because nothing is deleted until the
        // next step.
        GameObject* byName[] = {&root, &a, &a1, &b};
        for (const std::string& r : c.requests) {
            const bool componentOnly = r.back() == '#';
            const std::string name = componentOnly ? r.substr(0, r.size() - 1) : r;
            for (GameObject* o : byName) {
                if (o->name() != name) continue;
                if (componentOnly) {
                    w.Destroy(*o->GetComponent<Probe>());
                } else {
                    w.Destroy(*o);
                }
            }
        }
        d.Step();
        Strings destroyed;
        for (const std::string& line : j.With(".OnDestroy")) {
            // Cuts the label out of a line such as "2 A1.OnDestroy": it skips the frame digit and
            // the space, then takes the two characters up to the dot. This works only while the
            // frame number has a single digit.
            destroyed.push_back(line.substr(2, line.find('.') - 2));
        }
        EXPECT_EQ(destroyed, c.destroyed);
        Strings remaining;
        // A lambda cannot name itself, so it receives itself as its first argument. The return
        // type is written out because the recursive call needs it before it could be deduced.
        auto walk = [&](auto&& self, const GameObject& o) -> void {
            remaining.push_back(o.name());
            for (const auto& child : o.children()) self(self, *child);
        };
        for (const auto& r : w.activeScene().roots()) walk(walk, *r);
        EXPECT_EQ(remaining, c.remaining);
    }
}

TEST_F(WorldTest, DestroyRequestCompletesInThisFramesDestructionPhaseOrTheNext) {
    struct Case {
        const char* from;
        std::uint64_t completes;  // the request is made in frame 2
        const char* why;
    };
    const Case cases[] = {
        {"FixedUpdate", 2, "before the destruction phase"},
        {"Update", 2, "before the destruction phase"},
        {"next-frame routine", 2, "the routine phase comes before destruction"},
        {"LateUpdate", 2, "the last step before destruction"},
        {"end-of-frame routine", 3, "the end of the frame comes after destruction"},
        {"OnDestroy", 3, "requested from inside the destruction phase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ": " + c.why);
        test::Journal j;
        World w;
        HeadlessDriver d(w);
        const std::string from = c.from;
        GameObject& requester = w.CreateObject("Requester");
        GameObject& victim = w.CreateObject("Victim");
        victim.AddComponent<Probe>(&j, "Victim");
        Probe* r = requester.AddComponent<Probe>(&j, "Requester");
        auto destroyVictim = [&w, &victim] { w.Destroy(victim); };
        // The routine cases hook Update only to start their routine, while the others make the
        // request directly in the step they name. With 1/60 s frames, FixedUpdate first runs in
        // frame 2, just when the request is due.
        r->On(from == "next-frame routine" || from == "end-of-frame routine" ? "Update" : from,
              [&](Probe& self) {
                  if (from == "OnDestroy") {
                      destroyVictim();
                  } else if (w.frameCount() == 1 && from == "next-frame routine") {
                      // Started in frame 1 so that it resumes, and makes its request, in the
                      // routine phase of frame 2. The end-of-frame routine resumes in the frame
                      // that starts it, so that one is started in frame 2.
                      self.StartRoutine(test::CallAfter({Next()}, destroyVictim));
                  } else if (w.frameCount() == 2 && from == "end-of-frame routine") {
                      self.StartRoutine(test::CallAfter({End()}, destroyVictim));
                  } else if (w.frameCount() == 2 && from != "next-frame routine" &&
                             from != "end-of-frame routine") {
                      destroyVictim();
                  }
              });
        d.Step();
        if (from == "OnDestroy") w.Destroy(requester);  // its OnDestroy comes in frame 2
        // Runs frames 2 to 4, one more than the latest expected completion, so that a late or
        // repeated OnDestroy would be seen.
        d.Step(3);
        const Strings destroyed = j.With("Victim.OnDestroy");
        ASSERT_EQ(destroyed.size(), 1u) << Lines(j.lines());
        EXPECT_EQ(destroyed[0], std::to_string(c.completes) + " Victim.OnDestroy");
    }
}

TEST_F(WorldTest, DestroyAfterADelayCountsSecondsLikeAWait) {
    struct Case {
        float seconds;  // the game holds these as 32-bit floats
        bool deactivated;
        std::uint64_t frames;
        const char* why;
    };
    // As a float, 1.2 is slightly larger than 1.2, about 1.20000005, so 72 frames of 1/60 s fall
    // just short of it. The timer has to forgive such tiny differences, or the object would go one
    // frame late.
    const Case cases[] = {
        {1.2f, false, 72, "72 frames of 1/60 s are 1.2 s"},
        {1.2f, true, 72, "fires while the object is inactive"},
        {0.2f, false, 12, "12 frames are 0.2 s"},
        {0.0f, false, 1, "counted from the next frame, like a wait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::Journal j;
        World w;
        HeadlessDriver d(w);
        GameObject& o = w.CreateObject("Victim");
        o.AddComponent<Probe>(&j, "Victim");
        Ref<GameObject> ref(&o);
        d.Step();
        w.Destroy(o, c.seconds);  // requested in frame 1
        if (c.deactivated) o.SetActive(false);
        // Stops one frame before the delay runs out. With 72 frames the request is made in frame
        // 1, this ends in frame 72, and the single step below is frame 73. For a delay of 0 it
        // runs no frame at all.
        d.Step(static_cast<int>(c.frames) - 1);
        EXPECT_TRUE(ref) << "not yet due";
        // A delayed request does not hide the object before it is due, unlike an immediate one. In
        // the deactivated case the lookup fails because the object is inactive.
        EXPECT_EQ(w.FindByName("Victim") != nullptr, !c.deactivated);
        d.Step();
        EXPECT_FALSE(ref);
        const Strings steps = j.Without({".Update", ".LateUpdate", ".FixedUpdate"});
        const std::string last = std::to_string(1 + c.frames);
        // An object that was already inactive has had its OnDisable in frame 1 and must not get
        // another when it is destroyed. An active one gets both steps together in its last frame.
        const Strings expected =
            c.deactivated ? Strings{"0 Victim.Awake", "0 Victim.OnEnable", "1 Victim.Start",
                                    "1 Victim.OnDisable", last + " Victim.OnDestroy"}
                          : Strings{"0 Victim.Awake", "0 Victim.OnEnable", "1 Victim.Start",
                                    last + " Victim.OnDisable", last + " Victim.OnDestroy"};
        EXPECT_EQ(steps, expected) << Lines(steps);
    }
}

TEST_F(WorldTest, DestroyingOneComponentLeavesTheRestOfItsObjectRunning) {
    Probe* doomed = nullptr;
    GameObject* object = nullptr;
    LoadNow([&](World& w) {
        object = &w.CreateObject("O");
        doomed = AddProbe(*object, "Doomed");
        AddProbe(*object, "Kept");
    });
    Step();
    Ref<Component> ref(doomed);
    world.Destroy(*doomed);
    // The raw pointer may still be read here because deletion waits for the next destruction
    // phase. After the step below, only the handle may be asked.
    EXPECT_TRUE(doomed->IsDestroyed());
    EXPECT_FALSE(doomed->isActiveAndEnabled());
    journal.Clear();
    Step();
    EXPECT_EQ(
        journal.Without({".FixedUpdate"}),
        (Strings{"2 Kept.Update", "2 Kept.LateUpdate", "2 Doomed.OnDisable", "2 Doomed.OnDestroy"}))
        << Lines(journal.lines());
    EXPECT_FALSE(ref);
    ASSERT_EQ(object->components().size(), 1u);
    EXPECT_EQ(object->GetComponent<Probe>()->label(), "Kept");
    EXPECT_TRUE(object->activeInHierarchy());
}

// --- Instantiate -------------------------------------------------------------------------

/// Holds handles into and out of its own object tree, and a response list wired to a part
/// of it, the way designer data wires a template.
class Linker : public Component {
public:
    int designerValue = 0;
    Ref<GameObject> self;
    Ref<GameObject> part;
    Ref<Probe> partProbe;
    Ref<GameObject> outside;
    ResponseList<> onPing;

    // Instantiate uses this to redirect handles in the copy, so each handle a component holds has
    // to be passed on here. One left out would not be seen by the remapper. Plain data such as
    // designerValue needs no entry.
    void VisitRefs(RefRemapper& remap) override {
        remap(self);
        remap(part);
        remap(partProbe);
        remap(outside);
        remap(onPing);
    }
};

TEST_F(WorldTest, InstantiateCopiesTheTreeAndPointsInnerHandlesIntoTheCopy) {
    LoadNow([&](World& w) { w.CreateObject("Outside"); });
    GameObject& outside = *world.FindByName("Outside");

    GameObject& tmpl = world.CreateTemplate("Enemy");
    tmpl.SetTag("Hazard");
    tmpl.transform().SetLocalPosition({1, 2, 3});
    tmpl.transform().SetLocalScale({2, 2, 2});
    auto* linker = tmpl.AddComponent<Linker>();
    GameObject& part = world.CreateTemplate("Part", &tmpl);
    part.transform().SetLocalPosition({0, 1, 0});
    Probe* partProbe = AddProbe(part, "template part");
    linker->designerValue = 7;
    linker->self = &tmpl;
    linker->part = &part;
    linker->partProbe = partProbe;
    // Points to an object that is not part of the template tree, so there is no copied counterpart
    // to redirect it to. The copy must keep the same target.
    linker->outside = &outside;
    // The function captures nothing and works on the target it is handed. Had it captured
    // partProbe, the copied entry would still call the template's probe, whatever the remapper did
    // with the target.
    linker->onPing.AddEntry(partProbe, "Probe.Note",
                            [](Handled& t) { static_cast<Probe&>(t).Note("pinged"); });

    GameObject& copy = world.Instantiate(tmpl);
    ASSERT_NE(&copy, &tmpl);
    EXPECT_FALSE(world.IsTemplate(copy));
    EXPECT_EQ(copy.name(), "Enemy");
    EXPECT_EQ(copy.tag(), "Hazard");
    EXPECT_EQ(copy.transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(copy.transform().localScale(), glm::vec3(2, 2, 2));
    ASSERT_EQ(copy.children().size(), 1u);
    GameObject& copyPart = *copy.children()[0];
    EXPECT_EQ(copyPart.name(), "Part");
    // World position is the parent's position plus the scaled local one: 2 + 2 * 1 = 4 in y. This
    // shows that the copied part hangs under the copied parent and follows its transform.
    EXPECT_EQ(copyPart.transform().position(), glm::vec3(1, 4, 3));

    auto* copyLinker = copy.GetComponent<Linker>();
    ASSERT_NE(copyLinker, nullptr);
    ASSERT_NE(copyLinker, linker);
    EXPECT_EQ(copyLinker->designerValue, 7);
    EXPECT_EQ(copyLinker->self.Get(), &copy);
    EXPECT_EQ(copyLinker->part.Get(), &copyPart);
    EXPECT_EQ(copyLinker->partProbe.Get(), copyPart.GetComponent<Probe>());
    EXPECT_EQ(copyLinker->outside.Get(), &outside) << "handles out of the template stay";
    // The wired entry is copied but does not count as a listener, so the count is 0 although
    // Invoke below still reaches a target.
    EXPECT_EQ(copyLinker->onPing.ListenerCount(), 0u);

    EXPECT_EQ(linker->self.Get(), &tmpl) << "the template keeps its own handles";
    EXPECT_EQ(linker->partProbe.Get(), partProbe);

    Probe* copyPartProbe = copyPart.GetComponent<Probe>();
    ASSERT_NE(copyPartProbe, nullptr);
    // The copy carries over the template's label, so without a new one the two pings would read
    // the same and a wrongly redirected entry would go unnoticed.
    copyPartProbe->SetLabel("copy part");
    journal.Clear();
    copyLinker->onPing.Invoke();
    linker->onPing.Invoke();
    EXPECT_EQ(journal.lines(), (Strings{"0 copy part.pinged", "0 template part.pinged"}));
}

TEST_F(WorldTest, InstantiateCreatesTheCopyInsideTheCallAndTheTemplateNeverRuns) {
    GameObject& tmpl = world.CreateTemplate("Clone");
    AddProbe(tmpl);
    AddProbe(world.CreateTemplate("Part", &tmpl));
    GameObject& hidden = world.CreateTemplate("Hidden", &tmpl);
    AddProbe(hidden);
    hidden.SetActive(false);
    EXPECT_EQ(world.FindByName("Clone"), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Probe>(), nullptr);

    GameObject* copy = nullptr;
    LoadNow([&](World& w) {
        AddProbe(w.CreateObject("Spawner"))->On("Update", [&](Probe& self) {
            if (world.frameCount() != 2) return;
            self.Note("before");
            // The copy's Awake and OnEnable have to finish inside this call, between the notes
            // "before" and "after". The caller thus gets back an object that is already set up,
            // though its Start comes in the next frame.
            copy = &world.Instantiate(tmpl, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
            self.Note("after");
        });
    });
    Step(3);
    const Strings expected = {
        "2 Spawner.before", "2 Clone.Awake",   "2 Clone.OnEnable", "2 Part.Awake",
        "2 Part.OnEnable",  "2 Spawner.after", "3 Clone.Start",    "3 Part.Start",
        "3 Clone.Update",   "3 Part.Update",
    };
    const auto seen = journal.Without({"Spawner.Awake", "Spawner.OnEnable", "Spawner.Start",
                                       "Spawner.Update", ".LateUpdate", ".FixedUpdate"});
    EXPECT_EQ(seen, expected) << "the inactive part waits, the template never runs\n"
                              << Lines(seen);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(world.FindByName("Clone"), copy);
    EXPECT_EQ(copy->transform().position(), glm::vec3(5, 0, 0));
    EXPECT_FALSE(copy->FindChild("Hidden")->activeSelf());

    // The inactive flag was copied along with the part, so the copy's Hidden has had no steps so
    // far. Its first activation ends with OnEnable, and the 3 shows that this happens at once,
    // after the last frame.
    copy->FindChild("Hidden")->SetActive(true);
    EXPECT_EQ(journal.lines().back(), "3 Hidden.OnEnable");
}

// --- Scene loads -------------------------------------------------------------------------

TEST_F(WorldTest, SceneLoadAtTheEndOfTheFrameDisablesAllThenDestroysAllThenEmptiesHandles) {
    Ref<GameObject> a;
    Ref<GameObject> b;
    Ref<GameObject> spawned;
    world.RegisterScene(1, "Game", [&](World& w) { AddProbe(w.CreateObject("New")); });
    LoadNow([&](World& w) {
        GameObject& ao = w.CreateObject("A");
        a = &ao;
        AddProbe(ao)->On("OnDestroy", [&](Probe& self) {
            // A is the first to be destroyed, so this checks that handles to objects later in the
            // line still work. Handles may be emptied only after every OnDestroy of the unload has
            // run.
            self.Note(b && spawned ? "others readable" : "others gone");
        });
        b = &w.CreateObject("B");
        AddProbe(*b)->On("Update", [&](Probe&) {
            if (world.frameCount() == 1) {
                // Created while the scene is running and not by its builder. It still belongs to
                // the active scene and must go with it.
                GameObject& s = world.CreateObject("Spawned");
                spawned = &s;
                AddProbe(s);
            }
            if (world.frameCount() == 2) {
                // The call only accepts the request and returns true. The rest of frame 2 runs on
                // the old scene, which is why its LateUpdate lines still appear below.
                EXPECT_TRUE(world.LoadScene(1));
            }
        });
        AddProbe(w.CreateObject("BChild", b.Get()));
    });
    Step();
    journal.Clear();
    Step();
    const Strings frame2 = {
        "2 Spawned.Start",      "2 A.LateUpdate",      "2 B.LateUpdate",      "2 BChild.LateUpdate",
        "2 Spawned.LateUpdate", "2 A.OnDisable",       "2 B.OnDisable",       "2 BChild.OnDisable",
        "2 Spawned.OnDisable",  "2 A.OnDestroy",       "2 A.others readable", "2 B.OnDestroy",
        "2 BChild.OnDestroy",   "2 Spawned.OnDestroy", "2 New.Awake",         "2 New.OnEnable",
    };
    const auto seen = journal.Without({".FixedUpdate", ".Update"});
    EXPECT_EQ(seen, frame2) << Lines(seen);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_FALSE(spawned);
    EXPECT_EQ(world.activeScene().name(), "Game");
    EXPECT_EQ(world.activeScene().buildIndex(), 1);
    EXPECT_EQ(world.FindByName("A"), nullptr);
}

TEST_F(WorldTest, ObjectsSpawnedByTheDestroyStepsOfAnUnloadGoWithTheScene) {
    GameObject& effect = world.CreateTemplate("Effect");
    AddProbe(effect);
    world.RegisterScene(1, "Game", [&](World& w) { AddProbe(w.CreateObject("New")); });
    LoadNow([&](World& w) {
        // Leaves an effect behind when it goes, as a breaking crate would.
        AddProbe(w.CreateObject("Crate"))->On("OnDestroy", [&](Probe&) {
            // Runs in the middle of the unload, when the old scene is already being destroyed. The
            // copy must not slip into the new scene, so it gets its creation steps and its
            // destruction steps within the same frame.
            world.Instantiate(effect);
        });
    });
    Step();
    world.LoadScene(1);
    // The load happens at the end of frame 2, and two more frames follow. A leftover effect would
    // get its Start and Update in them, while the new scene is seen to be running in frame 4.
    Step(3);
    EXPECT_EQ(world.FindByName("Effect"), nullptr) << "it was made in the unloading scene";
    const auto effectSteps = journal.With("Effect.");
    ASSERT_FALSE(effectSteps.empty());
    EXPECT_EQ(effectSteps, (Strings{"2 Effect.Awake", "2 Effect.OnEnable", "2 Effect.OnDisable",
                                    "2 Effect.OnDestroy"}))
        << Lines(effectSteps);
    EXPECT_TRUE(journal.With("Effect.Update").empty());
    EXPECT_EQ(journal.With("4 New.Update").size(), 1u);
}

TEST_F(WorldTest, PersistentRootsAreCreatedOnTheFirstLoadOnlyAndSurviveLaterLoads) {
    // The same builder serves each load of scene 0, so it asks for Services again every time. The
    // first one must survive and the later ones must not appear.
    world.RegisterScene(0, "Title", [&](World& w) {
        GameObject& services = w.CreateObject("Services");
        services.SetPersistent(true);
        AddProbe(services);
        AddProbe(w.CreateObject("Queue", &services));
        AddProbe(w.CreateObject("Title"));
    });
    world.RegisterScene(1, "Game", [&](World& w) { AddProbe(w.CreateObject("Game")); });
    ASSERT_TRUE(world.LoadSceneNow(0));
    GameObject* services = world.FindByName("Services");
    ASSERT_NE(services, nullptr);
    Ref<GameObject> servicesRef(services);

    Step();
    world.LoadScene(1);
    Step();
    world.LoadScene(0);
    Step();
    // Scene 0 is loaded over itself here, while the loads before it switched between two scenes.
    // Both ways back must leave the existing Services alone.
    world.LoadScene(0);
    Step(2);

    EXPECT_EQ(journal.With("Services.Awake").size(), 1u) << Lines(journal.lines());
    EXPECT_EQ(journal.With("Queue.Awake").size(), 1u);
    EXPECT_TRUE(journal.With("Services.OnDisable").empty());
    EXPECT_TRUE(journal.With("Services.OnDestroy").empty());
    // Title is an ordinary root, so it is made anew by the first load and by the reloads at the
    // end of frames 3 and 4. It shows that the scene really was rebuilt while Services was kept.
    EXPECT_EQ(journal.With("Title.Awake").size(), 3u);
    EXPECT_EQ(journal.With("5 Services.Update").size(), 1u) << "still running after the loads";
    EXPECT_TRUE(servicesRef);
    EXPECT_EQ(world.FindByName("Services"), services);
    for (const auto& root : world.activeScene().roots()) {
        EXPECT_NE(root->name(), "Services") << "a later load of its scene skips it";
    }
}

TEST_F(WorldTest, LoadingAnUnknownBuildIndexLogsAnErrorAndKeepsTheLoadedScene) {
    LoadNow([&](World& w) { AddProbe(w.CreateObject("Kept")); });
    struct Case {
        const char* how;
        // A member pointer lets both loading methods go through the same checks, since they share
        // one signature.
        bool (World::*load)(int);
    };
    const Case cases[] = {{"LoadScene", &World::LoadScene}, {"LoadSceneNow", &World::LoadSceneNow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        log.Clear();
        // The parentheses around the member access are required, because a call binds tighter than
        // the member pointer operator.
        EXPECT_FALSE((world.*c.load)(7));
        // A refused request must leave nothing behind for the end of the frame. The frame runs
        // before the checks, so a load that was still queued would show as a second error or a
        // lost object.
        Step();
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Errors()[0], "No scene with build index 7");
        EXPECT_NE(world.FindByName("Kept"), nullptr);
    }
    EXPECT_TRUE(journal.With("OnDestroy").empty());
}

// --- The exception boundary ------------------------------------------------------------

TEST_F(WorldTest, AnExceptionFromAHookIsLoggedAndTheFrameGoesOn) {
    const char* hooks[] = {"Awake",  "OnEnable",   "Start",     "FixedUpdate",
                           "Update", "LateUpdate", "OnDisable", "OnDestroy"};
    for (const char* hook : hooks) {
        SCOPED_TRACE(hook);
        log.Clear();
        test::Journal j;
        World w;
        HeadlessDriver d(w);
        w.RegisterScene(0, "S", [&](World& sw) {
            GameObject& o = sw.CreateObject("Thrower");
            // Thrower and Same sit on one object and Later on another, so the test can tell
            // whether a throw cuts off the rest of its own object or the rest of the frame.
            o.AddComponent<Probe>(&j, "Thrower")->ThrowIn(hook);
            o.AddComponent<Probe>(&j, "Same");
            sw.CreateObject("Later").AddComponent<Probe>(&j, "Later");
        });
        ASSERT_TRUE(w.LoadSceneNow(0));
        d.Step(3);
        // OnDisable and OnDestroy come only with destruction, so each world destroys its thrower
        // after three frames to give those two hooks a turn.
        w.Destroy(*w.FindByName("Thrower"));
        d.Step();

        const auto errors = log.Errors();
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0], std::string("Exception in ") + hook + " of \"Thrower\" (Probe): boom");
        // The leading dot matters in the searches below: without it, "Update" would also match
        // FixedUpdate and LateUpdate.
        const std::string h = std::string(".") + hook;
        // The probe notes its step even when it throws, so notes and errors can be counted against
        // each other. For Update that is three of each, from frames 1 to 3, which also shows that
        // a throw does not stop later calls.
        EXPECT_EQ(errors.size(), j.With("Thrower" + h).size()) << "one error per throw";
        EXPECT_EQ(j.With("Same" + h).size(), j.With("Thrower" + h).size())
            << "the next component of the object still gets the step\n"
            << Lines(j.lines());
        EXPECT_EQ(j.With("3 Later.LateUpdate").size(), 1u) << Lines(j.lines());
    }
}

}  // namespace
}  // namespace engine
