#pragma once
// The root of a UI hierarchy: the whole logical screen, 1080 pixels wide and as tall as the
// screen's aspect makes it (World::screenSize()).
//
//   GameObject& hud = world.CreateObject("HUD");
//   hud.AddComponent<engine::Canvas>();
//   GameObject& level = world.CreateObject("Level", &hud);
//   auto* r = level.AddComponent<engine::UIRect>();   // top centre, 120 pixels down
//   r->anchorMin = r->anchorMax = {0.5f, 1.0f};
//   r->pivot = {0.5f, 1.0f};
//   r->anchoredPosition = {0.0f, -120.0f};
//   level.AddComponent<engine::Label>()->SetText("Level 3");
//
// The layout keeps the canvas object at the screen's origin (its world x and y are set to 0),
// so a child's local position is its screen position too. Leave the canvas object's rotation
// and scale at the identity: the layout assumes them. A canvas inside another canvas's
// hierarchy is laid out as a plain object of the outer one.

#include "engine/ui/ui_element.h"

namespace engine {

class Canvas : public UIComponent {
public:
    // --- Designer fields ---------------------------------------------------------------------

    /// Canvases with a higher sort order are drawn, and hit, above those with a lower one;
    /// equal ones in the order they were enabled.
    int sortOrder = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;

private:
    void AttachTo(UIElement& element) override { element.canvas = this; }
};

}  // namespace engine
