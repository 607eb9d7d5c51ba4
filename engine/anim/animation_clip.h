#pragma once
// Animation clips: keyframed local position, rotation and scale of an object and its children.
//
//   engine::AnimationClip run = engine::ClipBuilder("Back Run")
//       .Rotation("BackLeftLeg",  {{0.0f, {30, 0, 0}}, {0.2f, {-30, 0, 0}}, {0.4f, {30, 0, 0}}})
//       .Rotation("BackRightLeg", {{0.0f, {-30, 0, 0}}, {0.2f, {30, 0, 0}}, {0.4f, {-30, 0, 0}}});
//   engine::AnimationClip crush = engine::ClipBuilder("Poop Crush").Once()
//       .Scale("", {{0.0f, {1, 1, 1}}, {0.15f, {1.4f, 0.3f, 1.4f}}});
//
// A track names its object by a path relative to the animated object ("FrontLeftLeg", or
// "Legs/FrontLeft" through a child; "" for the animated object itself), one property, and its
// keys {time in seconds, value} in increasing time. Rotations are Euler angles in degrees
// (applied z, then x, then y, as Transform::SetLocalEulerAngles). Between keys the value is
// interpolated linearly; before the first key it holds the first, after the last the last.
//
// A clip is a value; designer data keeps clips as AnimationClipAsset data assets.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/asset.h"

namespace engine {

enum class AnimProperty : std::uint8_t { LocalPosition, LocalRotation, LocalScale };

struct Keyframe {
    float time = 0.0f;  ///< seconds from the clip's start
    glm::vec3 value{0.0f};
};

struct AnimationTrack {
    std::string path;  ///< child path from the animated object; "" for the object itself
    AnimProperty property = AnimProperty::LocalPosition;
    std::vector<Keyframe> keys;  ///< in increasing time

    /// The value at `time` seconds, linear between keys, held before the first and after the
    /// last; zero without keys.
    [[nodiscard]] glm::vec3 Sample(float time) const;
};

struct AnimationClip {
    std::string name;
    std::vector<AnimationTrack> tracks;
    /// How the clip is meant to play: looping (a run cycle) or once, holding its last key
    /// (a squash). A controller state loops the clip only when this is set too.
    bool loop = true;

    /// Seconds: the time of the latest key of any track.
    [[nodiscard]] float Length() const;
    /// The clip time for `seconds` of playing: wrapped into [0, Length) when looping,
    /// limited to [0, Length] when playing once.
    [[nodiscard]] float ClipTime(double seconds, bool looping) const;
};

/// A clip as designer data (content/.../*.json); every user shares the one loaded clip.
/// `name()` is the asset's name (the last part of its path).
class AnimationClipAsset : public Asset, public AnimationClip {
public:
    using Asset::name;
};

/// The rotation of Euler angles in degrees, in the order Transform::SetLocalEulerAngles uses.
[[nodiscard]] glm::quat EulerDegreesToQuat(const glm::vec3& degrees);

/// Builds clips in code (tests, tools, procedural motion). Keys may be given in any order.
class ClipBuilder {
public:
    explicit ClipBuilder(std::string name);

    /// Looping (the default) or not.
    ClipBuilder& Loop(bool loop = true);
    /// Plays once and holds the last key.
    ClipBuilder& Once() { return Loop(false); }
    /// A local position track of the object at `path`.
    ClipBuilder& Position(std::string path, std::initializer_list<Keyframe> keys);
    /// A local rotation track, Euler degrees.
    ClipBuilder& Rotation(std::string path, std::initializer_list<Keyframe> keys);
    /// A local scale track.
    ClipBuilder& Scale(std::string path, std::initializer_list<Keyframe> keys);
    /// Any track.
    ClipBuilder& Track(AnimationTrack track);

    [[nodiscard]] AnimationClip Build() const { return clip_; }
    operator AnimationClip() const { return clip_; }  // NOLINT: reads as a clip where one is wanted

private:
    AnimationClip clip_;
};

}  // namespace engine
