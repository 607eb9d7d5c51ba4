#pragma once
// LevelManager: turns the stored level number into a level to load. Bound by the scene to
// the OnLoad payload: GetLevelWithIndex loads "<levelFolderPath>/<n>", or, once the stored
// number has passed levelCount, a level drawn at random from 1 to levelCount.

#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "template/core/game_data.h"
#include "template/core/singleton.h"
#include "template/core/tvariable.h"
#include "template/scriptable/level.h"

namespace Quorrin::Managers {

class LevelManager : public Quorrin::Utility::Singleton<LevelManager> {
public:
    LevelManager() { takesFrameSteps_ = false; }

    engine::Ref<GameData> playerData;  ///< not read at run time
    std::int32_t levelCount = 0;
    bool spawnLevels = false;

    /// The folder with one "/" appended.
    [[nodiscard]] std::string LevelFolderPath() const { return levelFolderPath + "/"; }
    void SetLevelFolderPath(const std::string& path) { levelFolderPath = path; }
    /// The folder as a path inside the project's source assets; not read at run time.
    [[nodiscard]] std::string GetFullLevelFolderPath() const {
        return "Assets/_GameAssets/Levels/Resources/" + levelFolderPath;
    }
    /// Sets levelCount to the number of Level assets in the folder (a design-time tool).
    void TryGetLevelCount();

    /// Appends the "/" to the folder path, once, at the end of the creation frame.
    void LateAwake() override;

    /// Loads the level for the number in an Int variable (throws engine::InvalidCastException
    /// for any other type). Nothing happens while spawnLevels is false.
    void GetLevelWithIndex(TVariable _value);
    /// Instantiates the level; a missing one logs the warning "Level couldn't loaded: ".
    void LoadLevel(Quorrin::Scriptable::Level* level);
    /// Destroys the object of the level loaded last (if it is still there).
    void UnloadLevelObject();
    /// The object of the level loaded last, or nullptr (none loaded, or destroyed since).
    [[nodiscard]] engine::GameObject* CreatedLevelObject() const {
        engine::GameObject* level = createdLevelObject.Get();
        return level && !level->IsDestroyed() ? level : nullptr;
    }

    /// Called after every level instantiation in `world` (the program's trace uses it). The
    /// observer belongs to the world; an empty function removes it.
    using LevelObserver = std::function<void(const Quorrin::Scriptable::Level&)>;
    static void SetLevelObserver(engine::World& world, LevelObserver observer);

    // Designer-set.
    std::string levelFolderPath;

private:
    engine::Ref<engine::GameObject> createdLevelObject;
};

}  // namespace Quorrin::Managers
