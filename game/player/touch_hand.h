#pragma once
// TouchHand: on the dog. While a hand holds the dog it keeps both steering rigs at the
// hand's side, every frame: HandRight puts them at x = -3.2, HandLeft at x = +3.2 (front rig
// first, then back rig; y and z kept). In every other clamp state it does nothing, so after
// the hand the rigs stay where it left them until the player drags again.
//
// With both rigs at one x the steering's rig follow sees them aligned and resets its chase;
// its drag input is off in the hand states.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

class TouchHand : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// The back rig (PlayerSwerve's backRig).
    engine::Ref<engine::GameObject> _backRig;
    /// The forward rig (PlayerSwerve's forwardRig).
    engine::Ref<engine::GameObject> _frontRig;

protected:
    void Update() override;

private:
    void SetPositionLeft();
    void SetPositionRight();
    void SetRigsX(float x);
};
