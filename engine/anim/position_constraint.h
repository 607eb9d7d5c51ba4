#pragma once
// Copies chosen axes of another object's world position (plus an offset) onto this object's
// world position, in the animation phase after the controllers: the dog's reference points
// take their rigs' x this way, before the late update reads them.
//
//   auto* c = rearPoint.AddComponent<engine::PositionConstraint>();
//   c->target = backRig;
//   c->y = c->z = false;      // x only
//
// A target whose handle is empty or whose destruction has been requested leaves the object
// where it is.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

class PositionConstraint : public Component {
public:
    PositionConstraint() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------------

    Ref<GameObject> target;
    /// The axes copied; the others keep this object's own world position.
    bool x = true;
    bool y = true;
    bool z = true;
    /// Added to the target's world position (world units) before the axes are copied.
    glm::vec3 offset{0.0f};

    // --- Operations ----------------------------------------------------------------------------

    /// Copies the axes now. The AnimationSystem calls it in every animation phase.
    void Apply();

    void VisitRefs(RefRemapper& remap) override { remap(target); }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
