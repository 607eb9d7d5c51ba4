#pragma once
// A UI object's rectangle, placed relative to its parent's rectangle by anchors.
//
// The anchors are two points given as fractions (0..1) of the parent's rectangle; the pivot is
// a point given as fractions of this rectangle. With both anchors at one point the rectangle
// is `size` pixels large and its pivot sits `anchoredPosition` pixels from that point (a
// corner or centre anchoring); with anchors apart it stretches with the parent, `size` being
// added to the span between the anchors (size (-40, -40) insets 20 pixels on every side):
//
//   size   = (anchorMax - anchorMin) * parentSize + size
//   pivot  = lerp(anchorMin, anchorMax, pivot) in the parent + anchoredPosition
//
// The UI system lays every canvas out twice a frame: in the input phase before hit-testing,
// and in the camera phase (after the late update) for the renderer. Each layout writes the
// object's local position (x, y; z is kept) so that its world position is its pivot point in
// screen pixels, and sets `rect()`. Parent scales scale the rectangles below them about the
// parent's pivot; rotations are not laid out.
//
// Moving a laid-out object's transform moves the element: the next layout takes the move into
// `anchoredPosition` (so a tween of its world position, or placing it at a world-to-screen
// point, sticks, and it keeps its place relative to its anchors when the screen changes). The
// first layout places it by its anchors alone.
//
// A parent without a UIRect has an empty rectangle at its position: the anchors of its
// children all meet at that point.

#include <glm/glm.hpp>

#include "engine/ui/ui_element.h"

namespace engine {

class UIRect : public UIComponent {
public:
    // --- Designer fields ---------------------------------------------------------------------

    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    /// The pivot's offset from its anchor point, in pixels.
    glm::vec2 anchoredPosition{0.0f};
    /// In pixels: the size with joined anchors, the amount added to the anchors' span with
    /// anchors apart. 0 by default, so stretched anchors alone cover the parent exactly.
    glm::vec2 size{0.0f};

    // --- Layout results ------------------------------------------------------------------------

    /// The rectangle on the screen as of the last layout.
    [[nodiscard]] const ScreenRect& rect() const { return rect_; }
    /// Whether a layout has placed this element yet.
    [[nodiscard]] bool laidOut() const { return laidOut_; }

private:
    friend class UISystem;
    void AttachTo(UIElement& element) override { element.rect = this; }

    ScreenRect rect_;
    glm::vec2 written_{0.0f};  // the local x and y the last layout wrote
    bool laidOut_ = false;
};

}  // namespace engine
