#pragma once
// InputSwerve: reports the drag as a 2D vector every frame the pointer is held (the press
// frame reports a zero delta): the movement since the last frame, or with
// stableStartPosition the whole displacement since the press; optionally in fractions of
// the screen, times the sensitivity.

#include <glm/vec2.hpp>

#include "template/inputs/input_base.h"

namespace Quorrin::Inputs {

class InputSwerve : public InputBase {
public:
    bool stableStartPosition = false;
    bool lowerValuesForScreenSize = false;
    float sensitivity = 1.0f;

    void Execute() override;

private:
    friend struct InputSwerveAccess;
    glm::vec2 inputStartPos{0.0f};
    glm::vec2 delta{0.0f};
};

}  // namespace Quorrin::Inputs
