// What keeps a long level cheap frame after frame: copies keep a component's choice of no
// per-frame steps, a transform set to the value it has tells no one, destruction keeps the
// order of the rest however many components come and go, copies made one after another point
// into themselves, and a frame that destroys objects allocates nothing of the world's own.

#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/alloc_counter.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using test::TestWorld;
using Strings = std::vector<std::string>;

class WorldSteadyTest : public TestWorld {};

/// Writes its label into a shared list at every Update.
class Ticker : public Component {
public:
    Ticker(Strings* heard, std::string label) : heard_(heard), label_(std::move(label)) {}

protected:
    void Update() override { heard_->push_back(label_); }

private:
    Strings* heard_;
    std::string label_;
};

/// A component that says it takes no per-frame steps, yet has an Update to tell if one came.
class Quiet : public Ticker {
public:
    Quiet(Strings* heard, std::string label) : Ticker(heard, std::move(label)) {
        takesFrameSteps_ = false;
    }
};

TEST_F(WorldSteadyTest, ACopyKeepsAComponentsChoiceOfNoPerFrameSteps) {
    Strings heard;
    GameObject& tmpl = world.CreateTemplate("Prop");
    tmpl.AddComponent<Quiet>(&heard, "copied quiet");
    tmpl.AddComponent<Ticker>(&heard, "copied ticker");
    LoadNow([&](World& w) {
        GameObject& live = w.CreateObject("Live");
        live.AddComponent<Quiet>(&heard, "live quiet");
        live.AddComponent<Ticker>(&heard, "live ticker");
    });
    world.Instantiate(tmpl);
    Step(2);
    EXPECT_EQ(heard, (Strings{"live ticker", "copied ticker", "live ticker", "copied ticker"}));
}

/// Counts what the world's transform listener hears.
class CountingListener : public TransformListener {
public:
    int moves = 0;
    void OnTransformChanged(GameObject&) override { ++moves; }
    void OnParentChanged(GameObject&) override {}
};

struct SetCase {
    const char* what;
    std::function<void(Transform&)> set;
    bool tells;
};

TEST_F(WorldSteadyTest, SettingTheValueATransformAlreadyHasTellsNoOne) {
    GameObject& parent = world.CreateObject("Parent");
    parent.transform().SetLocalPosition({1, 2, 3});
    parent.transform().SetLocalRotation(glm::angleAxis(0.5f, glm::vec3(0, 1, 0)));
    GameObject& child = world.CreateObject("Child", &parent);
    Transform& t = child.transform();
    t.SetLocalPosition({4, 0, 0});
    t.SetLocalRotation(glm::angleAxis(0.25f, glm::vec3(0, 0, 1)));
    t.SetLocalScale({2, 2, 2});
    CountingListener listener;
    world.SetTransformListener(&listener);

    const SetCase cases[] = {
        {"same local position", [](Transform& x) { x.SetLocalPosition(x.localPosition()); }, false},
        {"new local position",
         [](Transform& x) {
             x.SetLocalPosition({5, 0, 0});
         },
         true},
        {"same local rotation", [](Transform& x) { x.SetLocalRotation(x.localRotation()); }, false},
        {"new local rotation",
         [](Transform& x) { x.SetLocalRotation(glm::angleAxis(1.0f, glm::vec3(1, 0, 0))); }, true},
        {"same local scale", [](Transform& x) { x.SetLocalScale(x.localScale()); }, false},
        {"new local scale",
         [](Transform& x) {
             x.SetLocalScale({1, 3, 1});
         },
         true},
        {"new Euler angles",
         [](Transform& x) {
             x.SetLocalEulerAngles({0, 90, 0});
         },
         true},
        {"the same Euler angles again",
         [](Transform& x) {
             x.SetLocalEulerAngles({0, 90, 0});
         },
         false},
        {"new world position", [](Transform& x) { x.SetPosition(x.position() + glm::vec3(1)); },
         true},
        {"new world rotation",
         [](Transform& x) { x.SetRotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0))); }, true},
        // A root's world placement is its local one.
        {"a root's own world position",
         [&parent](Transform&) { parent.transform().SetPosition(parent.transform().position()); },
         false},
        {"a root's own world rotation",
         [&parent](Transform&) { parent.transform().SetRotation(parent.transform().rotation()); },
         false},
    };
    for (const SetCase& c : cases) {
        listener.moves = 0;
        c.set(t);
        EXPECT_EQ(listener.moves, c.tells ? 1 : 0) << c.what;
    }
    world.SetTransformListener(nullptr);
}

