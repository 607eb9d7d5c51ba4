#pragma once
// The desktop sound output: an SDL2 audio device that pulls stereo float samples from the
// world's mixer. Without an audio device (a server, CI, SDL's dummy driver) it opens nothing
// and the game plays on in silence.

#include <memory>

namespace engine {

class Mixer;

class SdlAudioOutput {
public:
    /// Opens the default device at the mixer's sample rate and starts it; the mixer must
    /// outlive this object. Check `IsOpen()`; failure is logged once as information.
    explicit SdlAudioOutput(Mixer& mixer);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    [[nodiscard]] bool IsOpen() const { return device_ != 0; }

private:
    static void Callback(void* self, unsigned char* stream, int bytes);

    Mixer& mixer_;
    unsigned device_ = 0;
    bool initialisedSubsystem_ = false;
};

}  // namespace engine
