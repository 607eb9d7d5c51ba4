// Buttons: a click is a press and a release inside with the primary pointer, delivered in the
// input phase of the release frame; anything else is no click. And the pressed look.

#include <functional>
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

namespace engine::test {
namespace {

// Builds a scene with a working button and a non-interactable one, feeds the driver pointer input
// and checks the outcome frame by frame. Input given to the driver takes effect when Step runs the
// next frame; a click then reaches a Counter through onClick, and the tests compare the frame
// numbers it keeps. Table rows share one scene and one pointer, so a row has to leave the pointer
// up for its successor, except in the pressed-look test, where the rows form one long gesture.
constexpr glm::vec2 kInside{540, 900};
// Play spans x 340 to 740 and y 800 to 1000, so this point is 20 pixels in from its corner: a move
// here from kInside is long yet stays on the button.
constexpr glm::vec2 kInsideToo{360, 820};
// Still over the Panel, but above both buttons, whose tops are at y 1000 and 600.
constexpr glm::vec2 kOutside{540, 1500};
constexpr glm::vec2 kOnLocked{540, 500};

class ButtonTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        AddImage("Panel", {0, 0}, {1080, 1920});
        GameObject& play = AddImage("Play", {340, 800}, {400, 200}).gameObject();
        playButton = play.AddComponent<Button>();
        playClicks = play.AddComponent<Counter>();
        playButton->onClick.AddListener<&Counter::Count>(playClicks);
        // The caption covers the button and takes the pointer: presses reach the button
        // through it.
        AddFill("Caption", &play)->gameObject().AddComponent<Label>()->raycastTarget = true;

        GameObject& locked = AddImage("Locked", {340, 400}, {400, 200}).gameObject();
        lockedButton = locked.AddComponent<Button>();
        lockedButton->interactable = false;
        lockedClicks = locked.AddComponent<Counter>();
        lockedButton->onClick.AddListener<&Counter::Count>(lockedClicks);
        // This frame makes the world's frame count non-zero before a test starts, so the tests
        // measure frames from a count they read themselves.
        Step();
    }

public:  // for the scripted actions
    Button* playButton = nullptr;
    Counter* playClicks = nullptr;
    Button* lockedButton = nullptr;
    Counter* lockedClicks = nullptr;
};

/// One frame of a pointer script: what happens to the pointer (or the scene) before it runs.
struct Frame {
    // Hold changes nothing and just lets a frame pass; the other kinds do their work before the
    // frame runs.
    enum Kind { Down, Move, Up, Hold, Act } kind;
    glm::vec2 at{0.0f};
    // Called for Act alone, where it must be set: calling an empty std::function throws.
    std::function<void(ButtonTest&)> act;
};
Frame DownAt(glm::vec2 p) {
    return {Frame::Down, p, {}};
}
Frame MoveTo(glm::vec2 p) {
    return {Frame::Move, p, {}};
}
Frame UpAt(glm::vec2 p) {
    return {Frame::Up, p, {}};
}
Frame Hold() {
    return {Frame::Hold, {}, {}};
}
// The fixture comes in as a parameter, so a script can be written without capturing it. The change
// is made before the frame's Step, so that frame already runs with it.
Frame Then(std::function<void(ButtonTest&)> f) {
    return {Frame::Act, {}, std::move(f)};
}

