#pragma once
// Spreads the children of its object evenly along the segment between two objects, as many as
// the segment's length asks for: the legs under a body that stretches, the posts of a fence
// between two ends that move.
//
//   auto* legs = middleLegs.AddComponent<engine::SpreadAlong>();
//   legs->from = rearPoint;
//   legs->to = frontPoint;
//   legs->spacing = 5.0f;                    // never more than 5 units between neighbours
//   legs->offset = {0.0f, -0.4f, 0.0f};      // under the segment
//
// Late in every frame (after the animation phase has placed the two ends), with L the distance
// between `from` and `to`, the first n = ceil(L / spacing) - 1 children (at most all of them,
// never fewer than 0) are active, child k (from 0) at the fraction (k + 1) / (n + 1) of the
// way from `from` to `to`, plus `offset`; so the two ends and the children between them are
// never more than `spacing` apart. The other children are inactive. Only positions are set;
// each child keeps its own rotation and scale. With an end missing (or `spacing` not above 0)
// nothing changes.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

class SpreadAlong : public Component {
public:
    // --- Designer fields ---------------------------------------------------------------------

    Ref<GameObject> from;
    Ref<GameObject> to;
    /// The most world units between neighbours along the segment, the ends included.
    float spacing = 1.0f;
    /// Added to each child's place on the segment, in world axes and units.
    glm::vec3 offset{0.0f};

    // --- State ---------------------------------------------------------------------------------

    /// How many children the last late update placed (the active ones).
    [[nodiscard]] int placed() const { return placed_; }

    /// Places the children now; the late update calls it every frame.
    void Spread();

    void VisitRefs(RefRemapper& remap) override {
        remap(from);
        remap(to);
    }

protected:
    void LateUpdate() override { Spread(); }

private:
    int placed_ = 0;
};

}  // namespace engine
