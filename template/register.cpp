// The template library's designer-facing names: every registered field and operation below
// can be set or bound from content files. The order matters only in that a base comes
// before the classes that inherit from it.

#include "template/register.h"

#include "engine/data/registry.h"
#include "template/core/game_data.h"
#include "template/core/quor_mono.h"
#include "template/data/codecs.h"
#include "template/events/game_event.h"
#include "template/events/game_event_listener.h"
#include "template/events/mono_event_listener.h"
#include "template/events/relays.h"
#include "template/inputs/input_swerve.h"
#include "template/inputs/input_swipe.h"
#include "template/inputs/input_tap.h"
#include "template/managers/game_manager.h"
#include "template/managers/level_manager.h"
#include "template/scriptable/editor_data.h"
#include "template/scriptable/level.h"
#include "template/utility/level_text.h"
#include "template/utility/material_offsetter.h"
#include "template/utility/play_particle.h"
#include "template/utility/scene_switch.h"

namespace Quorrin {

using engine::data::TypeRegistry;

namespace {

// Pairs each enumerator with the spelling content files use for it. The two sides are independent:
// after renaming an enumerator only the right-hand side has to follow, while changing a string
// leaves content that uses the old spelling without a match. A new enumerator has no
// designer-facing name until a pair is added here.
void RegisterEnums(TypeRegistry& r) {
    r.Enum<VariableType>("VariableType", {{"Bool", VariableType::Bool},
                                          {"Float", VariableType::Float},
                                          {"Int", VariableType::Int},
                                          {"String", VariableType::String}});
    r.Enum<GameState>("GameState", {{"Start", GameState::Start},
                                    {"Play", GameState::Play},
                                    {"Win", GameState::Win},
                                    {"Lose", GameState::Lose}});
    r.Enum<EditorTypeSelection>("EditorTypeSelection", {{"Game", EditorTypeSelection::Game},
                                                        {"Video", EditorTypeSelection::Video}});
    using Listener = Utility::AllTemplateEventsListener;
    // The string keeps the underscore of Load_Complete, unlike the field ResponseLoadComplete and
    // the component OnLoadCompleteEvent, so the spellings are not interchangeable in content.
    r.Enum<Listener::EventEnum>("EventEnum", {{"Video", Listener::EventEnum::Video},
                                              {"Awake", Listener::EventEnum::Awake},
                                              {"Load", Listener::EventEnum::Load},
                                              {"Load_Complete", Listener::EventEnum::Load_Complete},
                                              {"Start", Listener::EventEnum::Start},
                                              {"Play", Listener::EventEnum::Play},
                                              {"Win", Listener::EventEnum::Win},
                                              {"Lose", Listener::EventEnum::Lose},
                                              {"End", Listener::EventEnum::End},
                                              {"Reset", Listener::EventEnum::Reset}});
}

// Each name is bound to a pointer to member, so renaming or removing a C++ member breaks the build
// here, whereas a mistyped string still compiles.
void RegisterData(TypeRegistry& r) {
    r.Asset<GameData>("GameData")
        .Field("gameState", &GameData::gameState)
        .Field("fileName", &GameData::fileName)
        .Field("saveData", &GameData::saveData)
        .Field("endDelay", &GameData::endDelay)
        .Operation("Save", &GameData::Save)
        .Operation("Load", &GameData::Load);
    r.Asset<Scriptable::EditorData>("EditorData")
        .Field("editorMode", &Scriptable::EditorData::editorMode);
    // The note in introduces is registered although the game does not read it, so that a level's
    // content can carry it for the tools. InitializeLevel returns the object it spawns, so
    // Operation takes methods with a result as well as void ones such as Raise.
    r.Asset<Scriptable::Level>("Level")
        .Field("levelTemplate", &Scriptable::Level::levelTemplate)
        .Field("skybox", &Scriptable::Level::skybox)
        .Field("introduces", &Scriptable::Level::introduces)
        .Operation("InitializeLevel", &Scriptable::Level::InitializeLevel);
}

// Holds the Inherits calls of this library, so the order of statements matters here: GameEvent has
// to precede GameEventGeneric, and QuorMonoEvent the eight relays that build on it.
void RegisterEvents(TypeRegistry& r) {
    // The cast picks the Raise that takes no argument, because a bare member pointer to an
    // overloaded method does not tell the compiler which one is meant.
    r.Asset<GameEvent>("GameEvent")
        .Field("Methods", &GameEvent::Methods)
        .Operation("Raise", static_cast<void (GameEvent::*)()>(&GameEvent::Raise))
        .Operation("Reset", &GameEvent::Reset);
    // The overload with a TVariable gets the name RaiseWith, since Raise already names the version
    // without an argument on the base. Content thus chooses between them by name, not by argument.
    r.Asset<GameEventGeneric>("GameEventGeneric")
        .Inherits<GameEvent>()
        .Field("GenericMethod", &GameEventGeneric::GenericMethod)
        .Operation("RaiseWith",
                   static_cast<void (GameEventGeneric::*)(TVariable)>(&GameEventGeneric::Raise));
    // Both responses are separate fields, so a designer can fill either one. OnEventRaised is also
    // an operation, which lets content trigger the listener directly by name.
    r.Component<Utility::GameEventListener>("GameEventListener")
        .Field("Event", &Utility::GameEventListener::Event)
        .Field("Response", &Utility::GameEventListener::Response)
        .Field("ResponseGeneric", &Utility::GameEventListener::ResponseGeneric)
        .Operation("OnEventRaised", &Utility::GameEventListener::OnEventRaised);

    // Response is registered once, on the base; the eight relays below get it through Inherits and
    // so add no fields of their own.
    r.Component<QuorMonoEvent>("QuorMonoEvent").Field("Response", &QuorMonoEvent::Response);
    r.Component<EventUtilities::OnAwakeEvent>("OnAwakeEvent").Inherits<QuorMonoEvent>();
    r.Component<EventUtilities::OnStartEvent>("OnStartEvent").Inherits<QuorMonoEvent>();
    r.Component<EventUtilities::OnPlayEvent>("OnPlayEvent").Inherits<QuorMonoEvent>();
    r.Component<EventUtilities::OnWinEvent>("OnWinEvent").Inherits<QuorMonoEvent>();
    r.Component<EventUtilities::OnLoseEvent>("OnLoseEvent").Inherits<QuorMonoEvent>();
    r.Component<EventUtilities::OnEndEvent>("OnEndEvent").Inherits<QuorMonoEvent>();
    r.Component<EventUtilities::OnResetEvent>("OnResetEvent").Inherits<QuorMonoEvent>();
    r.Component<EventUtilities::OnVideoEvent>("OnVideoEvent").Inherits<QuorMonoEvent>();
    // The two load relays do not inherit from QuorMonoEvent here but register a Response of their
    // own. A field added to the base registration therefore does not reach them and has to be
    // repeated in both.
    r.Component<EventUtilities::OnLoadEvent>("OnLoadEvent")
        .Field("Response", &EventUtilities::OnLoadEvent::Response);
    r.Component<EventUtilities::OnLoadCompleteEvent>("OnLoadCompleteEvent")
        .Field("Response", &EventUtilities::OnLoadCompleteEvent::Response);

    using All = Utility::AllTemplateEventsListener;
    // The ten Response fields match the ten EventEnum names one to one. A new event needs its
    // enumerator pair in RegisterEnums and its Response field here, or designers can select it
    // without being able to fill in its response.
    r.Component<All>("AllTemplateEventsListener")
        .Field("eventEnum", &All::eventEnum)
        .Field("eventListeners", &All::eventListeners)
        .Field("ResponseVideo", &All::ResponseVideo)
        .Field("ResponseAwake", &All::ResponseAwake)
        .Field("ResponseLoad", &All::ResponseLoad)
        .Field("ResponseLoadComplete", &All::ResponseLoadComplete)
        .Field("ResponseStart", &All::ResponseStart)
        .Field("ResponsePlay", &All::ResponsePlay)
        .Field("ResponseWin", &All::ResponseWin)
        .Field("ResponseLose", &All::ResponseLose)
        .Field("ResponseEnd", &All::ResponseEnd)
        .Field("ResponseReset", &All::ResponseReset);
}

void RegisterManagers(TypeRegistry& r) {
    using Managers::GameManager;
    // The ten On fields cover the same ten moments as EventEnum. Just four methods are operations,
    // so these are the ways content can drive the manager by name.
    r.Component<GameManager>("GameManager")
        .Field("gameData", &GameManager::gameData)
        .Field("editorData", &GameManager::editorData)
        .Field("OnVideo", &GameManager::OnVideo)
        .Field("OnAwake", &GameManager::OnAwake)
        .Field("OnLoad", &GameManager::OnLoad)
        .Field("OnLoadComplete", &GameManager::OnLoadComplete)
        .Field("OnStart", &GameManager::OnStart)
        .Field("OnPlay", &GameManager::OnPlay)
        .Field("OnWin", &GameManager::OnWin)
        .Field("OnLose", &GameManager::OnLose)
        .Field("OnEnd", &GameManager::OnEnd)
        .Field("OnReset", &GameManager::OnReset)
        .Operation("PlayGame", &GameManager::PlayGame)
        .Operation("WinListener", &GameManager::WinListener)
        .Operation("LoseListener", &GameManager::LoseListener)
        .Operation("ResetGame", &GameManager::ResetGame);

    using Managers::LevelManager;
    // Registered names leave out the C++ namespace: Managers::LevelManager is plain LevelManager
    // in content. Class names therefore have to stay distinct across namespaces, or two types
    // would claim the same string.
    r.Component<LevelManager>("LevelManager")
        .Field("playerData", &LevelManager::playerData)
        .Field("levelFolderPath", &LevelManager::levelFolderPath)
        .Field("levelCount", &LevelManager::levelCount)
        .Field("spawnLevels", &LevelManager::spawnLevels)
        .Operation("GetLevelWithIndex", &LevelManager::GetLevelWithIndex)
        .Operation("UnloadLevelObject", &LevelManager::UnloadLevelObject)
        .Operation("TryGetLevelCount", &LevelManager::TryGetLevelCount);
}

void RegisterInputs(TypeRegistry& r) {
    using namespace Quorrin::Inputs;
    // Swipe is registered as a Struct, neither an asset nor a component, and has no operations: to
    // content it is a plain value.
    r.Struct<Swipe>("Swipe")
        .Field("swipeName", &Swipe::swipeName)
        .Field("displayColor", &Swipe::displayColor);
    // The three input assets offer the same pair, Execute and OnReset, but share no registered
    // base, so each one lists both itself. A further input type has to do the same.
    r.Asset<InputSwerve>("InputSwerve")
        .Field("stableStartPosition", &InputSwerve::stableStartPosition)
        .Field("lowerValuesForScreenSize", &InputSwerve::lowerValuesForScreenSize)
        .Field("sensitivity", &InputSwerve::sensitivity)
        .Operation("Execute", &InputSwerve::Execute)
        .Operation("OnReset", &InputSwerve::OnReset);
    // The strings copy the member spelling exactly, including the capital in InitializeIfOverGap
    // and the leading underscore in _radius. Tidying a string here would mean changing the content
    // that sets it.
    r.Asset<InputSwipe>("InputSwipe")
        .Field("InitializeIfOverGap", &InputSwipe::InitializeIfOverGap)
        .Field("addedRotation", &InputSwipe::addedRotation)
        .Field("minInputGap", &InputSwipe::minInputGap)
        .Field("maxInputGap", &InputSwipe::maxInputGap)
        .Field("thickness", &InputSwipe::thickness)
        .Field("_radius", &InputSwipe::_radius)
        .Field("swipes", &InputSwipe::swipes)
        .Operation("Execute", &InputSwipe::Execute)
        .Operation("OnReset", &InputSwipe::OnReset);
    r.Asset<InputTap>("InputTap")
        .Field("isHold", &InputTap::isHold)
        .Field("initializeOnUp", &InputTap::initializeOnUp)
        .Operation("Execute", &InputTap::Execute)
        .Operation("OnReset", &InputTap::OnReset);
}

void RegisterUtilities(TypeRegistry& r) {
    // The two delays add up: with startDelay 1 and the default destroyDelay 3, the instance
    // appears 1 second after Play and is destroyed 4 seconds after it. The routine behind Play is
    // private and is not registered.
    r.Component<PlayParticle>("PlayParticle")
        .Field("particleFX", &PlayParticle::particleFX)
        .Field("startDelay", &PlayParticle::startDelay)
        .Field("destroyDelay", &PlayParticle::destroyDelay)
        .Field("useTransformRotation", &PlayParticle::useTransformRotation)
        .Field("spawnedTransform", &PlayParticle::spawnedTransform)
        .Field("spawnedRotation", &PlayParticle::spawnedRotation)
        .Operation("Play", &PlayParticle::Play);
    // Only the designer's settings are listed. The material references and the saved start offset
    // are private run-time state that Start fills in, so content cannot set them.
    r.Component<Utility::MaterialOffsetter>("MaterialOffsetter")
        .Field("createInstance", &Utility::MaterialOffsetter::createInstance)
        .Field("offset", &Utility::MaterialOffsetter::offset);
    r.Component<Utility::LevelText>("LevelText")
        .Field("prefix", &Utility::LevelText::prefix)
        .Field("suffix", &Utility::LevelText::suffix);
    // Having no fields, this component is useful to content only through its operation, for
    // example as the target of a button or event response.
    r.Component<GoToGameScene>("GoToGameScene")
        .Operation("LoadGameScene", &GoToGameScene::LoadGameScene);
    // A bare registration with no fields or operations is enough for a marker: it makes the name
    // available so that content can put the component on an object.
    r.Component<DestroyOnExit>("DestroyOnExit");
}

}  // namespace

// The six groups could run in another order, because every base is registered in the same function
// as the classes that inherit from it. A base placed in one group and inherited in another would
// make the order of these calls matter.
void RegisterTemplateTypes(TypeRegistry& registry) {
    RegisterEnums(registry);
    RegisterData(registry);
    RegisterEvents(registry);
    RegisterManagers(registry);
    RegisterInputs(registry);
    RegisterUtilities(registry);
}

}  // namespace Quorrin
