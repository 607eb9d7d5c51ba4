// The mixer: the built-in sounds, mixing, mute, volume and the voice limit.

#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/log_capture.h"

namespace engine {
namespace {

// At this rate 4800 frames are a tenth of a second, the block many tests below mix.
constexpr int kRate = 48000;

/// Mixes `frames` frames and returns the interleaved stereo buffer.
std::vector<float> MixFrames(Mixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 7.0f);  // Mix must overwrite
    mixer.Mix(out.data(), frames);
    return out;
}

// The range counts interleaved samples, not frames: frame i starts at index 2 * i. The default end
// is the largest size_t, which the min below cuts to the buffer's length. An empty range gives 0.
float Peak(const std::vector<float>& samples, std::size_t from = 0,
           std::size_t to = static_cast<std::size_t>(-1)) {
    float peak = 0.0f;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
        peak = std::max(peak, std::abs(samples[i]));
    }
    return peak;
}

TEST(MixerTest, EveryBuiltInSoundIsShortAndAudible) {
    // Lengths are measured in seconds, so the same limits must hold at either rate.
    for (int rate : {44100, 48000}) {
        Mixer mixer(rate);
        EXPECT_EQ(mixer.sampleRate(), rate);
        const std::vector<std::string> expected = {"pickup",     "hit",  "dropping", "petting",
                                                   "win",        "lose", "tap",      "tunnel_in",
                                                   "tunnel_out", "tick"};
        // The count is compared as well as the names, so a built-in sound added without being
        // listed here fails the test.
        ASSERT_EQ(Mixer::BuiltInSounds().size(), expected.size());
        for (const std::string& name : expected) {
            SCOPED_TRACE(name + " at " + std::to_string(rate) + " Hz");
            const auto sound = mixer.Sound(name);
            ASSERT_FALSE(sound.empty());
            const double seconds = static_cast<double>(sound.size()) / rate;
            EXPECT_LT(seconds, 1.5);
            EXPECT_GT(seconds, 0.05);
            float peak = 0.0f;
            double energy = 0.0;
            for (float s : sound) {
                peak = std::max(peak, std::abs(s));
                energy += static_cast<double>(s) * s;
            }
            EXPECT_GT(peak, 0.3f) << "loud enough to hear";
            EXPECT_LE(peak, 1.0f) << "no clipping";
            // This is the root mean square, which a lone spike cannot raise much. One full-scale
            // sample in 2400 (0.05 s at 48 kHz) has a peak of 1 but a mean of only about 0.02.
            EXPECT_GT(std::sqrt(energy / static_cast<double>(sound.size())), 0.05)
                << "more than a click";
            EXPECT_EQ(sound.back(), 0.0f) << "ends on silence (no click)";
        }
    }
}

TEST(MixerTest, TheMusicIsALoopThatJoinsWithoutAClick) {
    Mixer mixer(kRate);
    const auto music = mixer.Sound("music");
    ASSERT_FALSE(music.empty());
    // Four bars of four beats at half a second each make 8 seconds.
    EXPECT_EQ(music.size(), static_cast<std::size_t>(8 * kRate)) << "four bars at 120 a minute";
    EXPECT_GT(Peak(std::vector<float>(music.begin(), music.end())), 0.3f);
    EXPECT_LE(Peak(std::vector<float>(music.begin(), music.end())), 1.0f);
    // The step from the last sample to the first is no bigger than the loop's own steps.
    float biggest = 0.0f;
    for (std::size_t i = 1; i < music.size(); ++i)
        biggest = std::max(biggest, std::abs(music[i] - music[i - 1]));
    EXPECT_LE(std::abs(music.front() - music.back()), biggest);
}

