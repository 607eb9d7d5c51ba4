#pragma once
// GoToGameScene switches to the game scene (build index 1), replacing every loaded scene at
// the end of the frame; DestroyOnExit is a marker a designer can put on an object.

#include "engine/core/component.h"
#include "engine/core/world.h"

class GoToGameScene : public engine::Component {
public:
    GoToGameScene() { takesFrameSteps_ = false; }
    void LoadGameScene() { world().LoadScene(1); }
};

class DestroyOnExit : public engine::Component {
public:
    DestroyOnExit() { takesFrameSteps_ = false; }
};
