/*
 * Turns sound names into clip indices on the game thread and mixes the clips on the audio thread.
 * Play, PlayMusic and StopMusic build a Request that Queue publishes through a ring buffer; Mix
 * drains the ring first, letting StartVoice hand each request to a voice, then sums the voices and
 * clamps the result. Both threads read clips_, so a clip's samples must be filled in before its
 * index is published.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <utility>

#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr std::string_view kBuiltIn[] = {"pickup", "hit", "dropping",  "petting",    "win",
                                         "lose",   "tap", "tunnel_in", "tunnel_out", "tick"};
constexpr std::string_view kMusic = "music";

}  // namespace

// The rate is raised to at least 8000 and the voice count to at least 1; StartVoice relies on
// there being a first voice.
Mixer::Mixer(int sampleRate, int maxVoices)
    : sampleRate_(std::max(sampleRate, 8000)),
      voices_(static_cast<std::size_t>(std::max(maxVoices, 1))) {
    // Synthesized on first use: a mixer costs nothing until it sounds.
    for (std::string_view name : kBuiltIn) clips_.push_back({std::string(name), {}, false});
    // Kept out of kBuiltIn, so BuiltInSounds does not list it, though it is found by name like the
    // rest.
    clips_.push_back({std::string(kMusic), {}, false});
}

const std::vector<float>& Mixer::Samples(int clip) const {
    Clip& c = clips_[static_cast<std::size_t>(clip)];
    if (!c.ready) {
        c.samples = synth::BuiltIn(c.name, sampleRate_);
        c.ready = true;
    }
    return c.samples;
}

std::span<const std::string_view> Mixer::BuiltInSounds() {
    return kBuiltIn;
}

void Mixer::AddSound(std::string name, std::vector<float> samples) {
    const int existing = FindClip(name);
    // Replaced in place, because requests and voices refer to clips by index. Marking it ready
    // keeps Samples from synthesizing over a built-in that was replaced.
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
    if (muted() || !effectsEnabled()) return true;
    (void)Queue({clip, std::max(volume, 0.0f), RequestKind::Effect});
    return true;
}

bool Mixer::PlayMusic(std::string_view name, float volume) {
    const int clip = FindClip(name);
    if (clip < 0) {
        Log::Warning("audio", "Unknown music \"" + std::string(name) + "\"");
        return false;
    }
    // Compares the name only: asking for the current track at another volume changes nothing.
    if (music_ == name) return true;
    // Queued even while muted or switched off: the loop runs on silently, ready to be heard.
    if (Queue({clip, std::max(volume, 0.0f), RequestKind::Music})) music_ = std::string(name);
    return true;
}

void Mixer::StopMusic() {
    if (music_.empty()) return;
    // The name is cleared only if the request got in; with a full queue it stays, and a later call
    // can try again.
    if (Queue({-1, 0.0f, RequestKind::StopMusic})) music_.clear();
}

bool Mixer::Queue(const Request& request) {
    // Ready before the request is published: the queue's release orders the samples too.
    if (request.clip >= 0) (void)Samples(request.clip);
    const std::uint32_t tail = queueTail_.load(std::memory_order_relaxed);
    const std::uint32_t head = queueHead_.load(std::memory_order_acquire);
    // The counters run freely and unsigned subtraction survives their wrap: head 4294967290 and
    // tail 10 still give 16 waiting. Since 64 divides 2^32, the slot index stays continuous there
    // as well.
    if (tail - head >= kQueueSize) return false;  // nobody is mixing: the request goes nowhere
    queue_[tail % kQueueSize] = request;
    // Stored after the slot is written; the release pairs with the acquire in Mix, which therefore
    // sees the complete request.
    queueTail_.store(tail + 1, std::memory_order_release);
    return true;
}

void Mixer::SetMasterVolume(float volume) {
    masterVolume_.store(std::max(volume, 0.0f), std::memory_order_relaxed);
}

void Mixer::StartVoice(const Request& request) {
    // Music and StopMusic both reset the music voice; only Music then gives it a clip, starting
    // from position 0.
    if (request.kind != RequestKind::Effect) {
        musicVoice_ = Voice{};
        if (request.kind == RequestKind::Music) {
            musicVoice_.clip = request.clip;
            musicVoice_.volume = request.volume;
        }
        return;
    }
    // A free voice, or else the one that has sounded longest.
    Voice* chosen = &voices_.front();
    for (Voice& v : voices_) {
        if (v.clip < 0) {
            chosen = &v;
            break;
        }
        // Serials grow with each effect started, so the smallest belongs to the oldest voice. This
        // matters only if the loop finds no free one.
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
    // Frees the slots for Queue only once their requests have been copied into voices.
    queueHead_.store(head, std::memory_order_release);

    const auto n = static_cast<std::size_t>(std::max(frames, 0));
    std::fill(stereoOut, stereoOut + 2 * n, 0.0f);
    const bool silent = muted();
    const float master = masterVolume();
    // Silence is passed on as zero gain instead of skipping the voices, so their positions keep
    // advancing.
    const float effects = silent || !effectsEnabled() ? 0.0f : master;
    for (Voice& v : voices_) MixVoice(v, stereoOut, n, effects, false);
    MixVoice(musicVoice_, stereoOut, n, silent || !musicEnabled() ? 0.0f : master, true);
    // Overlapping sounds can add up past full scale, so the limit is applied once, to the finished
    // sum.
    for (std::size_t i = 0; i < 2 * n; ++i) stereoOut[i] = std::clamp(stereoOut[i], -1.0f, 1.0f);
}

void Mixer::MixVoice(Voice& v, float* stereoOut, std::size_t n, float channelGain, bool loop) {
    if (v.clip < 0) return;
    const std::vector<float>& samples = clips_[static_cast<std::size_t>(v.clip)].samples;
    // An empty clip would never advance, and a looping voice would spin here forever.
    if (samples.empty()) {
        v.clip = -1;
        return;
    }
    const float gain = v.volume * channelGain;
    std::size_t done = 0;
    while (done < n) {
        // Takes what fits in the buffer or what is left of the clip, whichever is less. A
        // 100-sample loop at position 90 asked for 30 frames copies 10, wraps to 0, then copies
        // 20.
        const std::size_t count =
            std::min(n - done, samples.size() - std::min(v.position, samples.size()));
        if (gain > 0.0f) {
            const float* from = samples.data() + v.position;
            float* to = stereoOut + 2 * done;
            for (std::size_t i = 0; i < count; ++i) {
                const float s = from[i] * gain;
                // The clips are mono, so the same sample goes to left and right.
                to[2 * i] += s;
                to[2 * i + 1] += s;
            }
        }
        v.position += count;
        done += count;
        // Samples remain, so the buffer must be full. A clip ending exactly at the buffer's end
        // goes on below instead, and its voice is freed or rewound in this same call.
        if (v.position < samples.size()) break;
        if (!loop) {
            v.clip = -1;
            return;
        }
        v.position = 0;
    }
}

int Mixer::activeVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip >= 0; }));
}

}  // namespace engine
