// Singleton<T>: registration by the creation step and by the accessor's search, duplicates,
// LateAwake once at the end of the creation frame, and a new search after destruction.

#include "template/core/singleton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "template_fixture.h"

namespace template_test {
namespace {

using ::testing::ElementsAre;

/// Asks for the manager while it is being enabled, as a QuorMono does.
class Asker : public engine::Component {
public:
    // Must be set before the component is enabled, since calling an empty std::function throws.
    std::function<void(const std::string&)> note;

protected:
    void OnEnable() override {
        // May be null when the search finds no manager; the note then says "nothing" instead of
        // reading a label.
        ProbeManager* m = ProbeManager::Instance();
        note("Asker found " + (m ? m->label : std::string("nothing")));
    }
};

class SingletonTest : public TemplateTest {
protected:
    void AddAsker(engine::World& w) {
        // The note is assigned after AddComponent returns. That is early enough while a scene is
        // being built, because enabling waits until the whole builder has run; this is also why an
        // Asker can find a manager added after it.
        w.CreateObject("Asker").AddComponent<Asker>()->note = Noter();
    }
};

TEST_F(SingletonTest, TheCreationStepRegistersAndLateAwakeRunsOnceAtTheEndOfThatFrame) {
    ProbeManager* a = nullptr;
    // With no Asker in the scene nobody calls Instance() during the load, so the registration
    // checked below comes from A's own creation step.
    LoadScene([&](engine::World& w) { a = AddProbeManager(w, "A"); });
    EXPECT_EQ(ProbeManager::Instance(), a);
    EXPECT_EQ(a->lateAwakes, 0) << "never inside the creation step";

    // Runs well past the first frame, so a LateAwake repeated in a later frame would show in the
    // journal.
    Step(5);
    EXPECT_THAT(journal, ElementsAre("0 scene load: A.Awake", "1 end of frame: A.LateAwake"));
    EXPECT_EQ(a->lateAwakes, 1);
}

TEST_F(SingletonTest, AskingBeforeTheCreationStepRegistersBySearchAndTheManagerKeepsItself) {
    ProbeManager* a = nullptr;
    // The Asker goes in first so that its enable step runs before A.Awake. Its search registers A
    // early, and A's creation step must then recognise itself in the registration and not remove
    // itself as a duplicate.
    LoadScene([&](engine::World& w) {
        AddAsker(w);
        a = AddProbeManager(w, "A");
    });
    Step(3);

    EXPECT_THAT(journal, ElementsAre("0 scene load: Asker found A", "0 scene load: A.Awake",
                                     "1 end of frame: A.LateAwake"));
    EXPECT_FALSE(a->gameObject().IsDestroyed());
    EXPECT_EQ(ProbeManager::Instance(), a);
}

TEST_F(SingletonTest, ADuplicateGoesWithItsWholeObjectAndOnlyTheFirstLateAwakeRuns) {
    ProbeManager* a = nullptr;
    ProbeManager* b = nullptr;
    // Refs and not raw pointers, because both objects are gone after the stepping below; a Ref
    // then tests false, where a raw pointer would dangle.
    engine::Ref<engine::GameObject> bObject, bChild;
    LoadScene([&](engine::World& w) {
        AddAsker(w);  // registers A by search, before either creation step
        a = AddProbeManager(w, "A");
        b = AddProbeManager(w, "B");
        bObject = &b->gameObject();
        // Hung under B to show that removing the duplicate takes the whole hierarchy and not just
        // the component.
        bChild = &w.CreateObject("B's child", &b->gameObject());
    });
    EXPECT_TRUE(bObject->IsDestroyed()) << "removed in its creation step, at once";
    EXPECT_TRUE(bChild->IsDestroyed());
    EXPECT_EQ(ProbeManager::Instance(), a);
    EXPECT_EQ(world().FindByName("B"), nullptr);

    Step(3);
    // B.Awake is still noted, since B finds out that it is a duplicate only in its own creation
    // step. What it never gets is a LateAwake.
    EXPECT_THAT(journal, ElementsAre("0 scene load: Asker found A", "0 scene load: A.Awake",
                                     "0 scene load: B.Awake", "1 end of frame: A.LateAwake"));
    EXPECT_FALSE(bObject) << "gone in the first destruction phase";
    EXPECT_FALSE(bChild);
    EXPECT_TRUE(Errors().empty()) << "a duplicate is removed silently";
}

TEST_F(SingletonTest, AfterTheRegisteredOneIsDestroyedTheNextOneIsRegistered) {
    ProbeManager* a = nullptr;
    ProbeManager* b = nullptr;
    engine::GameObject* copyOf = nullptr;
    engine::Ref<engine::GameObject> copy;
    LoadScene([&](engine::World& w) {
        AddScript(w);
        a = AddProbeManager(w, "A");
        b = AddProbeManager(w, "B");
        // Keeps B from running its creation step next to A, where it would be removed as a
        // duplicate.
        b->gameObject().SetActive(false);  // not created until it first becomes active
    });
    // The original of run-time copies lives outside the scene and never runs.
    engine::GameObject& original = world().CreateTemplate("C");
    original.AddComponent<ProbeManager>()->label = "C";
    original.GetComponent<ProbeManager>()->note = Noter();

    // The order matters: A is destroyed first, and while B is still inactive the search finds
    // nothing, hence the null. Activating B before destroying A would make B the duplicate.
    At(2, [&] {
        world().Destroy(a->gameObject());
        EXPECT_EQ(ProbeManager::Instance(), nullptr) << "destroyed counts as empty at once";
        b->gameObject().SetActive(true);
        EXPECT_EQ(ProbeManager::Instance(), b);
    });
    At(3, [&] {
        // The copy's creation step runs inside Instantiate, so the copy is already marked
        // destroyed when the call returns. The object itself can still be read in this frame and
        // is gone by the check after the stepping.
        copyOf = &world().Instantiate(original);
        copy = copyOf;
        EXPECT_TRUE(copyOf->IsDestroyed()) << "a run-time duplicate goes at once too";
        EXPECT_EQ(ProbeManager::Instance(), b);
    });
    Step(5);

    // The copy carries over the label and the note of the original, so the single "C.Awake" comes
    // from the copy.
    EXPECT_THAT(journal, ElementsAre("0 scene load: A.Awake", "1 end of frame: A.LateAwake",
                                     "2 update: B.Awake", "2 end of frame: B.LateAwake",
                                     "3 update: C.Awake"));
    EXPECT_FALSE(copy);
    EXPECT_EQ(b->lateAwakes, 1);
}

TEST_F(SingletonTest, ASceneLoadEmptiesTheRegistrationAndTheNewSceneRegistersBySearch) {
    int loads = 0;
    // The builder runs again for each load, and the counter gives each scene's manager its own
    // label, M1 and then M2. That tells a newly registered manager from a stale one.
    world().RegisterScene(1, "managed", [&](engine::World& w) {
        ++loads;
        AddScript(w);
        AddAsker(w);
        AddProbeManager(w, "M" + std::to_string(loads));
    });
    ASSERT_TRUE(world().LoadSceneNow(1));
    At(3, [&] { world().LoadScene(1); });
    Step(6);

    // The new scene is built after the end-of-frame phase of frame 3, so its managers' late
    // hooks come at the end of frame 4, when its first-frame steps have run.
    EXPECT_THAT(journal, ElementsAre("0 scene load: Asker found M1", "0 scene load: M1.Awake",
                                     "1 end of frame: M1.LateAwake", "3 scene load: Asker found M2",
                                     "3 scene load: M2.Awake", "4 end of frame: M2.LateAwake"));
    ASSERT_NE(ProbeManager::Instance(), nullptr);
    EXPECT_EQ(ProbeManager::Instance()->label, "M2");
}

TEST_F(SingletonTest, TwoWorldsSideBySideKeepTheirOwnManagersAndObservers) {
    ProbeManager* a = nullptr;
    LoadScene([&](engine::World& w) {
        AddAsker(w);
        a = AddProbeManager(w, "A");
    });
    engine::World other;
    std::vector<std::string> otherRaises;
    GameEvent::SetRaiseObserver(other, [&](const GameEvent& channel, const TVariable*) {
        otherRaises.push_back(channel.name());
    });
    auto& ping = other.CreateAsset<GameEvent>("data/Ping");
    ProbeManager* b = nullptr;
    other.RegisterScene(1, "other", [&](engine::World& w) {
        AddAsker(w);
        b = AddProbeManager(w, "B");
        // Uses an Asker as a trigger: its callback ignores the text and raises Ping when the
        // component is enabled, so the raise happens while the other world loads.
        w.CreateObject("Pinger").AddComponent<Asker>()->note = [&](const std::string&) {
            ping.Raise();
        };
    });
    ASSERT_TRUE(other.LoadSceneNow(1));
    // Steps the fixture's world only; the other world needs a driver of its own.
    Step(2);
    engine::HeadlessDriver(other).Step(2);

    // Both Askers write to the fixture's journal, so one list shows that each found the manager of
    // its own world.
    EXPECT_THAT(JournalOf("Asker"),
                ElementsAre("0 scene load: Asker found A", "0 scene load: Asker found B"));
    EXPECT_EQ(ProbeManager::Instance(), a) << "the test's world is current here";
    {
        // Instance() answers for the current world. The scope makes the other world current for
        // this block only.
        engine::World::Scope current(other);
        EXPECT_EQ(ProbeManager::Instance(), b);
    }
    EXPECT_THAT(otherRaises, ElementsAre("Ping"));
    EXPECT_THAT(JournalOf("raise"), ::testing::IsEmpty()) << "the fixture's observer heard none";
    EXPECT_EQ(a->lateAwakes, 1);
    EXPECT_EQ(b->lateAwakes, 1);
}

}  // namespace
}  // namespace template_test
