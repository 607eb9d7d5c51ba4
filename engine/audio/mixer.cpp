/*
 * Turns named play requests into mixed stereo output across two threads. Play resolves a name to a
 * clip index, makes sure its samples exist and puts a request in a ring buffer; Mix drains that
 * buffer into voices and sums them. Clips are referred to by index throughout, so entries in
 * clips_ are replaced or appended but not removed.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <utility>

#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr std::string_view kBuiltIn[] = {"pickup", "hit", "dropping", "petting", "win", "lose"};

}  // namespace

// Rates below 8000 are raised to 8000, and there is at least one voice because StartVoice takes
// voices_.front() unconditionally.
Mixer::Mixer(int sampleRate, int maxVoices)
    : sampleRate_(std::max(sampleRate, 8000)),
      voices_(static_cast<std::size_t>(std::max(maxVoices, 1))) {
    // Synthesized on first use: a mixer costs nothing until it sounds.
    for (std::string_view name : kBuiltIn) clips_.push_back({std::string(name), {}, false});
}

const std::vector<float>& Mixer::Samples(int clip) const {
    Clip& c = clips_[static_cast<std::size_t>(clip)];
    if (!c.ready) {
        c.samples = synth::BuiltIn(c.name, sampleRate_);
        c.ready = true;
    }
    return c.samples;
}

std::span<const std::string_view> Mixer::BuiltInSounds() { return kBuiltIn; }

// Replacing keeps the clip's index. Setting ready stops Samples from synthesizing over the new
// data, so a "hit" added before its first play stays the added one.
void Mixer::AddSound(std::string name, std::vector<float> samples) {
    const int existing = FindClip(name);
    if (existing >= 0) {
        Clip& c = clips_[static_cast<std::size_t>(existing)];
        c.samples = std::move(samples);
        c.ready = true;
        return;
    }
    clips_.push_back({std::move(name), std::move(samples), true});
}

int Mixer::FindClip(std::string_view name) const {
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::span<const float> Mixer::Sound(std::string_view name) const {
    const int clip = FindClip(name);
    if (clip < 0) return {};
    return Samples(clip);
}

bool Mixer::Play(std::string_view name, float volume) {
    const int clip = FindClip(name);
    if (clip < 0) {
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.emplace_back(name);
            Log::Warning("audio", "Unknown sound \"" + std::string(name) + "\"");
        }
        return false;
    }
    if (playObserver_) playObserver_(clips_[static_cast<std::size_t>(clip)].name);
    // Returns before Samples, so a muted play does not trigger synthesis.
    if (muted()) return true;
    // Ready before the request is published: the queue's release orders the samples too.
    (void)Samples(clip);
    const std::uint32_t tail = queueTail_.load(std::memory_order_relaxed);
    const std::uint32_t head = queueHead_.load(std::memory_order_acquire);
    // Unsigned subtraction stays correct when the counters wrap: tail 2 and head 4294967295 give 3
    // waiting. The slot index also runs on across the wrap, because 64 divides 2^32.
    if (tail - head >= kQueueSize) return true;  // nobody is mixing: the sound goes nowhere
    queue_[tail % kQueueSize] = {clip, std::max(volume, 0.0f)};
    queueTail_.store(tail + 1, std::memory_order_release);
    return true;
}

void Mixer::SetMasterVolume(float volume) {
    masterVolume_.store(std::max(volume, 0.0f), std::memory_order_relaxed);
}

void Mixer::StartVoice(const Request& request) {
    // A free voice, or else the one that has sounded longest.
    Voice* chosen = &voices_.front();
    for (Voice& v : voices_) {
        if (v.clip < 0) {
            chosen = &v;
            break;
        }
        // Serials grow with each start, so the smallest one marks the oldest voice; a free voice
        // found later in the loop still overrides this choice.
        if (v.started < chosen->started) chosen = &v;
    }
    chosen->clip = request.clip;
    chosen->position = 0;
    chosen->volume = request.volume;
    chosen->started = ++voiceSerial_;
}

void Mixer::Mix(float* stereoOut, int frames) {
    const std::uint32_t tail = queueTail_.load(std::memory_order_acquire);
    std::uint32_t head = queueHead_.load(std::memory_order_relaxed);
    for (; head != tail; ++head) StartVoice(queue_[head % kQueueSize]);
    // Releases the slots only after every request has been copied into a voice, so Play cannot
    // overwrite one still being read.
    queueHead_.store(head, std::memory_order_release);

    const auto n = static_cast<std::size_t>(std::max(frames, 0));
    std::fill(stereoOut, stereoOut + 2 * n, 0.0f);
    const bool silent = muted();
    const float master = masterVolume();
    for (Voice& v : voices_) {
        if (v.clip < 0) continue;
        const std::vector<float>& samples = clips_[static_cast<std::size_t>(v.clip)].samples;
        // Limits the run to what is left of the clip: 100 samples at position 90 with 256 frames
        // give 10. An empty clip gives 0 and its voice is freed below.
        const std::size_t count = std::min(n, samples.size() - std::min(v.position, samples.size()));
        if (!silent) {
            const float gain = v.volume * master;
            const float* from = samples.data() + v.position;
            for (std::size_t i = 0; i < count; ++i) {
                const float s = from[i] * gain;
                stereoOut[2 * i] += s;
                stereoOut[2 * i + 1] += s;
            }
        }
        v.position += count;
        if (v.position >= samples.size()) v.clip = -1;
    }
    // Clamped after summing, since overlapping voices can exceed full scale: 0.6 + 0.6 becomes
    // 1.0.
    for (std::size_t i = 0; i < 2 * n; ++i) stereoOut[i] = std::clamp(stereoOut[i], -1.0f, 1.0f);
}

int Mixer::activeVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip >= 0; }));
}

}  // namespace engine
