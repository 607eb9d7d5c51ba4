/*
 * Keeps the mute state in the world's mixer and mirrors it in the button's look and the preference
 * store. Start loads the stored value into the mixer at most once per world, then Show paints what
 * the mixer reports. A press runs Toggle and then SetMuted, which changes the mixer first, because
 * Show reads the state back from it, and writes the store last.
 */
#include "game/ui/mute_toggle.h"

#include <optional>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"

namespace {

// Whether a world's mute toggle has read the stored setting; it lives as long as the world
// (one run of the game), across scene loads.
struct StoredMuteRead {
    bool read = false;
};

engine::Mixer& MixerOf(engine::World& world) {
    return engine::AudioSystem::Of(world).mixer();
}

}  // namespace

void MuteToggle::Start() {
    if (StoredMuteRead& stored = world().Context<StoredMuteRead>(); !stored.read) {
        // Set before the load, so a missing or unusable value also counts as read and later
        // toggles don't try again.
        stored.read = true;
        LoadStoredSetting();
    }
    Show();
}

void MuteToggle::LoadStoredSetting() {
    const std::optional<std::string> stored = engine::Prefs().Get(prefsKey);
    if (!stored) return;
    if (*stored == "1" || *stored == "0") {
        MixerOf(world()).SetMuted(*stored == "1");
    } else {
        engine::Log::Warning("audio", "The stored mute setting \"" + *stored + "\" under \"" +
                                          prefsKey +
                                          "\" is not \"1\" or \"0\"; the sound stays on");
    }
}

bool MuteToggle::IsMuted() const {
    return MixerOf(world()).muted();
}

void MuteToggle::Toggle() {
    SetMuted(!IsMuted());
}

void MuteToggle::SetMuted(bool muted) {
    MixerOf(world()).SetMuted(muted);
    Show();
    engine::Result<void> stored = engine::Prefs().Set(prefsKey, muted ? "1" : "0");
    if (!stored) {
        engine::Log::Warning("audio", "Couldn't store the mute setting (" + stored.error() +
                                          "); it holds until the game closes");
    }
}

void MuteToggle::Show() {
    const bool muted = IsMuted();
    if (face) face->color = muted ? mutedColor : soundOnColor;
    if (mutedMark) mutedMark->SetActive(muted);
}
