#pragma once
// A press area: calls `onPress` in the input phase of the frame in which the primary pointer
// goes down inside it, and never again for that press (not while held, not on release). The
// game's full-screen start control is one: the player's thumb goes down to steer and never
// lets go, so the round must start on the press itself.
//
// Inside means what it means for a button (see button.h): the topmost pointer target under
// the pointer is the area's object or below it. A press area takes the pointer over its whole
// rectangle even without an image.
//
// Shortcut keys (`keys`) call onPress as they go down, as a button's click (see button.h).

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/response_list.h"
#include "engine/ui/ui_element.h"

namespace engine {

class PressArea : public UIComponent {
public:
    // --- Designer fields ---------------------------------------------------------------------

    ResponseList<> onPress;
    /// Keys that press the area (see button.h); none by default.
    std::vector<std::string> keys;

    void VisitRefs(RefRemapper& remap) override { remap(onPress); }

private:
    void AttachTo(UIElement& element) override { element.pressArea = this; }
};

}  // namespace engine
