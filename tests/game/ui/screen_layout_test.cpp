// Every screen of the game at every shape from a tall phone to a landscape window: the text
// boxes of the visible labels (their text as the renderer sets it, measured in the shipped
// font) stay whole inside their rectangles and the screen, and none overlaps another or an
// icon beside it.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/font.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "game/ui/pause_menu.h"
#include "tests/game/ui/shipped_game_scene.h"

namespace screen_layout_test {
namespace {

// Measures the text of each game screen against its layout at six screen shapes. A test brings the
// scene into a state, and the shared check then resizes the world, lays the UI out again and
// collects the boxes of the texts and of the small pictures. Each text must fit its rectangle and
// the screen, and must be clear of the other texts and of pictures that are not its own
// background. The shape checked last stays set, so a test that goes on to use the pointer has to
// restore the size first.
struct Shape {
    const char* name;
    int width, height;  // real pixels
};
const Shape kShapes[] = {
    {"9:21", 1080, 2520}, {"9:19.5", 1080, 2340}, {"9:16", 1080, 1920},
    {"3:4", 1440, 1920},  {"1:1", 1080, 1080},    {"16:9", 1920, 1080},
};

// For a label the rectangle is the estimated ink of its text, for a picture the whole screen
// rectangle. The object is kept to find out whether a text lies on that picture.
struct Box {
    std::string what;
    engine::ScreenRect rect;
    const engine::GameObject* object;
};

// Intersects the two rectangles and asks for more than 1 unit on both axes. Boxes that touch, or
// share a sliver of 0.5, do not count, and a gap gives a negative extent.
bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
    const glm::vec2 lo = glm::max(a.min, b.min);
    const glm::vec2 hi = glm::min(a.max, b.max);
    return hi.x - lo.x > 1.0f && hi.y - lo.y > 1.0f;
}

// Walks up through the parents, starting with the object itself, so a label that shares its object
// with a picture also counts as below it.
bool IsBelow(const engine::GameObject* o, const engine::GameObject* ancestor) {
    for (; o; o = o->parent()) {
        if (o == ancestor) return true;
    }
    return false;
}

// Builds the path from the root down, in the same form the tests use to look objects up, so a
// failure names something that can be found.
std::string PathOf(const engine::GameObject& o) {
    return o.parent() ? PathOf(*o.parent()) + "/" + o.name() : o.name();
}

class ScreenLayoutTest : public ShippedGameScene<::testing::Test> {
protected:
    void SetUp() override {
        // Binary mode keeps the font's bytes as they are; text mode may convert line endings on
        // some platforms.
        std::ifstream in(std::string(DOGRUN_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf",
                         std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        auto atlas = engine::FontAtlas::FromBytes(bytes.str());
        ASSERT_TRUE(atlas) << atlas.error();
        font = std::move(atlas).value();
    }

    /// Lays the UI out at every shape and checks the text boxes of what is visible.
    void CheckEveryShape(const std::string& screen) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(screen + " at " + shape.name);
            world->SetScreenSize(shape.width, shape.height);
            engine::UISystem& ui = engine::UISystem::Of(*world);
            // Lays out directly and steps no frame, so the game stays in the same state for all
            // six shapes.
            ui.Layout();
            Check(ui);
        }
    }

