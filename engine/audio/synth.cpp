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
        const auto first = static_cast<std::size_t>(start * rate_);
        const auto count = static_cast<std::size_t>(length * rate_);
        for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
            const double t = static_cast<double>(i) / rate_;
            const double env = (t < attack ? t / attack : 1.0) * std::exp(-std::max(0.0, t - attack) / decay);
            samples_[first + i] += gain * static_cast<float>(env * wave(t));
        }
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

    [[nodiscard]] int rate() const { return rate_; }

private:
    int rate_;
    std::vector<float> samples_;
};

double Sine(double cycles) { return std::sin(2.0 * kPi * cycles); }
double Triangle(double cycles) {
    const double f = cycles - std::floor(cycles);
    return 4.0 * std::abs(f - 0.5) - 1.0;
}

// A mellow tone: a sine with a little triangle for body.
auto Tone(double hz) {
    return [hz](double t) { return 0.8 * Sine(hz * t) + 0.2 * Triangle(hz * t); };
}

std::vector<float> Pickup(int rate) {
    Score s(rate, 0.18);
    s.Note(0.0, 0.08, 0.003, 0.035, 1.0f, Tone(1046.5));   // C6
    s.Note(0.06, 0.12, 0.003, 0.045, 1.0f, Tone(1568.0));  // G6
    return s.Finish();
}

std::vector<float> Hit(int rate) {
    Score s(rate, 0.3);
    // Noise through a one-pole low-pass, from our own generator so every build sounds alike.
    std::uint32_t state = 0x2545F491u;
    double low = 0.0;
    const double alpha = 1.0 - std::exp(-2.0 * kPi * 1800.0 / rate);
    s.Note(0.0, 0.3, 0.001, 0.06, 0.9f, [&](double) {
        state = state * 1664525u + 1013904223u;
        const double white = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
        low += alpha * (white - low);
        return low;
    });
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
    s.Note(0.0, 0.3, 0.02, 0.12, 0.9f, warm(523.25));   // C5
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
    s.Note(0.0, 0.3, 0.01, 0.12, 0.9f, Tone(392.0));   // G4
    s.Note(0.22, 0.3, 0.01, 0.12, 0.9f, Tone(329.63));  // E4
    // C4, bending a little flat as it fades.
    s.Note(0.44, 0.51, 0.01, 0.2, 1.0f, [](double t) {
        const double phase = 261.63 * t - 6.0 * t * t;
        return 0.7 * Sine(phase) + 0.3 * Triangle(phase);
    });
    return s.Finish();
}

}  // namespace

std::vector<float> BuiltIn(std::string_view name, int sampleRate) {
    if (name == "pickup") return Pickup(sampleRate);
    if (name == "hit") return Hit(sampleRate);
    if (name == "dropping") return Dropping(sampleRate);
    if (name == "petting") return Petting(sampleRate);
    if (name == "win") return Win(sampleRate);
    if (name == "lose") return Lose(sampleRate);
    return {};
}

}  // namespace engine::synth
