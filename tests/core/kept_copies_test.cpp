// Destroyed copies of a template are kept and refilled by the next Instantiate of the same
// template: the refilled copy must be indistinguishable from a new one (the template's state,
// new identities, the same lifecycle steps, references into itself), copies that no longer
// match their template are never reused, and once warm a copy costs no allocation.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using test::TestWorld;

/// Designer state, a reference into its own copy, and run-time state that must not survive.
class Spark : public Component {
public:
    // The first life sets this to 0, so finding 3 again shows that the template's value was
    // written back.
    int charge = 3;
    Ref<GameObject> tip;
    // Handing tip to the remapper lets a copy's reference move from the template's child to the
    // copy's own child.
    void VisitRefs(RefRemapper& remap) override { remap(tip); }
};

/// A component whose copies cannot be refilled in place.
class Fixed : public Component {
public:
    // Declaring a copy constructor removes the implicit default one, which AddComponent needs to
    // create the component.
    Fixed() = default;
    Fixed(const Fixed& other) : Component(other) {}
    // Without assignment an existing object cannot be overwritten, while the copy constructor
    // still allows new copies to be built.
    Fixed& operator=(const Fixed&) = delete;
};

class KeptCopiesTest : public TestWorld {
protected:
    /// "Spark" (Probe, Spark) with a child "Tip"; Spark.tip points at the child.
    GameObject& MakeTemplate() {
        // Tip is created under the template, so it is copied along with it. The order of
        // components matters too: Probe comes first and Spark second, and a later test finds an
        // added component at index 2.
        GameObject& tmpl = world.CreateTemplate("Spark");
        tmpl.SetTag("Effect");
        tmpl.transform().SetLocalScale({2, 2, 2});
        AddProbe(tmpl);
        GameObject& tip = world.CreateTemplate("Tip", &tmpl);
        tmpl.AddComponent<Spark>()->tip = Ref<GameObject>(&tip);
        return tmpl;
    }
    void SetUp() override {
        // The scene's one object has a name of its own, so lookups of Spark or Used cannot find it
        // by accident.
        LoadNow([](World& w) { w.CreateObject("Ground"); });
    }
};

TEST_F(KeptCopiesTest, ADestroyedCopyIsRefilledByTheNextInstantiateAsIfNew) {
    GameObject& tmpl = MakeTemplate();
    GameObject& first = world.Instantiate(tmpl, glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0));
    // The first life alters name, tag, scale, component data, enabled state and a child's active
    // state, so that anything the refill fails to reset shows up in the second life.
    Spark* firstSpark = first.GetComponent<Spark>();
    // Run-time changes of the first life.
    first.SetName("Used");
    first.SetTag("Spent");
    first.transform().SetLocalScale({5, 5, 5});
    firstSpark->charge = 0;
    firstSpark->SetEnabled(false);
    first.FindChild("Tip")->SetActive(false);
    const Ref<GameObject> firstRef(&first);
    const Ref<Spark> firstSparkRef(firstSpark);
    // Kept only to compare addresses later; it is not dereferenced once the object is destroyed.
    const GameObject* firstAddress = &first;
    Step();
    world.Destroy(first);
    // Destroy is carried out during the next Step, and only then are the handles empty and the
    // copy counted as kept.
    Step();
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(firstSparkRef);
    EXPECT_EQ(world.keptCopyCount(), 1u);

    // Cleared so that the final comparison holds the steps of the second life alone.
    journal.Clear();
    GameObject& second = world.Instantiate(tmpl, glm::vec3(0, 0, 7), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(world.keptCopyCount(), 0u);
    EXPECT_EQ(&second, firstAddress);  // the kept object, refilled
    // Same memory but a new identity: this is what keeps handles from the first life from coming
    // alive again.
    EXPECT_NE(Ref<GameObject>(&second).Id(), firstRef.Id());
    EXPECT_EQ(second.name(), "Spark");
    EXPECT_EQ(second.tag(), "Effect");
    EXPECT_EQ(second.transform().localScale(), glm::vec3(2, 2, 2));
    EXPECT_EQ(second.transform().position(), glm::vec3(0, 0, 7));
    Spark* spark = second.GetComponent<Spark>();
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->charge, 3);
    EXPECT_TRUE(spark->isActiveAndEnabled());
    GameObject* tip = second.FindChild("Tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->activeInHierarchy());
    EXPECT_EQ(spark->tip.Get(), tip);  // into the copy, not the template or the first life
    EXPECT_FALSE(firstRef);            // the old handles stay empty
    EXPECT_EQ(world.FindByName("Used"), nullptr);
    EXPECT_EQ(world.FindByName("Spark"), &second);
    Step();
    // Two Steps have run, so Instantiate logs Awake and OnEnable at once on frame 2, and Start
    // follows in the next Step, frame 3.
    EXPECT_EQ(journal.WithoutFrameSteps(),
              (std::vector<std::string>{"2 Spark.Awake", "2 Spark.OnEnable", "3 Spark.Start"}));
}

TEST_F(KeptCopiesTest, EveryLifeRunsItsOwnDisableAndDestroySteps) {
    GameObject& tmpl = MakeTemplate();
    // The second pass refills the copy kept by the first, yet logs the same four steps. Each copy
    // is destroyed before its first frame begins, so no Start appears. Life 0 wakes on frame 0 and
    // ends on frame 1, where life 1 wakes, to end on frame 2.
    for (int life = 0; life < 2; ++life) {
        world.Destroy(world.Instantiate(tmpl));
        Step();
    }
    EXPECT_EQ(journal.WithoutFrameSteps(),
              (std::vector<std::string>{"0 Spark.Awake", "0 Spark.OnEnable", "1 Spark.OnDisable",
                                        "1 Spark.OnDestroy", "1 Spark.Awake", "1 Spark.OnEnable",
                                        "2 Spark.OnDisable", "2 Spark.OnDestroy"}));
}

