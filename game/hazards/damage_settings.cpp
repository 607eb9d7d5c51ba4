/*
 * Keeps the count of carried bones and turns hits into tweens of the body's z scale. Both damage
 * methods test the count, finish any running tween through SettleBody, read the scale, then start
 * a shrink whose completion lowers the count. An obstacle hit at zero bones skips the tween and
 * goes to CallLose instead. Thrown bones are separate objects and never change boneCount.
 */
#include "game/hazards/damage_settings.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween.h"
#include "game/hazards/end_behaviours.h"
#include "game/hazards/particle_manager.h"
#include "game/player/game_settings.h"

namespace {
constexpr float kObstacleShrinkSeconds = 0.5f;
constexpr float kPoopShrinkSeconds = 0.1f;
constexpr double kThrownBoneSeconds = 4.0;
}  // namespace

float DamageSettings::CollectBoneCount() {
    const std::int32_t before = boneCount;
    ++boneCount;
    return static_cast<float>(before);
}

void DamageSettings::SpawnBones() {
    if (GameSettings::Instance()->state == CharacterState::Lose) return;
    SpawnBoneLeft();
    SpawnBoneRight();
}

void DamageSettings::SpawnBoneLeft() {
    SpawnBone(-10.0f);
}

void DamageSettings::SpawnBoneRight() {
    SpawnBone(10.0f);
}

void DamageSettings::SpawnBone(float sideways) {
    if (!_bone) return;
    const glm::vec3 at = transform().position() + glm::vec3(0.0f, 2.0f, 0.0f);
    engine::GameObject& bone = world().Instantiate(*_bone, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (auto* body = bone.GetComponent<engine::Rigidbody>()) {
        // Vertical first, then forward: [2, 3) always gives 2, [2, 4) gives 2 or 3.
        const int up = engine::Random::Shared().Range(2, 3);
        const int forward = engine::Random::Shared().Range(2, 4);
        body->AddForce({sideways, static_cast<float>(up), static_cast<float>(forward)},
                       engine::ForceMode::Impulse);
    }
    if (_trashSystem) bone.SetParent(_trashSystem.Get(), true);
    world().Destroy(bone, kThrownBoneSeconds);
}

// The zero test comes before SettleBody, so a second obstacle hit during a shrink does not lose
// the run. With 3 bones it still reads 3, SettleBody then completes the first shrink and sets 0,
// and the new tween ends at the length it starts from.
void DamageSettings::LoseScale() {
    if (boneCount == 0) {
        if (_pm) _pm->InitDeathSplash();
        if (_eb && _eb->followCam) _eb->followCam->ClearFollow();
        CallLose();
        return;
    }
    SettleBody();
    engine::Ref<DamageSettings> self(this);
    // Read after SettleBody, so this is a resting length and not one caught halfway. With a start
    // length of 1 and 3 bones it is 4, and the tween ends at 1.
    const float z = transform().localScale().z;
    engine::Tween::LocalScaleZ(gameObject(), z - static_cast<float>(boneCount),
                               kObstacleShrinkSeconds)
        .OnComplete([self] {
            if (self) self->boneCount = 0;
        });
}

void DamageSettings::LoseScalePoop() {
    if (boneCount < 1) return;
    SettleBody();
    // An earlier shrink that has just ended may have taken the last bone.
    if (boneCount < 1) return;
    engine::Ref<DamageSettings> self(this);
    const float z = transform().localScale().z;
    engine::Tween::LocalScaleZ(gameObject(), z - 1.0f, kPoopShrinkSeconds).OnComplete([self] {
        // Subtracts from the count as it stands when the tween ends, so a bone collected during
        // the shrink is kept: 3, then 4, then 3.
        if (self) self->boneCount = std::max(0, self->boneCount - 1);
    });
}

void DamageSettings::SettleBody() {
    engine::Tween::Complete(gameObject());
}

void DamageSettings::CallLose() {
    // State and count are set before Lose(), so whatever the event runs already finds the run lost
    // and no bones. The player is switched off only after that call returns.
    GameSettings::Instance()->state = CharacterState::Lose;
    boneCount = 0;
    engine::Audio::Play(world(), "lose");  // the sting, as a lost tower plays it
    Lose();
    if (_player) _player->SetActive(false);
}
