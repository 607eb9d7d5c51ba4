#pragma once
// An object placed on a SplinePath at a percent of its arc length.
//
//   auto* food = piece.AddComponent<engine::SplineFollower>();
//   food->path = dogSpline;           // may be assigned or changed at any time
//   food->SetPercent(0.25f);          // puts the piece a quarter of the way along, now
//
// Setting the percent places the object and fires nothing. With `follow` set, the follower
// also places its object at its percent in every late update, so it stays on a path whose
// control points move.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/spline/spline_path.h"

namespace engine {

class SplineFollower : public Component {
public:
    // --- Designer fields ---------------------------------------------------------------------

    /// The path to sit on; an empty handle leaves the object where it is.
    Ref<SplinePath> path;
    /// Where on the path, 0..1 of its arc length. Writing the field places nothing until the
    /// next SetPercent, Place or late update with `follow`.
    float percent = 0.0f;
    /// Place the object at `percent` in every late update.
    bool follow = false;

    // --- Operations ----------------------------------------------------------------------------

    /// Sets the percent (limited to [0, 1]) and places the object there on the path, at once.
    void SetPercent(float value);
    [[nodiscard]] float Percent() const { return percent; }
    /// Places the object at its percent on the path, at once (nothing without a path).
    void Place();

    void VisitRefs(RefRemapper& remap) override { remap(path); }

protected:
    void LateUpdate() override;
};

}  // namespace engine
