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
// at the identity: the layout assumes it. A canvas inside another canvas's hierarchy is laid
// out as a plain object of the outer one.
//
// Screens of every shape: with a `referenceSize` (say 1080 × 1920, the shape the UI was
// drawn for) a screen shorter or narrower than it shrinks the whole canvas to fit, by
// min(1, screen.x / ref.x, screen.y / ref.y): the canvas's own rectangle becomes the screen
// divided by that scale (wider than the screen in logical pixels, never shorter than the
// reference), children are laid out in it as usual and everything is drawn and hit at that
// scale, so nothing anchored to the screen's height overlaps or leaves it on a wide screen.
// The layout sets the canvas object's scale to match (its world positions stay screen
// pixels). Without one (0 × 0) the canvas is the screen, at scale 1.

#include "engine/ui/ui_element.h"

namespace engine {

class Canvas : public UIComponent {
public:
    // --- Designer fields ---------------------------------------------------------------------

    /// Canvases with a higher sort order are drawn, and hit, above those with a lower one;
    /// equal ones in the order they were enabled.
    int sortOrder = 0;
    /// The screen size the UI was laid out for, in logical pixels; 0 × 0: none (see above).
    glm::vec2 referenceSize{0.0f};

    /// The scale the last layout drew this canvas at (1 without a reference size).
    [[nodiscard]] float scale() const { return scale_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;

private:
    friend class UISystem;
    void AttachTo(UIElement& element) override { element.canvas = this; }

    float scale_ = 1.0f;
};

}  // namespace engine
