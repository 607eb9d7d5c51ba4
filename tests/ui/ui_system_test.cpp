// The UI system's hit-testing: what takes the pointer, what is on top, what takes no part, and
// changes of the UI seen by the next layout.

#include <functional>
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

namespace engine::test {
namespace {

// Checks which object the UI system reports under a screen point, and that the answer follows
// changes to the object tree. Both tests lay out boxes at known pixels, step the world, and
// compare the name of the hit object with a table, where an empty name means no hit. The first
// probes one fixed scene for stacking order and for objects that take no part. The second changes
// the scene row by row, stepping after each change, so its rows depend on their order.
TEST_F(UITest, HitTestFindsTheTopmostTargetUnderThePoint) {
    canvas->sortOrder = 5;
    GameObject& panel = AddImage("Panel", {0, 0}, {1080, 1920}).gameObject();
    GameObject& back = AddImage("Back", {100, 100}, {400, 200}, &panel).gameObject();
    // It reaches past Back's right edge at x = 500, so the probe at (520, 300) shows that a child
    // is hit outside its parent's rectangle. It overlaps Front from x = 600 to 780, where Front
    // wins.
    AddImage("Badge", {380, 150}, {300, 100}, &back);   // (480, 250) to (780, 350), over Front
    AddImage("Front", {600, 200}, {400, 200}, &panel);  // a later sibling of Back
    // The probe at (805, 805) is about 134 pixels from the centre (900, 900), beyond the circle's
    // radius of 100, yet it still hits because the shape plays no part.
    AddImage("Round", {800, 800}, {200, 200}, &panel).shape = ImageShape::Circle;
    AddImage("Ghost", {0, 1500}, {1080, 420}, &panel).raycastTarget = false;
    AddImage("Hidden", {0, 1000}, {1080, 200}, &panel).gameObject().SetActive(false);
    AddImage("Off", {0, 1200}, {1080, 100}, &panel).SetEnabled(false);
    GameObject& gone = AddImage("Gone", {0, 1300}, {1080, 100}, &panel).gameObject();
    AddBox("Bare", {0, 1400}, {1080, 100}, &panel);  // a rect and nothing to hit
    GameObject& title = AddBox("Title", {0, 1600}, {1080, 100}, &panel);
    title.AddComponent<Label>()->raycastTarget = true;
    // A canvas enabled later but sorted lower: the first canvas covers it.
    GameObject& lower = world.CreateObject("Lower canvas");
    lower.AddComponent<Canvas>();
    AddImage("Under", {0, 0}, {50, 50}, &lower);
    Step();
    // No step comes between this call and the first check, so that check sees the object while its
    // destruction is still pending.
    world.Destroy(gone);  // takes effect for hit-testing at once

    struct Row {
        const char* what;
        glm::vec2 point;
        const char* hit;
    };
    const std::vector<Row> rows = {
        {"a parent where no child covers it", {150, 150}, "Back"},
        {"a child over its parent", {520, 300}, "Badge"},
        {"a later sibling of the parent over that parent's child", {700, 300}, "Front"},
        {"the parent's later sibling alone", {900, 300}, "Front"},
        {"a circle takes its whole rectangle, corners too", {805, 805}, "Round"},
        {"on the border", {1000, 1000}, "Round"},
        {"not a raycast target: the panel beneath", {540, 1800}, "Panel"},
        {"an inactive object", {540, 1100}, "Panel"},
        {"a disabled image", {540, 1250}, "Panel"},
        {"an object being destroyed", {540, 1350}, "Panel"},
        {"a rect without an image", {540, 1450}, "Panel"},
        {"a label that takes the pointer", {540, 1650}, "Title"},
        {"a higher sort order wins over a later canvas", {25, 25}, "Panel"},
        {"outside every rectangle", {-10, -10}, ""},
    };
    const auto check = [&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            EXPECT_EQ(HitName(row.point), row.hit);
        }
    };
    check();
    Step();  // the destruction completed: the same answers
    check();

    // Raising the order to 6 passes the first canvas's 5, so the same point now goes to the other
    // canvas after the next layout.
    lower.GetComponent<Canvas>()->sortOrder = 6;
    Step();
    EXPECT_EQ(HitName({25, 25}), "Under");
}

TEST_F(UITest, ChangesOfTheUIAreSeenByTheNextLayout) {
    AddImage("Target", {100, 100}, {200, 200});
    // The actions capture these pointers by reference, since they are filled in only when an
    // earlier row runs. Moving or removing a row can leave a later one using a null pointer.
    GameObject* added = nullptr;
    GameObject* carried = nullptr;
    GameObject* bare = nullptr;
    Image* bareImage = nullptr;
    struct Row {
        const char* what;
        std::function<void()> act;
        glm::vec2 point;
        const char* hit;
    };
    const std::vector<Row> rows = {
        {"an element created under the canvas",
         [&] {
             added = &AddImage("Added", {400, 400}, {100, 100}).gameObject();
         },
         {450, 450},
         "Added"},
        {"moved out of the canvas", [&] { added->SetParent(nullptr); }, {450, 450}, ""},
        {"moved back in under another element, keeping its place",
         [&] { added->SetParent(world.FindByName("Target")); },
         {450, 450},
         "Added"},
        {"deactivated", [&] { added->SetActive(false); }, {450, 450}, ""},
        {"activated again", [&] { added->SetActive(true); }, {450, 450}, "Added"},
        {"a plain object carrying an image moved in",
         [&] {
             // The group starts with no parent, so the image is built outside any canvas and
             // arrives with its whole subtree. The group has no rectangle, so the image is placed
             // from the group's own position.
             GameObject& group = world.CreateObject("Group");
             carried = &AddImage("Carried", {600, 600}, {100, 100}, &group).gameObject();
             group.SetParent(canvasObject, false);
         },
         {650, 650},
         "Carried"},
        {"a rect without a target",
         [&] {
             // The object has a rectangle but nothing to hit. Later rows add an image to it and
             // then destroy that component alone, leaving the object in place.
             bare = &AddBox("Bare", {800, 100}, {100, 100});
         },
         {850, 150},
         ""},
        {"gets an image", [&] { bareImage = bare->AddComponent<Image>(); }, {850, 150}, "Bare"},
        {"whose component is destroyed", [&] { world.Destroy(*bareImage); }, {850, 150}, ""},
        {"an element destroyed", [&] { world.Destroy(*carried); }, {650, 650}, ""},
        {"the canvas disabled", [&] { canvas->SetEnabled(false); }, {150, 150}, ""},
        {"and enabled", [&] { canvas->SetEnabled(true); }, {150, 150}, "Target"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.act();
        // The hit is read only after a full frame, so each row tests what layout has picked up,
        // not an immediate effect of the call.
        Step();
        EXPECT_EQ(HitName(row.point), row.hit);
    }
    // Covers the whole sequence, so an error logged by any row fails the test even when its hit
    // was right.
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace engine::test