TEST_F(ButtonTest, ClicksOnlyOnAPressAndReleaseInside) {
    struct Row {
        const char* what;
        std::vector<Frame> frames;
        // In the held row the release is the fifth entry, hence {5}; an empty list means the row
        // must give no click.
        std::vector<std::uint64_t> clickFrames;  // 1 = the row's first frame
    };
    // The three rows that switch the button off while held also switch it back on a frame before
    // the release. The release therefore lands on a button able to click, and the missing click
    // shows that the press itself was dropped.
    const std::vector<Row> rows = {
        {"press and release inside (through the caption)", {DownAt(kInside), UpAt(kInside)}, {2}},
        {"held a while, moved inside, released elsewhere inside",
         {DownAt(kInside), Hold(), MoveTo(kInsideToo), Hold(), UpAt(kInsideToo)},
         {5}},
        {"released outside", {DownAt(kInside), UpAt(kOutside)}, {}},
        {"pressed outside, released inside", {DownAt(kOutside), UpAt(kInside)}, {}},
        {"pressed outside, dragged in, released inside",
         {DownAt(kOutside), MoveTo(kInside), UpAt(kInside)},
         {}},
        {"dragged out and back in: cancelled for good",
         {DownAt(kInside), MoveTo(kOutside), MoveTo(kInside), UpAt(kInside)},
         {}},
        {"two clicks", {DownAt(kInside), UpAt(kInside), DownAt(kInside), UpAt(kInside)}, {2, 4}},
        {"deactivated and reactivated while held",
         {DownAt(kInside), Then([](ButtonTest& t) { t.playButton->gameObject().SetActive(false); }),
          Then([](ButtonTest& t) { t.playButton->gameObject().SetActive(true); }), UpAt(kInside)},
         {}},
        {"made non-interactable and interactable again while held",
         {DownAt(kInside), Then([](ButtonTest& t) { t.playButton->SetInteractable(false); }),
          Then([](ButtonTest& t) { t.playButton->SetInteractable(true); }), UpAt(kInside)},
         {}},
        {"component disabled while held",
         {DownAt(kInside), Then([](ButtonTest& t) { t.playButton->SetEnabled(false); }),
          Then([](ButtonTest& t) { t.playButton->SetEnabled(true); }), UpAt(kInside)},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        playClicks->frames.clear();
        // Taken before the row's first Step, so the first frame counts as 1: with 7 here, a click
        // recorded in frame 9 becomes 2.
        const std::uint64_t before = world.frameCount();
        for (const Frame& f : row.frames) {
            switch (f.kind) {
                case Frame::Down:
                    driver.PointerDown(f.at);
                    break;
                case Frame::Move:
                    driver.PointerMove(f.at);
                    break;
                case Frame::Up:
                    // The move and the release go into the same frame. "Released outside" thus has
                    // no earlier frame with the pointer outside: the release position alone must
                    // prevent the click.
                    driver.PointerMove(f.at);
                    driver.PointerUp();
                    break;
                case Frame::Hold:
                    break;
                case Frame::Act:
                    f.act(*this);
                    break;
            }
            Step();
        }
        std::vector<std::uint64_t> clicks;
        // The subtraction is unsigned; it cannot wrap because the list was cleared just before the
        // count was read, so its entries are later frames.
        for (std::uint64_t frame : playClicks->frames) clicks.push_back(frame - before);
        EXPECT_EQ(clicks, row.clickFrames);
        EXPECT_FALSE(playButton->pressed());
        Step();  // a frame with the pointer up between rows
    }
    // Checked once after the rows, so an error logged in an earlier row fails the test here,
    // outside that row's trace.
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ButtonTest, ANonInteractableButtonTakesThePressAndDoesNothing) {
    driver.PointerDown(kOnLocked);
    Step();
    EXPECT_FALSE(UISystem::Of(world).pressedButton());
    driver.PointerUp();
    Step();
    EXPECT_TRUE(lockedClicks->frames.empty());

    // The same spot and counter now give a click, which proves that the first press did hit the
    // button and was ignored for its state. The counter is not cleared, so a total of 1 also rules
    // out a late click from the first press.
    lockedButton->SetInteractable(true);
    driver.PointerDown(kOnLocked);
    Step();
    driver.PointerUp();
    Step();
    EXPECT_EQ(lockedClicks->frames.size(), 1u);
}

TEST_F(ButtonTest, PressedWhileHeldInsideUntilReleasedOrDraggedOut) {
    struct Row {
        std::function<void()> pointer;
        bool pressed;
        const char* what;
    };
    // The order matters: a row starts from the state the previous one left. Moving back in expects
    // false because the drag out ended the press, and it takes a new press to show the look again.
    const std::vector<Row> rows = {
        {[] {}, false, "not touched"},
        {[&] { driver.PointerDown(kInside); }, true, "pressed inside"},
        {[&] { driver.PointerMove(kInsideToo); }, true, "moved inside"},
        {[&] { driver.PointerMove(kOutside); }, false, "dragged out"},
        {[&] { driver.PointerMove(kInside); }, false, "back in: the press was cancelled"},
        {[&] { driver.PointerUp(); }, false, "released"},
        {[&] { driver.PointerDown(kInside); }, true, "pressed again"},
        {[&] { driver.PointerUp(); }, false, "released inside"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.pointer();
        Step();
        EXPECT_EQ(playButton->pressed(), row.pressed);
        // The button's own flag and the UI system's record of the pressed button must agree, so
        // both are checked after the same frame.
        EXPECT_EQ(UISystem::Of(world).pressedButton(), row.pressed ? playButton : nullptr);
    }
}

// A press that begins on a button, interactable or not, is the button's: the game's pointer
// reads up from its down to its release (also dragged off the button), while the raw pointer
// shows it; the next press is the game's again. A press that begins elsewhere is never
// captured, even when it is dragged onto a button.
TEST_F(ButtonTest, APressThatBeginsOnAButtonIsHiddenFromTheGameUntilItsRelease) {
    struct Case {
        const char* why;
        glm::vec2 down, moveTo;
        bool captured;
    };
    const Case cases[] = {
        {"on the button, released inside", kInside, kInsideToo, true},
        {"on the button, dragged out and released outside", kInside, kOutside, true},
        {"on a button that takes no click", kOnLocked, kOnLocked, true},
        {"beside the buttons, dragged onto one", kOutside, kInside, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        driver.PointerDown(c.down);
        Step();
        EXPECT_TRUE(world.rawPointer().down);
        EXPECT_EQ(world.pointerCaptured(), c.captured);
        // A captured press is withheld from the game's pointer while the raw pointer still reports
        // it, so the two differ exactly when the case is captured.
        EXPECT_EQ(world.pointer().down, !c.captured);
        EXPECT_EQ(world.pointer().held, !c.captured);
        driver.PointerMove(c.moveTo);
        Step();
        EXPECT_EQ(world.pointer().held, !c.captured);
        EXPECT_EQ(world.pointer().position, world.rawPointer().position) << "the position stays";
        driver.PointerUp();
        Step();
        EXPECT_TRUE(world.rawPointer().released);
        // The release is hidden as well; otherwise the game would see a release with no press
        // before it.
        EXPECT_EQ(world.pointer().released, !c.captured);
        EXPECT_FALSE(world.pointer().held);
        // The release frame still has to hide the release, so the end of the capture is looked for
        // one frame later.
        Step();
        EXPECT_FALSE(world.pointerCaptured()) << "the capture ends with the release";
        driver.PointerDown(kOutside);
        Step();
        EXPECT_TRUE(world.pointer().down) << "the next press is the game's";
        driver.PointerUp();
        // The first frame delivers the release and the second passes with the pointer up, so the
        // next case starts from rest.
        Step(2);
    }
    EXPECT_TRUE(lockedClicks->frames.empty());
}

}  // namespace
}  // namespace engine::test
