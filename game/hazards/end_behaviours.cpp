/*
 * Switches the scene over to the finish and plays out its result. EndPlayerMovement takes the bone
 * count once, picks a marker, duration and outcome from it, reports the finish and starts the
 * figure's rise. Win or Lose is raised only in the tween's completion, which also picks the
 * confetti.
 */
#include "game/hazards/end_behaviours.h"

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/particles/particle_system.h"
#include "engine/tween/tween.h"
#include "game/body/ui_settings.h"
#include "game/hazards/damage_settings.h"
#include "game/play_events.h"

void EndBehaviours::ActivateEndCam() {
    if (followCam) followCam->gameObject().SetActive(false);
    if (endCam) endCam->gameObject().SetActive(true);
}

void EndBehaviours::ActivateEndPlayer() {
    if (endPlayer) endPlayer->SetActive(true);
    if (_ui) _ui->HideDog();
}

void EndBehaviours::SwitchLighting() {
    if (onGameLight) onGameLight->SetActive(false);
    if (onEndLight) onEndLight->SetActive(true);
}

void EndBehaviours::LoseStopFollowCamera() {
    if (followCam) followCam->ClearFollow();
}

void EndBehaviours::EndPlayerMovement() {
    // The count is fixed here. The completion uses boneResult, so later changes to the live count
    // do not alter the outcome or the confetti.
    boneResult = _ds ? _ds->boneCount : 0;
    const auto points = static_cast<std::int32_t>(pointPositions.size());
    if (points == 0 || !endPlayer) {
        engine::Log::Error("game",
                           "EndBehaviours: the finish needs an end figure and at least one point");
        return;
    }
    enum class Outcome { WinLast, Lose, WinAt };
    std::int32_t target = 0;
    float seconds = 0.5f;
    Outcome outcome = Outcome::Lose;
    // Testing for P or more first keeps the marker index in range. With 5 markers, 7 bones give
    // marker 4, 3 bones give marker 3, and 0 bones keep the defaults: marker 0, 0.5 s, lose.
    if (boneResult >= points) {
        target = points - 1;
        seconds = 2.0f;
        outcome = Outcome::WinLast;
    } else if (boneResult > 0) {
        target = boneResult;
        seconds = 2.0f;
        outcome = Outcome::WinAt;
    }
    PlayEvent finish;
    finish.kind = PlayEvent::Kind::Finish;
    finish.bones = boneResult;
    finish.point = target;
    finish.points = points;
    // Reported before the marker is looked up, so a finish counts even when its marker entry is
    // empty. With no markers or no end figure the method has already returned and nothing is
    // reported.
    ReportPlay(finish);
    engine::GameObject* point = pointPositions[static_cast<std::size_t>(target)].Get();
    if (!point) {
        engine::Log::Error("game",
                           "EndBehaviours: point " + std::to_string(target) + " is missing");
        return;
    }
    engine::Ref<EndBehaviours> self(this);
    engine::Tween::PositionY(*endPlayer, point->transform().position().y, seconds)
        .OnComplete([self, outcome] {
            if (!self) return;
            switch (outcome) {
                case Outcome::Lose:
                    engine::Audio::Play("lose");
                    self->Lose();
                    break;
                case Outcome::WinLast:
                    engine::Audio::Play("win");
                    self->Win();
                    // The index is unsigned, so size() - 1 on an empty list would wrap to a huge
                    // number.
                    if (!self->_conffetis.empty())
                        self->Confetti(self->_conffetis.size() - 1, false);
                    break;
                case Outcome::WinAt:
                    engine::Audio::Play("win");
                    self->Win();
                    // This outcome needs at least one bone, so the index cannot go below 0: 3
                    // bones play entry 2.
                    self->Confetti(static_cast<std::size_t>(self->boneResult - 1), true);
                    break;
            }
        });
}

void EndBehaviours::Confetti(std::size_t index, bool play) {
    // An index past the end and an empty entry both become null and share one log message.
    engine::GameObject* confetti = index < _conffetis.size() ? _conffetis[index].Get() : nullptr;
    if (!confetti) {
        engine::Log::Error("game", "EndBehaviours: no confetti entry " + std::to_string(index));
        return;
    }
    confetti->SetActive(true);
    if (!play) return;
    if (auto* particles = confetti->GetComponent<engine::ParticleSystem>()) particles->Play();
}
