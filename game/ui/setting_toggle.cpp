/*
 * Keeps four on/off settings in step between the preference store, the engine and a button. The
 * engine's own switches hold the current state; the toggle keeps no copy and asks them whenever it
 * needs it. A press runs Toggle, SetOn and feel_settings::Set, which applies the value and stores
 * it, and then Show repaints the face. Start and Set both call LoadStored first, so the stored
 * values reach the engine before a toggle shows or changes anything.
 */
#include "game/ui/setting_toggle.h"

#include <optional>

#include "engine/audio/audio.h"
#include "engine/audio/haptics.h"
#include "engine/camera/camera_shake.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/ui/label.h"

namespace {

// Marks a world whose settings have been read from the store; it lives as long as the world
// (one run of the game), across scene loads. It takes part in no phase.
class StoredSettingsRead : public engine::WorldSystem {};

// LoadStored walks this list, so a setting missing here would be stored but not read back on the
// next run.
constexpr FeelSetting kAll[] = {FeelSetting::Music, FeelSetting::Effects, FeelSetting::Vibration,
                                FeelSetting::Shake};

void Apply(engine::World& world, FeelSetting setting, bool on) {
    switch (setting) {
        case FeelSetting::Music:
            engine::AudioSystem::Of(world).mixer().SetMusicEnabled(on);
            break;
        case FeelSetting::Effects:
            engine::AudioSystem::Of(world).mixer().SetEffectsEnabled(on);
            break;
        case FeelSetting::Vibration:
            engine::Haptics::Of(world).SetEnabled(on);
            break;
        case FeelSetting::Shake:
            engine::CameraShake::SetEnabled(world, on);
            break;
    }
}

}  // namespace

namespace feel_settings {

const char* PrefsKey(FeelSetting setting) {
    switch (setting) {
        case FeelSetting::Music:
            return "Music";
        case FeelSetting::Effects:
            return "Effects";
        case FeelSetting::Vibration:
            return "Vibration";
        case FeelSetting::Shake:
            return "Shake";
    }
    // Reached only by a value outside the enum.
    return "";
}

void LoadStored(engine::World& world) {
    if (world.GetSystem<StoredSettingsRead>()) return;
    // Marked before the loop, so a bad stored value is warned about once per world, not by each
    // toggle that starts.
    world.AddSystem<StoredSettingsRead>();
    for (FeelSetting setting : kAll) {
        const std::optional<std::string> stored = engine::Prefs().Get(PrefsKey(setting));
        if (!stored) continue;
        // The match is exact: "true" or an empty string counts as malformed, is reported and
        // leaves the engine's switch untouched.
        if (*stored == "1" || *stored == "0") {
            Apply(world, setting, *stored == "1");
        } else {
            engine::Log::Warning("game", std::string("The stored setting \"") + *stored +
                                             "\" under \"" + PrefsKey(setting) +
                                             "\" is not \"1\" or \"0\"; it stays on");
        }
    }
}

bool IsOn(engine::World& world, FeelSetting setting) {
    switch (setting) {
        case FeelSetting::Music:
            return engine::AudioSystem::Of(world).mixer().musicEnabled();
        case FeelSetting::Effects:
            return engine::AudioSystem::Of(world).mixer().effectsEnabled();
        case FeelSetting::Vibration:
            return engine::Haptics::Of(world).enabled();
        case FeelSetting::Shake:
            return engine::CameraShake::Enabled(world);
    }
    return true;
}

void Set(engine::World& world, FeelSetting setting, bool on) {
    LoadStored(world);  // a later first read must not undo this
    // Applied before the write, so the choice takes effect even when storing fails.
    Apply(world, setting, on);
    engine::Result<void> stored = engine::Prefs().Set(PrefsKey(setting), on ? "1" : "0");
    if (!stored) {
        engine::Log::Warning("game", std::string("Couldn't store the setting \"") +
                                         PrefsKey(setting) + "\" (" + stored.error() +
                                         "); it holds until the game closes");
    }
}

}  // namespace feel_settings

void SettingToggle::Start() {
    feel_settings::LoadStored(world());
    Show();
}

bool SettingToggle::IsOn() const {
    return feel_settings::IsOn(world(), setting);
}

void SettingToggle::Toggle() {
    SetOn(!IsOn());
}

void SettingToggle::SetOn(bool on) {
    feel_settings::Set(world(), setting, on);
    Show();
}

void SettingToggle::Show() {
    const bool on = IsOn();
    engine::Image* image = face.Get();
    // Without a face the setting still switches; there is just nothing to repaint.
    if (!image) return;
    image->color = on ? onColor : offColor;
    auto* label = image->gameObject().GetComponent<engine::Label>();
    // One text is enough to take over the label: with onText "On" and offText empty, switching off
    // blanks it.
    if (label && !(onText.empty() && offText.empty())) label->SetText(on ? onText : offText);
}
