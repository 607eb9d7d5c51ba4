// The offscreen context leaves nothing running behind it: the software driver's worker
// threads end with the last context, so a program that drew a picture exits with only its
// own threads (a sanitizer build's leak check stops every live thread at exit).

#include <dirent.h>

#include <gtest/gtest.h>

#include "engine/core/headless.h"
#include "engine/core/world.h"
#include "engine/platform/offscreen_context.h"
#include "engine/render/render_system.h"

namespace engine::test {
namespace {

int ThreadCount() {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(tasks);
    return count;
}

// Draws one frame of an empty world so that the driver starts its rasteriser threads.
void DrawOneFrame() {
    World world;
    auto renderer = FrameRenderer::Create();
    ASSERT_TRUE(renderer) << renderer.error();
    ASSERT_TRUE(renderer.value()->SetOffscreenTarget(64, 64, 4));
    renderer.value()->Render(world);
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(renderer.value()->ReadPixels(rgba));
}

TEST(OffscreenContextTest, TheDriversThreadsEndWithTheLastContext) {
    const int before = ThreadCount();
    ASSERT_GT(before, 0);
    for (int round = 0; round < 2; ++round) {  // and a second display start works as the first
        SCOPED_TRACE(round);
        auto first = OffscreenContext::Create();
        ASSERT_TRUE(first) << first.error();
        auto second = OffscreenContext::Create();
        ASSERT_TRUE(second) << second.error();
        DrawOneFrame();
        first.value().reset();  // the other context keeps the display and can still draw
        second.value()->MakeCurrent();
        DrawOneFrame();
        EXPECT_GT(ThreadCount(), before) << "the driver draws on threads of its own";
        second.value().reset();
        EXPECT_EQ(ThreadCount(), before);
    }
}

}  // namespace
}  // namespace engine::test
