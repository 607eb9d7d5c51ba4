// Designer names of the petting hands.

#include "game/player/hands_register.h"

#include "engine/data/registry.h"
#include "game/player/hand_behaviour.h"
#include "game/player/touch_hand.h"

void RegisterHandTypes(engine::data::TypeRegistry& r) {
    // Names the sides for HandBehaviour's handState; a value added to HandDirection needs its own
    // pair here to have a designer name.
    r.Enum<HandDirection>("HandDirection", {{"Right", HandDirection::Right},
                                            {"Left", HandDirection::Left},
                                            {"Pet", HandDirection::Pet}});
    // animateOnce should start false in a scene: set to true, it makes the hand ignore the dog's
    // entry, and the exit then switches the collider off.
    r.Component<HandBehaviour>("HandBehaviour")
        .Field("handAnim", &HandBehaviour::handAnim)
        .Field("handState", &HandBehaviour::handState)
        .Field("animateOnce", &HandBehaviour::animateOnce)
        .Field("heartPos", &HandBehaviour::heartPos);
    r.Component<TouchHand>("TouchHand")
        .Field("_backRig", &TouchHand::_backRig)
        .Field("_frontRig", &TouchHand::_frontRig);
}
