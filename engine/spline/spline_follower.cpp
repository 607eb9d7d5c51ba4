/*
 * All placing goes through Place, which sets only the position, leaves the rotation alone and does
 * nothing while the path is missing or destroyed.
 */
#include "engine/spline/spline_follower.h"

#include <algorithm>

#include "engine/core/object.h"

namespace engine {

void SplineFollower::SetPercent(float value) {
    percent = value > 0.0f ? std::min(value, 1.0f) : 0.0f;  // NaN counts as 0
    Place();
}

void SplineFollower::Place() {
    const SplinePath* p = path.Get();
    if (!p || p->IsDestroyed()) return;
    transform().SetPosition(p->Position(percent));
}

void SplineFollower::LateUpdate() {
    if (follow) Place();
}

}  // namespace engine