    void Check(engine::UISystem& ui) {
        const glm::vec2 screen = world->screenSize();
        std::vector<Box> texts, icons;
        for (const engine::UIElement& e : ui.elements()) {
            if (const engine::Image* image = e.image; image && image->color.a > 0.0f) {
                // On a screen of 1080 by 1920 the area limit is 103,680. A picture of 200 by 200
                // counts as an icon; a bar of 1000 by 100 is below the limit but more than twice
                // as wide as high, so it is left out.
                const glm::vec2 size = e.screenRect.size();
                // Icons, not backdrops or bars: small, roughly square pictures.
                if (size.x * size.y < 0.05f * screen.x * screen.y && size.x < 2.0f * size.y &&
                    size.y < 2.0f * size.x) {
                    icons.push_back({PathOf(*e.object), e.screenRect, e.object});
                }
            }
            const engine::Label* label = e.label;
            if (!label || label->text.empty()) continue;
            // The font size is scaled like the layout, so the measured width and the screen
            // rectangle are in the same units.
            const float size = label->fontSize * e.screenScale.y;
            const float width = engine::MeasureLine(*font, label->text, size);
            const engine::ScreenRect& r = e.screenRect;
            const std::string what = PathOf(*e.object) + " \"" + label->text + "\"";
            // Half a unit of slack keeps rounding from being reported as cut text.
            EXPECT_LE(width, r.size().x + 0.5f) << what << " is cut: wider than its box";
            EXPECT_LE(size, r.size().y + 0.5f) << what << " is cut: taller than its box";
            // Where the text sits in its rectangle.
            float left = r.center().x - width / 2;
            if (label->alignment == engine::TextAlignment::Left) left = r.min.x;
            if (label->alignment == engine::TextAlignment::Right) left = r.max.x - width;
            // The y axis points up, so text aligned to the top starts one line height below max.y
            // and text at the bottom starts at min.y.
            float bottom = r.center().y - size / 2;
            if (label->verticalAlignment == engine::TextVerticalAlignment::Top)
                bottom = r.max.y - size;
            if (label->verticalAlignment == engine::TextVerticalAlignment::Bottom) bottom = r.min.y;
            // The ink: a line's glyphs fill about 3/4 of the line height.
            const engine::ScreenRect box{{left, bottom + 0.125f * size},
                                         {left + width, bottom + 0.875f * size}};
            // Tests the ink and not the full line: at size 40 it runs from 5 to 35 above the
            // line's bottom.
            EXPECT_TRUE(box.min.x >= -0.5f && box.min.y >= -0.5f && box.max.x <= screen.x + 0.5f &&
                        box.max.y <= screen.y + 0.5f)
                << what << " leaves the screen";
            texts.push_back({what, box, e.object});
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Starting at i + 1 compares each pair once and no text with itself.
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                EXPECT_FALSE(Overlap(texts[i].rect, texts[j].rect))
                    << texts[i].what << " overlaps " << texts[j].what;
            }
            for (const Box& icon : icons) {
                // Its own button's face is no icon beside it.
                if (IsBelow(texts[i].object, icon.object)) continue;
                EXPECT_FALSE(Overlap(texts[i].rect, icon.rect))
                    << texts[i].what << " overlaps the picture " << icon.what;
            }
        }
        // With no visible text the loops above would pass without checking anything.
        EXPECT_GT(texts.size(), 0u);
    }

    void Show(const std::string& path, bool shown) { Must(path).SetActive(shown); }
    void SetText(const std::string& path, const std::string& text) {
        Must(path).GetComponent<engine::Label>()->SetText(text);
    }

    std::unique_ptr<engine::FontAtlas> font;
};

TEST_F(ScreenLayoutTest, EveryGameScreenFitsEveryShape) {
    driver->Step(3);
    CheckEveryShape("the game before the first press");

    // The check left the world at 1920 by 1080; the press below is meant for the portrait screen.
    world->SetScreenSize(1080, 1920);
    driver->PointerDown({540.0f, 700.0f});
    driver->Step(2);
    driver->PointerUp();
    driver->Step();
    SetText("Canvas/Hearts/Score", "999");
    CheckEveryShape("the run");

    auto* menu = Must("Pause Menu").GetComponent<PauseMenu>();
    // Called directly and not through a click, so no button position matters at the landscape size
    // left by the check.
    menu->Pause();
    CheckEveryShape("the pause panel");
    menu->Resume();
    ASSERT_TRUE(menu->waitingForPress());
    CheckEveryShape("the continue prompt");
    menu->Continue();

    // The result panels with the longest texts they show.
    Show("Canvas/Win Panel", true);
    SetText("Canvas/Win Panel/Title", "Level 12 complete");
    SetText("Canvas/Win Panel/Hearts/Count", "+99");
    CheckEveryShape("the win panel");
    // Hidden before the lose panel appears, or the texts of the two panels would be reported as
    // overlapping.
    Show("Canvas/Win Panel", false);
    Show("Canvas/Lose Panel", true);
    CheckEveryShape("the lose panel");
}

TEST_F(ScreenLayoutTest, TheTitleFitsEveryShape) {
    // The fixture starts in the game scene, so the title has to be loaded first; two frames let it
    // start up.
    ASSERT_TRUE(world->LoadSceneNow(0));
    driver->Step(2);
    CheckEveryShape("the title");
}

}  // namespace
}  // namespace screen_layout_test
