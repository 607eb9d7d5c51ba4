/*
 * Turns the dog's trigger contacts into points, flying hearts and hand reports. Entering a tunnel
 * or a bone scores at once, while a hand scores by counting physics steps in OnTriggerStay until
 * OnTriggerExit clears the count. Each point from a contact goes through AddScore and then
 * SpawnHeart, which projects the place to the screen and hands the heart copy to HeartMoveToUI to
 * fly and remove.
 */
#include "game/hazards/score_system.h"

#include <string>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "game/hazards/particle_manager.h"
#include "game/play_events.h"
#include "game/player/hand_behaviour.h"

namespace {
const glm::quat kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);

void ReportHand(PlayEvent::Kind kind, std::int32_t hearts) {
    PlayEvent e;
    e.kind = kind;
    e.hearts = hearts;
    ReportPlay(e);
}
}  // namespace

void ScoreSystem::AddScore() {
    ++_score;
    if (scoreText) scoreText->SetText(std::to_string(_score));
}

void ScoreSystem::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    if (object.CompareTag("Tunnel") || object.CompareTag("Bone")) {
        AddScore();
        SpawnHeart(object.transform().position());
    }
    if (object.CompareTag("Hand") && object.GetComponent<HandBehaviour>()) {
        // Carries the score at entry; the HandLeft report carries the score at exit, so the
        // difference is what was scored in between.
        ReportHand(PlayEvent::Kind::HandEntered, _score);
    }
}

void ScoreSystem::OnTriggerStay(engine::Collider& other) {
    engine::GameObject& object = other.gameObject();
    if (!object.CompareTag("Hand")) return;
    auto* hand = object.GetComponent<HandBehaviour>();
    if (!hand) return;
    ++frameCounter;
    const glm::vec3 at =
        hand->heartPos ? hand->heartPos->transform().position() : object.transform().position();
    if (frameCounter % 5 == 0) {
        AddScore();
        SpawnHeart(at);
    }
    // Falls on every second scoring step: 20 steps in a hand give 4 points and 2 squeeze effects.
    if (frameCounter % 10 == 0) {
        ParticleManager* pm = ParticleManager::Instance();
        if (pm && pm->squeezeParticle) {
            world().Destroy(world().Instantiate(*pm->squeezeParticle, at, kNoRotation), 1.0);
        }
    }
}

void ScoreSystem::OnTriggerExit(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Hand")) return;
    // Cleared for any object tagged Hand; the HandBehaviour test below only decides whether the
    // exit is reported.
    frameCounter = 0;
    if (other.gameObject().GetComponent<HandBehaviour>())
        ReportHand(PlayEvent::Kind::HandLeft, _score);
}

void ScoreSystem::SpawnHeart(const glm::vec3& worldPosition) {
    if (heartImage) {
        engine::CameraBrain* camera = engine::CameraBrain::Main(world());
        // Without a main camera the heart starts at the screen origin.
        const glm::vec3 screen = camera ? camera->WorldToScreen(worldPosition) : glm::vec3(0.0f);
        engine::GameObject* parent = _canvas ? &_canvas->gameObject() : nullptr;
        engine::GameObject& heart = world().Instantiate(*heartImage, screen, kNoRotation, parent);
        if (auto* mover = heart.GetComponent<HeartMoveToUI>()) {
            // With no heartPosition the heart is sent to its own starting point, so it stands
            // still for the flight time and is still destroyed at the end.
            mover->GemMovement(heartPosition ? heartPosition->transform().position() : screen);
        }
    }
    if (heartUI) {
        // The callback captures its own Ref, so the second half of the pulse is skipped if the
        // icon is gone by then.
        engine::Ref<engine::GameObject> icon(heartUI);
        engine::Tween::LocalScale(*heartUI, glm::vec3(0.55f), 0.25f).OnComplete([icon] {
            if (icon) engine::Tween::LocalScale(*icon, glm::vec3(0.45f), 0.25f);
        });
    }
}

void HeartMoveToUI::GemMovement(glm::vec3 screenPos) {
    // Tested on completion, since the heart may have been destroyed before its flight ends.
    engine::Ref<engine::GameObject> self(&gameObject());
    engine::Tween::Position(gameObject(), screenPos, 0.5f)
        .SetEase(engine::Ease::InSine)
        .OnComplete([self] {
            if (self) self->world().Destroy(*self);
        });
}