struct NotKeptCase {
    const char* what;
    // Makes the copy that the test will destroy, and may first change the world or the template.
    // The lambdas spell out their reference return type because a deduced one would drop the
    // reference and return an object by value.
    std::function<GameObject&(World&, GameObject& tmpl, GameObject& live)> make;
};

TEST_F(KeptCopiesTest, CopiesThatNoLongerMatchTheirTemplateAreNotKept) {
    const NotKeptCase cases[] = {
        {"a component added to the copy",
         [](World& w, GameObject& tmpl, GameObject&) -> GameObject& {
             GameObject& c = w.Instantiate(tmpl);
             c.AddComponent<Spark>();
             return c;
         }},
        {"a component of the copy destroyed earlier",
         [](World& w, GameObject& tmpl, GameObject&) -> GameObject& {
             GameObject& c = w.Instantiate(tmpl);
             w.Destroy(*c.GetComponent<Spark>());
             return c;
         }},
        {"a child added to the copy",
         [](World& w, GameObject& tmpl, GameObject&) -> GameObject& {
             GameObject& c = w.Instantiate(tmpl);
             w.CreateObject("Extra", &c);
             return c;
         }},
        {"a component that cannot be refilled",
         [](World& w, GameObject& tmpl, GameObject&) -> GameObject& {
             // The template is changed before copying, so the copy matches it; the component that
             // cannot be assigned is the only obstacle.
             tmpl.AddComponent<Fixed>();
             return w.Instantiate(tmpl);
         }},
        {"keeping turned off",
         [](World& w, GameObject& tmpl, GameObject&) -> GameObject& {
             w.keptCopiesPerTemplate = 0;
             return w.Instantiate(tmpl);
         }},
        {"a copy of a scene object",
         [](World& w, GameObject&, GameObject& live) -> GameObject& {
             return w.Instantiate(live);
         }},
    };
    for (const NotKeptCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases change the template and the keeping limit, so each needs a world of its own rather
        // than the fixture's.
        World w;
        HeadlessDriver d{w};
        w.RegisterScene(0, "Scene", [](World& sw) { sw.CreateObject("Live"); });
        ASSERT_TRUE(w.LoadSceneNow(0));
        GameObject& tmpl = w.CreateTemplate("Spark");
        tmpl.AddComponent<Spark>();
        GameObject& copy = c.make(w, tmpl, *w.FindByName("Live"));
        // Lets a component destroyed by the case really go before the copy itself is destroyed.
        d.Step();
        w.Destroy(copy);
        d.Step();
        EXPECT_EQ(w.keptCopyCount(), 0u);
    }
}

TEST_F(KeptCopiesTest, AtMostTheLimitIsKeptPerTemplate) {
    world.keptCopiesPerTemplate = 2;
    GameObject& tmpl = MakeTemplate();
    std::vector<GameObject*> made;
    for (int i = 0; i < 3; ++i) made.push_back(&world.Instantiate(tmpl));
    // All three are destroyed before any Step, so they end in the same frame and compete for two
    // places.
    for (GameObject* o : made) world.Destroy(*o);
    Step();
    EXPECT_EQ(world.keptCopyCount(), 2u);
    for (int i = 0; i < 3; ++i) world.Instantiate(tmpl);
    EXPECT_EQ(world.keptCopyCount(), 0u);
    // Three first lives plus three later ones give 6: the two refilled copies wake again just as
    // the newly built one does.
    EXPECT_EQ(journal.With("Awake").size(), 6u);
}

TEST_F(KeptCopiesTest, ACopyKeptBeforeItsTemplateChangedIsNotReused) {
    GameObject& tmpl = MakeTemplate();
    world.Destroy(world.Instantiate(tmpl));
    Step();
    ASSERT_EQ(world.keptCopyCount(), 1u);
    // The kept copy holds Probe and Spark, while the template now has a second Spark, so the two
    // no longer correspond.
    tmpl.AddComponent<Spark>()->charge = 9;
    GameObject& copy = world.Instantiate(tmpl);
    EXPECT_EQ(world.keptCopyCount(), 0u);  // dropped, not refilled
    ASSERT_EQ(copy.components().size(), 3u);
    EXPECT_EQ(static_cast<Spark&>(*copy.components()[2]).charge, 9);
}

TEST_F(KeptCopiesTest, AWarmCopyIsMadeAndDestroyedWithoutAllocating) {
    GameObject& tmpl = world.CreateTemplate("Glow");
    GameObject& tip = world.CreateTemplate("Tip", &tmpl);
    // This template has no Probe, because writing journal lines would itself allocate.
    tmpl.AddComponent<Spark>()->tip = Ref<GameObject>(&tip);
    for (int i = 0; i < 2; ++i) {  // the first copy is made and kept; the lists grow
        world.Destroy(world.Instantiate(tmpl), 0.5);
        // The delay of 0.5 seconds is 30 frames of 1/60, so 40 frames leave room for the copy to
        // be destroyed and kept before the next round.
        Step(40);
    }
    // Opened only after the warm-up, since building the first copy and growing the lists may
    // allocate.
    test::CountAllocations count;
    for (int i = 0; i < 10; ++i) {
        world.Destroy(world.Instantiate(tmpl, glm::vec3(0, 0, i), glm::quat(1, 0, 0, 0)), 0.5);
        Step(40);
    }
    EXPECT_EQ(count.count(), 0u);
}

}  // namespace
}  // namespace engine
