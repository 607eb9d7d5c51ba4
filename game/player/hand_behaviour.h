#pragma once
// HandBehaviour: a petting hand along the track. It sits on the hand's trigger volume (tag
// "Hand") and takes the steering away while the dog passes through it.
//
//   entry of a "Player" collider, first time only: the clamp state becomes HandRight for a
//       Right hand, HandLeft for a Left or a Pet hand; the hand's animation gets "HandPet";
//       animateOnce is set, so a second entry while petting is ignored
//   exit of a "Player" collider: animateOnce clears, the clamp state goes back to OnRunning
//       (whatever a tunnel wall set meanwhile) and the hand switches its own collider off
//       for good: a spent hand never reacts again in the level
//
// TouchHand, on the dog, holds the rigs at the hand's side while a hand state lasts; the
// score reads `heartPos` to place hearts and squeeze effects.

#include <cstdint>

#include "engine/anim/animation_controller.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

/// The side a hand holds the dog at. Left and Pet both hold it at +3.2, Right at -3.2.
enum class HandDirection : std::int32_t {
    Right = 0,
    Left = 1,
    Pet = 2,
};

class HandBehaviour : public engine::Component {
public:
    HandBehaviour() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------

    /// The hand's animation; it must define the trigger "HandPet".
    engine::Ref<engine::AnimationController> handAnim;
    /// Which side the hand holds the dog at.
    HandDirection handState = HandDirection::Right;
    /// True from the start of the petting until the dog leaves the hand.
    bool animateOnce = false;
    /// Where hearts and squeeze effects appear while the dog is in the hand.
    engine::Ref<engine::GameObject> heartPos;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
