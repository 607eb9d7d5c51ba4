#include "engine/platform/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <string>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// ALSA writes every failed step of opening a device to standard error (eight lines for a
// machine without a sound card) before SDL reports the failure itself. SDL loads ALSA at
// run time; loading it first, here, lets its error handler be set to one that says nothing,
// and SDL's own reason still reaches our log, once.
void SayNothing(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(&SayNothing);
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(Mixer& mixer) : mixer_(mixer) {
    QuietAlsa();
    if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Info("audio",
                      std::string("No sound: the game plays silently (") + SDL_GetError() + ")");
            return;
        }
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
        Log::Info("audio",
                  std::string("No sound: the game plays silently (") + SDL_GetError() + ")");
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
