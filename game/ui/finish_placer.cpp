/*
 * Moves the finish rig to a named marker inside the loaded level. Awake parks the rig at an offset
 * from its scene position; the load hooks and PlaceFinish then go through Place, which finds the
 * marker, moves the rig and lets AdoptTower hand the level's own steps and confetti to the end
 * behaviours. A reported failure puts a rig that is still parked back where the scene had it.
 */
#include "game/ui/finish_placer.h"

#include "engine/core/log.h"
#include "game/hazards/end_behaviours.h"
#include "template/managers/level_manager.h"

namespace {

// Searches depth first, so a match deep under the first child wins over a direct second child. A
// destroyed child hides its whole subtree, and the root's own name is not tested.
engine::GameObject* FindDescendant(const engine::GameObject& root, const std::string& name) {
    for (const auto& child : root.children()) {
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
    finishRig->transform().SetPosition(home_ + glm::vec3(0.0f, 0.0f, parkDistance));
    parked_ = true;
}

void FinishPlacer::OnLoad(TVariable) {
    // A silent try: on failure the rig stays as it is, and the reporting call from OnLoadComplete
    // does the warning and the fallback.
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
    // From here a later failure leaves the rig at its last marker instead of sending it back to
    // home_.
    parked_ = false;
    AdoptTower(*level);
    return true;
}

void FinishPlacer::AdoptTower(engine::GameObject& level) {
    // both load hooks place the rig; the level's tower is looked at once
    if (!endBehaviours || towerLevel_.Get() == &level) return;
    // Stored before the checks below, so a level without a usable tower is not searched, or warned
    // about, a second time.
    towerLevel_ = engine::Ref<engine::GameObject>(&level);
    engine::GameObject* tower = FindDescendant(level, towerName);
    if (!tower) return;
    engine::GameObject* steps = tower->FindChild("Steps");
    engine::GameObject* confetti = tower->FindChild("Confetti");
    if (!steps || steps->children().empty() || !confetti) {
        engine::Log::Warning("level",
                             "The level's tower \"" + towerName +
                                 "\" has no Steps or no Confetti, so the rig's tower stays");
        return;
    }
    auto refs = [](const engine::GameObject& parent) {
        std::vector<engine::Ref<engine::GameObject>> out;
        for (const auto& child : parent.children()) {
            if (!child->IsDestroyed()) out.emplace_back(child.get());
        }
        return out;
    };
    // Reached only when both parts exist, so the lists never mix the level's tower with the rig's;
    // the rig's own pieces are then switched off.
    endBehaviours->pointPositions = refs(*steps);
    endBehaviours->_conffetis = refs(*confetti);
    for (const char* own : {"Tower", "Confetti"}) {
        if (engine::GameObject* o = finishRig->FindChild(own)) o->SetActive(false);
    }
}

void FinishPlacer::Fail(const std::string& why) {
    if (parked_) {
        finishRig->transform().SetPosition(home_);
        parked_ = false;
    }
    engine::Log::Warning("level", why + ", so the finish stays where the scene put it");
}
