// Designer names of the player-control classes: every field below can be set from content
// files, every operation bound from a response list. PlayerSwerve's drag anchor is run-time
// state only and is not listed.

#include "game/player/register.h"

#include "engine/data/registry.h"
#include "game/player/animations.h"
#include "game/player/game_settings.h"
#include "game/player/player_movement.h"
#include "game/player/player_swerve.h"

// Ties each content name to a member pointer or enumerator. Renaming the C++ member alone keeps
// content working; changing the string breaks the content that uses it.
void RegisterPlayerTypes(engine::data::TypeRegistry& r) {
    // A state added to CharacterState needs its own pair here before content can name it.
    r.Enum<CharacterState>("CharacterState", {{"Idle", CharacterState::Idle},
                                              {"Play", CharacterState::Play},
                                              {"Lose", CharacterState::Lose},
                                              {"End", CharacterState::End}});
    // Pairs go by enumerator, not by position in this list, so the swapped order of the two Big
    // exits has no effect on what a name means.
    r.Enum<ClampState>("ClampState", {{"OnRunning", ClampState::OnRunning},
                                      {"InTunnels", ClampState::InTunnels},
                                      {"OutTunnelLeft", ClampState::OutTunnelLeft},
                                      {"OutTunnelRight", ClampState::OutTunnelRight},
                                      {"OutTunnelBigRight", ClampState::OutTunnelBigRight},
                                      {"OutTunnelBigLeft", ClampState::OutTunnelBigLeft},
                                      {"HandLeft", ClampState::HandLeft},
                                      {"HandRight", ClampState::HandRight}});

    // These are the live state, so a value from content is where the run begins: starting in Play
    // skips PlayerMovement's Idle step, and with it the call that starts the run animation.
    r.Component<GameSettings>("GameSettings")
        .Field("state", &GameSettings::state)
        .Field("_clampState", &GameSettings::_clampState);

    r.Component<Animations>("Animations")
        .Field("backLeg", &Animations::backLeg)
        .Field("frontLeg", &Animations::frontLeg)
        .Operation("RunAnimation", &Animations::RunAnimation)
        .Operation("IdleAnimation", &Animations::IdleAnimation);

    // The class defaults are speed 0 and isTranslating false, and either one keeps the dog
    // standing in Play, so content has to set both.
    r.Component<PlayerMovement>("PlayerMovement")
        .Field("_moveSpeed", &PlayerMovement::_moveSpeed)
        .Field("isTranslating", &PlayerMovement::isTranslating)
        .Field("_an", &PlayerMovement::_an);

    // A _swerveSpeed or _swerveSmoothness left at 0 makes drags move nothing. With
    // lerpDecreaseValue at its default 0, the forward rig glides until a kick or an exact line-up
    // sets it to 100.
    r.Component<PlayerSwerve>("PlayerSwerve")
        .Field("_startPos", &PlayerSwerve::_startPos)
        .Field("_deltaPos", &PlayerSwerve::_deltaPos)
        .Field("_swerveSpeed", &PlayerSwerve::_swerveSpeed)
        .Field("_swerveSmoothness", &PlayerSwerve::_swerveSmoothness)
        .Field("frameRateIndependent", &PlayerSwerve::frameRateIndependent)
        .Field("clampValue", &PlayerSwerve::clampValue)
        .Field("lerpSpeed", &PlayerSwerve::lerpSpeed)
        .Field("lerpValue", &PlayerSwerve::lerpValue)
        .Field("lerpDecreaseValue", &PlayerSwerve::lerpDecreaseValue)
        .Field("backRig", &PlayerSwerve::backRig)
        .Field("forwardRig", &PlayerSwerve::forwardRig);
}
