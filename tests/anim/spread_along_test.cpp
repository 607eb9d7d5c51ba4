// Children spread along a segment: how many show for a length, where they stand, and nothing
// changed without both ends.

#include "engine/anim/spread_along.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/headless.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/anim/anim_fixture.h"

namespace engine {
namespace {

using test::ExpectVec;

// Legs under a body: the rear end at the origin, the front end moved along z; three pairs of
// legs, 4 units apart at most, 0.4 under the line between the ends.
class SpreadTest : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so the ends, the legs and the
    // component already exist and only need wiring together.
    SpreadTest() {
        spread->from = &rear;
        spread->to = &front;
        spread->spacing = 4.0f;
        spread->offset = {0.0f, -0.4f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            // Children are made in the same order as they are pushed, so pairs[k] is the k-th
            // child; the tests rely on this when they expect the first ones to be the active ones.
            GameObject& pair = world.CreateObject("Legs " + std::to_string(i + 1), &legs);
            pair.transform().SetLocalScale(glm::vec3(0.5f));
            pairs.push_back(&pair);
        }
    }

    // Declaration order matters here: the driver and the objects are made from the world, and the
    // component is added to the legs object.
    World world;
    HeadlessDriver driver{world};
    GameObject& rear = world.CreateObject("Rear");
    GameObject& front = world.CreateObject("Front");
    GameObject& legs = world.CreateObject("Legs");
    SpreadAlong* spread = legs.AddComponent<SpreadAlong>();
    std::vector<GameObject*> pairs;
};

TEST_F(SpreadTest, AsManyAsTheLengthAsksForEvenlyBetweenTheEnds) {
    struct Case {
        const char* why;
        glm::vec3 front;
        std::vector<glm::vec3> places;  // of the active children, in order
    };
    // The cases share one fixture and run in order, so each starts from the children the previous
    // one left. In the bent case the ends are 10 apart (6, 8); 10 / 4 = 2.5 needs three gaps, so
    // two children stand at thirds: x 2 and 4, z 8/3 and 16/3. At 40, three children leave four
    // gaps of 10, wider than the spacing.
    const Case cases[] = {
        {"shorter than the spacing: none", {0.0f, 0.0f, 3.0f}, {}},
        {"exactly the spacing: the ends are close enough", {0.0f, 0.0f, 4.0f}, {}},
        {"just over it: one in the middle", {0.0f, 0.0f, 4.4f}, {{0.0f, -0.4f, 2.2f}}},
        {"three spacings: two, a third of the way apart",
         {0.0f, 0.0f, 12.0f},
         {{0.0f, -0.4f, 4.0f}, {0.0f, -0.4f, 8.0f}}},
        {"a bent segment: on the line, sideways too",
         {6.0f, 0.0f, 8.0f},
         {{2.0f, -0.4f, 8.0f / 3.0f}, {4.0f, -0.4f, 16.0f / 3.0f}}},
        {"longer than the children can cover: all of them",
         {0.0f, 0.0f, 40.0f},
         {{0.0f, -0.4f, 10.0f}, {0.0f, -0.4f, 20.0f}, {0.0f, -0.4f, 30.0f}}},
        {"and back to short: all gone again", {0.0f, 0.0f, 2.0f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        front.transform().SetPosition(c.front);
        driver.Step();
        EXPECT_EQ(spread->placed(), static_cast<int>(c.places.size()));
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            EXPECT_EQ(pairs[k]->activeSelf(), k < c.places.size()) << pairs[k]->name();
            if (k < c.places.size()) ExpectVec(c.places[k], pairs[k]->transform().position());
            ExpectVec(glm::vec3(0.5f), pairs[k]->transform().localScale());  // only moved
        }
    }
}

TEST_F(SpreadTest, WithoutBothEndsOrASpacingNothingChanges) {
    front.transform().SetPosition({0.0f, 0.0f, 12.0f});
    driver.Step();
    ASSERT_EQ(spread->placed(), 2);
    const glm::vec3 first = pairs[0]->transform().position();
    // No step follows yet. If a case below still spread the children, length 40 would show all
    // three and put the first at z = 10 instead of 4.
    front.transform().SetPosition({0.0f, 0.0f, 40.0f});
    struct Case {
        const char* why;
        std::function<void()> act;
        std::function<void()> undo;
    };
    // The destroyed end comes last because its undo is empty: nothing could bring it back for a
    // later case.
    const Case cases[] = {
        {"no spacing", [&] { spread->spacing = 0.0f; }, [&] { spread->spacing = 4.0f; }},
        {"no front end", [&] { spread->to = nullptr; }, [&] { spread->to = &front; }},
        {"the rear end being destroyed", [&] { world.Destroy(rear); }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.act();
        driver.Step();
        EXPECT_EQ(spread->placed(), 2);
        ExpectVec(first, pairs[0]->transform().position());
        EXPECT_FALSE(pairs[2]->activeSelf());
        // The next case acts before another step runs, so the restored values never get a frame in
        // which to respread the children.
        c.undo();
    }
}

}  // namespace
}  // namespace engine
