#pragma once
// A smooth path through control points, measured along its length.
//
//   auto* path = spline.AddComponent<engine::SplinePath>();
//   path->points = {rearPoint, frontPoint};      // scene objects: read where they are now
//   glm::vec3 p = path->Position(0.5f);          // halfway along the curve, world space
//
// The curve is a centripetal Catmull-Rom spline (no cusps or loops where control points
// bunch up) through every control point, in world space. At each end it is shaped by the
// first (last) point mirrored through its neighbour, so a two-point path is the straight
// line between them.
//
// Control points are either scene objects (`points`, whose world positions are read each
// time the curve is evaluated, so a path whose points move or stretch apart stays current)
// or, when `points` is empty, fixed points in this object's local space (`localPoints`).
// Handles that are empty or whose object is being destroyed are skipped; consecutive
// points closer than a micrometre count as one.
//
// A percent is a fraction of the curve's arc length: equal steps of percent are equal
// distances along the curve however unevenly the control points are spaced. The arc-length
// table is rebuilt when an evaluation finds that a control point has moved.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

class SplinePath : public Component {
public:
    /// At most this many control points (`points` or `localPoints`) in designer data; each
    /// costs its arc-length table about 140 bytes.
    static constexpr std::size_t kMaxPoints = 4096;

    SplinePath() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------------

    /// Control points as scene objects, in path order.
    std::vector<Ref<GameObject>> points;
    /// Control points in this object's local space, used when `points` is empty.
    std::vector<glm::vec3> localPoints;
    /// Knot spacing: 0 uniform, 0.5 centripetal (the default), 1 chordal.
    float alpha = 0.5f;

    // --- Evaluation --------------------------------------------------------------------------

    /// The world position at `percent` (0 start, 1 end, limited to [0, 1]) of the arc
    /// length. With one control point, that point; with none, this object's position.
    [[nodiscard]] glm::vec3 Position(float percent) const;
    /// The unit direction of travel at `percent`, world space. Where the path has no length,
    /// this object's forward (+z) direction.
    [[nodiscard]] glm::vec3 Tangent(float percent) const;
    /// The curve's arc length in world units.
    [[nodiscard]] float Length() const;
    /// The percent of the curve point nearest to `world`.
    [[nodiscard]] float ClosestPercent(const glm::vec3& world) const;
    /// The control points in use now, world space, in order (skipped and merged ones left out).
    [[nodiscard]] const std::vector<glm::vec3>& ControlPoints() const;

    void VisitRefs(RefRemapper& remap) override { remap(points); }

protected:
    /// Sizes the caches for every control point, so that a path whose points only part later
    /// (a body that grows from nothing) builds its table in play without allocating.
    void Awake() override;

private:
    // Where on the curve: segment index and the parameter u in [0, 1] within it.
    struct Place {
        int segment = 0;
        float u = 0.0f;
    };

    void Refresh() const;
    void Rebuild() const;
    [[nodiscard]] Place PlaceAt(float percent) const;
    void Evaluate(Place place, glm::vec3* position, glm::vec3* derivative) const;

    // Cache, rebuilt on evaluation when the gathered control points differ from the last ones.
    mutable std::vector<glm::vec3> gathered_;  // scratch: this evaluation's control points
    mutable std::vector<glm::vec3> raw_;       // the control points the table was built for
    mutable std::vector<glm::vec3> points_;    // raw_ with coincident neighbours merged
    mutable std::vector<float> knots_;         // Catmull-Rom knot values, points_.size() + 2
    mutable std::vector<float> lengths_;       // arc length at each sample, from 0 to total
    mutable std::vector<float> speeds_;        // |dPosition/du| at each sample, per segment
    mutable float builtAlpha_ = -1.0f;
    mutable bool built_ = false;
};

}  // namespace engine
