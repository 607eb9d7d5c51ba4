#include "engine/anim/position_constraint.h"

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/anim/animation_system.h"
#include "engine/core/world.h"

namespace engine {

void PositionConstraint::Apply() {
    const GameObject* t = target.Get();
    if (!t || t->IsDestroyed() || !(x || y || z)) return;
    const glm::vec3 goal = t->transform().position() + offset;
    auto copyAxes = [&](glm::vec3 p) {
        if (x) p.x = goal.x;
        if (y) p.y = goal.y;
        if (z) p.z = goal.z;
        return p;
    };
    Transform& self = transform();
    const Transform* parent = self.parent();
    if (!parent) {
        self.SetLocalPosition(copyAxes(self.localPosition()));
        return;
    }
    // The parent's matrix once, and its affine inverse: what position() and SetPosition() do,
    // without building the parent chain twice and inverting a general matrix.
    const glm::mat4 m = parent->LocalToWorld();
    const glm::vec3 world = copyAxes(glm::vec3(m * glm::vec4(self.localPosition(), 1.0f)));
    self.SetLocalPosition(glm::vec3(glm::affineInverse(m) * glm::vec4(world, 1.0f)));
}

void PositionConstraint::OnEnable() {
    AnimationSystem::Of(world()).Add(*this);
}

void PositionConstraint::OnDisable() {
    if (auto* s = world().GetSystem<AnimationSystem>()) s->Remove(*this);
}

}  // namespace engine
