#pragma once
// A button: calls `onClick` when the primary pointer goes down inside it and comes up inside
// it, in the input phase of the frame of the release. The press is cancelled for good when
// the pointer leaves the button while held, and when the button is disabled, deactivated or
// made non-interactable meanwhile.
//
//   auto* next = nextButton.AddComponent<engine::Button>();
//   next->onClick.AddListener<&EndPanel::Next>(panel);
//
// Inside means: the topmost pointer target under the pointer (see UISystem) is the button's
// object or one of its descendants (its face image, its label) with no other button or press
// area between them. A button takes the pointer over its whole rectangle even without an
// image.
//
// Shortcut keys (`keys`, KeyboardEvent.key names such as "Enter" or "Escape"): a key going
// down clicks the button at once, in the input phase, while it is active, enabled and
// interactable. Each key press goes to one control only: the topmost one listing it (in
// draw order, as for the pointer), and it is then used up for the rest of the frame.

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/response_list.h"
#include "engine/ui/ui_element.h"

namespace engine {

class Button : public UIComponent {
public:
    // --- Designer fields ---------------------------------------------------------------------

    ResponseList<> onClick;
    /// A non-interactable button still takes the pointer (what lies beneath stays covered)
    /// but does nothing.
    bool interactable = true;
    /// The pressed look, for the renderer: the button and everything below it drawn at this
    /// scale about the button's pivot, its images' colours multiplied by the tint.
    float pressedScale = 0.92f;
    Color pressedTint{0.85f, 0.85f, 0.85f, 1.0f};
    /// Keys that click the button (see above); none by default.
    std::vector<std::string> keys;

    // --- Operations ----------------------------------------------------------------------------

    /// Makes the button take presses or not; switching it off cancels a press in progress.
    void SetInteractable(bool value);

    /// Held down by the pointer, which is still inside: draw the pressed look.
    [[nodiscard]] bool pressed() const { return pressed_; }

    void VisitRefs(RefRemapper& remap) override { remap(onClick); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UISystem;
    void AttachTo(UIElement& element) override { element.button = this; }

    bool pressed_ = false;
};

}  // namespace engine
