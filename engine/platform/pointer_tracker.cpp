/*
 * Folds mouse and touch events into one pointer: the first press takes ownership, later presses
 * are ignored until the owner lets go, and TakeSample reports the state once per frame.
 * pressLatched_ outlives the release, so a short tap still shows as pressed in one sample.
 */
#include "engine/platform/pointer_tracker.h"

namespace engine {

void PointerTracker::MouseDown(glm::vec2 realPixels) {
    if (owner_ != Owner::None) return;
    owner_ = Owner::Mouse;
    position_ = realPixels;
    pressLatched_ = true;
}

void PointerTracker::MouseUp(glm::vec2 realPixels) {
    if (owner_ != Owner::Mouse) return;
    owner_ = Owner::None;
    position_ = realPixels;
}

void PointerTracker::MouseMove(glm::vec2 realPixels) {
    if (owner_ == Owner::Finger) return;
    position_ = realPixels;
}

void PointerTracker::FingerDown(std::int64_t finger, glm::vec2 realPixels) {
    if (owner_ != Owner::None) return;
    owner_ = Owner::Finger;
    finger_ = finger;
    position_ = realPixels;
    pressLatched_ = true;
}

void PointerTracker::FingerMove(std::int64_t finger, glm::vec2 realPixels) {
    if (owner_ == Owner::Finger && finger == finger_) position_ = realPixels;
}

void PointerTracker::FingerUp(std::int64_t finger, glm::vec2 realPixels) {
    // finger_ keeps its old id after a release, so the owner is checked as well as the id.
    if (owner_ != Owner::Finger || finger != finger_) return;
    owner_ = Owner::None;
    position_ = realPixels;
}

void PointerTracker::Cancel() {
    owner_ = Owner::None;
}

PointerTracker::Sample PointerTracker::TakeSample() {
    Sample s{owner_ != Owner::None || pressLatched_, position_};
    pressLatched_ = false;
    return s;
}

}  // namespace engine
