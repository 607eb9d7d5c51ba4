#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPeak = 0.6f;

// A buffer of `seconds` being written note by note.
class Score {
public:
    Score(int rate, double seconds)
        : rate_(rate), samples_(static_cast<std::size_t>(std::ceil(seconds * rate)), 0.0f) {}

    // A note from `start` (s) lasting up to `length` (s): `wave` gives the sample at phase
    // (cycles) and time into the note; the envelope rises over `attack` s and then falls
    // exponentially with time constant `decay` s.
    template <class Wave>
    void Note(double start, double length, double attack, double decay, float gain, Wave wave) {
        // One loop for every wave: each wave adds only this small call, not a loop of its own.
        Write(
            start, length, attack, decay, gain,
            [](double t, void* w) { return (*static_cast<Wave*>(w))(t); }, &wave);
    }

    // Scales to kPeak and fades the last few milliseconds out, so the sound ends on silence.
    std::vector<float> Finish() {
        float peak = 0.0f;
        for (float s : samples_) peak = std::max(peak, std::abs(s));
        const float scale = peak > 0.0f ? kPeak / peak : 0.0f;
        const std::size_t fade = std::min(samples_.size(), static_cast<std::size_t>(rate_ / 200));
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            float s = samples_[i] * scale;
            const std::size_t left = samples_.size() - i;
            if (left <= fade) s *= static_cast<float>(left - 1) / static_cast<float>(fade);
            samples_[i] = s;
        }
        return std::move(samples_);
    }

    // For a loop of `seconds`: folds whatever rings on past the end back onto the start, so
    // the last notes' tails overlap the first ones when it repeats, and scales to kPeak. No
    // fade: the end runs straight into the start.
    std::vector<float> FinishLoop(double seconds) {
        const auto length = std::min(samples_.size(), static_cast<std::size_t>(seconds * rate_));
        for (std::size_t i = length; i < samples_.size(); ++i)
            samples_[(i - length) % length] += samples_[i];
        samples_.resize(length);
        float peak = 0.0f;
        for (float s : samples_) peak = std::max(peak, std::abs(s));
        const float scale = peak > 0.0f ? kPeak / peak : 0.0f;
        for (float& s : samples_) s *= scale;
        return std::move(samples_);
    }

    [[nodiscard]] int rate() const { return rate_; }

private:
    using WaveCall = double (*)(double t, void* wave);
    [[gnu::noinline]] void Write(double start, double length, double attack, double decay,
                                 float gain, WaveCall call, void* wave) {
        const auto first = static_cast<std::size_t>(start * rate_);
        const auto count = static_cast<std::size_t>(length * rate_);
        for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            const double t = static_cast<double>(i) / rate_;
            const double env =
                (t < attack ? t / attack : 1.0) * std::exp(-std::max(0.0, t - attack) / decay);
            samples_[first + i] += gain * static_cast<float>(env * call(t, wave));
        }
    }

    int rate_;
    std::vector<float> samples_;
};

double Sine(double cycles) {
    return std::sin(2.0 * kPi * cycles);
}
double Triangle(double cycles) {
    const double f = cycles - std::floor(cycles);
    return 4.0 * std::abs(f - 0.5) - 1.0;
}

// A mellow tone: a sine with a little triangle for body.
auto Tone(double hz) {
    return [hz](double t) { return 0.8 * Sine(hz * t) + 0.2 * Triangle(hz * t); };
}

// Noise through a one-pole filter (low-pass at `hz`, or what the low-pass takes away when
// `high`), from our own generator so every build sounds alike.
class Noise {
public:
    Noise(int rate, double hz, bool high, std::uint32_t seed = 0x2545F491u)
        : alpha_(1.0 - std::exp(-2.0 * kPi * hz / rate)), high_(high), state_(seed) {}
    double operator()(double) {
        state_ = state_ * 1664525u + 1013904223u;
        const double white = static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
        low_ += alpha_ * (white - low_);
        return high_ ? white - low_ : low_;
    }

private:
    double alpha_;
    bool high_;
    std::uint32_t state_;
    double low_ = 0.0;
};

