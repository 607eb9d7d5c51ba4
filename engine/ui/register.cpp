// Designer names of the UI facility: canvases, rects, images, labels, buttons, press areas.

#include "engine/data/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/press_area.h"
#include "engine/ui/ui_rect.h"

namespace engine {

// Registers the UI's enums and components with the data registry under string names. Each enum
// pairs a string with a value, and each component ties its strings to member pointers, which is
// how a field or operation is reached by name. The strings are independent of the C++ identifiers:
// renaming a member leaves its string unchanged, while changing a string breaks whatever data
// still uses the old one.
void RegisterUiTypes(data::TypeRegistry& r) {
    // The pairs are written by hand: a new ImageShape value has no name here until its own pair is
    // added, and the compiler does not ask for it.
    r.Enum<ImageShape>("ImageShape", {{"Rectangle", ImageShape::Rectangle},
                                      {"RoundedRectangle", ImageShape::RoundedRectangle},
                                      {"Circle", ImageShape::Circle},
                                      {"Heart", ImageShape::Heart},
                                      {"Vignette", ImageShape::Vignette}});
    r.Enum<TextAlignment>("TextAlignment", {{"Left", TextAlignment::Left},
                                            {"Center", TextAlignment::Center},
                                            {"Right", TextAlignment::Right}});
    r.Enum<TextVerticalAlignment>("TextVerticalAlignment",
                                  {{"Top", TextVerticalAlignment::Top},
                                   {"Middle", TextVerticalAlignment::Middle},
                                   {"Bottom", TextVerticalAlignment::Bottom}});

    // The scale that layout computes for a canvas is not a field; it is derived again from
    // referenceSize.
    r.Component<Canvas>("Canvas")
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("referenceSize", &Canvas::referenceSize);
    // Layout results (rect_, written_, laidOut_) are not registered, only what they are computed
    // from.
    r.Component<UIRect>("UIRect")
        .Field("anchorMin", &UIRect::anchorMin)
        .Field("anchorMax", &UIRect::anchorMax)
        .Field("pivot", &UIRect::pivot)
        .Field("anchoredPosition", &UIRect::anchoredPosition)
        .Field("size", &UIRect::size);
    r.Component<Image>("Image")
        .Field("color", &Image::color)
        .Field("shape", &Image::shape)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("fillAmount", &Image::fillAmount)
        .Field("raycastTarget", &Image::raycastTarget);
    r.Component<Label>("Label")
        .Field("text", &Label::text)
        .Field("font", &Label::font)
        .Field("fontSize", &Label::fontSize)
        .Field("color", &Label::color)
        .Field("alignment", &Label::alignment)
        .Field("verticalAlignment", &Label::verticalAlignment)
        .Field("outlineColor", &Label::outlineColor)
        .Field("outlineWidth", &Label::outlineWidth)
        .Field("wordWrap", &Label::wordWrap)
        .Field("raycastTarget", &Label::raycastTarget)
        .Operation("SetText", &Label::SetText);
    // SetInteractable(false) also clears the button's pressed state at once, which writing the
    // interactable field alone does not.
    r.Component<Button>("Button")
        .Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Field("pressedScale", &Button::pressedScale)
        .Field("pressedTint", &Button::pressedTint)
        .Field("keys", &Button::keys)
        .Operation("SetInteractable", &Button::SetInteractable);
    r.Component<PressArea>("PressArea")
        .Field("onPress", &PressArea::onPress)
        .Field("keys", &PressArea::keys);
}

}  // namespace engine
