// The program's window loop (through SDL's offscreen video driver, so no display is needed)
// and its offscreen screenshot of a headless run, here of the shipped title scene.

#include "app/windowed.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/stand_in.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "engine/platform/folder_source.h"
#include "engine/platform/window.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "game/register.h"
#include "template/register.h"
#include "tests/platform/temp_folder.h"
#include "tests/support/engine_world.h"

#ifndef DOGRUN_CONTENT_DIR
#error "DOGRUN_CONTENT_DIR names the shipped content folder"
#endif

namespace dogrun {
namespace {

using engine::testing_support::TempFolder;

// A decoded picture: four bytes a pixel, rows packed without padding, the top row first. The pixel
// data stays empty when loading fails.
struct Png {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // Drops alpha. In a picture 108 wide, (54, 96) starts at byte (96 * 108 + 54) * 4 = 41688.
    // There is no range check, so x and y must lie inside the picture.
    [[nodiscard]] glm::ivec3 at(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Counts the pixels whose worst channel is at most `tolerance` away from the colour. With a
    // tolerance of 3, a channel wanted as 0xFF matches from 0xFC up. The components are signed
    // ints, so the difference may go negative before abs.
    [[nodiscard]] int Count(glm::ivec3 colour, int tolerance) const {
        int n = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const glm::ivec3 d = glm::abs(at(x, y) - colour);
                n += std::max({d.x, d.y, d.z}) <= tolerance ? 1 : 0;
            }
        }
        return n;
    }
};

Png Load(const std::filesystem::path& path) {
    Png p;
    int n = 0;
    // The 4 asks for RGBA whatever the file holds. `n` receives the file's own channel count, so
    // the size below must use 4 and not `n`.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &n, 4);
    if (data) {
        // The pixels are copied out first because stb's buffer is freed right after.
        p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
        stbi_image_free(data);
    }
    return p;
}

// A canvas filled with one colour.
void Backdrop(engine::World& world, unsigned rgb) {
    engine::GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& panel = world.CreateObject("Panel", &canvas);
    auto* rect = panel.AddComponent<engine::UIRect>();
    // Anchors in opposite corners with a size of zero stretch the panel over its whole parent,
    // whatever the screen's size.
    rect->anchorMin = glm::vec2(0.0f);
    rect->anchorMax = glm::vec2(1.0f);
    rect->size = glm::vec2(0.0f);
    panel.AddComponent<engine::Image>()->color = engine::Color::FromHex(rgb);
}

TEST(RunWindowedTest, PlaysFramesFeedsTheScreenAndWritesTheLastFrame) {
    TempFolder folder;
    engine::test::EngineWorld world;
    world.AddSystem<engine::RenderSystem>();
    Backdrop(world, 0x7BC8F6);
    int calls = 0;
    WindowOptions options;
    options.offscreen = true;
    options.width = 108;
    options.height = 192;
    options.frames = 3;
    options.screenshot = (folder / "last.png").string();
    // Returning true lets the loop go on, so here it is the limit of 3 frames that ends it.
    options.onFrame = [&](engine::World&) {
        ++calls;
        return true;
    };
    EXPECT_EQ(RunWindowed(world, options), 0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(world.frameCount(), 3u);
    // The real screen counts the window's pixels, while the logical screen stays at the design
    // size. Here one window pixel is 10 logical ones.
    EXPECT_EQ(world.realScreenSize(), glm::ivec2(108, 192));
    EXPECT_EQ(world.screenSize(), glm::vec2(1080.0f, 1920.0f));
    const Png png = Load(folder / "last.png");
    ASSERT_EQ(png.width, 108);
    ASSERT_EQ(png.height, 192);
    EXPECT_EQ(png.at(54, 96), glm::ivec3(0x7B, 0xC8, 0xF6));
}

TEST(RunWindowedTest, TheFrameCallbackStopsTheLoop) {
    engine::test::EngineWorld world;
    world.AddSystem<engine::RenderSystem>();
    WindowOptions options;
    options.offscreen = true;
    options.width = 54;
    options.height = 96;
    // No frame limit is set, so this callback alone ends the loop. It runs after the frame has
    // been counted: 1 < 2 goes on, 2 < 2 stops, which leaves exactly two frames.
    options.onFrame = [](engine::World& w) { return w.frameCount() < 2; };
    EXPECT_EQ(RunWindowed(world, options), 0);
    EXPECT_EQ(world.frameCount(), 2u);
}

TEST(RunWindowedTest, ABeforeFrameCallbackCanDriveThePointer) {
    engine::test::EngineWorld world;
    world.AddSystem<engine::RenderSystem>();
    WindowOptions options;
    options.offscreen = true;
    options.width = 108;
    options.height = 192;
    options.frames = 2;
    // Turns off the window's own pointer, so the position fed below is the one the world keeps.
    options.windowPointer = false;
    // Fed in window pixels. A 108-pixel window stands for 1080 logical pixels, so (10, 20) is read
    // back as (100, 200).
    options.beforeFrame = [](engine::World& w) { w.FeedPointer(true, {10.0f, 20.0f}); };
    EXPECT_EQ(RunWindowed(world, options), 0);
    EXPECT_TRUE(world.pointer().held);
    EXPECT_EQ(world.pointer().position, glm::vec2(100.0f, 200.0f)) << "in logical pixels";
}

TEST(GameAreaTest, AWideScreenPlaysInACentredPortraitColumn) {
    const struct {
        const char* why;
        glm::ivec2 size;
        float maxAspect;
        // The third row, worked out: 1080 * 9 / 16 = 607.5, rounded to 608, and (1920 - 608) / 2 =
        // 656 pixels are left on either side. The 3:4 row gives 1920 * 9 / 16 = 1080 and (1440 -
        // 1080) / 2 = 180. A screen already narrower than the limit is left whole, and a limit of
        // 0 means none.
        glm::ivec2 offset, area;
    } rows[] = {
        {"portrait 9:16: the whole screen", {540, 960}, 9.0f / 16.0f, {0, 0}, {540, 960}},
        {"taller than 9:16: the whole screen", {1080, 2520}, 9.0f / 16.0f, {0, 0}, {1080, 2520}},
        {"16:9: a 9:16 column in the middle", {1920, 1080}, 9.0f / 16.0f, {656, 0}, {608, 1080}},
        {"3:4: a column too", {1440, 1920}, 9.0f / 16.0f, {180, 0}, {1080, 1920}},
        {"no limit: the whole screen", {1920, 1080}, 0.0f, {0, 0}, {1920, 1080}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const engine::GameArea area = engine::GameAreaOf(row.size, row.maxAspect);
        EXPECT_EQ(area.offset, row.offset);
        EXPECT_EQ(area.size, row.area);
    }
}

// A landscape window and a landscape screenshot draw the game in the column, the backdrop
// beside it, and the world's screen is the column.
TEST(RunWindowedTest, ALandscapeWindowShowsTheGameInAColumn) {
    TempFolder folder;
    engine::test::EngineWorld world;
    world.AddSystem<engine::RenderSystem>();
    Backdrop(world, 0x7BC8F6);
    WindowOptions options;
    options.offscreen = true;
    // At 320x180 the column is 180 * 9 / 16 = 101.25, so 101 pixels wide, and covers roughly x =
    // 110 to 210. The pixels read below at 20 and 300 therefore fall beside it, and 160 falls
    // inside.
    options.width = 320;
    options.height = 180;
    options.frames = 2;
    options.screenshot = (folder / "wide.png").string();
    ASSERT_EQ(RunWindowed(world, options), 0);
    EXPECT_EQ(world.realScreenSize(), glm::ivec2(101, 180));
    const Png png = Load(folder / "wide.png");
    ASSERT_EQ(png.width, 320);
    EXPECT_EQ(png.at(160, 90), glm::ivec3(0x7B, 0xC8, 0xF6)) << "the game in the middle";
    EXPECT_EQ(png.at(20, 90), glm::ivec3(0x2B, 0x1D, 0x45)) << "the backdrop beside it";
    EXPECT_EQ(png.at(300, 90), glm::ivec3(0x2B, 0x1D, 0x45));

    // The screenshot call takes the size of the whole picture and the aspect limit, while the
    // world's screen has to be the column itself. The same GameAreaOf rule gives both, so they
    // agree.
    const engine::GameArea column = engine::GameAreaOf({320, 180}, kMaxGameAspect);
    world.SetScreenSize(column.size.x, column.size.y);
    ASSERT_TRUE(
        RenderScreenshotOffscreen(world, 320, 180, (folder / "shot.png").string(), kMaxGameAspect));
    const Png shot = Load(folder / "shot.png");
    EXPECT_EQ(shot.at(160, 90), glm::ivec3(0x7B, 0xC8, 0xF6));
    EXPECT_EQ(shot.at(20, 90), glm::ivec3(0x2B, 0x1D, 0x45));
}

// The title scene as the program loads it, two frames in, rendered offscreen the way
// `dogrun --headless --screenshot` does. The picture is also left in the working folder
// (title_scene.png) for a person to look at.
TEST(RenderScreenshotOffscreenTest, TheShippedTitleSceneDraws) {
    engine::Log::SetConsoleEnabled(false);
    auto& registry = engine::data::TypeRegistry::Get();
    // The types are registered before the scene loads, because the content names its components
    // and the loader has to find them in this registry.
    engine::RegisterAllEngineTypes(registry);
    Quorrin::RegisterTemplateTypes(registry);
    RegisterGameTypes(registry);  // the title shows the heart bank and reads the sound settings
    RegisterAppTypes(registry);
    engine::World world;
    world.SetScreenSize(1080, 1920);
    engine::InstallEngineSystems(world);
    world.AddSystem<engine::RenderSystem>();
    auto& content = engine::data::Content::Attach(
        world, std::make_shared<engine::FolderSource>(DOGRUN_CONTENT_DIR));
    // Scene 0 in the next line is an index into the build scenes, so they must be registered
    // first.
    ASSERT_TRUE(content.RegisterBuildScenes());
    ASSERT_TRUE(world.LoadSceneNow(0));
    engine::HeadlessDriver(world).Step(2);
    // A scene can load and still have reported problems in its data, so the error list is checked
    // apart from the load result.
    EXPECT_TRUE(content.errors().empty());

    ASSERT_TRUE(RenderScreenshotOffscreen(world, 270, 480, "title_scene.png"));
    const Png png = Load("title_scene.png");
    ASSERT_EQ(png.width, 270);
    ASSERT_EQ(png.height, 480);
    // The picture is a quarter of the 1080x1920 screen each way, 129600 pixels in all, so 2000 is
    // about 1.5 percent of it. These are lower bounds that prove a part was drawn, not exact
    // areas; a change of picture size would need new ones.
    EXPECT_GT(png.Count({0xFF, 0x4F, 0x7B}, 3), 2000) << "the play button";
    EXPECT_GT(png.Count({0xFF, 0xFF, 0xFF}, 3), 1000) << "the title and caption";
    EXPECT_GT(png.Count({0x3A, 0x2C, 0x5A}, 12), 300) << "their outlines";
    engine::Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace dogrun
