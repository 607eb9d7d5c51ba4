/*
 * Lists a light in its world's GraphicsSettings while it is enabled, and takes it out on disable
 * or on a destroy request.
 */
#include "engine/graphics/light.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/graphics_settings.h"

namespace engine {

Light::Light() {
    takesFrameSteps_ = false;
}

glm::vec3 Light::direction() const {
    return glm::normalize(transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f));
}

void Light::OnEnable() {
    GraphicsSettings::Of(world()).AddLight(*this);
}

void Light::OnDisable() {
    if (auto* settings = world().GetSystem<GraphicsSettings>()) settings->RemoveLight(*this);
}

void Light::OnDestroyRequested() {
    // Whichever of this and OnDisable comes second finds nothing left to remove.
    if (auto* settings = world().GetSystem<GraphicsSettings>()) settings->RemoveLight(*this);
}

}  // namespace engine
