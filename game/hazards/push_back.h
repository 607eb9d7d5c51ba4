#pragma once
// PushBack: knocks the dog back after an obstacle. It sits on the dog's root, the object the
// forward run moves, and moves that object itself.
//
// PushPlayer (not once the run is lost): the legs idle, the red indicator flashes, the ghost
// blink starts, the forward run stops, the dog's collider goes off for ghostTime seconds
// (the value when the hit comes), and the root slides 5 units back along world z in 0.3 s;
// when the slide ends the legs run and the forward run resumes. Nothing is cancelled if the
// run ends meanwhile: a pending resume or collider re-enable still happens.
//
// With the default ghostTime of 1 s the collider comes back 0.7 s after the slide ended.

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"
#include "game/body/ui_settings.h"
#include "game/player/animations.h"
#include "game/player/player_movement.h"
#include "template/core/quor_mono.h"

class PushBack : public QuorMono {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// Its isTranslating switches the forward run.
    engine::Ref<PlayerMovement> _pm;
    /// Red indicator, ghost blink and ghostTime.
    engine::Ref<UISettings> _ui;
    /// The leg triggers.
    engine::Ref<Animations> _an;
    /// The dog's contact collider, off during the grace period.
    engine::Ref<engine::Collider> dogCollider;

    // --- Operations --------------------------------------------------------------------

    /// The knock-back; does nothing once the character state is Lose.
    void PushPlayer();
    /// Flashes the red indicator only.
    void RedScreen();
    /// Stops the forward run.
    void DisableTranslate();
    /// Resumes the forward run.
    void ActivateTranslate();

private:
    /// Collider off, and back on after ghostTime seconds.
    void CollisionAdjust();
    engine::Routine EnableCollider(float seconds);
};
