// MuteToggle: the stored setting read once per run of the game, the toggle's look, the
// stored "1" / "0", and a store that refuses writes.

#include "game/ui/mute_toggle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/prefs.h"
#include "engine/ui/image.h"
#include "tests/template/template_fixture.h"

namespace game_ui_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The expected colours are written out here and not taken from MuteToggle, so changing either one
// there fails these tests.
const engine::Color kOn = engine::Color::FromHex(0x7BC8F6);
const engine::Color kMuted = engine::Color::FromHex(0x9A93A8);

// A test calls Load, then Step, then looks at the result: the stored setting is applied in the
// first frame, not by the load itself.
class MuteToggleTest : public template_test::TemplateTest {
protected:
    /// Scene 1: the mute button with its face and its cross; loaded now.
    void Load() {
        // The builder runs on each load of scene 1, so the three pointers below follow the newest
        // button. A new world needs the registration again, which is why Load does both.
        world().RegisterScene(1, "game", [this](engine::World& w) {
            engine::GameObject& button = w.CreateObject("Mute");
            face = button.AddComponent<engine::Image>();
            mark = &w.CreateObject("Cross", &button);
            toggle = button.AddComponent<MuteToggle>();
            toggle->face = engine::Ref<engine::Image>(face);
            toggle->mutedMark = engine::Ref<engine::GameObject>(mark);
        });
        ASSERT_TRUE(world().LoadSceneNow(1));
    }
    // Asks the mixer itself, so a toggle that only changed its own state would not pass.
    bool MixerMuted() { return engine::AudioSystem::Of(world()).mixer().muted(); }
    /// The look agrees with `muted`.
    void ExpectLook(bool muted) {
        EXPECT_EQ(face->color.ToVec4(), (muted ? kMuted : kOn).ToVec4());
        EXPECT_EQ(mark->activeSelf(), muted);
    }
    std::vector<std::string> Warnings() const { return LogTexts(engine::LogLevel::Warning); }

    // Not owned: the world owns these objects. They are null before the first Load and stale once
    // the world is replaced, until the next Load sets them.
    engine::Image* face = nullptr;
    engine::GameObject* mark = nullptr;
    MuteToggle* toggle = nullptr;
};

TEST_F(MuteToggleTest, TheStoredSettingIsAppliedAtTheFirstFrame) {
    const struct {
        const char* why;
        std::optional<std::string> stored;
        bool muted;
        bool warns;
    } rows[] = {
        {"nothing stored: sound on", std::nullopt, false, false},
        {"\"1\": muted", "1", true, false},
        {"\"0\": sound on", "0", false, false},
        {"anything else is reported and leaves the sound on", "yes", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        NewWorld();
        // Without a fresh store the "1" of one row would still be there for the next.
        prefs = template_test::RecordingPrefStore();
        log.clear();
        // The value has to be in the store before Load, because it is read as the toggle starts.
        if (row.stored) {
            ASSERT_TRUE(prefs.Set("Muted", *row.stored).ok());
        }
        Load();
        Step();
        EXPECT_EQ(MixerMuted(), row.muted);
        EXPECT_EQ(toggle->IsMuted(), row.muted);
        ExpectLook(row.muted);
        if (row.warns) {
            EXPECT_THAT(Warnings(), ElementsAre("The stored mute setting \"yes\" under \"Muted\" "
                                                "is not \"1\" or \"0\"; the sound stays on"));
        } else {
            EXPECT_THAT(Warnings(), IsEmpty());
        }
    }
}

TEST_F(MuteToggleTest, EachToggleFlipsTheMixerTheLookAndTheStoredSetting) {
    Load();
    Step();
    toggle->Toggle();
    EXPECT_TRUE(MixerMuted());
    ExpectLook(true);
    EXPECT_EQ(prefs.Get("Muted"), "1");
    toggle->Toggle();
    EXPECT_FALSE(MixerMuted());
    ExpectLook(false);
    EXPECT_EQ(prefs.Get("Muted"), "0");
    // Loading and the first frame write nothing, so the two toggles account for both writes.
    EXPECT_EQ(prefs.writes.size(), 2u) << "one durable write per toggle";
}

TEST_F(MuteToggleTest, TheNextRunStartsAsTheLastOneLeftIt) {
    Load();
    Step();
    toggle->Toggle();
    // The store is left alone here, unlike in the table test above, so the "1" just written is
    // what the new world finds.
    NewWorld();  // the game closes and starts again on the same store
    Load();
    Step();
    EXPECT_TRUE(MixerMuted());
    ExpectLook(true);
}

TEST_F(MuteToggleTest, AStoreThatRefusesTheWriteKeepsTheSettingForTheRun) {
    engine::FailingPrefStore failing;
    UseStore(failing);
    Load();
    Step();
    toggle->Toggle();
    EXPECT_TRUE(MixerMuted());
    ExpectLook(true);
    EXPECT_EQ(failing.failedWrites, 1);
    ASSERT_EQ(Warnings().size(), 1u);
    // Only the start and the end are matched; the reason between the brackets is left open.
    EXPECT_THAT(Warnings()[0], ::testing::StartsWith("Couldn't store the mute setting ("));
    EXPECT_THAT(Warnings()[0], ::testing::EndsWith("); it holds until the game closes"));
    // The next round reloads the scene: the new button shows the mixer's state rather than
    // reading the store again, which still says nothing.
    world().LoadScene(1);
    // LoadScene takes effect in a later frame, unlike LoadSceneNow: one frame for the reload, one
    // for the new button's start.
    Step(2);
    // Reading the store again would find nothing, which means sound on, and undo the player's
    // choice.
    EXPECT_TRUE(MixerMuted());
    ExpectLook(true);
}

}  // namespace
}  // namespace game_ui_test
