#pragma once
// GameSettings: the one shared record of where the dog is in its run (the character state)
// and which steering limits apply right now (the clamp state).
//
// It has no behaviour: the component that notices an event writes the new value, and every
// reader polls the field when it needs it (each frame, or at a contact). There is no change
// notification. Writers do not test the value they replace: the finish overwrites a loss,
// leaving a hand overwrites a tunnel wall's limits.
//
//   GameSettings::Instance()->state = CharacterState::Play;
//   if (GameSettings::Instance()->_clampState == ClampState::InTunnels) { ... }
//
// Nothing ever sets `state` back to Idle or resets the clamp state; a fresh round comes with
// a freshly loaded game scene, and with it a new GameSettings.

#include <cstdint>

#include "template/core/singleton.h"

/// Where the dog is in its run.
enum class CharacterState : std::int32_t {
    Idle = 0,  ///< waiting for the first press: no forward run, no rig follow
    Play = 1,  ///< running: forward run and rig follow are on
    Lose = 2,  ///< the run is lost: nothing moves; thrown bones and push-back are refused
    End = 3,   ///< the finish was reached: nothing moves forward, the rigs no longer follow
};

/// Which steering limits apply (x of the back rig, world units). Note the order of 4 and 5.
enum class ClampState : std::int32_t {
    OnRunning = 0,          ///< drag steering within [-5, 5]
    InTunnels = 1,          ///< no drag steering; the back rig stays where the tunnel put it
    OutTunnelLeft = 2,      ///< drag steering within [-5.3, -2.5]
    OutTunnelRight = 3,     ///< drag steering within [2.5, 5.3]
    OutTunnelBigRight = 4,  ///< drag steering within [-0.5, 5.3]
    OutTunnelBigLeft = 5,   ///< drag steering within [-5.3, 0.5]
    HandLeft = 6,           ///< no drag steering; both rigs held at x = 3.2
    HandRight = 7,          ///< no drag steering; both rigs held at x = -3.2
};

class GameSettings : public Quorrin::Utility::Singleton<GameSettings> {
public:
    GameSettings() { takesFrameSteps_ = false; }

    // --- Designer fields (a scene is expected to leave both at their zero values) -------

    CharacterState state = CharacterState::Idle;
    ClampState _clampState = ClampState::OnRunning;
};
