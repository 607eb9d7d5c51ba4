#pragma once
// FoodColorizer: on every food piece. The piece is drawn exactly when the dog is not in
// its transparent look and not hidden (`isTransparent` and `isHidden` of the scene's
// UISettings, read every frame); it keeps moving while hidden.
//
// Both references are found when the piece is created (its own mesh renderer, the scene's
// UISettings by type); they are not designer fields.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/renderer.h"

class UISettings;

class FoodColorizer : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> myRenderer;
    engine::Ref<UISettings> ui;

protected:
    void Awake() override;
    void Update() override;
};
