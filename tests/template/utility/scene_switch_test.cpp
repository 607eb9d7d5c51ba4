// GoToGameScene: LoadGameScene switches to build index 1 at the end of the frame, from the
// title scene or from the game scene itself, which then starts again from scratch.

#include "template/utility/scene_switch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "tests/template/template_fixture.h"

namespace template_utility_test {
namespace {

using ::testing::ElementsAre;

/// Notes its creation, first frame, late steps and destruction as "<label>.<step>".
class LifeProbe : public engine::Component {
public:
    std::string label;
    std::function<void(const std::string&)> note;
    int value = 0;  // designer-set; changed at run time by the tests

protected:
    void Awake() override { note(label + ".Awake"); }
    void Start() override { note(label + ".Start"); }
    void LateUpdate() override { note(label + ".LateUpdate"); }
    void OnDestroy() override { note(label + ".OnDestroy"); }
};

class GoToGameSceneTest : public template_test::TemplateTest {
protected:
    GoToGameSceneTest() {
        world().RegisterScene(
            0, "Title", [this](engine::World& w) { titleSwitch = Build(w, "Title", "title"); });
        world().RegisterScene(1, "Game",
                              [this](engine::World& w) { gameSwitch = Build(w, "Game", "game"); });
    }

    GoToGameScene* Build(engine::World& w, const std::string& name, const std::string& label) {
        AddScript(w);
        engine::GameObject& o = w.CreateObject(name);
        o.transform().SetLocalPosition({1, 2, 3});
        auto* probe = o.AddComponent<LifeProbe>();
        probe->label = label;
        probe->note = Noter();
        probe->value = 7;
        if (label == "game") gameProbe = probe;
        return o.AddComponent<GoToGameScene>();
    }

    /// The journal without the late steps.
    std::vector<std::string> Lifecycle() const {
        std::vector<std::string> out;
        for (const std::string& line : journal) {
            if (line.find("LateUpdate") == std::string::npos) out.push_back(line);
        }
        return out;
    }

    GoToGameScene* titleSwitch = nullptr;
    GoToGameScene* gameSwitch = nullptr;
    LifeProbe* gameProbe = nullptr;
};

TEST_F(GoToGameSceneTest, LoadsBuildIndexOneAtTheEndOfTheFrame) {
    ASSERT_TRUE(world().LoadSceneNow(0));
    At(5, [&] { titleSwitch->LoadGameScene(); });
    StepThrough(7);

    EXPECT_THAT(Lifecycle(), ElementsAre("0 scene load: title.Awake", "1 start: title.Start",
                                         "5 scene load: title.OnDestroy",
                                         "5 scene load: game.Awake", "6 start: game.Start"));
    // The title scene ran to the end of the frame in which the switch was asked for.
    EXPECT_EQ(FramesOf("title.LateUpdate").back(), 5u);
    ASSERT_EQ(world().scenes().size(), 1u);
    EXPECT_EQ(world().scenes()[0]->buildIndex(), 1);
    EXPECT_EQ(world().FindByName("Title"), nullptr);
    EXPECT_NE(world().FindByName("Game"), nullptr);
}

TEST_F(GoToGameSceneTest, CalledFromTheGameSceneReloadsItFromScratch) {
    ASSERT_TRUE(world().LoadSceneNow(1));
    const engine::Ref<LifeProbe> first(gameProbe);
    At(3, [&] {
        gameProbe->value = 42;
        gameProbe->gameObject().transform().SetLocalPosition({50, 0, 0});
    });
    At(5, [&] { gameSwitch->LoadGameScene(); });
    StepThrough(7);

    EXPECT_THAT(Lifecycle(), ElementsAre("0 scene load: game.Awake", "1 start: game.Start",
                                         "5 scene load: game.OnDestroy", "5 scene load: game.Awake",
                                         "6 start: game.Start"));
    EXPECT_FALSE(first);
    ASSERT_NE(gameProbe, nullptr);
    EXPECT_EQ(gameProbe->value, 7);
    EXPECT_EQ(gameProbe->gameObject().transform().position(), glm::vec3(1, 2, 3));
    ASSERT_EQ(world().scenes().size(), 1u);
    EXPECT_EQ(world().scenes()[0]->buildIndex(), 1);
}

}  // namespace
}  // namespace template_utility_test
