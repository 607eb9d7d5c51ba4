/*
 * Evaluates keyframed clips and builds them in code. A player turns its running clock into a clip
 * time with ClipTime and passes that to each track's Sample; rotation samples stay Euler degrees
 * until EulerDegreesToQuat converts them. Sample relies on keys sorted by time, which
 * ClipBuilder::Track sees to; tracks filled in another way must already be in order.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

glm::vec3 AnimationTrack::Sample(float time) const {
    if (keys.empty()) return glm::vec3(0.0f);
    if (!(time > keys.front().time)) return keys.front().value;  // also NaN
    if (time >= keys.back().time) return keys.back().value;
    // The first key later than `time`; the one before it is at or before `time`.
    const auto hi = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
    // The early returns leave only times strictly between the first and last key, so `hi` is
    // neither begin nor end. With keys at 0.0 and 0.2, time 0.05 gives f = 0.25.
    const auto lo = hi - 1;
    const float span = hi->time - lo->time;
    const float f = span > 0.0f ? (time - lo->time) / span : 1.0f;
    return lo->value + (hi->value - lo->value) * f;
}

float AnimationClip::Length() const {
    float length = 0.0f;
    for (const AnimationTrack& t : tracks) {
        if (!t.keys.empty()) length = std::max(length, t.keys.back().time);
    }
    return length;
}

float AnimationClip::ClipTime(double seconds, bool looping) const {
    const double length = Length();
    if (length <= 0.0) return 0.0f;
    if (!looping) return static_cast<float>(std::clamp(seconds, 0.0, length));
    // fmod keeps the sign of `seconds`, so playing backwards needs the shift: with length 0.4,
    // -0.1 becomes 0.3.
    double t = std::fmod(seconds, length);
    if (t < 0.0) t += length;
    return static_cast<float>(t);
}

glm::quat EulerDegreesToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

ClipBuilder::ClipBuilder(std::string name) {
    clip_.name = std::move(name);
}

ClipBuilder& ClipBuilder::Loop(bool loop) {
    clip_.loop = loop;
    return *this;
}

ClipBuilder& ClipBuilder::Track(AnimationTrack track) {
    // Stable, so two inner keys at the same time keep their given order and make a jump; at that
    // time Sample returns the later one.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    clip_.tracks.push_back(std::move(track));
    return *this;
}

ClipBuilder& ClipBuilder::Position(std::string path, std::initializer_list<Keyframe> keys) {
    return Track({std::move(path), AnimProperty::LocalPosition, keys});
}

ClipBuilder& ClipBuilder::Rotation(std::string path, std::initializer_list<Keyframe> keys) {
    return Track({std::move(path), AnimProperty::LocalRotation, keys});
}

ClipBuilder& ClipBuilder::Scale(std::string path, std::initializer_list<Keyframe> keys) {
    return Track({std::move(path), AnimProperty::LocalScale, keys});
}

}  // namespace engine
