/*
 * Each scheme samples the current world's pointer once per Execute and handles press, hold and
 * release in that order, so one frame can pass through several steps. Swerve and swipe measure the
 * drag from a start point that the press step stores and later calls reuse, so Execute has to run
 * on the press frame. A swipe turns that drag into an angle, the angle into a sector and the
 * sector into the name it reports.
 */
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "template/core/quor_converter.h"
#include "template/inputs/input_swerve.h"
#include "template/inputs/input_swipe.h"
#include "template/inputs/input_tap.h"

namespace Quorrin::Inputs {

namespace {
// Schemes are assets and read whichever world is running; with none, the pointer is idle.
const engine::PointerState& Pointer() {
    // Static because the function returns a reference, which must outlive the call.
    static const engine::PointerState idle;
    engine::World* world = engine::World::Current();
    return world ? world->pointer() : idle;
}
glm::vec2 Screen() {
    engine::World* world = engine::World::Current();
    return world ? world->screenSize() : glm::vec2(1080.0f, 1920.0f);
}
}  // namespace

void InputSwerve::Execute() {
    const engine::PointerState& p = Pointer();
    if (p.down) {
        isPressed = true;
        inputStartPos = p.position;
    }
    if (p.held) {
        isPressed = true;
        delta = p.position - inputStartPos;
        // Scaling to the screen comes before sensitivity: a 108 pixel drag across a width of 1080
        // with sensitivity 2 reports 0.2.
        if (lowerValuesForScreenSize) {
            const glm::vec2 screen = Screen();
            delta.x = delta.x / screen.x;
            delta.y = delta.y / screen.y;
        }
        delta = delta * sensitivity;
        // Moving the start makes the next delta cover one frame only; leaving it keeps the press
        // as origin.
        if (!stableStartPosition) inputStartPos = p.position;
        OnInput.Invoke(QuorConverter::Vector2ToString(delta));
    }
    if (p.released) isPressed = false;
}

float InputSwipe::FindDegree(float x, float y) {
    // With x as the first argument the angle is measured from +y: (1, 0) gives 90, and (-1, 0)
    // gives -90, which becomes 270.
    float degree = std::atan2(x, y) / 3.1415927f * 180.0f;
    if (degree < 0.0f) degree += 360.0f;
    return degree;
}

float InputSwipe::radian() const {
    return swipes.empty() ? 360.0f : 360.0f / static_cast<float>(swipes.size());
}

float InputSwipe::StartAngle(const std::string& _name) const {
    for (std::size_t i = 0; i < swipes.size(); ++i) {
        if (swipes[i].swipeName == _name) return radian() * static_cast<float>(i) - addedRotation;
    }
    return 0.0f;
}

const Swipe* InputSwipe::GetSwipeInRadian(float _angle) const {
    if (swipes.empty()) return nullptr;
    for (const Swipe& swipe : swipes) {
        const float start = StartAngle(swipe.swipeName);
        if (start <= _angle && _angle <= start + radian()) return &swipe;
    }
    // With four directions and addedRotation 45 the sectors run from -45 to 315. An angle of 350
    // lies in none of them and lands here, on the first direction, whose sector it wraps into.
    return &swipes.front();
}

void InputSwipe::ReturnSwipe() {
    if (glm::length(delta) < minInputGap) return;
    if (const Swipe* swipe = GetSwipeInRadian(FindDegree(delta.x, delta.y))) {
        OnInput.Invoke(swipe->swipeName);
    }
}

void InputSwipe::Execute() {
    const engine::PointerState& p = Pointer();
    if (p.down) {
        canGet = true;
        isPressed = true;
        inputStartPos = p.position;
    }
    if (p.held && canGet) {
        isPressed = true;
        delta = p.position - inputStartPos;
        const float m = glm::length(delta);
        if (InitializeIfOverGap) {
            if (m >= maxInputGap) {
                ReturnSwipe();
                // Ends the gesture even when ReturnSwipe found the drag shorter than minInputGap;
                // nothing more is reported until the next press.
                canGet = false;
                isPressed = false;
            }
        } else if (m >= maxInputGap) {
            // Only the start moves; delta keeps the full stretch for a release in this frame. With
            // maxInputGap 100, a drag of 120 restarts here, and 10 further pixels then measure as
            // 10.
            inputStartPos = inputStartPos + delta;
        }
    }
    const float startSquared =
        inputStartPos.x * inputStartPos.x + inputStartPos.y * inputStartPos.y;
    if (p.released && startSquared >= 1e-10f && !InitializeIfOverGap && canGet) {
        ReturnSwipe();
        inputStartPos = {0.0f, 0.0f};
        isPressed = false;
        canGet = false;
    }
}

void InputTap::Execute() {
    const engine::PointerState& p = Pointer();
    const std::string text = QuorConverter::Vector2ToString(p.position);
    if (p.down && !isHold && !initializeOnUp) OnInput.Invoke(text);
    if (p.held && isHold) {
        isPressed = true;
        OnInput.Invoke(text);
    }
    if (p.released && !isHold && initializeOnUp) OnInput.Invoke(text);
}

}  // namespace Quorrin::Inputs
