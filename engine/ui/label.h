#pragma once
// A text label: holds its text and how it looks; the renderer lays out and draws the glyphs
// inside the object's rectangle (its UIRect; without one, around its position).

#include <string>
#include <utility>

#include "engine/core/color.h"
#include "engine/ui/ui_element.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };
enum class TextVerticalAlignment { Top, Middle, Bottom };

class Label : public UIComponent {
public:
    // --- Designer fields ---------------------------------------------------------------------

    std::string text;
    /// The font's path relative to the content folder; empty for the game's UI font.
    std::string font;
    /// Pixels from one line to the next.
    float fontSize = 64.0f;
    Color color;
    TextAlignment alignment = TextAlignment::Center;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::Middle;
    Color outlineColor = Color::FromHex(0x3A2C5A);
    /// Pixels; 0 draws no outline.
    float outlineWidth = 0.0f;
    /// Whether lines break at spaces to fit the rectangle's width.
    bool wordWrap = false;
    /// Whether it takes the pointer (off: a label on a button lets the press reach it anyway,
    /// but a label over other controls should not block them).
    bool raycastTarget = false;

    // --- Operations ----------------------------------------------------------------------------

    void SetText(std::string value) { text = std::move(value); }

private:
    void AttachTo(UIElement& element) override { element.label = this; }
};

}  // namespace engine
