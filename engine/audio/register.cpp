// Designer names of the sound components.

#include "engine/audio/audio.h"
#include "engine/data/registry.h"

namespace engine {

void RegisterAudioTypes(data::TypeRegistry& r) {
    r.Component<SoundEffect>("SoundEffect")
        .Field("sound", &SoundEffect::sound)
        .Field("volume", &SoundEffect::volume)
        .Field("playOnEnable", &SoundEffect::playOnEnable)
        .Operation("Play", &SoundEffect::Play);
    r.Component<MusicTrack>("MusicTrack")
        .Field("sound", &MusicTrack::sound)
        .Field("volume", &MusicTrack::volume);
}

}  // namespace engine
