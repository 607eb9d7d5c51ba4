#pragma once
// The primary pointer of a desktop (or phone) window, from the raw events of the left mouse
// button and of touches: whichever of the two goes down first owns the pointer until it
// comes up (a second finger, or the mouse during a touch, changes nothing). The platform feeds
// it events in real pixels from the bottom-left and takes one sample per frame for
// World::FeedPointer.
//
// A press and release that both fall between two frames (a quick tap on a slow frame) is not
// lost: that frame's sample reports the pointer down and the next one reports it up.

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

class PointerTracker {
public:
    /// What the world is fed for one frame.
    struct Sample {
        bool pressed = false;
        glm::vec2 position{0.0f};  ///< real pixels from the bottom-left; kept after release
    };

    void MouseDown(glm::vec2 realPixels);
    void MouseUp(glm::vec2 realPixels);
    /// Moves the pointer while the mouse owns it, or hovers while nothing is pressed.
    void MouseMove(glm::vec2 realPixels);
    void FingerDown(std::int64_t finger, glm::vec2 realPixels);
    void FingerMove(std::int64_t finger, glm::vec2 realPixels);
    void FingerUp(std::int64_t finger, glm::vec2 realPixels);
    /// Lets go whatever holds the pointer (the window lost focus mid-press).
    void Cancel();

    /// The state for this frame; clears a press already released since the last sample.
    Sample TakeSample();

private:
    enum class Owner { None, Mouse, Finger };
    Owner owner_ = Owner::None;
    std::int64_t finger_ = 0;
    glm::vec2 position_{0.0f};
    bool pressLatched_ = false;  // went down since the last sample
};

}  // namespace engine
