/*
 * Routes sound calls from game code and components to the mixer of a world's AudioSystem. Calls
 * that name no world look up the current one each time, while SoundEffect uses the world it
 * belongs to.
 */
#include "engine/audio/audio.h"

namespace engine {

AudioSystem& AudioSystem::Of(World& world) {
    return world.System<AudioSystem>();
}

namespace Audio {

void Play(World& world, std::string_view name, float volume) {
    AudioSystem::Of(world).mixer().Play(name, volume);
}

void Play(std::string_view name, float volume) {
    if (World* world = World::Current()) Play(*world, name, volume);
}

void SetMuted(bool muted) {
    if (World* world = World::Current()) AudioSystem::Of(*world).mixer().SetMuted(muted);
}

bool IsMuted() {
    World* world = World::Current();
    return world && AudioSystem::Of(*world).mixer().muted();
}

}  // namespace Audio

SoundEffect::SoundEffect() {
    takesFrameSteps_ = false;
}

void SoundEffect::Play() {
    if (!isActiveAndEnabled()) return;
    // Returns after PlayMusic, so the track is not also queued as a one-shot effect.
    if (music) {
        AudioSystem::Of(world()).mixer().PlayMusic(sound, volume);
        return;
    }
    Audio::Play(world(), sound, volume);
}

void SoundEffect::OnEnable() {
    if (playOnEnable) Play();
}

}  // namespace engine
