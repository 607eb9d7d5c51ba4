/*
 * Pins both steering rigs to one side while the clamp state names a hand; the state is polled each
 * frame, so the hold ends once it changes.
 */
#include "game/player/touch_hand.h"

#include "game/player/game_settings.h"

namespace {
constexpr float kHandX = 3.2f;
}

void TouchHand::Update() {
    GameSettings* settings = GameSettings::Instance();
    if (!settings) return;
    if (settings->_clampState == ClampState::HandRight) {
        SetPositionRight();
    } else if (settings->_clampState == ClampState::HandLeft) {
        SetPositionLeft();
    }
}

void TouchHand::SetPositionLeft() {
    SetRigsX(kHandX);
}

void TouchHand::SetPositionRight() {
    SetRigsX(-kHandX);
}

void TouchHand::SetRigsX(float x) {
    for (engine::GameObject* rig : {_frontRig.Get(), _backRig.Get()}) {
        // A missing rig is skipped alone, so the other is still held.
        if (!rig) continue;
        glm::vec3 p = rig->transform().position();
        p.x = x;
        rig->transform().SetPosition(p);
    }
}
