#pragma once
// PlayerMovement: sits on the dog's root object. The player's first press starts the run;
// from then on, while the run lasts, the whole dog moves forward at a constant speed.
// Sideways steering is PlayerSwerve's (it moves the two rigs, not the root).
//
// Every frame, by the character state of GameSettings:
//   Idle        the frame in which the primary pointer goes down: state Play and the legs'
//               run animation; the first forward step comes in the next frame
//   Play        if isTranslating: move the root by _moveSpeed × frame time along its own
//               forward axis (local +z turned by its rotation, never by its scale)
//   Lose, End   nothing (no press restarts the run)
//
// The speed is constant and the frame time is taken as the engine reports it: a frame of 0
// moves nothing, a long frame moves proportionally further. The press that starts the run
// is also seen by the steering in the same frame, as the start of a drag.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/player/animations.h"

class GameSettings;

class PlayerMovement : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// Forward speed in world units per second.
    float _moveSpeed = 0.0f;
    /// When false the dog stands even in Play. The push-back switches it off while the dog
    /// is knocked back and on again when the knock-back ends; a level expects it true.
    bool isTranslating = false;
    /// The dog's leg controllers.
    engine::Ref<Animations> _an;

protected:
    void Update() override;

private:
    /// The forward step of a Play frame.
    void TranslatePlayer();
    /// The start check of an Idle frame.
    void IdleInputs(GameSettings& settings);
};
