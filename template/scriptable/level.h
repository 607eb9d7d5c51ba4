#pragma once
// Level: a data asset naming a level's scenery template and its sky material. Levels live
// in one folder of the content, each named by its number ("Levels/3").

#include <string>

#include "engine/core/asset.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/graphics/sky.h"

namespace Quorrin::Scriptable {

class Level : public engine::Asset {
public:
    engine::Ref<engine::GameObject> levelTemplate;  ///< a template object
    engine::Ref<engine::SkyMaterial> skybox;
    /// A designer's note of what the level brings that the ones before it did not (a new
    /// hazard, a set-piece); read by tools, not by the game. Optional.
    std::string introduces;

    /// Makes skybox the scene's sky (when set), then instantiates levelTemplate at its own
    /// placement without a parent and returns it; with no template it logs the warning
    /// "Couldn't find the level prefab <name>" and returns nullptr (the sky still changes).
    engine::GameObject* InitializeLevel();
};

}  // namespace Quorrin::Scriptable
