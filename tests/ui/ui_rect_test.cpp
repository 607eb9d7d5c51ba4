// Rect layout: anchors, pivots and sizes on two screen shapes, nesting and scale, and moves of
// a laid-out object's transform.

#include <string>
#include <vector>

#include "engine/tween/tween.h"
#include "tests/camera/camera_fixture.h"
#include "tests/ui/ui_fixture.h"

namespace engine::test {
namespace {

// Checks that layout turns anchors, pivot, offset and size into the expected screen rectangle, and
// that an object's transform agrees with that rectangle. The tests build elements with the
// fixture's helpers, step the world so that layout runs, and then compare rectangles and world
// positions with figures worked out by hand. Two tests are tables of independent cases. The last
// drives a single badge through a tween, a screen change and a late move, each stage starting from
// the state the one before it left.
TEST_F(UITest, AnchoredElementsOnTallAndTallerScreens) {
    struct Row {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, size;
    };
    // On an axis where the anchors differ, size is added to the span between them: -40 on a
    // 1080-wide screen gives 1040, centred from 20 to 1060. Where the anchors coincide, size is
    // the plain extent.
    const std::vector<Row> rows = {
        {"stretched, inset 20 on every side", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}},
        {"a bar across the top, 100 down", {0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {0, 80}},
        {"top centre", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -60}, {600, 120}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {40, 40}, {200, 100}},
        {"top-right corner, pivot on that corner", {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {100, 100}},
        {"centre, pivot at its top-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {10, 20}, {100, 50}},
        {"the left edge, stretched up and down", {0, 0}, {0, 1}, {0, 0.5f}, {30, 0}, {120, -200}},
    };
    // Expected rectangles for a screen `h` pixels tall, row by row.
    const auto expected = [](float h) -> std::vector<ScreenRect> {
        // The entries must keep the order of the rows above, because the two lists are matched by
        // index. For the centre row, the anchor (540, h/2) plus (10, 20) puts the top-left pivot
        // at (550, h/2 + 20), so the box runs right to 650 and down to h/2 - 30.
        return {
            {{20, 20}, {1060, h - 20}},       {{0, h - 180}, {1080, h - 100}},
            {{240, h - 180}, {840, h - 60}},  {{40, 40}, {240, 140}},
            {{940, h - 140}, {1040, h - 40}}, {{550, h / 2 - 30}, {650, h / 2 + 20}},
            {{30, 100}, {150, h - 100}},
        };
    };
    std::vector<UIRect*> rects;
    for (const Row& row : rows) {
        rects.push_back(AddRect(row.what, row.anchorMin, row.anchorMax, row.pivot,
                                row.anchoredPosition, row.size));
    }
    // The same elements serve both heights, so the second pass also shows that a screen change
    // lays out existing rectangles again.
    for (const int height : {1920, 2340}) {
        driver.SetScreen(1080, height);
        Step();
        const std::vector<ScreenRect> want = expected(static_cast<float>(height));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(std::string(rows[i].what) + " on 1080x" + std::to_string(height));
            ExpectRect(rects[i]->rect(), want[i].min, want[i].max);
            // The world position is the pivot point in screen pixels.
            ExpectAt(rects[i]->gameObject(), want[i].min + rows[i].pivot * want[i].size());
        }
    }
}

TEST_F(UITest, NestedScaledAndPlainParents) {
    UIRect* panel = AddRect("Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-200, -200});
    // Anchors refer to the parent's rectangle, not the screen. The panel spans 100 to 980 across,
    // so the header is 880 - 20 = 860 wide, and its top is 10 below the panel's top at 1820.
    UIRect* header =
        AddRect("Header", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-20, 100}, &panel->gameObject());
    UIRect* icon =
        AddRect("Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {80, 80}, &header->gameObject());
    UIRect* heart = AddRect("Heart", {0, 1}, {0, 1}, {0, 1}, {40, -40}, {200, 200});
    heart->transform().SetLocalScale({0.5f, 0.5f, 1.0f});
    // The parent's scale applies to the offset as well as the size: from the heart's right middle
    // at (140, 1830), 20 becomes 10 and 200 x 100 becomes 100 x 50, giving x from 150 to 250.
    UIRect* score = AddRect("Score", {1, 0.5f}, {1, 0.5f}, {0, 0.5f}, {20, 0}, {200, 100},
                            &heart->gameObject());
    GameObject& group = world.CreateObject("Group", canvasObject);
    group.transform().SetLocalPosition({300, 400, 0});
    UIRect* dot =
        AddRect("Dot", {0.3f, 0.7f}, {0.3f, 0.7f}, {0.5f, 0.5f}, {0, 0}, {50, 50}, &group);
    Step();

    struct Row {
        const char* what;
        UIRect* rect;
        ScreenRect expected;
    };
    const std::vector<Row> rows = {
        {"a stretched panel", panel, {{100, 100}, {980, 1820}}},
        {"a header stretched across the panel's top", header, {{110, 1710}, {970, 1810}}},
        {"an icon at the header's left middle", icon, {{120, 1720}, {200, 1800}}},
        {"a half-scale heart shrinks about its pivot", heart, {{40, 1780}, {140, 1880}}},
        {"its child is placed and sized at half scale", score, {{150, 1805}, {250, 1855}}},
        {"anchors under a plain parent meet at its position", dot, {{275, 375}, {325, 425}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectRect(row.rect->rect(), row.expected.min, row.expected.max);
        // The world position, through every parent's transform, is the pivot on the screen.
        ExpectAt(row.rect->gameObject(), row.expected.min + row.rect->pivot * row.expected.size());
    }
    ExpectAt(group, {300, 400});  // no UIRect: its transform's position stands
}

TEST_F(UITest, AMovedElementStaysWhereItWasMovedAndKeepsToItsAnchor) {
    UIRect* badge = AddRect("Badge", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -200}, {100, 100});
    UIRect* shine = AddRect("Shine", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20},
                            &badge->gameObject());
    GameObject& b = badge->gameObject();
    Step();
    ExpectAt(b, {540, 1720});

    // The tween lasts 12 frames at 1/60 s, so after 6 the badge is midway between (540, 1720) and
    // (300, 500), at (420, 1110).
    Tween::Position(b, {300.0f, 500.0f, 0.0f}, 0.2f).SetEase(Ease::Linear);
    Step(6);
    {
        SCOPED_TRACE("half way: the late layout has this frame's tween value");
        ExpectAt(b, {420, 1110});
        EXPECT_NEAR(badge->rect().center().x, 420.0f, 1e-3f);
        EXPECT_NEAR(badge->rect().center().y, 1110.0f, 1e-3f);
        EXPECT_NEAR(shine->rect().center().y, 1110.0f, 1e-3f);
    }
    Step(6);
    // These frames run after the tween has finished, when only layout could still pull the badge
    // back to its old anchored place.
    Step(5);
    {
        SCOPED_TRACE("the tween's end stays put under later layouts");
        ExpectAt(b, {300, 500});
        ExpectRect(badge->rect(), {250, 450}, {350, 550});
        ExpectRect(shine->rect(), {290, 490}, {310, 510});
    }

    // The anchor rises with the screen's top from 1920 to 2340. The badge keeps its offset of 500
    // - 1920 = -1420, so it lands at 2340 - 1420 = 920.
    driver.SetScreen(1080, 2340);
    Step();
    {
        SCOPED_TRACE("a taller screen: the same offset from its top-centre anchor");
        ExpectAt(b, {300, 920});
    }

    b.AddComponent<LateAction>([&b] { b.transform().SetPosition({700.0f, 800.0f, 15.0f}); });
    Step(2);
    {
        SCOPED_TRACE("placed in the late update (a world-to-screen point, depth in z)");
        ExpectRect(badge->rect(), {650, 750}, {750, 850});
        EXPECT_NEAR(b.transform().position().z, 15.0f, 1e-3f);
    }
}

}  // namespace
}  // namespace engine::test
