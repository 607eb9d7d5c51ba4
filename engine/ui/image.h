#pragma once
// A coloured shape filling its object's rectangle (its UIRect): panels, buttons' faces, the
// heart icon, the progress bar, the red hit vignette. The renderer draws it; here it is what
// to draw and whether it takes the pointer.
//
// Hit-testing uses the whole rectangle whatever the shape: a fingertip is wider than a
// rounded corner, and a round button that ignored presses on its corners would feel broken.

#include "engine/core/color.h"
#include "engine/ui/ui_element.h"

namespace engine {

enum class ImageShape {
    Rectangle,
    RoundedRectangle,  // corners rounded by `cornerRadius`
    Circle,            // the ellipse touching the rectangle's sides
    Heart,             // a heart filling the rectangle
    // A screen-edge glow: clear in the middle, the image's colour at the edges. Its opacity
    // rises smoothly from 0 inside the ellipse of 60 % of the rectangle's half size to the
    // full colour on the ellipse touching the rectangle's sides, and stays full beyond it
    // (the corners). Stretched over the screen it flashes the edges without hiding the
    // middle; fade it with the colour's alpha. A full-screen one should not take the pointer
    // (raycastTarget false), or it hides every control beneath it.
    Vignette,
};

class Image : public UIComponent {
public:
    // --- Designer fields ---------------------------------------------------------------------

    Color color;
    ImageShape shape = ImageShape::Rectangle;
    /// Pixels, for RoundedRectangle (limited by the renderer to half the shorter side).
    float cornerRadius = 24.0f;
    /// The part drawn, from the left edge: 1 whole, 0.5 the left half (progress bars).
    float fillAmount = 1.0f;
    /// Whether it takes the pointer: a target hides what lies beneath it from presses.
    bool raycastTarget = true;

private:
    void AttachTo(UIElement& element) override { element.image = this; }
};

}  // namespace engine
