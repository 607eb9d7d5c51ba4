/*
 * Builds an asset path from a level number, instantiates the asset found there and remembers the
 * object for a later unload. LateAwake must run before levels are looked up by number, since it
 * supplies the slash between folder and number. Loading does not destroy the previous level; it
 * only replaces the remembered object, so unload first if the old one must go.
 */
#include "template/managers/level_manager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/content.h"

namespace Quorrin::Managers {

using Quorrin::Scriptable::Level;

namespace {
// The level observer of a world.
struct LevelObserverOf {
    LevelManager::LevelObserver observer;
};
}  // namespace

void LevelManager::SetLevelObserver(engine::World& world, LevelObserver observer) {
    world.Context<LevelObserverOf>().observer = std::move(observer);
}

void LevelManager::TryGetLevelCount() {
    levelCount =
        static_cast<std::int32_t>(engine::Resources::LoadAll<Level>(LevelFolderPath()).size());
}

void LevelManager::LateAwake() {
    // Must run once only: "Levels" becomes "Levels/", and a second pass would double the slash.
    levelFolderPath = LevelFolderPath();
}

void LevelManager::GetLevelWithIndex(TVariable _value) {
    if (!spawnLevels) return;
    std::int32_t n = AsInt(_value.Value());
    // With levelCount 5, a stored 5 loads level 5, while 6 draws from 1 to 5.
    if (n > levelCount) {
        if (levelCount < 1) {
            // An empty range has nothing to draw from; load nothing rather than a bogus level.
            engine::Log::Warning("levels", "There are no levels to choose from (levelCount is " +
                                               std::to_string(levelCount) + ")");
            return;
        }
        n = engine::Random::Shared().Range(1, levelCount + 1);
    }
    LoadLevel(engine::Resources::Find<Level>(levelFolderPath + std::to_string(n)));
}

void LevelManager::LoadLevel(Level* level) {
    if (!level) {
        engine::Log::Warning("levels", "Level couldn't loaded: ");
        return;
    }
    createdLevelObject = engine::Ref<engine::GameObject>(level->InitializeLevel());
    const LevelObserverOf* of = world().FindContext<LevelObserverOf>();
    // The observer is called only after an object was really created.
    if (createdLevelObject && of && of->observer) of->observer(*level);
}

void LevelManager::UnloadLevelObject() {
    if (engine::GameObject* level = createdLevelObject.Get()) world().Destroy(*level);
}

}  // namespace Quorrin::Managers
