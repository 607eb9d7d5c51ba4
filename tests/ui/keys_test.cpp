// Keys in the UI: shortcut keys click the topmost visible control that lists them, once per
// press; the key pointer holds and drags the primary pointer while its keys are held.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_world.h"
#include "tests/ui/ui_fixture.h"

namespace engine::test {
namespace {

// Sets up two buttons and a press area that list shortcut keys, then sends key events through the
// driver and counts the clicks and presses that result. A key goes to a control that lists it or,
// failing that, may drive the key pointer, which the tests read as the world's ordinary pointer.
// Key state set on the driver is seen at the next Step and lasts until it is changed, so a tap
// needs one frame down and one frame up. The canvas scaling test at the end uses none of this and
// builds a world of its own for each row.
class UIKeysTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        GameObject& under = AddBox("Under", {100, 100}, {200, 200});
        underButton = under.AddComponent<Button>();
        // Escape is shared with the other button to make the two compete; p belongs to this one
        // alone.
        underButton->keys = {"Escape", "p"};
        underClicks = under.AddComponent<Counter>();
        underButton->onClick.AddListener<&Counter::Count>(underClicks);
        // The two boxes do not overlap, so which of them gets Escape is a matter of draw order,
        // not of one covering the other.
        GameObject& over = AddBox("Over", {600, 600}, {200, 200});
        overButton = over.AddComponent<Button>();
        overButton->keys = {"Escape", "Enter"};
        overClicks = over.AddComponent<Counter>();
        overButton->onClick.AddListener<&Counter::Count>(overClicks);
        GameObject& area = AddBox("Area", {0, 1500}, {1080, 420});
        auto* press = area.AddComponent<PressArea>();
        press->keys = {"Tab"};
        areaPresses = area.AddComponent<Counter>();
        press->onPress.AddListener<&Counter::Count>(areaPresses);
        Step();
    }
    // The frame between down and up is needed for the press to be seen; the second frame leaves
    // the key up for the next tap.
    void Tap(const std::string& key) {
        driver.Key(key, true);
        Step();
        driver.Key(key, false);
        Step();
    }

public:
    Button* underButton = nullptr;
    Button* overButton = nullptr;
    Counter* underClicks = nullptr;
    Counter* overClicks = nullptr;
    Counter* areaPresses = nullptr;
};

