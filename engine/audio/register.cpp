// Designer names of the sound components.

#include "engine/audio/audio.h"
#include "engine/data/registry.h"

namespace engine {

// The quoted names are independent of the C++ identifiers: renaming a member leaves them
// unchanged, and a new field needs its own entry here.
void RegisterAudioTypes(data::TypeRegistry& r) {
    r.Component<SoundEffect>("SoundEffect")
        .Field("sound", &SoundEffect::sound)
        .Field("volume", &SoundEffect::volume)
        .Field("playOnEnable", &SoundEffect::playOnEnable)
        .Field("music", &SoundEffect::music)
        .Operation("Play", &SoundEffect::Play);
}

}  // namespace engine
