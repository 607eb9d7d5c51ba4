#pragma once
// What every UI component shares: screen rectangles, the per-object record the UI system
// lays out and hit-tests, and the base class of the UI components.
//
// Screen space: a UI object's world position is in logical screen pixels — x and y from the
// bottom-left of the 1080-wide screen (World::screenSize()), z ignored — so a world-to-screen
// result can place a UI object directly (transform().SetPosition(brain->WorldToScreen(p))) and
// a tween of a UI object's world position moves it on the screen.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

class Button;
class Canvas;
class GameObject;
class Image;
class Label;
class PressArea;
class UIRect;

/// An axis-aligned rectangle in logical screen pixels, from the bottom-left.
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    [[nodiscard]] glm::vec2 size() const { return max - min; }
    [[nodiscard]] glm::vec2 center() const { return (min + max) * 0.5f; }
    /// Whether `p` lies inside or on the border; an empty rectangle contains nothing.
    [[nodiscard]] bool Contains(glm::vec2 p) const {
        return max.x > min.x && max.y > min.y && p.x >= min.x && p.x <= max.x && p.y >= min.y &&
               p.y <= max.y;
    }
};

/// One object of a canvas as the UI system last laid it out. The system keeps them in draw
/// order: each canvas's objects parents first, siblings in order (what comes later is drawn
/// on top), the canvases from the lowest sort order up. The component pointers are those of
/// the object's enabled UI components, or null.
struct UIElement {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;  // set on a canvas root only
    UIRect* rect = nullptr;
    Image* image = nullptr;
    Label* label = nullptr;
    Button* button = nullptr;
    PressArea* pressArea = nullptr;
    int parent = -1;  // index of the parent's element; -1 for a canvas root

    /// The object's rectangle on the screen (empty for an object without a UIRect).
    ScreenRect screenRect;
    /// Its pivot point on the screen: its world position's x and y.
    glm::vec2 screenPosition{0.0f};
    /// The product of the local scales from the canvas down to the object.
    glm::vec2 screenScale{1.0f};

    // Layout state: the rectangle's size and pivot before scaling, in the object's own pixels.
    glm::vec2 size{0.0f};
    glm::vec2 pivot{0.0f};
    // What the element was built from, to notice a changed hierarchy.
    HandleId id;
    std::size_t childCount = 0;
};

/// Base of the UI components. They take no per-frame steps; enabling, disabling or destroying
/// one tells the UI system that the UI changed, and the next layout sees it.
class UIComponent : public Component {
public:
    UIComponent() { takesFrameSteps_ = false; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;

private:
    friend class UISystem;
    /// Puts this component into its object's element record.
    virtual void AttachTo(UIElement& element) = 0;
};

}  // namespace engine