TEST_F(UIKeysTest, AShortcutKeyClicksTheTopmostVisibleControlListingIt) {
    struct Row {
        const char* why;
        // May be empty, so it is tested before the call.
        std::function<void(UIKeysTest&)> before;
        std::string key;
        std::size_t under, over, area;
    };
    // With Over inactive, Escape passes to Under. With Over non-interactable, Enter has no other
    // taker, so the three counts stay at zero.
    const std::vector<Row> rows = {
        {"both list Escape: the later in draw order takes it", nullptr, "Escape", 0, 1, 0},
        {"only the one beneath lists p", nullptr, "p", 1, 0, 0},
        {"a press area takes its key as a press", nullptr, "Tab", 0, 0, 1},
        {"an inactive control takes no key",
         [](UIKeysTest& t) { t.overButton->gameObject().SetActive(false); }, "Escape", 1, 0, 0},
        {"nor does a non-interactable button",
         [](UIKeysTest& t) { t.overButton->SetInteractable(false); }, "Enter", 0, 0, 0},
        {"a key nobody lists does nothing", nullptr, "q", 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        overButton->gameObject().SetActive(true);
        overButton->SetInteractable(true);
        // Lets a frame run with the previous row's change undone, before the counters are cleared.
        // The row's own change gets no frame to itself: it is first seen together with the key
        // press.
        Step();
        underClicks->frames.clear();
        overClicks->frames.clear();
        areaPresses->frames.clear();
        if (row.before) row.before(*this);
        Tap(row.key);
        EXPECT_EQ(underClicks->frames.size(), row.under);
        EXPECT_EQ(overClicks->frames.size(), row.over);
        EXPECT_EQ(areaPresses->frames.size(), row.area);
    }
}

TEST_F(UIKeysTest, AHeldShortcutKeyClicksOnceAndPressesNoPointer) {
    driver.Key("Enter", true);
    // Ten frames with the key down must still give a single click, so the press counts and not the
    // held state.
    Step(10);
    EXPECT_EQ(overClicks->frames.size(), 1u);
    EXPECT_FALSE(world.pointer().held) << "used up by the shortcut: no key pointer";
    driver.Key("Enter", false);
    Step();
    EXPECT_FALSE(world.pointer().released);
}

TEST_F(UIKeysTest, TheKeyPointerPressesAtHomeAndDragsAtItsSpeed) {
    // Home is given as fractions of the screen: half of 1080 by 1920 is the (540, 960) expected
    // below.
    UISystem::Of(world).keyPointer.home = {0.5f, 0.5f};
    driver.Key(" ", true);
    Step();
    EXPECT_TRUE(world.pointer().down);
    EXPECT_EQ(world.pointer().position, glm::vec2(540.0f, 960.0f));
    driver.Key("ArrowRight", true);
    // That is 18 pixels a frame: 30 frames add 540 to the starting 540 and arrive exactly at the
    // edge.
    Step(30);  // half a second at 1080 pixels a second
    EXPECT_TRUE(world.pointer().held);
    EXPECT_FALSE(world.pointer().down);
    EXPECT_NEAR(world.pointer().position.x, 1080.0f, 1e-3f) << "and no further than the edge";
    driver.Key("ArrowRight", false);
    driver.Key("a", true);
    // Fifteen frames at 18 pixels take 270 from 1080, leaving 810. Space stays down throughout, so
    // the change of direction does not end the press.
    Step(15);
    EXPECT_NEAR(world.pointer().position.x, 810.0f, 1e-3f);
    driver.Key("a", false);
    Step();
    EXPECT_TRUE(world.pointer().held) << "space still holds it";
    driver.Key(" ", false);
    Step();
    EXPECT_TRUE(world.pointer().released);
    EXPECT_NEAR(world.pointer().position.x, 810.0f, 1e-3f) << "comes up where the keys left it";
    Step();
    EXPECT_FALSE(world.pointer().held);
    EXPECT_FALSE(world.pointer().released);

    // A new press starts at home again.
    driver.Key("ArrowLeft", true);
    Step();
    EXPECT_TRUE(world.pointer().down);
    // An arrow key alone starts a press, and the first frame already moves it by one step of 18
    // pixels.
    EXPECT_NEAR(world.pointer().position.x, 540.0f - 18.0f, 1e-3f);
}

TEST_F(UIKeysTest, AKeyPointerPressReachesControlsAsAFingerDoes) {
    // Home is the middle of the area at the top.
    UISystem::Of(world).keyPointer.home = {0.5f, 1700.0f / 1920.0f};
    // No control lists space, so it drives the key pointer, which comes down at (540, 1700),
    // inside the area's y range of 1500 to 1920.
    Tap(" ");
    EXPECT_EQ(areaPresses->frames.size(), 1u);
    UISystem::Of(world).keyPointer.enabled = false;
    Tap(" ");
    EXPECT_EQ(areaPresses->frames.size(), 1u) << "switched off";
}

// A canvas with a reference size shrinks to fit a screen smaller than it, and only then.
TEST(CanvasReferenceSize, ShrinksTheCanvasToFitAndKeepsAnchorsInIt) {
    struct Row {
        const char* why;
        glm::ivec2 screen;
        float scale;
    };
    // The landscape row divides 607.5, not 1080, by 1920: a 16:9 shape that is 1080 wide is 607.5
    // high.
    const Row rows[] = {
        {"the reference shape: scale 1", {1080, 1920}, 1.0f},
        {"taller than the reference: still 1", {1080, 2520}, 1.0f},
        {"16:9 landscape: fits the height", {1920, 1080}, 607.5f / 1920.0f},
        {"square", {1080, 1080}, 0.5625f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Declared before the world so that it is destroyed after it; the driver, which refers to
        // the world, goes first.
        LogCapture log;
        EngineWorld world;
        HeadlessDriver driver(world);
        driver.SetScreen(row.screen.x, row.screen.y);
        GameObject& root = world.CreateObject("Canvas");
        auto* canvas = root.AddComponent<Canvas>();
        canvas->referenceSize = {1080, 1920};
        GameObject& title = world.CreateObject("Title", &root);
        auto* r = title.AddComponent<UIRect>();
        // Anchor and pivot are both the top centre, so the position places the title's upper edge
        // 100 units below the top of the canvas.
        r->anchorMin = r->anchorMax = r->pivot = {0.5f, 1.0f};
        r->anchoredPosition = {0.0f, -100.0f};
        r->size = {900.0f, 200.0f};
        GameObject& button = world.CreateObject("Button", &root);
        button.AddComponent<UIRect>()->size = {600.0f, 200.0f};
        button.AddComponent<Button>();
        driver.Step();
        const glm::vec2 screen = world.screenSize();
        EXPECT_FLOAT_EQ(canvas->scale(), row.scale);
        const float s = row.scale;
        // With a screen size of 1080 by 1080 and s = 0.5625, the title spans x 286.875 to 793.125
        // and y 911.25 to 1023.75.
        ExpectRect(r->rect(), {screen.x / 2 - 450 * s, screen.y - 300 * s},
                   {screen.x / 2 + 450 * s, screen.y - 100 * s});
        EXPECT_NEAR(title.transform().position().y, screen.y - 100 * s, 1e-2f)
            << "world positions stay screen pixels";
        // The button reaches 300 * s from the centre, so 290 * s hits it and 310 * s + 1 misses;
        // the extra pixel keeps a margin at small scales.
        EXPECT_EQ(UISystem::Of(world).HitTest(screen / 2.0f + glm::vec2(290 * s, 0)), &button);
        EXPECT_EQ(UISystem::Of(world).HitTest(screen / 2.0f + glm::vec2(310 * s + 1, 0)), nullptr);
    }
}

}  // namespace
}  // namespace engine::test
