#pragma once
// The player's feel settings beside mute: music, sound effects, vibration and camera shake,
// each on or off, remembered in the preference store under its own key ("Music", "Effects",
// "Vibration", "Shake": "1" on, "0" off; nothing stored is on).
//
// The stored settings are read once per run of the game (the world), by the program when it
// starts (feel_settings::LoadStored) or else by the first SettingToggle to start, and applied
// to the engine: the mixer's music and
// effects channels, the haptics switch and the camera shake switch, which all keep their
// state across scene loads. A stored value other than "1" or "0" is reported and leaves that
// setting on. A write that fails is reported and the setting holds until the game closes.
//
// SettingToggle is the button for one setting: bound to its Button's onClick, Toggle flips
// the setting, applies and stores it, and shows it: the face takes onColor or offColor and
// the Label on the face's object onText or offText. (Only what a scene needs to name is
// designer data: the web build pays for every registered field.)

#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"

namespace engine {
class World;
}

enum class FeelSetting { Music, Effects, Vibration, Shake };

namespace feel_settings {

/// The preference store's key of a setting.
[[nodiscard]] const char* PrefsKey(FeelSetting setting);
/// Reads the stored settings into the world's engine facilities, the first time per world.
void LoadStored(engine::World& world);
/// Whether the setting is on, as the engine has it now.
[[nodiscard]] bool IsOn(engine::World& world, FeelSetting setting);
/// Switches the setting in the engine and stores it.
void Set(engine::World& world, FeelSetting setting, bool on);

}  // namespace feel_settings

class SettingToggle : public engine::Component {
public:
    SettingToggle() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------

    FeelSetting setting = FeelSetting::Music;
    /// The button's face, coloured by the state; the Label on its object shows onText or
    /// offText (left as it is when both are empty).
    engine::Ref<engine::Image> face;
    std::string onText;
    std::string offText;

    // --- The look, set in code ---------------------------------------------------------

    engine::Color onColor = engine::Color::FromHex(0x7BC8F6);
    engine::Color offColor = engine::Color::FromHex(0x9A93A8);

    // --- Operations --------------------------------------------------------------------

    /// Off if it was on, on if it was off.
    void Toggle();
    void SetOn(bool on);
    [[nodiscard]] bool IsOn() const;

protected:
    void Start() override;

private:
    void Show();
};
