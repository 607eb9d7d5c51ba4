#pragma once
// The sound mixer: a handful of short sounds synthesized when the mixer is made (no audio
// files), played by name and mixed into the platform's stereo stream.
//
//   engine::Mixer mixer(48000);          // the output's sample rate
//   mixer.Play("pickup", 0.8f);          // game thread
//   mixer.Mix(buffer, frames);           // the platform's audio callback
//
// Built-in sounds (all shorter than a second and a half): "pickup" (a rising two-note
// blip), "hit" (a noise burst over a low thump), "dropping" (a falling plop), "petting" (two
// soft notes), "win" (a rising arpeggio), "lose" (a falling three-note phrase), "tap" (a
// button's soft click), "tunnel_in" and "tunnel_out" (a rising and a falling whoosh), "tick"
// (a short wooden blip, one per step of the tower).
//
// Music. "music" is a built-in loop (eight seconds of bass, chords and a light beat, made to
// repeat seamlessly). PlayMusic starts a sound on the music voice, which repeats it until
// StopMusic or the next PlayMusic; effects take the other voices.
//
// Channels. Music and effects have their own switch (SetMusicEnabled, SetEffectsEnabled);
// mute silences both. A switched-off channel is silent while its voices run on, so music
// switched back on comes in where the loop has got to. Effects played while their channel is
// off are not queued (the play observer is still told).
//
// Threads. Play, SetMuted and SetMasterVolume are for the game thread; Mix for the audio
// thread. They meet only in a fixed-size single-producer, single-consumer queue of play
// requests and two atomics, so neither side locks or waits, and Mix allocates nothing. A
// request takes effect at the start of the next Mix; nothing happens to it until something
// calls Mix (headless, sounds go nowhere). AddSound is for set-up, before the audio starts.
// Each built-in sound is synthesized on the game thread the first time it is played or read
// (about a millisecond), before its request reaches the audio thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Mixer {
public:
    static constexpr int kDefaultVoices = 8;
    /// Play requests waiting for the next Mix; later ones are dropped.
    static constexpr std::size_t kQueueSize = 64;

    /// Synthesizes the built-in sounds at `sampleRate` (Hz, e.g. 44100 or 48000). At most
    /// `maxVoices` sounds sound at once.
    explicit Mixer(int sampleRate = 48000, int maxVoices = kDefaultVoices);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    [[nodiscard]] int maxVoices() const { return static_cast<int>(voices_.size()); }

    /// The names of the built-in sounds.
    [[nodiscard]] static std::span<const std::string_view> BuiltInSounds();
    /// Adds a sound (mono samples at the mixer's rate), or replaces one of that name.
    /// Set-up only: never while Mix may be running.
    void AddSound(std::string name, std::vector<float> samples);
    /// A sound's samples, or an empty span for an unknown name.
    [[nodiscard]] std::span<const float> Sound(std::string_view name) const;

    /// Asks for the sound to start at the next Mix at `volume` (a linear factor, 1 as
    /// synthesized; negative counts as 0). Returns false for an unknown name, which logs a
    /// warning the first time it is asked for. While muted nothing is queued.
    bool Play(std::string_view name, float volume = 1.0f);
    /// Starts `name` looping on the music voice at `volume`, in place of any music playing;
    /// does nothing when that sound is already the music. False for an unknown name.
    bool PlayMusic(std::string_view name, float volume = 1.0f);
    /// Stops the music at the next Mix.
    void StopMusic();
    /// The sound PlayMusic last started ("" after StopMusic or before any), game thread.
    [[nodiscard]] const std::string& music() const { return music_; }

    /// Told of every Play of a known name, muted or not, on the game thread, before the
    /// request is queued: a platform's hook for what goes with a sound (a phone vibrates on a
    /// "hit"). Empty (the default) for none.
    using PlayObserver = std::function<void(std::string_view name)>;
    void SetPlayObserver(PlayObserver observer) { playObserver_ = std::move(observer); }

    void SetMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
    [[nodiscard]] bool muted() const { return muted_.load(std::memory_order_relaxed); }
    /// The music channel's switch (on by default).
    void SetMusicEnabled(bool on) { musicOn_.store(on, std::memory_order_relaxed); }
    [[nodiscard]] bool musicEnabled() const { return musicOn_.load(std::memory_order_relaxed); }
    /// The effects channel's switch (on by default).
    void SetEffectsEnabled(bool on) { effectsOn_.store(on, std::memory_order_relaxed); }
    [[nodiscard]] bool effectsEnabled() const { return effectsOn_.load(std::memory_order_relaxed); }
    /// Multiplies everything mixed (1 by default).
    void SetMasterVolume(float volume);
    [[nodiscard]] float masterVolume() const {
        return masterVolume_.load(std::memory_order_relaxed);
    }

    /// Writes `frames` stereo frames (2 × frames floats, left then right, in [-1, 1]) of every
    /// sounding voice, after starting the queued requests. When every voice is busy, a new
    /// sound takes the voice that has sounded longest. Muted, it writes silence while the
    /// voices run on. Audio thread; allocates nothing.
    void Mix(float* stereoOut, int frames);
    /// Effect voices sounding after the last Mix (audio thread); the music voice not counted.
    [[nodiscard]] int activeVoices() const;
    /// Whether music sounds on the music voice after the last Mix (audio thread).
    [[nodiscard]] bool musicPlaying() const { return musicVoice_.clip >= 0; }

private:
    struct Clip {
        std::string name;
        std::vector<float> samples;
        bool ready = false;  // synthesized (or added)
    };
    struct Voice {
        int clip = -1;  // -1: free
        std::size_t position = 0;
        float volume = 0.0f;
        std::uint64_t started = 0;
    };
    enum class RequestKind : std::uint8_t { Effect, Music, StopMusic };
    struct Request {
        int clip = 0;
        float volume = 0.0f;
        RequestKind kind = RequestKind::Effect;
    };

    [[nodiscard]] int FindClip(std::string_view name) const;
    /// The clip's samples, synthesized now if this is their first use (game thread).
    const std::vector<float>& Samples(int clip) const;
    void StartVoice(const Request& request);
    bool Queue(const Request& request);
    /// Adds `frames` of the voice into the buffer (when `audible`) and moves it on.
    void MixVoice(Voice& voice, float* stereoOut, std::size_t frames, float gain, bool loop);

    int sampleRate_;
    mutable std::vector<Clip> clips_;  // samples filled in on first use
    std::vector<Voice> voices_;
    Voice musicVoice_;   // audio thread
    std::string music_;  // game thread
    std::uint64_t voiceSerial_ = 0;
    std::vector<std::string> warned_;  // unknown names already reported (game thread)
    PlayObserver playObserver_;        // game thread

    std::array<Request, kQueueSize> queue_{};
    std::atomic<std::uint32_t> queueHead_{0};  // next to read (audio thread writes)
    std::atomic<std::uint32_t> queueTail_{0};  // next to write (game thread writes)
    std::atomic<bool> muted_{false};
    std::atomic<bool> musicOn_{true};
    std::atomic<bool> effectsOn_{true};
    std::atomic<float> masterVolume_{1.0f};
};

}  // namespace engine
