#pragma once
// PlayerSwerve: turns the player's sideways drag into the sideways position of the dog.
//
// The dog has two rig objects. The back rig follows the finger directly; the forward rig
// chases the back rig with a speed of its own, overshoots and swings back, so the long body
// bends and wobbles behind the finger. Only the rigs' world x is ever changed here.
//
// One per-frame step, in this order:
//
// A. Rig follow, only while the character state is Play:
//    1. ManageLerpSpeed. With d = _firstPos.x - _startPos.x (both from earlier frames):
//       - kick, when |d| > 100 pixels (strictly): lerpSpeed = LerpValue() (lerpValue towards
//         the back rig), the anchor _firstPos jumps to _startPos, lerpDecreaseValue = 100,
//         clampValue = 15;
//       - otherwise the forward rig accelerates towards the back rig by lerpDecreaseValue per
//         second; in a frame in which its speed still points away from the back rig, decay:
//         lerpDecreaseValue -= 100 × dt and clampValue -= 40 × dt (neither stops at 0).
//    2. SpeedClamp: lerpSpeed above clampValue becomes clampValue; then, below -clampValue,
//       -clampValue. Two tests in turn: once clampValue is negative every speed becomes
//       -clampValue.
//    3. ForwardRigFollow: rigs apart and lerpDecreaseValue > 0: the forward rig moves by
//       lerpSpeed × dt along its own right axis. Rigs apart and lerpDecreaseValue <= 0: it
//       glides, x = interpolate(fwd.x, back.x, 2 × dt). Rigs at exactly the same x:
//       clampValue = 10 and lerpDecreaseValue = 100, and nothing moves.
//    4. The back rig's x is limited to [-5, 5].
//
// B. Drag input and lane limits, in every character state, by the clamp state:
//      OnRunning            SwerveInput, then x in [-5, 5]
//      OutTunnelLeft        SwerveInput, then x in [-5.3, -2.5]
//      OutTunnelRight       SwerveInput, then x in [2.5, 5.3]
//      OutTunnelBigRight    SwerveInput, then x in [-0.5, 5.3]
//      OutTunnelBigLeft     SwerveInput, then x in [-5.3, 0.5]
//      InTunnels, HandLeft, HandRight   nothing (the tunnel or the hand holds the rigs)
//    The side exits reach 5.3 on the outer side; in Play the next frame's step A.4 brings
//    such a back rig back to 5 before that frame's drag input.
//
// SwerveInput: the frame the pointer goes down, _startPos and _firstPos take its position.
// While it is held (that frame included): _deltaPos = pointer - _startPos; the back rig goes
// the fraction min(1, dt × _swerveSmoothness) of the way to back.x + _swerveSpeed ×
// _deltaPos.x / screen width; _startPos = pointer. The drag is measured frame to frame in
// logical pixels (the screen is 1080 wide), so the back rig moves with the finger's motion;
// the part of a frame's drag that smoothing does not apply is dropped, not carried over.
//
// frameRateIndependent (off unless the designer sets it) mends a fault of that rule: since the
// part of a frame's drag that smoothing leaves is dropped, a frame twice as long moves the dog
// twice as far for the same finger motion, so the same thumb steers differently at 30 and 60
// frames per second. With it on, each drag frame applies the fixed fraction
// min(1, _swerveSmoothness / 60), the rule's own value at 1/60 s, whatever the frame time: the
// back rig travels the same distance for the same finger motion at any frame rate. The forward
// rig's chase is unchanged.
//
// Neither the drag anchor nor _startPos is updated in InTunnels or the hand states, so
// leaving a tunnel with the finger still down makes the first drag frame span the whole
// motion made inside (leaving a hand resets _startPos from outside).
//
// A missing rig skips the whole step. The step allocates nothing.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

class PlayerSwerve : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// The pointer position stored by the last drag frame (or the press), logical pixels.
    glm::vec2 _startPos{0.0f};
    /// This frame's drag, pointer minus _startPos; recomputed before each use.
    glm::vec2 _deltaPos{0.0f};
    /// World units of back-rig travel per full screen width of drag, before smoothing.
    float _swerveSpeed = 0.0f;
    /// Per second: each drag frame applies the fraction min(1, dt × this) of the drag.
    float _swerveSmoothness = 0.0f;
    /// Each drag frame applies min(1, _swerveSmoothness / 60) instead, at any frame time.
    bool frameRateIndependent = false;
    /// Speed cap of the forward rig, units per second.
    float clampValue = 10.0f;
    /// Sideways speed of the forward rig, units per second (positive: towards +x).
    float lerpSpeed = 0.0f;
    /// The speed a kick gives the forward rig, units per second.
    float lerpValue = 0.0f;
    /// Acceleration of the forward rig towards the back rig, units per second squared; once
    /// it is not positive the chase gives way to gliding.
    float lerpDecreaseValue = 0.0f;
    /// The rig the drag moves.
    engine::Ref<engine::GameObject> backRig;
    /// The rig that chases it.
    engine::Ref<engine::GameObject> forwardRig;

    /// The drag anchor, logical pixels: where the press began, moved to the pointer at each
    /// kick. Not a designer field.
    [[nodiscard]] glm::vec2 firstPos() const { return _firstPos; }

protected:
    void Update() override;

private:
    void ManageLerpSpeed(engine::GameObject& back, engine::GameObject& fwd, float dt);
    void SpeedClamp();
    void ForwardRigFollow(engine::GameObject& back, engine::GameObject& fwd, float dt);
    /// +lerpValue when the forward rig is left of the back rig, -lerpValue when right of it,
    /// 0 when they line up: a kick always points at the back rig.
    [[nodiscard]] float LerpValue(engine::GameObject& back, engine::GameObject& fwd) const;

    void SwerveInput(engine::GameObject& back, float dt);
    void SwerveClamp(engine::GameObject& back);
    void OutTunnelLeft(engine::GameObject& back);
    void OutTunnelRight(engine::GameObject& back);
    void OutTunnelBigRight(engine::GameObject& back);
    void OutTunnelBigLeft(engine::GameObject& back);

    glm::vec2 _firstPos{0.0f};
};
