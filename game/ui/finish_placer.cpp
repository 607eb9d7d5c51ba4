/*
 * Moves the finish rig from its parked place to the level's marker, or back home when a reporting
 * attempt fails first. OnLoad tries silently because OnLoadComplete tries again and reports. All
 * attempts go through Place, and parked_ tells Fail whether the rig still has to be brought back.
 */
#include "game/ui/finish_placer.h"

#include "engine/core/log.h"
#include "template/managers/level_manager.h"

namespace {

engine::GameObject* FindDescendant(const engine::GameObject& root, const std::string& name) {
    for (const auto& child : root.children()) {
        // Skips the whole subtree too, so a marker under a destroyed object is not found.
        if (child->IsDestroyed()) continue;
        if (child->name() == name) return child.get();
        if (engine::GameObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

void FinishPlacer::Awake() {
    if (!finishRig) return;
    home_ = finishRig->transform().position();
    // home_ is saved first because this overwrites the position: a rig at z = 120 waits at z =
    // 10120 with the default distance.
    finishRig->transform().SetPosition(home_ + glm::vec3(0.0f, 0.0f, parkDistance));
    parked_ = true;
}

void FinishPlacer::OnLoad(TVariable) {
    Place(false);
}

void FinishPlacer::OnLoadComplete(TVariable) {
    Place(true);
}

bool FinishPlacer::PlaceFinish() {
    return Place(true);
}

bool FinishPlacer::Place(bool report) {
    if (!finishRig) {
        if (report) engine::Log::Warning("level", "The finish placer has no finish rig to place");
        return false;
    }
    auto* levels = Quorrin::Managers::LevelManager::Instance();
    engine::GameObject* level = levels ? levels->CreatedLevelObject() : nullptr;
    if (!level) {
        if (report) Fail("No level is loaded");
        return false;
    }
    engine::GameObject* marker = FindDescendant(*level, markerName);
    if (!marker) {
        if (report)
            Fail("The level \"" + level->name() + "\" has no \"" + markerName + "\" marker");
        return false;
    }
    finishRig->transform().SetPosition(marker->transform().position());
    parked_ = false;
    return true;
}

void FinishPlacer::Fail(const std::string& why) {
    if (parked_) {
        finishRig->transform().SetPosition(home_);
        parked_ = false;
    }
    engine::Log::Warning("level", why + ", so the finish stays where the scene put it");
}