TEST_F(WorldSteadyTest, ComponentsThatGoLeaveTheRestRunningInCreationOrder) {
    // Enough of them go, in two rounds, that the lists are squeezed between the rounds; the
    // second round takes components whose places moved in the squeeze.
    Strings heard;
    std::vector<GameObject*> objects;
    LoadNow([&](World& w) {
        for (int i = 0; i < 10; ++i) {
            GameObject& o = w.CreateObject("A" + std::to_string(i));
            o.AddComponent<Ticker>(&heard, o.name());
            objects.push_back(&o);
        }
    });
    Step();
    for (int i = 0; i < 6; ++i) world.Destroy(*objects[i]);
    Step();
    heard.clear();
    Step();
    EXPECT_EQ(heard, (Strings{"A6", "A7", "A8", "A9"}));
    EXPECT_EQ(world.FindObjectOfType<Ticker>(), objects[6]->GetComponent<Ticker>());

    // New components after the squeeze fill the places behind the old ones; one of the old
    // ones goes, and exactly it.
    for (int i = 0; i < 6; ++i) {
        GameObject& o = world.CreateObject("B" + std::to_string(i));
        o.AddComponent<Ticker>(&heard, o.name());
    }
    world.Destroy(*objects[7]->GetComponent<Ticker>());
    Step();  // the B's start this frame, A7's ticker goes at its end
    heard.clear();
    Step();
    EXPECT_EQ(heard, (Strings{"A6", "A8", "A9", "B0", "B1", "B2", "B3", "B4", "B5"}));
    world.Destroy(*objects[6]);
    world.Destroy(*objects[8]);
    Step();
    heard.clear();
    Step();
    EXPECT_EQ(heard, (Strings{"A9", "B0", "B1", "B2", "B3", "B4", "B5"}));
    EXPECT_EQ(world.FindObjectOfType<Ticker>(), objects[9]->GetComponent<Ticker>());
}

/// Holds handles to its own object, a child, and something outside its template.
class Wiring : public Component {
public:
    Ref<GameObject> self;
    Ref<GameObject> part;
    Ref<GameObject> outside;
    std::function<void(Wiring&)> onAwake;

    void VisitRefs(RefRemapper& remap) override {
        remap(self);
        remap(part);
        remap(outside);
    }

protected:
    void Awake() override {
        if (onAwake) onAwake(*this);
    }
};

TEST_F(WorldSteadyTest, CopiesMadeOneAfterAnotherOrInsideAnotherPointIntoThemselves) {
    LoadNow([](World& w) { w.CreateObject("Outside"); });
    GameObject* outside = world.FindByName("Outside");
    auto makeTemplate = [&](const std::string& name) -> GameObject& {
        GameObject& tmpl = world.CreateTemplate(name);
        GameObject& part = world.CreateTemplate("Part", &tmpl);
        auto* wiring = tmpl.AddComponent<Wiring>();
        wiring->self = &tmpl;
        wiring->part = &part;
        wiring->outside = outside;
        return tmpl;
    };
    GameObject& crate = makeTemplate("Crate");
    GameObject& spark = makeTemplate("Spark");
    // Every copy of a crate makes a spark from its creation step.
    std::vector<GameObject*> sparks;
    crate.GetComponent<Wiring>()->onAwake = [&](Wiring&) {
        sparks.push_back(&world.Instantiate(spark));
    };

    auto expectOwnWiring = [&](GameObject& copy) {
        const auto* w = copy.GetComponent<Wiring>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->self.Get(), &copy) << copy.name();
        ASSERT_EQ(copy.children().size(), 1u);
        EXPECT_EQ(w->part.Get(), copy.children()[0].get()) << copy.name();
        EXPECT_EQ(w->outside.Get(), outside) << copy.name();
    };
    GameObject& first = world.Instantiate(crate);
    GameObject& second = world.Instantiate(crate);
    ASSERT_EQ(sparks.size(), 2u);
    for (GameObject* copy : {&first, &second, sparks[0], sparks[1]}) expectOwnWiring(*copy);
    EXPECT_NE(first.GetComponent<Wiring>()->part.Get(), second.GetComponent<Wiring>()->part.Get());
}

/// Counts its per-frame steps without allocating.
class Counting : public Component {
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

TEST_F(WorldSteadyTest, FramesThatDestroyObjectsAllocateNothingOnceWarm) {
    GameObject& tmpl = world.CreateTemplate("Bit");
    world.CreateTemplate("Inner", &tmpl).AddComponent<Counting>();
    tmpl.AddComponent<Counting>();
    LoadNow([](World& w) { w.CreateObject("Holder"); });
    GameObject* holder = world.FindByName("Holder");
    // A few rounds to size the world's lists, then count: the copies are made outside the
    // count (they allocate themselves), their destruction inside it.
    for (int round = 0; round < 40; ++round) {
        std::vector<GameObject*> made;
        for (int i = 0; i < 5; ++i) made.push_back(&world.Instantiate(tmpl, holder));
        Step();
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (i % 2 == 0) {
                world.Destroy(*made[i]);
            } else {
                world.Destroy(*made[i], 1.0 / 60.0);
            }
        }
        if (round < 20) {
            Step(2);
            continue;
        }
        const test::CountAllocations counting;
        Step(2);
        EXPECT_EQ(counting.count(), 0u) << "round " << round;
    }
    EXPECT_TRUE(holder->children().empty());
}

}  // namespace
}  // namespace engine
