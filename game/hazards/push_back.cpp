/*
 * Runs the knock-back as two timed parts that do not wait for each other: a tween that slides the
 * root and then restarts the run, and a routine that turns the collider back on.
 */
#include "game/hazards/push_back.h"

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/player/game_settings.h"

namespace {
constexpr float kPushDistance = 5.0f;
constexpr float kPushSeconds = 0.3f;
}  // namespace

void PushBack::PushPlayer() {
    if (GameSettings::Instance()->state == CharacterState::Lose) return;
    if (_an) _an->IdleAnimation();
    if (_ui) {
        _ui->ColorLerp();
        _ui->isTransparent = false;
        _ui->StartRoutine(_ui->BlinkRate());
    }
    if (_pm) _pm->isTranslating = false;
    CollisionAdjust();
    engine::Ref<PushBack> self(this);
    // The target is fixed from the z at the moment of the hit: a dog at z = 20 slides to 15.
    const float z = transform().position().z;
    engine::Tween::PositionZ(gameObject(), z - kPushDistance, kPushSeconds).OnComplete([self] {
        // The dog may be destroyed during the slide, so the handle is tested before use.
        if (!self) return;
        if (self->_an) self->_an->RunAnimation();
        if (self->_pm) self->_pm->isTranslating = true;
    });
}

void PushBack::RedScreen() {
    if (_ui) _ui->ColorLerp();
}

void PushBack::DisableTranslate() {
    if (_pm) _pm->isTranslating = false;
}

void PushBack::ActivateTranslate() {
    if (_pm) _pm->isTranslating = true;
}

void PushBack::CollisionAdjust() {
    if (dogCollider) dogCollider->SetEnabled(false);
    // Without a UISettings the grace period falls back to 1 s.
    StartRoutine(EnableCollider(_ui ? _ui->ghostTime : 1.0f));
}

engine::Routine PushBack::EnableCollider(float seconds) {
    co_await engine::WaitSeconds{seconds};
    if (dogCollider) dogCollider->SetEnabled(true);
}
