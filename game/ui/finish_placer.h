#pragma once
// FinishPlacer: puts the scene's finish rig where the loaded level ends. Levels differ in
// length, but everything that other objects reference (the "Final" gate, the tower, the end
// figure, the cameras) lives in the game scene; each level template ends with an empty
// marker object instead, and the rig's root is moved to that marker's world position. Only
// the position is taken: the track runs along +z, and the rig keeps its own rotation.
//
// When: the level manager instantiates the level at OnLoad, at the end of the scene's first
// frame. The placer tries in its own OnLoad hook, which the scene's loader relay has answered
// before it (both follow the channel in scene order), and again at OnLoadComplete, a frame
// later, for a level loaded after its OnLoad hook (a loader that is a GameEventListener
// answers after every hook); only then does it report what is missing.
//
// Until then the rig waits out of reach: at its creation the placer moves it parkDistance
// units beyond where the scene put it. A scene loaded in the middle of a run (every round
// after the first) can take a physics step in its first frame, before OnLoad, and a gate
// left on the start line would end the round there and then.
//
// The marker is the first descendant of the level object (depth first) named markerName.
// A level without one, or no loaded level at all, puts the rig back where the scene put it
// (if it never found a marker) and logs a warning naming what is missing.
//
// A level may bring its own tower (its height is part of the level): a descendant named
// towerName holding "Steps" (the markers, bottom to top) and "Confetti" (one burst per winning
// marker). When the rig is placed, `endBehaviours` takes those two lists instead of the rig's,
// and the rig's own "Tower" and "Confetti" children are switched off. Without one the rig's
// tower stands.

#include <string>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "template/core/quor_mono.h"

class EndBehaviours;

class FinishPlacer : public QuorMono {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// The finish rig's root object.
    engine::Ref<engine::GameObject> finishRig;
    /// The name of the level's finish marker.
    std::string markerName = "Finish";
    /// Units along +z the rig waits beyond its scene position until it is placed.
    float parkDistance = 10000.0f;
    /// The rig's finish sequence, which takes the level's tower; empty: the rig's tower stays.
    engine::Ref<EndBehaviours> endBehaviours;
    /// The name of the level's own tower.
    std::string towerName = "Tower";

    // --- Operations --------------------------------------------------------------------

    /// Moves the rig to the marker of the level loaded last; true when it did. Logs a
    /// warning when it cannot.
    bool PlaceFinish();

protected:
    void Awake() override;
    void OnLoad(TVariable level) override;
    void OnLoadComplete(TVariable level) override;

private:
    bool Place(bool report);
    /// Hands the level's tower, if it has one, to `endBehaviours`.
    void AdoptTower(engine::GameObject& level);
    /// Reports why the rig cannot be placed; a rig still parked goes back to its scene place.
    void Fail(const std::string& why);

    glm::vec3 home_{0.0f};
    engine::Ref<engine::GameObject> towerLevel_;  // the level whose tower was looked at
    bool parked_ = false;
};
