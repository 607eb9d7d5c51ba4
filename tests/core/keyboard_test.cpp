// The keyboard as the world samples it: presses and releases by frame, quick taps between two
// samples, repeats, keys used up by a shortcut, and letting go of everything.

#include "engine/core/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(Keyboard, EachFrameSeesWhatWasFedBeforeItsSample) {
    // Each row: what is fed before each sample, and what each sample shows for "a" (D went
    // down, H held, U came up, - nothing).
    struct Row {
        const char* why;
        std::vector<std::vector<bool>> fed;  // per frame, the feeds in order
        std::string expected;                // per frame
    };
    const Row rows[] = {
        {"a press held three frames, then released", {{true}, {}, {}, {false}, {}}, "DHHU-"},
        {"a tap between two samples still shows, then comes up", {{true, false}, {}}, "DU"},
        {"repeats of a held key are no new press", {{true}, {true}, {true}, {false}}, "DHHU"},
        {"up and down again between samples is a new press", {{true}, {false, true}, {}}, "DDH"},
        {"a release of a key never pressed does nothing", {{false}, {}}, "--"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Keyboard k;
        std::string seen;
        for (const auto& frame : row.fed) {
            for (bool down : frame) k.Feed("a", down);
            k.Sample();
            seen += k.WentDown("a") ? 'D' : k.WentUp("a") ? 'U' : k.Held("a") ? 'H' : '-';
            if (k.WentDown("a")) {
                EXPECT_TRUE(k.Held("a"));
            }
        }
        EXPECT_EQ(seen, row.expected);
    }
}

TEST(Keyboard, AKeyUsedUpByAShortcutIsGoneUntilItsNextPress) {
    Keyboard k;
    k.Feed(" ", true);
    k.Sample();
    k.Consume(" ");
    EXPECT_FALSE(k.WentDown(" "));
    EXPECT_FALSE(k.Held(" "));
    k.Sample();
    EXPECT_FALSE(k.Held(" ")) << "still held, still used up";
    k.Feed(" ", false);
    k.Sample();
    EXPECT_TRUE(k.WentUp(" "));
    k.Feed(" ", true);
    k.Sample();
    EXPECT_TRUE(k.WentDown(" ")) << "a new press";
    EXPECT_TRUE(k.AnyHeld({"Enter", " "}));
    EXPECT_FALSE(k.AnyWentDown({"Enter"}));
}

TEST(Keyboard, ReleaseAllLetsGoOfEveryHeldKeyAtTheNextSample) {
    Keyboard k;
    k.Feed("ArrowLeft", true);
    k.Feed("d", true);
    k.Sample();
    k.ReleaseAll();
    k.Sample();
    EXPECT_TRUE(k.WentUp("ArrowLeft"));
    EXPECT_TRUE(k.WentUp("d"));
    EXPECT_FALSE(k.Held("d"));
}

}  // namespace
}  // namespace engine
