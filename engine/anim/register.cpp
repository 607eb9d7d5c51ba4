// Designer names of the animation types: clips, controllers, position constraints and
// children spread along a segment.
//
// States, transitions, tracks and keys are plain structs listed in the designer's arrays;
// they are described to the registry as structs of their own.

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_controller.h"
#include "engine/anim/position_constraint.h"
#include "engine/anim/spread_along.h"
#include "engine/data/registry.h"

namespace engine {

// Each entry ties a designer name to an enum value or a member pointer, so renaming the C++ member
// stops the build here while the string stays as it was. Structs come before the types that hold
// them: Keyframe, then AnimationTrack, then the clip.
void RegisterAnimTypes(data::TypeRegistry& r) {
    r.Enum<AnimProperty>("AnimProperty", {
                                             {"LocalPosition", AnimProperty::LocalPosition},
                                             {"LocalRotation", AnimProperty::LocalRotation},
                                             {"LocalScale", AnimProperty::LocalScale},
                                         });
    r.Struct<Keyframe>("Keyframe").Field("time", &Keyframe::time).Field("value", &Keyframe::value);
    r.Struct<AnimationTrack>("AnimationTrack")
        .Field("path", &AnimationTrack::path)
        .Field("property", &AnimationTrack::property)
        .Field("keys", &AnimationTrack::keys);
    r.Asset<AnimationClipAsset>("AnimationClip")
        .Field("tracks", &AnimationClipAsset::tracks)
        .Field("loop", &AnimationClipAsset::loop);

    // The animation system reads this choice when a controller is added to it, and only
    // CullPoseWhenFar enters its culling lists.
    r.Enum<AnimatorCulling>("AnimatorCulling",
                            {
                                {"AlwaysAnimate", AnimatorCulling::AlwaysAnimate},
                                {"CullPoseWhenFar", AnimatorCulling::CullPoseWhenFar},
                            });
    r.Struct<AnimatorState>("AnimatorState")
        .Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("loop", &AnimatorState::loop)
        .Field("speed", &AnimatorState::speed);
    // A fade under way keeps even a culled controller awake, since only its clock runs while it
    // sleeps.
    r.Struct<AnimatorTransition>("AnimatorTransition")
        .Field("from", &AnimatorTransition::from)
        .Field("trigger", &AnimatorTransition::trigger)
        .Field("to", &AnimatorTransition::to)
        .Field("crossFade", &AnimatorTransition::crossFade);
    // cullRadius is also taken over on adding: a negative one counts as 0, one that is not a
    // number as infinite. With a still camera reaching 100 and a radius of 5, the pose is culled
    // beyond 105.
    r.Component<AnimationController>("AnimationController")
        .Field("states", &AnimationController::states)
        .Field("triggers", &AnimationController::triggers)
        .Field("transitions", &AnimationController::transitions)
        .Field("defaultState", &AnimationController::defaultState)
        .Field("culling", &AnimationController::culling)
        .Field("cullRadius", &AnimationController::cullRadius)
        .Operation("SetTrigger", &AnimationController::SetTrigger)
        .Operation("ResetTrigger", &AnimationController::ResetTrigger)
        .Operation("Play", &AnimationController::Play);

    // With only x on, a target at (4, 1, 0) and offset (0.5, 0, 0) move an object from (0, 2, 3)
    // to (4.5, 2, 3). Apply does not check that the constraint is enabled; the animation phase
    // does, so the operation also works on a disabled one.
    r.Component<PositionConstraint>("PositionConstraint")
        .Field("target", &PositionConstraint::target)
        .Field("x", &PositionConstraint::x)
        .Field("y", &PositionConstraint::y)
        .Field("z", &PositionConstraint::z)
        .Field("offset", &PositionConstraint::offset)
        .Operation("Apply", &PositionConstraint::Apply);

    r.Component<SpreadAlong>("SpreadAlong")
        .Field("from", &SpreadAlong::from)
        .Field("to", &SpreadAlong::to)
        .Field("spacing", &SpreadAlong::spacing)
        .Field("offset", &SpreadAlong::offset)
        .Operation("Spread", &SpreadAlong::Spread);
}

}  // namespace engine
