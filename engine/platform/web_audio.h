#pragma once
// The browser's sound output: a WebAudio context fed with stereo float samples that the
// world's mixer mixes on the page's own thread (no shared memory). Where the browser has
// AudioWorklet, a worklet on the audio thread plays chunks the page mixes when it asks for
// them, keeping about 64 ms queued; elsewhere a script processor pulls them. Emscripten only.
//
// Browsers start sound only after a user gesture, so the context is made (or resumed) by the
// page's first touch, click or key press, or at once where the browser lets a page that has
// had one (a tap while the game loaded) start sound; until then nothing mixes and sounds asked
// for go nowhere, as headless. While the page is hidden the context is suspended. Without WebAudio
// (or at a sample rate the browser refuses) the game plays on in silence, logged once.
//
//   engine::WebAudioOutput sound(engine::AudioSystem::Of(world).mixer());   // lives as long as the page

#include <cstdint>

namespace engine {

class Mixer;

class WebAudioOutput {
public:
    /// Frames per pull: about 43 ms at 48 kHz, enough to ride out a slow frame on the same thread.
    static constexpr int kBufferFrames = 2048;

    /// Arms the unlock on the first gesture; the mixer must outlive this object.
    explicit WebAudioOutput(Mixer& mixer);
    ~WebAudioOutput();
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    /// The context is running (unlocked by a gesture and not suspended).
    [[nodiscard]] bool IsRunning() const;

    /// What feeds the context: "worklet", "script processor", or "" before the first gesture.
    [[nodiscard]] const char* Path() const;
    /// Frames mixed for the browser so far.
    [[nodiscard]] std::uint64_t pulledFrames() const { return pulledFrames_; }

    /// Fills the shared buffer with `frames` stereo frames; called from the processor.
    float* Pull(int frames);

private:
    Mixer& mixer_;
    std::uint64_t pulledFrames_ = 0;
    float buffer_[2 * kBufferFrames] = {};
};

}  // namespace engine
