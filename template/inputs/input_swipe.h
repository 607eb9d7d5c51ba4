#pragma once
// InputSwipe: reports the name of a swipe's direction out of the designer's list. The
// directions share the circle in equal sectors in list order, starting at +y and turning
// towards +x, each turned back by addedRotation degrees; an angle on a boundary belongs to
// the earlier direction, an angle no sector covers to the first. With InitializeIfOverGap a
// swipe is reported as soon as the drag reaches maxInputGap; otherwise at release, measured
// over the drag since the start point last jumped (it jumps to the pointer whenever the drag
// reaches maxInputGap), if at least minInputGap long. With no directions nothing is reported.

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/color.h"
#include "template/inputs/input_base.h"

namespace Quorrin::Inputs {

struct Swipe {
    std::string swipeName;
    engine::Color displayColor{1.0f, 1.0f, 1.0f, 1.0f};  ///< for editors only
};

class InputSwipe : public InputBase {
public:
    bool InitializeIfOverGap = false;
    float addedRotation = 0.0f;

    void Execute() override;

    /// The direction of (x, y) in degrees in [0, 360), from +y towards +x.
    static float FindDegree(float x, float y);

    // Designer-set.
    float minInputGap = 0.0f;
    float maxInputGap = 0.0f;
    float thickness = 25.0f;  ///< for editors only
    float _radius = 1.0f;     ///< for editors only
    std::vector<Swipe> swipes;

private:
    friend struct InputSwipeAccess;
    /// Degrees per sector (360 with no directions).
    [[nodiscard]] float radian() const;
    [[nodiscard]] float StartAngle(const std::string& _name) const;
    /// The direction whose sector holds the angle; the first one when none does; nullptr
    /// only when there are no directions.
    [[nodiscard]] const Swipe* GetSwipeInRadian(float _angle) const;
    void ReturnSwipe();

    bool canGet = false;
    glm::vec2 inputStartPos{0.0f};
    glm::vec2 delta{0.0f};
};

}  // namespace Quorrin::Inputs
