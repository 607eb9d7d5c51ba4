#pragma once
// MuteToggle: the sound on/off button. Bound to its Button's onClick, Toggle flips the mute
// of the world's mixer, shows the new state and stores it in the preference store under
// prefsKey ("1" muted, "0" sound on), so the next run starts the same way.
//
// The stored setting is read once per run of the game, at the first frame of the first
// toggle (the scene is reloaded every round, and the mixer keeps its state across loads);
// later toggles show the mixer's state. So a write that fails (logged as a warning) still
// holds until the game closes, instead of being undone by the next round's read. A stored
// value other than "1" or "0" is reported and leaves the sound on.
//
// The look: the face image takes soundOnColor or mutedColor, and mutedMark (a cross over
// the note) is active only while muted.

#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"

class MuteToggle : public engine::Component {
public:
    MuteToggle() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------

    /// The preference store's key of the setting.
    std::string prefsKey = "Muted";
    /// The button's face, coloured by the state.
    engine::Ref<engine::Image> face;
    engine::Color soundOnColor = engine::Color::FromHex(0x7BC8F6);
    engine::Color mutedColor = engine::Color::FromHex(0x9A93A8);
    /// Shown while muted.
    engine::Ref<engine::GameObject> mutedMark;

    // --- Operations --------------------------------------------------------------------

    /// Sound off if it was on, on if it was off.
    void Toggle();
    /// Mutes or unmutes the mixer, shows it and stores it.
    void SetMuted(bool muted);
    /// Whether the world's mixer is muted.
    [[nodiscard]] bool IsMuted() const;

protected:
    void Start() override;

private:
    void LoadStoredSetting();
    void Show();
};
