/*
 * Runs the audio output over a mixer with SDL's dummy driver and with a driver name that does not
 * exist. The driver is chosen through the environment, so it must be set before the output is
 * built.
 */
#include "engine/platform/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Scoped, so the variable is also cleared when a failed assertion leaves the test early.
struct AudioDriver {
    explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
    ~AudioDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

TEST(SdlAudioOutput, OpensADeviceAndStartsPulling) {
    AudioDriver driver("dummy");
    Mixer mixer(48000);
    SdlAudioOutput output(mixer);
    EXPECT_TRUE(output.IsOpen());
}

TEST(SdlAudioOutput, WithoutADeviceTheGamePlaysOnInSilence) {
    AudioDriver driver("no-such-driver");
    std::vector<std::string> infos;
    Log::SetConsoleEnabled(false);
    const int sink = Log::AddSink([&](const LogRecord& r) {
        if (r.level == LogLevel::Info && r.subsystem == "audio") infos.emplace_back(r.text);
    });
    Mixer mixer(48000);
    {
        // Destroyed before the sink is removed, so lines logged while closing count too.
        SdlAudioOutput output(mixer);
        EXPECT_FALSE(output.IsOpen());
        mixer.Play("pickup", 1.0f);  // nothing listens; nothing breaks
    }
    Log::RemoveSink(sink);
    Log::SetConsoleEnabled(true);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].rfind("No sound: ", 0), 0u) << infos[0];
}

}  // namespace
}  // namespace engine