std::vector<float> Pickup(int rate) {
    Score s(rate, 0.18);
    s.Note(0.0, 0.08, 0.003, 0.035, 1.0f, Tone(1046.5));   // C6
    s.Note(0.06, 0.12, 0.003, 0.045, 1.0f, Tone(1568.0));  // G6
    return s.Finish();
}

std::vector<float> Hit(int rate) {
    Score s(rate, 0.3);
    Noise noise(rate, 1800.0, false);
    s.Note(0.0, 0.3, 0.001, 0.06, 0.9f, [&](double t) { return noise(t); });
    // A thump sweeping down from 150 Hz towards 55 Hz.
    s.Note(0.0, 0.3, 0.002, 0.08, 1.0f, [](double t) {
        const double k = 12.0;
        const double phase = 55.0 * t + (150.0 - 55.0) * (1.0 - std::exp(-k * t)) / k;
        return Sine(phase);
    });
    return s.Finish();
}

std::vector<float> Dropping(int rate) {
    Score s(rate, 0.35);
    // A plop: a round tone falling from 520 Hz towards 140 Hz.
    s.Note(0.0, 0.35, 0.005, 0.09, 1.0f, [](double t) {
        const double k = 14.0;
        const double phase = 140.0 * t + (520.0 - 140.0) * (1.0 - std::exp(-k * t)) / k;
        return 0.85 * Sine(phase) + 0.15 * Triangle(phase);
    });
    return s.Finish();
}

std::vector<float> Petting(int rate) {
    Score s(rate, 0.5);
    auto warm = [](double hz) {
        return [hz](double t) {
            const double vibrato = 0.004 * std::sin(2.0 * kPi * 6.0 * t) / (2.0 * kPi * 6.0);
            const double phase = hz * (t + vibrato);
            return 0.6 * Triangle(phase) + 0.4 * Sine(phase);
        };
    };
    s.Note(0.0, 0.3, 0.02, 0.12, 0.9f, warm(523.25));    // C5
    s.Note(0.14, 0.36, 0.02, 0.14, 1.0f, warm(659.25));  // E5
    return s.Finish();
}

std::vector<float> Win(int rate) {
    Score s(rate, 1.0);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        s.Note(0.11 * i, last ? 0.67 : 0.2, 0.004, last ? 0.22 : 0.08, last ? 1.0f : 0.85f,
               Tone(notes[i]));
    }
    return s.Finish();
}

std::vector<float> Lose(int rate) {
    Score s(rate, 0.95);
    s.Note(0.0, 0.3, 0.01, 0.12, 0.9f, Tone(392.0));    // G4
    s.Note(0.22, 0.3, 0.01, 0.12, 0.9f, Tone(329.63));  // E4
    // C4, bending a little flat as it fades.
    s.Note(0.44, 0.51, 0.01, 0.2, 1.0f, [](double t) {
        const double phase = 261.63 * t - 6.0 * t * t;
        return 0.7 * Sine(phase) + 0.3 * Triangle(phase);
    });
    return s.Finish();
}

std::vector<float> Tap(int rate) {
    Score s(rate, 0.07);
    // A soft click: a quick high blip with a touch of noise on its front.
    s.Note(0.0, 0.07, 0.001, 0.014, 1.0f, Tone(1318.5));  // E6
    Noise click(rate, 3000.0, true);
    s.Note(0.0, 0.02, 0.0005, 0.004, 0.5f, [&](double t) { return click(t); });
    return s.Finish();
}

// A whoosh: noise whose low-pass sweeps from `fromHz` to `toHz` over `seconds`, swelling in
// the middle, over a soft tone gliding the same way.
std::vector<float> Whoosh(int rate, double fromHz, double toHz, double seconds) {
    Score s(rate, seconds);
    std::uint32_t state = 0x9E3779B9u;
    double low = 0.0;
    const double k = std::log(toHz / fromHz) / seconds;  // the glide's rate, e-folds a second
    s.Note(0.0, seconds, seconds * 0.45, seconds * 0.22, 1.0f, [&, rate](double t) {
        const double hz = fromHz * std::exp(k * t);
        const double alpha = 1.0 - std::exp(-2.0 * kPi * hz / rate);
        state = state * 1664525u + 1013904223u;
        low += alpha * ((static_cast<double>(state >> 8) / 8388608.0 - 1.0) - low);
        return low;
    });
    s.Note(0.0, seconds, seconds * 0.45, seconds * 0.2, 0.35f, [&](double t) {
        const double phase = 0.25 * fromHz * (std::exp(k * t) - 1.0) / k;
        return Sine(phase);
    });
    return s.Finish();
}