TEST(MixerTest, MusicRepeatsOnItsOwnVoiceUntilStopped) {
    Mixer mixer(kRate);
    const auto music = mixer.Sound("music");
    const std::size_t length = music.size();
    ASSERT_TRUE(mixer.PlayMusic("music", 0.5f));
    EXPECT_EQ(mixer.music(), "music");
    // If the second call took another voice, the two would add up to 1.0 * music and the
    // comparisons with 0.5 * music below would fail.
    ASSERT_TRUE(mixer.PlayMusic("music", 0.5f)) << "the same track again goes on as it was";
    // The extra 100 frames run past the end of the loop, so the buffer holds the seam and the
    // start of the second round.
    std::vector<float> out = MixFrames(mixer, static_cast<int>(length) + 100);
    for (std::size_t i : {std::size_t{0}, std::size_t{1000}, length - 1}) {
        EXPECT_FLOAT_EQ(out[2 * i], 0.5f * music[i]) << "frame " << i;
    }
    for (std::size_t i = 0; i < 100; ++i) {
        ASSERT_FLOAT_EQ(out[2 * (length + i)], 0.5f * music[i]) << "round again, frame " << i;
    }
    EXPECT_TRUE(mixer.musicPlaying());
    EXPECT_EQ(mixer.activeVoices(), 0) << "the music takes no effect voice";

    mixer.StopMusic();
    // The name is cleared by the call itself. The sound and musicPlaying() are looked at after the
    // next mix, which is already silent from its first frame.
    EXPECT_EQ(mixer.music(), "");
    out = MixFrames(mixer, 480);
    EXPECT_EQ(Peak(out), 0.0f);
    EXPECT_FALSE(mixer.musicPlaying());
    EXPECT_FALSE(mixer.PlayMusic("no such track"));
}

