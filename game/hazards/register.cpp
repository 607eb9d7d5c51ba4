// Designer names of the hazards, the finish and the score.

#include "game/hazards/register.h"

#include "engine/data/registry.h"
#include "game/hazards/damage_settings.h"
#include "game/hazards/dog_feedback.h"
#include "game/hazards/end_behaviours.h"
#include "game/hazards/heart_bank.h"
#include "game/hazards/hit_feedback.h"
#include "game/hazards/interactions.h"
#include "game/hazards/particle_manager.h"
#include "game/hazards/pop_water.h"
#include "game/hazards/push_back.h"
#include "game/hazards/rise_ticker.h"
#include "game/hazards/score_system.h"
#include "game/hazards/tower_markers.h"
#include "game/ui/progress_bar.h"

// Binds a text name to each listed class, field and operation by taking its member pointer, so
// only public members can be listed here. The compiler checks the pointers but not the strings:
// renaming a C++ member leaves its designer name as typed, and data written with an old name no
// longer matches a changed string. A new designer field needs its own line here besides its
// declaration in the class.
void RegisterHazardsTypes(engine::data::TypeRegistry& r) {
    // ScoreSystem reaches squeezeParticle through ParticleManager::Instance() and skips the
    // squeeze effect when the field is empty.
    r.Component<ParticleManager>("ParticleManager")
        .Field("playerDeathSplash", &ParticleManager::playerDeathSplash)
        .Field("boneParticle", &ParticleManager::boneParticle)
        .Field("squeezeParticle", &ParticleManager::squeezeParticle)
        .Field("heartParticle", &ParticleManager::heartParticle)
        .Field("poopSplash", &ParticleManager::poopSplash)
        .Field("poopSplat", &ParticleManager::poopSplat)
        .Field("_player", &ParticleManager::_player)
        .Operation("InitDeathSplash", &ParticleManager::InitDeathSplash);

    r.Component<DamageSettings>("DamageSettings")
        .Field("boneCount", &DamageSettings::boneCount)
        .Field("_bone", &DamageSettings::_bone)
        .Field("_dogCollider", &DamageSettings::_dogCollider)
        .Field("_player", &DamageSettings::_player)
        .Field("_trashSystem", &DamageSettings::_trashSystem)
        .Field("_pm", &DamageSettings::_pm)
        .Field("_eb", &DamageSettings::_eb)
        .Operation("CollectBoneCount", &DamageSettings::CollectBoneCount)
        .Operation("SpawnBones", &DamageSettings::SpawnBones)
        .Operation("SpawnBoneLeft", &DamageSettings::SpawnBoneLeft)
        .Operation("SpawnBoneRight", &DamageSettings::SpawnBoneRight)
        .Operation("LoseScale", &DamageSettings::LoseScale)
        .Operation("LoseScalePoop", &DamageSettings::LoseScalePoop);

    // CollisionAdjust and EnableCollider are private and stay out of the list, so designer wiring
    // gets the collider's grace period only as part of PushPlayer.
    r.Component<PushBack>("PushBack")
        .Field("_pm", &PushBack::_pm)
        .Field("_ui", &PushBack::_ui)
        .Field("_an", &PushBack::_an)
        .Field("dogCollider", &PushBack::dogCollider)
        .Operation("PushPlayer", &PushBack::PushPlayer)
        .Operation("RedScreen", &PushBack::RedScreen)
        .Operation("DisableTranslate", &PushBack::DisableTranslate)
        .Operation("ActivateTranslate", &PushBack::ActivateTranslate);

    // The names EndBehaviours and pointPositions are also read straight from the Finish template's
    // JSON by ReadRunNumbers in level_grammar.cpp, which counts the entries to learn how many
    // markers the tower has. If this name and the data change together, that lookup has to change
    // too, or its count stays 0.
    r.Component<EndBehaviours>("EndBehaviours")
        .Field("endPlayer", &EndBehaviours::endPlayer)
        .Field("pointPositions", &EndBehaviours::pointPositions)
        .Field("_conffetis", &EndBehaviours::_conffetis)
        .Field("boneResult", &EndBehaviours::boneResult)
        .Field("onGameLight", &EndBehaviours::onGameLight)
        .Field("onEndLight", &EndBehaviours::onEndLight)
        .Field("followCam", &EndBehaviours::followCam)
        .Field("endCam", &EndBehaviours::endCam)
        .Field("_ds", &EndBehaviours::_ds)
        .Field("_ui", &EndBehaviours::_ui)
        .Operation("ActivateEndCam", &EndBehaviours::ActivateEndCam)
        .Operation("ActivateEndPlayer", &EndBehaviours::ActivateEndPlayer)
        .Operation("SwitchLighting", &EndBehaviours::SwitchLighting)
        .Operation("EndPlayerMovement", &EndBehaviours::EndPlayerMovement)
        .Operation("LoseStopFollowCamera", &EndBehaviours::LoseStopFollowCamera);

    r.Component<PopWater>("PopWater")
        .Field("waterParticle", &PopWater::waterParticle)
        .Operation("EnableWater", &PopWater::EnableWater)
        .Operation("DisableWater", &PopWater::DisableWater);

    // Lists fields and no operations, so wiring can set its references but finds no call to make
    // on it by name.
    r.Component<Interactions>("Interactions")
        .Field("_ds", &Interactions::_ds)
        .Field("_dp", &Interactions::_dp)
        .Field("_pb", &Interactions::_pb)
        .Field("_fb", &Interactions::_fb)
        .Field("_eb", &Interactions::_eb)
        .Field("_pm", &Interactions::_pm)
        .Field("_ps", &Interactions::_ps)
        .Field("_fx", &Interactions::_fx);

    // Registered by name alone, so data can attach it but not tune it: sound, volume, volumeStep
    // and tolerance keep the values set in code. It finds its figure and points through the
    // EndBehaviours on the same object and so needs no reference field.
    r.Component<RiseTicker>("RiseTicker");

    r.Component<DogFeedback>("DogFeedback")
        .Field("shake", &DogFeedback::shake)
        .Field("bump", &DogFeedback::bump)
        .Field("plusOne", &DogFeedback::plusOne)
        .Field("canvas", &DogFeedback::canvas)
        .Field("plusOneFrom", &DogFeedback::plusOneFrom);

    // _score and frameCounter are running state exposed as fields, so a value in the data is a
    // starting value: _score at 5 makes the first point read 6, and frameCounter at 3 brings the
    // first hand point after 2 physics steps instead of 5.
    r.Component<ScoreSystem>("ScoreSystem")
        .Field("heartUI", &ScoreSystem::heartUI)
        .Field("heartPosition", &ScoreSystem::heartPosition)
        .Field("heartImage", &ScoreSystem::heartImage)
        .Field("scoreText", &ScoreSystem::scoreText)
        .Field("_score", &ScoreSystem::_score)
        .Field("frameCounter", &ScoreSystem::frameCounter)
        .Field("_canvas", &ScoreSystem::_canvas)
        .Operation("AddScore", &ScoreSystem::AddScore);
    // The target is not a field but GemMovement's argument, which ScoreSystem::SpawnHeart passes
    // right after it makes the copy. The heart template must still carry this component, as
    // SpawnHeart looks it up on the copy before it starts the flight.
    r.Component<HeartMoveToUI>("HeartMoveToUI")
        .Operation("GemMovement", &HeartMoveToUI::GemMovement);

    // kLabelFill and kSmallestLabel are compile-time constants and cannot be listed. fontSize is
    // the upper bound of the fitted label size, and topMultiplier is read when the labels are
    // made, so changing it later leaves their text as it was.
    r.Component<TowerMarkers>("TowerMarkers")
        .Field("_eb", &TowerMarkers::_eb)
        .Field("litMaterial", &TowerMarkers::litMaterial)
        .Field("litPart", &TowerMarkers::litPart)
        .Field("labelParent", &TowerMarkers::labelParent)
        .Field("topMultiplier", &TowerMarkers::topMultiplier)
        .Field("numberOffset", &TowerMarkers::numberOffset)
        .Field("multiplierOffset", &TowerMarkers::multiplierOffset)
        .Field("fontSize", &TowerMarkers::fontSize)
        .Field("textColor", &TowerMarkers::textColor)
        .Field("litColor", &TowerMarkers::litColor)
        .Field("litScale", &TowerMarkers::litScale)
        .Operation("Light", &TowerMarkers::Light);

    r.Component<HeartBank>("HeartBank")
        .Field("score", &HeartBank::score)
        .Field("_eb", &HeartBank::_eb)
        .Field("_tower", &HeartBank::_tower)
        .Field("progress", &HeartBank::progress)
        .Field("bankName", &HeartBank::bankName)
        .Field("bestPrefix", &HeartBank::bestPrefix);

    r.Component<HitFeedback>("HitFeedback")
        .Field("_ds", &HitFeedback::_ds)
        .Field("_ui", &HitFeedback::_ui)
        .Field("follow", &HitFeedback::follow)
        .Field("cue", &HitFeedback::cue)
        .Field("cueLabel", &HitFeedback::cueLabel)
        .Field("leftText", &HitFeedback::leftText)
        .Field("rightText", &HitFeedback::rightText)
        .Field("cueOffset", &HitFeedback::cueOffset)
        .Field("edgeRoom", &HitFeedback::edgeRoom)
        .Field("dogHalfWidth", &HitFeedback::dogHalfWidth)
        .Field("flashColor", &HitFeedback::flashColor)
        .Field("flashSeconds", &HitFeedback::flashSeconds)
        .Field("flashCount", &HitFeedback::flashCount);
}