std::vector<float> Tick(int rate) {
    Score s(rate, 0.09);
    // A wood block: two inharmonic partials that die fast.
    s.Note(0.0, 0.09, 0.0008, 0.018, 1.0f, [](double t) { return Sine(1760.0 * t); });
    s.Note(0.0, 0.09, 0.0008, 0.009, 0.5f, [](double t) { return Sine(4230.0 * t); });
    return s.Finish();
}

// The game's loop: four bars at 120 beats a minute (C, A minor, F, G), a bouncing bass,
// off-beat chord plucks, a bell tune and a light hat, eight seconds that repeat seamlessly.
std::vector<float> Music(int rate) {
    constexpr double kBeat = 0.5;
    constexpr double kLoop = 16 * kBeat;
    Score s(rate, kLoop + 1.0);
    // Equal temperament: a semitone is a twelfth of an octave (ln 2 / 12 in e-folds).
    auto hz = [](int semitonesFromA4) {
        return 440.0 * std::exp(semitonesFromA4 * 0.057762265046662105);
    };
    // Roots (from A4) and the chord's three notes, per bar.
    const int roots[4] = {-21, -24, -28, -26};  // C3 A2 F2 G2
    const int chords[4][3] = {{3, 7, 10}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}};
    // The tune, one note an eighth (from A4; 99 rests).
    const int tune[32] = {7, 99, 10, 7, 5, 3,  5, 99, 3, 99, 7, 3, 0,  99, -2, 0,
                          0, 99, 3,  5, 7, 99, 5, 3,  2, 99, 5, 7, 10, 7,  5,  2};
    for (int bar = 0; bar < 4; ++bar) {
        const double t0 = bar * 4 * kBeat;
        for (int beat = 0; beat < 4; ++beat) {
            const double t = t0 + beat * kBeat;
            const int root = roots[bar] + ((beat % 2) ? 12 : 0);
            s.Note(t, 0.45, 0.004, 0.16, 1.0f,
                   [f = hz(root)](double x) { return 0.7 * Triangle(f * x) + 0.3 * Sine(f * x); });
            for (int note : chords[bar]) {
                s.Note(t + 0.5 * kBeat, 0.3, 0.003, 0.08, 0.22f, Tone(hz(note)));
            }
        }
    }
    for (int i = 0; i < 32; ++i) {
        if (tune[i] == 99) continue;
        s.Note(i * 0.5 * kBeat, 0.4, 0.002, 0.12, 0.42f, [f = hz(tune[i] + 12)](double x) {
            return 0.85 * Sine(f * x) + 0.15 * Sine(2.0 * f * x);  // a bell's octave
        });
    }
    Noise hat(rate, 5000.0, true, 0x1234567u);
    for (int i = 0; i < 32; ++i) {
        s.Note(i * 0.5 * kBeat, 0.05, 0.0005, (i % 2) ? 0.012 : 0.006, (i % 2) ? 0.22f : 0.1f,
               [&](double t) { return hat(t); });
    }
    return s.FinishLoop(kLoop);
}

}  // namespace

std::vector<float> BuiltIn(std::string_view name, int sampleRate) {
    if (name == "pickup") return Pickup(sampleRate);
    if (name == "hit") return Hit(sampleRate);
    if (name == "dropping") return Dropping(sampleRate);
    if (name == "petting") return Petting(sampleRate);
    if (name == "win") return Win(sampleRate);
    if (name == "lose") return Lose(sampleRate);
    if (name == "tap") return Tap(sampleRate);
    if (name == "tunnel_in") return Whoosh(sampleRate, 300.0, 2600.0, 0.55);
    if (name == "tunnel_out") return Whoosh(sampleRate, 2600.0, 300.0, 0.55);
    if (name == "tick") return Tick(sampleRate);
    if (name == "music") return Music(sampleRate);
    return {};
}

}  // namespace engine::synth
