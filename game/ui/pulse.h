#pragma once
// Pulse: a gentle breathing of its object's size, for a hint that waits for the player (the
// start hint). Every frame the object's local scale is its resting scale (the one it has at
// its first frame) times
//
//   1 + amplitude × sin(2π t / period)
//
// t being the seconds of game time of the frames it has run, this one included: with a
// period of 1.2 s it is largest 0.3 s in, back at rest at 0.6 s and smallest at 0.9 s. It
// runs only while its object is active, so hiding the hint stops it; a period of 0 or less
// holds the resting scale.

#include <glm/glm.hpp>

#include "engine/core/component.h"

class Pulse : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// How far the scale swings either way, as a fraction of the resting scale.
    float amplitude = 0.06f;
    /// Seconds of one swing out, back, in and back.
    float period = 1.2f;

protected:
    void Start() override;
    void Update() override;

private:
    glm::vec3 rest_{1.0f};
    double elapsed_ = 0.0;
};
