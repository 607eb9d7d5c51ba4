#pragma once
// The browser's sound output: a WebAudio context whose script processor pulls stereo float
// samples from the world's mixer on the page's own thread (no workers, no shared memory).
// Emscripten only.
//
// Browsers start sound only after a user gesture, so the context is made (or resumed) by the
// page's first touch, click or key press; until then nothing mixes and sounds asked for go
// nowhere, as headless. While the page is hidden the context is suspended. Without WebAudio
// (or at a sample rate the browser refuses) the game plays on in silence, logged once.
//
//   engine::WebAudioOutput sound(engine::AudioSystem::Of(world).mixer());   // lives as long as the page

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

    /// Fills the shared buffer with `frames` stereo frames; called from the processor.
    float* Pull(int frames);

private:
    Mixer& mixer_;
    float buffer_[2 * kBufferFrames] = {};
};

}  // namespace engine
