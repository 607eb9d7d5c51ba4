#pragma once
// The UI system: lays out every canvas, finds what the pointer is over and delivers presses.
//
// In the input phase (after the world has sampled the pointer) it lays out, hit-tests the
// primary pointer and delivers the frame's events: a press area under a pointer that went
// down calls its onPress; a button under it is pressed, and calls its onClick when the
// pointer comes up still inside it (see button.h, press_area.h). A press that goes down on a
// button (interactable or not) is captured: from its down to its release the world's
// pointer() does not report it, so nothing else in the game takes it for its own (a run's
// start, a drag); it reads the raw pointer itself. A press area captures nothing. In the camera phase (after
// the late update) it lays out again, so the renderer sees elements moved this frame where
// they are. The world's start-up installs the system (InstallEngineSystems).
//
// Hit-testing: the pointer targets are the enabled images and labels whose raycastTarget is
// set, buttons and press areas, on objects active in the hierarchy. The topmost one whose
// rectangle holds the point is hit (later in draw order is on top: children over their
// parents, later siblings over earlier ones, canvases of a higher sort order over lower
// ones). The event goes to the nearest object, from the hit one up to its canvas, that has a
// button or a press area. Inactive objects, objects being destroyed and disabled components
// take no part.
//
// The keyboard, in the input phase before the pointer: first each key that went down clicks
// the topmost visible control listing it among its shortcut keys (see button.h) and is used
// up; then the key pointer: while one of its keys is held the primary pointer is a virtual
// one (KeyPointerSettings), so keys steer and press through the very paths of a finger.
//
// The elements are kept from one frame to the next and rebuilt when the UI changed: a UI
// component enabled, disabled or destroyed, an object of a canvas created, moved to another
// parent, activated, deactivated or destroyed, or a canvas's sort order changed. Once built,
// a frame allocates nothing.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/ui/ui_element.h"

namespace engine {

class Button;
class Canvas;
class PressArea;

/// The keyboard's virtual pointer. While a press, left or right key is held (and not used up
/// by a shortcut) the primary pointer is held at the virtual one: it goes down at `home` (or
/// where a held real pointer is), and left and right keys drag it sideways at `speed`
/// logical pixels per second of real time, within the screen. Letting go of every key lets
/// go of the pointer. A real pointer held meanwhile keeps it down.
struct KeyPointerSettings {
    bool enabled = true;
    std::vector<std::string> pressKeys{" ", "Enter"};
    std::vector<std::string> leftKeys{"ArrowLeft", "a"};
    std::vector<std::string> rightKeys{"ArrowRight", "d"};
    float speed = 1080.0f;
    /// Where a press begins, as fractions of the screen from the bottom-left.
    glm::vec2 home{0.5f, 0.4f};
};

class UISystem : public WorldSystem {
public:
    /// Runs in the input phase (layout, then the pointer's events) and in the cameras and
    /// particles phase (layout again).
    explicit UISystem(World& world)
        : WorldSystem({FramePhase::Input, FramePhase::CamerasAndParticles}), world_(world) {}

    /// The world's UI system (installed at start-up).
    static UISystem& Of(World& world);

    /// Lays out every canvas now (the frame does it twice on its own).
    void Layout();
    /// The topmost pointer target at `screenPoint` (logical pixels) as of the last layout, or
    /// nullptr. Lays out first if the UI changed since.
    [[nodiscard]] GameObject* HitTest(glm::vec2 screenPoint);
    /// Every canvas's objects in draw order, as of the last layout. For the renderer, which
    /// reads them in the render phase; valid until the UI changes.
    [[nodiscard]] const std::vector<UIElement>& elements() const { return elements_; }
    /// The button held down by the pointer, or nullptr.
    [[nodiscard]] Button* pressedButton() const;

    /// How keys drive the pointer; the keys by default.
    KeyPointerSettings keyPointer;
    /// Whether the key pointer holds the primary pointer this frame.
    [[nodiscard]] bool keyPointerActive() const { return keyActive_; }

    /// Called by the UI components when one is enabled, disabled or destroyed.
    void MarkChanged() { changed_ = true; }
    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);

    void OnPhase(World& world, FramePhase phase) override;

private:
    void Rebuild();
    void AddSubtree(GameObject& object, int parent);
    [[nodiscard]] bool StillValid() const;
    void LayoutElements();
    [[nodiscard]] int HitIndex(glm::vec2 screenPoint) const;
    [[nodiscard]] int Receiver(int hit) const;
    void DeliverPointer();
    void CancelPress();
    void DeliverShortcutKeys();
    void DriveKeyPointer();

    World& world_;
    std::vector<Canvas*> canvases_;  // enabled canvases, in enable order
    std::vector<Canvas*> sorted_;    // the same by sort order, rebuilt with the elements
    std::vector<int> sortKeys_;      // their sort orders then, to notice a change
    std::vector<UIElement> elements_;
    bool changed_ = true;
    Ref<Button> pressed_;
    // The controls whose shortcut key went down this frame, invoked once the scan is over.
    std::vector<Ref<Button>> keyButtons_;
    std::vector<Ref<PressArea>> keyAreas_;
    bool keyActive_ = false;
    glm::vec2 keyPosition_{0.0f};
};

}  // namespace engine
