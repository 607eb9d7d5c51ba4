// The shipped game scene's feel: a bone bumps the coat (a child of the body, never the body
// itself) and shows a "+1"; a hit shakes the follow camera, which then stands exactly still;
// a new element's caption shows once and never again, not after a restart; the music, sound,
// vibration and shake switches beside mute survive a restart.

#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio.h"
#include "engine/audio/haptics.h"
#include "engine/camera/camera_shake.h"
#include "engine/camera/virtual_camera.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/body/dog_parts.h"
#include "game/hazards/damage_settings.h"
#include "game/ui/setting_toggle.h"
#include "template/managers/level_manager.h"
#include "tests/game/ui/shipped_game_scene.h"

namespace game_feel_test {
namespace {

class GameSceneFeelTest : public ShippedGameScene<::testing::Test> {
protected:
    /// The round's start with the level taken away (only what a test places meets the dog),
    /// then the first press starts the run.
    void StartRun() {
        driver->SetScreen(1080, 1920);
        driver->Step(4);
        if (auto* levels = Quorrin::Managers::LevelManager::Instance()) {
            if (engine::GameObject* level = levels->CreatedLevelObject()) world->Destroy(*level);
        }
        driver->Step();
        driver->PointerDown({540.0f, 600.0f});
        driver->Step();
        damage = Must("Player/Body").GetComponent<DamageSettings>();
        parts = Must("Player").GetComponent<DogParts>();
        ASSERT_NE(damage, nullptr);
        ASSERT_NE(parts, nullptr);
    }
    /// A copy of a template `ahead` units in front of the dog's collider, at `x`.
    engine::GameObject& Place(const std::string& path, float ahead, float x) {
        auto loaded = content->LoadTemplate(path);
        EXPECT_TRUE(loaded.ok()) << path;
        const glm::vec3 at = Must("Player/Collider").transform().position();
        return world->Instantiate(*loaded.value(), {x, 0.0f, at.z + ahead}, glm::quat(1, 0, 0, 0));
    }
    /// Taps the centre of a UI object (press and release, a frame each).
    void Tap(const std::string& path) {
        const auto rect = Must(path).GetComponent<engine::UIRect>()->rect();
        driver->PointerDown((rect.min + rect.max) * 0.5f);
        driver->Step();
        driver->PointerUp();
        driver->Step();
    }
    int PlusOnes() {
        int n = 0;
        for (const auto& child : Must("Canvas").children()) n += child->name() == "PlusOne" ? 1 : 0;
        return n;
    }

    DamageSettings* damage = nullptr;
    DogParts* parts = nullptr;
};

// The bump scales the coat's object, a child of the body, up and back to exactly its rest;
// the body's own scale (its z is the dog's length) only ever grows by the bone.
TEST_F(GameSceneFeelTest, ABoneBumpsTheCoatAndShowsAPlusOneWhileTheBodyOnlyGrows) {
    StartRun();
    driver->Step(10);
    engine::GameObject& body = Must("Player/Body");
    engine::GameObject& coat = Must("Player/Body/Visual");
    ASSERT_EQ(coat.parent(), &body);
    const float start = body.transform().localScale().z;
    Place("templates/Bone", 4.0f, Must("Player/Collider").transform().position().x);

    float widest = 1.0f;
    float lastLength = start;
    bool sawPlusOne = false;
    for (int frame = 0; frame < 120; ++frame) {
        driver->Step();
        const glm::vec3 b = body.transform().localScale();
        ASSERT_EQ(b.x, 1.0f) << "frame " << frame << ": the bump never touches the body";
        ASSERT_EQ(b.y, 1.0f) << "frame " << frame;
        ASSERT_GE(b.z, lastLength) << "frame " << frame << ": the length only grows";
        ASSERT_LE(b.z, start + 1.0f) << "frame " << frame;
        lastLength = b.z;
        widest = std::max(widest, coat.transform().localScale().x);
        sawPlusOne = sawPlusOne || PlusOnes() > 0;
    }
    EXPECT_EQ(damage->boneCount, 1);
    EXPECT_FLOAT_EQ(body.transform().localScale().z, start + 1.0f);
    EXPECT_GT(widest, 1.2f) << "the coat swelled";
    EXPECT_EQ(coat.transform().localScale(), glm::vec3(1.0f)) << "and is back at rest, exactly";
    EXPECT_TRUE(sawPlusOne);
    EXPECT_EQ(PlusOnes(), 0) << "the +1 is gone after its rise";
}

// A hydrant's hit shakes what the follow camera films, not its object; 0.35 s later the shake
// is exactly zero. With the player's shake switched off the same hit films no shake at all.
TEST_F(GameSceneFeelTest, AHitShakesTheCameraThenItIsExactlyStillAndTheSettingSwitchesItOff) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "shake on" : "shake off");
        Restart();
        StartRun();
        engine::CameraShake::SetEnabled(*world, enabled);
        damage->boneCount = 6;  // so the hit shrinks the dog instead of ending the run
        parts->DogGrowth();
        driver->Step(30);
        auto* follow = Must("Finish/FollowCam").GetComponent<engine::VirtualCamera>();
        auto* shake = Must("Finish/FollowCam").GetComponent<engine::CameraShake>();
        ASSERT_NE(shake, nullptr);
        Place("templates/Hydrant", 3.0f, Must("Player/Collider").transform().position().x);
        engine::GameObject& body = Must("Player/Body");
        float length = body.transform().localScale().z;
        float most = 0.0f;
        int hitFrame = -1;
        // Until just before the ghost time ends (the pushed-back dog then meets it again).
        for (int frame = 0; frame < 120 && (hitFrame < 0 || frame < hitFrame + 40); ++frame) {
            driver->Step();
            // The hit's frame: the body starts to shrink.
            if (hitFrame < 0 && body.transform().localScale().z < length) hitFrame = frame;
            length = body.transform().localScale().z;
            const float off = glm::length(follow->pose().position - follow->transform().position());
            most = std::max(most, off);
            if (hitFrame >= 0 && frame - hitFrame >= 22) {  // 0.35 s of 1/60 s frames, and one more
                ASSERT_EQ(off, 0.0f) << "frame " << frame;
                ASSERT_FALSE(shake->shaking());
            }
        }
        ASSERT_GE(hitFrame, 0) << "the hydrant hit";
        if (enabled) {
            EXPECT_GT(most, 0.05f);
        } else {
            EXPECT_EQ(most, 0.0f);
        }
    }
}