TEST(MixerTest, MusicAndEffectsHaveTheirOwnSwitches) {
    const struct {
        const char* why;
        bool music;
        bool effects;
        bool muted;
        bool hearMusic;
        bool hearEffect;
    } rows[] = {
        {"both on", true, true, false, true, true},
        {"music off: only the effect", false, true, false, false, true},
        {"effects off: only the music", true, false, false, true, false},
        {"mute silences both", true, true, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // A fresh mixer for each row, so no switch or voice carries over.
        Mixer mixer(kRate);
        mixer.SetMusicEnabled(row.music);
        mixer.SetEffectsEnabled(row.effects);
        mixer.SetMuted(row.muted);
        ASSERT_TRUE(mixer.PlayMusic("music"));
        const std::vector<float> musicOnly = MixFrames(mixer, 2400);
        EXPECT_EQ(Peak(musicOnly) > 0.0f, row.hearMusic);
        // The music is taken away before the effect plays, so the second peak belongs to the
        // effect alone.
        mixer.StopMusic();
        (void)MixFrames(mixer, 1);
        ASSERT_TRUE(mixer.Play("hit"));
        EXPECT_EQ(Peak(MixFrames(mixer, 2400)) > 0.0f, row.hearEffect);
    }

    // Music switched back on comes in where the loop has got to.
    Mixer mixer(kRate);
    const auto music = mixer.Sound("music");
    mixer.SetMusicEnabled(false);
    ASSERT_TRUE(mixer.PlayMusic("music", 1.0f));
    (void)MixFrames(mixer, 4800);
    mixer.SetMusicEnabled(true);
    const std::vector<float> out = MixFrames(mixer, 10);
    // 4800 frames went by unheard, so the first one heard is sample 4800 of the track and not
    // sample 0.
    EXPECT_FLOAT_EQ(out[0], music[4800]);
}

TEST(MixerTest, APlayedSoundSoundsForItsLengthThenFallsSilent) {
    Mixer mixer(kRate);
    const auto hit = mixer.Sound("hit");
    ASSERT_TRUE(mixer.Play("hit"));
    const int length = static_cast<int>(hit.size());
    // Mixes a tenth of a second more than the sound lasts, which gives the silence check below
    // something to look at.
    const std::vector<float> out = MixFrames(mixer, length + 4800);
    for (int i = 0; i < length; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // The sounds are mono: one source sample goes to both channels of its frame, unscaled at
        // the default volume.
        ASSERT_FLOAT_EQ(out[2 * at], hit[at]) << "left, frame " << i;
        ASSERT_FLOAT_EQ(out[2 * at + 1], hit[at]) << "right, frame " << i;
    }
    EXPECT_GT(Peak(out, 0, 2 * hit.size()), 0.3f);
    EXPECT_EQ(Peak(out, 2 * hit.size()), 0.0f) << "silence after its length";
    EXPECT_EQ(mixer.activeVoices(), 0);
    EXPECT_EQ(Peak(MixFrames(mixer, 512)), 0.0f);
}

TEST(MixerTest, ASoundCarriesOverFromOneBufferToTheNext) {
    Mixer mixer(kRate);
    const auto win = mixer.Sound("win");
    mixer.Play("win");
    std::vector<float> joined;
    // A voice has to remember its position between calls; starting over would repeat the first 256
    // samples. The loop runs at least 1000 frames past the end, so the tail can be checked for
    // silence too.
    for (std::size_t done = 0; done < win.size() + 1000; done += 256) {
        const std::vector<float> part = MixFrames(mixer, 256);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    for (std::size_t i = 0; i < win.size(); ++i) ASSERT_FLOAT_EQ(joined[2 * i], win[i]);
    EXPECT_EQ(Peak(joined, 2 * win.size()), 0.0f);
}

TEST(MixerTest, VolumeScalesAndMuteSilences) {
    struct Case {
        const char* why;
        float volume;
        float master;
        bool muted;
        float gain;  // expected output over the sound's own samples
    };
    // The gain is volume times master, 0.5 * 0.5 = 0.25 in the third row. A negative volume is
    // held at 0, as multiplying by it would play the sound inverted and not silent.
    const Case cases[] = {
        {"as synthesized", 1.0f, 1.0f, false, 1.0f},
        {"half volume", 0.5f, 1.0f, false, 0.5f},
        {"master volume multiplies", 0.5f, 0.5f, false, 0.25f},
        {"negative volume is silence", -1.0f, 1.0f, false, 0.0f},
        {"muted", 1.0f, 1.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Mixer mixer(kRate);
        mixer.SetMasterVolume(c.master);
        mixer.SetMuted(c.muted);
        mixer.Play("pickup", c.volume);
        const auto pickup = mixer.Sound("pickup");
        const std::vector<float> out = MixFrames(mixer, static_cast<int>(pickup.size()));
        // Checking every 97th sample is enough to show the gain and keeps the loop short.
        for (std::size_t i = 0; i < pickup.size(); i += 97) {
            ASSERT_NEAR(out[2 * i], pickup[i] * c.gain, 1e-6f) << "frame " << i;
        }
    }
}

TEST(MixerTest, MutingSilencesSoundsAlreadyPlaying) {
    Mixer mixer(kRate);
    // The sound must outlast the three blocks mixed here, 14400 frames or 0.3 seconds, or the last
    // check would find it already over.
    mixer.Play("lose");
    EXPECT_GT(Peak(MixFrames(mixer, 4800)), 0.0f);
    mixer.SetMuted(true);
    EXPECT_EQ(Peak(MixFrames(mixer, 4800)), 0.0f);
    EXPECT_EQ(mixer.activeVoices(), 1) << "the voice runs on, unheard";
    mixer.SetMuted(false);
    EXPECT_GT(Peak(MixFrames(mixer, 4800)), 0.0f) << "and is heard again, further on";
}

TEST(MixerTest, TheVoiceLimitHoldsAndTheNewestSoundsWin) {
    Mixer mixer(kRate, 3);
    // A constant "tone" per sound makes each voice's share visible in the mix.
    for (int k = 1; k <= 5; ++k) {
        mixer.AddSound("level" + std::to_string(k), std::vector<float>(1000, 0.01f * k));
    }
    // Five requests meet three voices, so levels 1 and 2 lose theirs. The rest sum to 0.12, and
    // any other three would sum to less.
    for (int k = 1; k <= 5; ++k) mixer.Play("level" + std::to_string(k));
    const std::vector<float> out = MixFrames(mixer, 10);
    EXPECT_EQ(mixer.activeVoices(), 3);
    EXPECT_NEAR(out[0], 0.03f + 0.04f + 0.05f, 1e-6f) << "the three most recent sound";

    // A free voice is used before any sounding one is taken.
    Mixer roomy(kRate, 3);
    roomy.AddSound("long", std::vector<float>(1000, 0.1f));
    roomy.AddSound("short", std::vector<float>(5, 0.2f));
    roomy.Play("long");
    roomy.Play("short");
    MixFrames(roomy, 10);  // "short" ends, its voice frees
    // The long sound holds one voice and two are free, so these two requests fit exactly. If
    // either took the long sound's voice, its 0.1 would be gone from the 0.5 expected below.
    roomy.Play("short");
    roomy.Play("short");
    const std::vector<float> again = MixFrames(roomy, 1);
    EXPECT_EQ(roomy.activeVoices(), 3);
    EXPECT_NEAR(again[0], 0.1f + 0.2f + 0.2f, 1e-6f) << "the long sound keeps its voice";
}

TEST(MixerTest, TheMixIsLimitedToFullScale) {
    Mixer mixer(kRate, 8);
    mixer.AddSound("loud", std::vector<float>(100, 0.9f));
    // Eight voices leave room for all four, so the raw sum is 4 * 0.9 = 3.6 and has to be cut to
    // 1.0.
    for (int i = 0; i < 4; ++i) mixer.Play("loud");
    const std::vector<float> out = MixFrames(mixer, 10);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(MixerTest, AnUnknownSoundWarnsOnce) {
    test::LogCapture log;
    Mixer mixer(kRate);
    // Play returns false each time, but the warning is given once for each name: the second "bark"
    // is quiet and "woof" still gets its own line.
    EXPECT_FALSE(mixer.Play("bark"));
    EXPECT_FALSE(mixer.Play("bark"));
    EXPECT_FALSE(mixer.Play("woof"));
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              (std::vector<std::string>{"Unknown sound \"bark\"", "Unknown sound \"woof\""}));
    EXPECT_EQ(Peak(MixFrames(mixer, 100)), 0.0f);
}

TEST(MixerTest, ThePlayObserverHearsEveryKnownSoundMutedOrNot) {
    test::LogCapture log;
    Mixer mixer(kRate);
    std::vector<std::string> heard;
    // The observer is called from Play itself; nothing is mixed in this test, yet both names
    // arrive.
    mixer.SetPlayObserver([&](std::string_view name) { heard.emplace_back(name); });
    mixer.Play("hit");
    mixer.Play("bark");  // unknown: not a sound, nothing to go with it
    mixer.SetMuted(true);
    mixer.Play("pickup");  // muted sounds still tell (a vibration is not a sound)
    mixer.SetMuted(false);
    // A null observer switches the reports off, so "win" is missing from the list below.
    mixer.SetPlayObserver(nullptr);
    mixer.Play("win");
    EXPECT_EQ(heard, (std::vector<std::string>{"hit", "pickup"}));
}

TEST(MixerTest, RequestsPastTheQueueAreDroppedUntilSomethingMixes) {
    // Headless nothing mixes: plays pile up to the queue's size and the rest go nowhere.
    Mixer mixer(kRate, 8);
    // Replaces the built-in sound of that name. The new one lasts 10 frames, where a built-in runs
    // for more than 0.05 s, or 2400 frames; only so can the 20-frame mix below see them all end.
    mixer.AddSound("tick", std::vector<float>(10, 0.001f));
    // Play returns true even for a request that is dropped: the result says the name is known, not
    // that it will be heard.
    for (std::size_t i = 0; i < Mixer::kQueueSize + 20; ++i) EXPECT_TRUE(mixer.Play("tick"));
    MixFrames(mixer, 20);  // every queued tick starts (stealing voices) and ends
    EXPECT_EQ(mixer.activeVoices(), 0);
    // Had the extra 20 requests been kept anywhere, they would start in this mix and show up as
    // voices.
    MixFrames(mixer, 1);
    EXPECT_EQ(mixer.activeVoices(), 0) << "the requests past the queue were dropped";
    mixer.Play("tick");
    MixFrames(mixer, 1);
    EXPECT_EQ(mixer.activeVoices(), 1) << "after a mix the queue takes requests again";
}

TEST(MixerTest, MixingAllocatesNothing) {
    Mixer mixer(kRate);
    // The buffer and the first round of plays come before the probe, so whatever they allocate is
    // not counted.
    std::vector<float> buffer(2 * 512);
    for (std::string_view name : Mixer::BuiltInSounds()) mixer.Play(name, 0.5f);
    test::CountAllocations probe;
    for (int i = 0; i < 200; ++i) {
        // Plays are repeated inside the counted stretch, so Play has to do without allocating as
        // well. The 200 buffers make about 2.1 seconds, longer than any built-in sound, so voices
        // both start and run out while counting.
        if (i % 20 == 0) mixer.Play("pickup");
        mixer.Mix(buffer.data(), 512);
    }
    EXPECT_EQ(probe.count(), 0u);
}

TEST(AudioTest, PlayFindsTheMixerThroughTheWorld) {
    test::LogCapture log;
    World world;
    auto& audio = world.AddSystem<AudioSystem>(44100);
    World::Scope current(world);  // what game code calls finds this world
    EXPECT_EQ(&AudioSystem::Of(world), &audio);
    EXPECT_EQ(audio.mixer().sampleRate(), 44100);

    Audio::Play("win", 0.5f);  // the current world
    std::vector<float> out(2 * 64);
    // A played sound becomes a voice only when something mixes, so the count is read after this
    // call.
    audio.mixer().Mix(out.data(), 64);
    EXPECT_EQ(audio.mixer().activeVoices(), 1);

    Audio::SetMuted(true);
    EXPECT_TRUE(Audio::IsMuted());
    EXPECT_TRUE(audio.mixer().muted());

    // A designer-bound sound effect.
    Audio::SetMuted(false);
    GameObject& finish = world.CreateObject("Finish");
    // Kept inactive until the fields are set. Enabling is what triggers playOnEnable, and it would
    // otherwise happen before the sound had its name.
    finish.SetActive(false);
    auto* effect = finish.AddComponent<SoundEffect>();
    effect->sound = "pickup";
    effect->playOnEnable = true;
    finish.SetActive(true);
    effect->Play();
    audio.mixer().Mix(out.data(), 64);
    // Only 128 frames have been mixed since "win" began, far less than its length, so it still
    // holds a voice: 1 + 1 + 1 = 3.
    EXPECT_EQ(audio.mixer().activeVoices(), 3) << "win, then pickup on enable and on Play";
    effect->sound = "meow";
    effect->Play();
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"Unknown sound \"meow\""});
}

TEST(AudioTest, WithoutAPlatformTheMixerIsSilentAndUnknownNamesStillWarn) {
    test::LogCapture log;
    World world;
    world.AddSystem<AudioSystem>();
    EXPECT_EQ(AudioSystem::Of(world).mixer().sampleRate(), 48000);
    // This form takes the world as an argument, so no World::Scope is needed.
    Audio::Play(world, "hit");
    Audio::Play(world, "growl");
    // Nothing is mixed in this test, so the warning comes from the Play call itself.
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"Unknown sound \"growl\""})
        << "unknown names warn headless too";
}

}  // namespace
}  // namespace engine
