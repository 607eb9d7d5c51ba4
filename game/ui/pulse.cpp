/*
 * Swings an object's scale around the one stored in Start, multiplying that rather than the
 * current scale, so factors don't compound between frames.
 */
#include "game/ui/pulse.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"

void Pulse::Start() {
    rest_ = transform().localScale();
}

void Pulse::Update() {
    elapsed_ += world().deltaTimeExact();
    float factor = 1.0f;
    if (period > 0.0f) {
        constexpr double kTwoPi = 6.283185307179586;
        factor += amplitude * static_cast<float>(std::sin(kTwoPi * elapsed_ / period));
    }
    transform().SetLocalScale(rest_ * factor);
}
