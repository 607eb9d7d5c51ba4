#pragma once
// Sound for game code: play a sound by name through the world's mixer.
//
//   engine::Audio::Play("pickup");          // the current world's mixer
//   engine::Audio::Play(world, "win", 0.8f);
//   engine::Audio::SetMuted(true);          // the player's mute setting
//
// The world's AudioSystem holds the Mixer, at 48 kHz unless the start-up that installs it
// says otherwise (world.AddSystem<engine::AudioSystem>(44100)); a platform back end opens its
// device at mixer().sampleRate() (letting the device convert if it must) and calls
// mixer().Mix from its audio callback. Without a back end (headless, tests) nothing mixes,
// so sounds go nowhere; unknown names still warn. A SoundEffect component lets designer data
// play a sound from a response list; one with `music` set starts the music loop instead (put it
// in every scene, with playOnEnable: a scene that brings the track already playing lets it go
// on uninterrupted).

#include <string>
#include <string_view>

#include "engine/audio/mixer.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {

class AudioSystem : public WorldSystem {
public:
    /// `sampleRate` in Hz; see Mixer.
    explicit AudioSystem(int sampleRate = 48000, int maxVoices = Mixer::kDefaultVoices)
        : mixer_(sampleRate, maxVoices) {}

    /// The world's audio (installed at start-up, at 48 kHz); it runs in no phase.
    static AudioSystem& Of(World& world);

    [[nodiscard]] Mixer& mixer() { return mixer_; }

private:
    Mixer mixer_;
};

namespace Audio {

/// Plays a sound at `volume` through the current world's mixer; nothing without a world.
void Play(std::string_view name, float volume = 1.0f);
void Play(World& world, std::string_view name, float volume = 1.0f);
/// The current world's mute setting (false without a world).
void SetMuted(bool muted);
[[nodiscard]] bool IsMuted();

}  // namespace Audio

/// Plays its `sound` on Play (bound from a response list), and when enabled with
/// `playOnEnable`; with `music` the sound becomes the mixer's music loop (PlayMusic).
class SoundEffect : public Component {
public:
    SoundEffect();

    // --- Designer fields ---------------------------------------------------------------

    std::string sound;
    float volume = 1.0f;
    bool playOnEnable = false;
    bool music = false;

    /// Plays the sound now (does nothing on an inactive object).
    void Play();

protected:
    void OnEnable() override;
};

}  // namespace engine
