/*
 * In Play the forward rig first chases the back rig; only then, where the clamp state allows it,
 * does the drag move the back rig and a lane limit pull it in. So the chase aims at where the back
 * rig stood before this frame's drag. The two halves meet in _startPos and _firstPos, which the
 * drag writes and the next frame's chase reads: their distance is the drag since the anchor, and a
 * long enough one kicks the forward rig. Without both rigs and a GameSettings nothing runs.
 */
#include "game/player/player_swerve.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.h"
#include "game/player/game_settings.h"

namespace {

// The rigs are read afresh at every use: a step that moves one sees the new place at once.
float X(const engine::GameObject& o) {
    return o.transform().position().x;
}

void SetX(engine::GameObject& o, float x) {
    engine::Transform& t = o.transform();
    glm::vec3 p = t.position();
    if (p.x == x) return;  // a rig already in place keeps its y and z untouched
    p.x = x;
    t.SetPosition(p);
}

// a + (b - a) × t with t limited to [0, 1].
float Interpolate(float a, float b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * t;
}

float Limit(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

}  // namespace

void PlayerSwerve::Update() {
    engine::GameObject* back = backRig.Get();
    engine::GameObject* fwd = forwardRig.Get();
    GameSettings* settings = GameSettings::Instance();
    if (!back || !fwd || !settings) return;
    const float dt = world().deltaTime();

    if (settings->state == CharacterState::Play) {
        ManageLerpSpeed(*back, *fwd, dt);
        SpeedClamp();
        ForwardRigFollow(*back, *fwd, dt);
        SwerveClamp(*back);
    }

    switch (settings->_clampState) {
        case ClampState::OnRunning:
            SwerveInput(*back, dt);
            SwerveClamp(*back);
            break;
        case ClampState::OutTunnelLeft:
            SwerveInput(*back, dt);
            OutTunnelLeft(*back);
            break;
        case ClampState::OutTunnelRight:
            SwerveInput(*back, dt);
            OutTunnelRight(*back);
            break;
        case ClampState::OutTunnelBigRight:
            SwerveInput(*back, dt);
            OutTunnelBigRight(*back);
            break;
        case ClampState::OutTunnelBigLeft:
            SwerveInput(*back, dt);
            OutTunnelBigLeft(*back);
            break;
        case ClampState::InTunnels:
        case ClampState::HandLeft:
        case ClampState::HandRight:
            break;
    }
}

void PlayerSwerve::ManageLerpSpeed(engine::GameObject& back, engine::GameObject& fwd, float dt) {
    // An anchor at 300 and a last drag position of 420 give d = -120, so a kick; the anchor then
    // sits at 420 and the next kick needs more than 100 pixels from there.
    const float d = _firstPos.x - _startPos.x;
    if (d > 100.0f || d < -100.0f) {
        lerpSpeed = LerpValue(back, fwd);
        _firstPos = _startPos;
        lerpDecreaseValue = 100.0f;
        clampValue = 15.0f;
        return;
    }
    // With the forward rig left of the back rig, lerpSpeed -6, lerpDecreaseValue 100 and dt 0.02,
    // the speed becomes -4: still leftward, so the pull drops to 98 and the cap by 0.8.
    bool movingAway = false;
    if (X(fwd) < X(back)) {
        lerpSpeed += lerpDecreaseValue * dt;
        movingAway = lerpSpeed < 0.0f;
    } else if (X(fwd) > X(back)) {
        lerpSpeed -= lerpDecreaseValue * dt;
        movingAway = lerpSpeed > 0.0f;
    }
    if (movingAway) {
        // Damps the swing: every frame spent moving away shrinks the pull and the cap.
        lerpDecreaseValue -= 100.0f * dt;
        clampValue -= 40.0f * dt;
    }
}

void PlayerSwerve::SpeedClamp() {
    // At clampValue -1 a speed of 5 becomes -1 here and 1 on the next line, so the order of the
    // two tests decides the sign.
    if (lerpSpeed > clampValue) lerpSpeed = clampValue;
    if (lerpSpeed < -clampValue) lerpSpeed = -clampValue;
}

void PlayerSwerve::ForwardRigFollow(engine::GameObject& back, engine::GameObject& fwd, float dt) {
    if (X(fwd) != X(back)) {
        if (lerpDecreaseValue > 0.0f) {
            engine::Transform& t = fwd.transform();
            t.SetPosition(t.position() + t.rotation() * glm::vec3(lerpSpeed * dt, 0.0f, 0.0f));
        } else {
            // Closes 4% of the gap at dt 0.02 and cannot overshoot, because Interpolate stops the
            // fraction at 1.
            SetX(fwd, Interpolate(X(fwd), X(back), 2.0f * dt));
        }
        return;
    }
    clampValue = 10.0f;
    lerpDecreaseValue = 100.0f;
}

float PlayerSwerve::LerpValue(engine::GameObject& back, engine::GameObject& fwd) const {
    if (X(fwd) > X(back)) return -lerpValue;
    if (X(fwd) < X(back)) return lerpValue;
    return 0.0f;
}

void PlayerSwerve::SwerveInput(engine::GameObject& back, float dt) {
    const engine::PointerState& pointer = world().pointer();
    // Both points start at the press, so its first frame has no drag and an anchor distance of 0:
    // a press alone neither drags the rig nor kicks.
    if (pointer.down) {
        _startPos = pointer.position;
        _firstPos = pointer.position;
    }
    if (!pointer.held) return;
    _deltaPos = pointer.position - _startPos;
    // With _swerveSpeed 10, a drag of 108 pixels on a 1080 wide screen puts the target 1 unit
    // away; _swerveSmoothness 30 at dt 0.02 then applies 0.6 of it.
    const float target = X(back) + _swerveSpeed * (_deltaPos.x / world().screenSize().x);
    const float fraction =
        frameRateIndependent ? _swerveSmoothness / 60.0f : dt * _swerveSmoothness;
    SetX(back, Interpolate(X(back), target, fraction));
    _startPos = pointer.position;
}

void PlayerSwerve::SwerveClamp(engine::GameObject& back) {
    SetX(back, Limit(X(back), -5.0f, 5.0f));
}

void PlayerSwerve::OutTunnelLeft(engine::GameObject& back) {
    SetX(back, Limit(X(back), -5.3f, -2.5f));
}

void PlayerSwerve::OutTunnelRight(engine::GameObject& back) {
    SetX(back, Limit(X(back), 2.5f, 5.3f));
}

void PlayerSwerve::OutTunnelBigRight(engine::GameObject& back) {
    SetX(back, Limit(X(back), -0.5f, 5.3f));
}

void PlayerSwerve::OutTunnelBigLeft(engine::GameObject& back) {
    SetX(back, Limit(X(back), -5.3f, 0.5f));
}