// The first hydrant the run brings names itself; the next does not, and after a restart no
// hydrant does, while an element not yet met (a pipe) still does.
TEST_F(GameSceneFeelTest, ACaptionShowsOncePerElementAndNeverAgainAfterARestart) {
    StartRun();
    engine::GameObject& caption = Must("Canvas/Captions/Caption");
    ASSERT_FALSE(caption.activeSelf());
    Place("templates/Hydrant", 45.0f, 4.0f);  // beside the dog's lane: no hit
    Place("templates/Hydrant", 60.0f, -4.0f);
    int shows = 0;
    bool wasActive = false;
    for (int frame = 0; frame < 6 * 60; ++frame) {
        driver->Step();
        if (caption.activeSelf() && !wasActive) {
            ++shows;
            EXPECT_EQ(caption.GetComponent<engine::Label>()->text, "Hydrants: steer around them");
        }
        wasActive = caption.activeSelf();
    }
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(caption.activeSelf()) << "hidden after its time";
    EXPECT_EQ(prefs.Get("Seen.Hydrant"), std::optional<std::string>("1"));

    Restart();
    StartRun();
    Place("templates/Hydrant", 40.0f, 4.0f);
    Place("templates/Pipe", 70.0f, -3.0f);
    std::vector<std::string> shown;
    wasActive = false;
    for (int frame = 0; frame < 6 * 60; ++frame) {
        driver->Step();
        engine::GameObject& c = Must("Canvas/Captions/Caption");
        if (c.activeSelf() && !wasActive) shown.push_back(c.GetComponent<engine::Label>()->text);
        wasActive = c.activeSelf();
    }
    EXPECT_EQ(shown, std::vector<std::string>{"Pipes: steer around them"});
}

// Each switch beside mute in the pause panel, tapped off before the run, is off again in the
// next run of the game, in the engine and on its button; nothing stored means on.
TEST_F(GameSceneFeelTest, TheFeelSettingsSurviveARestart) {
    const struct {
        const char* button;
        FeelSetting setting;
        const char* offText;
    } rows[] = {
        {"Canvas/Pause Panel/Settings/Music", FeelSetting::Music, "Music off"},
        {"Canvas/Pause Panel/Settings/Effects", FeelSetting::Effects, "Sounds off"},
        {"Canvas/Pause Panel/Settings/Vibration", FeelSetting::Vibration, "Buzz off"},
        {"Canvas/Pause Panel/Settings/Shake", FeelSetting::Shake, "Shake off"},
    };
    driver->Step(2);
    for (const auto& row : rows)
        EXPECT_TRUE(feel_settings::IsOn(*world, row.setting)) << row.button;
    Tap("Canvas/Pause");
    for (const auto& row : rows) Tap(row.button);
    Tap("Canvas/Pause Panel/Resume");
    EXPECT_TRUE(Must("Canvas/Start Control").activeSelf()) << "the taps started no run";

    Restart();
    driver->Step(2);
    const engine::Mixer& mixer = engine::AudioSystem::Of(*world).mixer();
    EXPECT_FALSE(mixer.musicEnabled());
    EXPECT_FALSE(mixer.effectsEnabled());
    EXPECT_FALSE(engine::Haptics::Of(*world).enabled());
    EXPECT_FALSE(engine::CameraShake::Enabled(*world));
    EXPECT_FALSE(mixer.muted()) << "mute is a setting of its own";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        EXPECT_EQ(prefs.Get(feel_settings::PrefsKey(row.setting)), std::optional<std::string>("0"));
        EXPECT_EQ(Must(std::string(row.button) + "/Face").GetComponent<engine::Label>()->text,
                  row.offText);
    }

    // And on again, for good.
    Tap("Canvas/Pause");
    for (const auto& row : rows) Tap(row.button);
    Tap("Canvas/Pause Panel/Resume");
    Restart();
    driver->Step(2);
    for (const auto& row : rows)
        EXPECT_TRUE(feel_settings::IsOn(*world, row.setting)) << row.button;
}

}  // namespace
}  // namespace game_feel_test
