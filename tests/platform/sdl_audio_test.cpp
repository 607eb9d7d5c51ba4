/*
 * Checks that sound output opens on a working driver, falls back to silence on an unusable one,
 * and stays quiet on stderr without a sound card. Each test picks the SDL driver through an
 * environment variable, which must be set before the output is constructed. The output takes a
 * mixer by reference, so the mixer is declared first and outlives it.
 */
#include "engine/platform/sdl_audio.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Selects the driver for one test and clears the variable at the end, also when an ASSERT returns
// early.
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
        SdlAudioOutput output(mixer);
        EXPECT_FALSE(output.IsOpen());
        mixer.Play("pickup", 1.0f);  // nothing listens; nothing breaks
    }
    Log::RemoveSink(sink);
    Log::SetConsoleEnabled(true);
    // The failed open is reported once, at info level, and not as an error.
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].rfind("No sound: ", 0), 0u) << infos[0];
}

// Where ALSA finds no sound card it would print a line for every step of the failed open.
TEST(SdlAudioOutput, AMachineWithoutASoundCardOpensQuietly) {
    AudioDriver driver("alsa");
    std::FILE* captured = std::tmpfile();
    ASSERT_NE(captured, nullptr);
    // Text already buffered is flushed to the real stderr before the descriptor is swapped.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    // Redirecting the descriptor itself also catches what a C library prints, which a C++ stream
    // redirect would miss.
    dup2(fileno(captured), STDERR_FILENO);
    bool opened = false;
    {
        Mixer mixer(48000);
        SdlAudioOutput output(mixer);
        opened = output.IsOpen();
    }
    // This flush has to come before stderr is restored, or buffered text would miss the capture.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string written(4096, '\0');
    std::rewind(captured);
    written.resize(std::fread(written.data(), 1, written.size(), captured));
    std::fclose(captured);
    // The skip comes last, so stderr is restored and the file closed on either path.
    if (opened) GTEST_SKIP() << "this machine has a sound card";
    EXPECT_EQ(written.find("ALSA lib"), std::string::npos) << written;
}

}  // namespace
}  // namespace engine
