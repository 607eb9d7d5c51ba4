// Press areas: onPress in the input phase of the frame the pointer goes down inside, never
// while held or on release. The game's start control covers the screen and switches itself
// off on its first press.

#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

namespace engine::test {
namespace {

/// Notes in its per-frame step how many presses it had seen by then.
class Watcher : public Component {
public:
    explicit Watcher(const Counter* counter) : counter_(counter) {}
    std::vector<std::size_t> seenInUpdate;

protected:
    void Update() override { seenInUpdate.push_back(counter_->frames.size()); }

private:
    const Counter* counter_;
};

class PressAreaTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        GameObject& play = AddImage("Play", {340, 800}, {400, 200}).gameObject();
        auto* button = play.AddComponent<Button>();
        playClicks = play.AddComponent<Counter>();
        button->onClick.AddListener<&Counter::Count>(playClicks);

        // Drawn above the button, covering the screen, with a decorative hint below it.
        start = &AddFill("Start")->gameObject();
        area = start->AddComponent<PressArea>();
        presses = start->AddComponent<Counter>();
        area->onPress.AddListener<&Counter::Count>(presses);
        AddImage("Hint", {300, 300}, {480, 200}, start);
        watcher = start->AddComponent<Watcher>(presses);
        Step();
    }
    std::vector<std::uint64_t> PressFrames() const {
        std::vector<std::uint64_t> out;
        for (std::uint64_t f : presses->frames) out.push_back(f - 1);  // 1 = after SetUp
        return out;
    }

    GameObject* start = nullptr;
    PressArea* area = nullptr;
    Counter* presses = nullptr;
    Counter* playClicks = nullptr;
    Watcher* watcher = nullptr;
};

TEST_F(PressAreaTest, FiresInTheDownFrameOnlyBeforeThatFramesUpdate) {
    driver.PointerDown({100, 100});
    Step();  // 1: down
    driver.PointerMove({900, 1800});
    Step(3);  // 2-4: held and moved
    driver.PointerUp();
    Step();                          // 5: released
    driver.PointerDown({400, 350});  // on the hint, which is the area's child
    Step();                          // 6: down again
    EXPECT_EQ(PressFrames(), (std::vector<std::uint64_t>{1, 6}));
    EXPECT_TRUE(world.pointer().down) << "a press area captures nothing: the game sees the press";
    // The update of the down frame already sees that frame's press.
    ASSERT_GE(watcher->seenInUpdate.size(), 7u);
    EXPECT_EQ(watcher->seenInUpdate[1], 1u);
    EXPECT_EQ(watcher->seenInUpdate[6], 2u);
}

TEST_F(PressAreaTest, TheStartControlSwitchesItselfOffAndUncoversTheButton) {
    presses->frames.clear();
    // As the game wires it: on the first press, switch the control's object off.
    area->onPress.AddEntry(start, "GameObject.SetActive", [](Handled& target) {
        static_cast<GameObject&>(target).SetActive(false);
    });
    for (int round = 0; round < 2; ++round) {
        driver.PointerDown({540, 900});  // over the button, under the start control
        Step();
        driver.PointerUp();
        Step();
    }
    EXPECT_EQ(presses->frames.size(), 1u);
    EXPECT_FALSE(start->activeSelf());
    // The first press went to the control alone; the second reached the button beneath.
    EXPECT_EQ(playClicks->frames.size(), 1u);
}

TEST_F(PressAreaTest, ADisabledAreaNeitherFiresNorCovers) {
    area->SetEnabled(false);
    driver.PointerDown({540, 900});
    Step();
    driver.PointerUp();
    Step();
    EXPECT_TRUE(presses->frames.empty());
    EXPECT_EQ(playClicks->frames.size(), 1u);
}

}  // namespace
}  // namespace engine::test
