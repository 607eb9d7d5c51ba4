/*
 * Plays the mixer through SDL: the device's own thread calls back whenever it needs frames, and
 * the callback mixes straight into SDL's buffer. Teardown mirrors setup, and closing the device
 * ends the callbacks before this object goes.
 */
#include "engine/platform/sdl_audio.h"

#include <SDL.h>

#include <string>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace engine {

SdlAudioOutput::SdlAudioOutput(Mixer& mixer) : mixer_(mixer) {
    if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Info("audio", std::string("No sound: ") + SDL_GetError());
            return;
        }
        // Only a subsystem started here is shut down by the destructor; one already running is
        // left alone.
        initialisedSubsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = mixer_.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts whatever the device really wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::Info("audio", std::string("No sound: ") + SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialisedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    // A stereo float frame takes 8 bytes, so 4096 bytes are 512 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    output->mixer_.Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
