// The feel settings: what the store says at the start of a run, each toggle's look, and a
// store that refuses the write.

#include "game/ui/setting_toggle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/prefs.h"
#include "engine/ui/label.h"
#include "tests/template/template_fixture.h"

namespace game_ui_test {
namespace {

// Loads a scene holding a single toggle, steps one frame and then compares four things that must
// agree: the toggle's state, its caption, its face colour and the preference store. The first test
// sweeps every setting against every kind of stored value, and the second flips one toggle, first
// with a working store and then with one that refuses writes. A stored value has to be in place
// before the scene loads, and the frame has to run before anything is checked.
constexpr FeelSetting kAll[] = {FeelSetting::Music, FeelSetting::Effects, FeelSetting::Vibration,
                                FeelSetting::Shake};

class SettingToggleTest : public template_test::TemplateTest {
protected:
    /// Scene 1: a toggle for `setting` with a face that carries its caption; loaded now.
    void Load(FeelSetting setting) {
        // The builder fills the fixture's three pointers while the scene loads. It captures the
        // setting by value, so it does not depend on the caller's variable.
        world().RegisterScene(1, "game", [this, setting](engine::World& w) {
            engine::GameObject& button = w.CreateObject("Toggle");
            engine::GameObject& faceObject = w.CreateObject("Face", &button);
            face = faceObject.AddComponent<engine::Image>();
            label = faceObject.AddComponent<engine::Label>();
            toggle = button.AddComponent<SettingToggle>();
            toggle->setting = setting;
            toggle->face = engine::Ref<engine::Image>(face);
            toggle->onText = "On";
            toggle->offText = "Off";
        });
        ASSERT_TRUE(world().LoadSceneNow(1));
    }

    // The world owns these components. Each Load points them at the new scene's, so they are not
    // kept across worlds.
    engine::Image* face = nullptr;
    engine::Label* label = nullptr;
    SettingToggle* toggle = nullptr;
};

TEST_F(SettingToggleTest, TheStoredSettingIsAppliedAtTheFirstFrame) {
    const struct {
        const char* why;
        std::optional<std::string> stored;
        bool on;
        bool warns;
    } rows[] = {
        {"nothing stored: on", std::nullopt, true, false},
        {"\"0\": off", "0", false, false},
        {"\"1\": on", "1", true, false},
        {"anything else is reported and leaves it on", "off", true, true},
    };
    for (FeelSetting setting : kAll) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(feel_settings::PrefsKey(setting)) + ": " + row.why);
            // Every row needs a fresh world, store and log, or an earlier row's value or warning
            // would count in this one. The store is assigned in place, so its address stays the
            // same.
            NewWorld();
            prefs = template_test::RecordingPrefStore();
            log.clear();
            if (row.stored) {
                ASSERT_TRUE(prefs.Set(feel_settings::PrefsKey(setting), *row.stored).ok());
            }
            Load(setting);
            Step();
            EXPECT_EQ(toggle->IsOn(), row.on);
            EXPECT_EQ(label->text, row.on ? "On" : "Off");
            EXPECT_EQ(face->color.ToVec4(), (row.on ? toggle->onColor : toggle->offColor).ToVec4());
            EXPECT_EQ(LogTexts(engine::LogLevel::Warning).size(), row.warns ? 1u : 0u);
            for (FeelSetting other : kAll) {
                if (other != setting) {
                    // With nothing stored for them the other settings read as on, so an "off" that
                    // leaked from this key would show here.
                    EXPECT_TRUE(feel_settings::IsOn(world(), other)) << "the others untouched";
                }
            }
        }
    }
}

TEST_F(SettingToggleTest, AToggleFlipsTheLookAndTheStoreAndAFailedWriteHoldsForTheRun) {
    Load(FeelSetting::Music);
    Step();
    toggle->Toggle();
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(face->color.ToVec4(), toggle->offColor.ToVec4());
    EXPECT_EQ(prefs.Get("Music"), "0");

    engine::FailingPrefStore failing;
    // The world keeps a pointer to this local store, so the test's own store is put back before
    // the local one ends.
    world().SetPrefs(&failing);
    toggle->Toggle();
    EXPECT_TRUE(toggle->IsOn()) << "holds though the store refused";
    EXPECT_EQ(face->color.ToVec4(), toggle->onColor.ToVec4());
    ASSERT_EQ(LogTexts(engine::LogLevel::Warning).size(), 1u);
    EXPECT_THAT(LogTexts(engine::LogLevel::Warning)[0],
                ::testing::StartsWith("Couldn't store the setting \"Music\" ("));
    world().SetPrefs(&prefs);
}

}  // namespace
}  // namespace game_ui_test
