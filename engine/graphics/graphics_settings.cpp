/*
 * Holds each world's sky, fog and light state and answers the renderer's questions from it, using
 * a list of light pointers that Light fills through AddLight and RemoveLight.
 */
#include "engine/graphics/graphics_settings.h"

#include <algorithm>

#include "engine/graphics/light.h"

namespace engine {

GraphicsSettings& GraphicsSettings::Of(World& world) {
    return world.System<GraphicsSettings>();
}

Color GraphicsSettings::SkyColor(float height) const {
    const SkyMaterial* sky = skyMaterial.Get();
    return (sky ? *sky : defaultSky_).Evaluate(height);
}

Color GraphicsSettings::FogColor() const {
    return fogFollowsSky ? SkyColor(0.0f) : fogColor;
}

const Light* GraphicsSettings::MainLight() const {
    // Searched from the back because AddLight appends, so the first match is the newest.
    for (auto it = lights_.rbegin(); it != lights_.rend(); ++it) {
        if ((*it)->type == LightType::Directional) return *it;
    }
    return nullptr;
}

glm::vec3 GraphicsSettings::Ambient() const {
    for (auto it = lights_.rbegin(); it != lights_.rend(); ++it) {
        if ((*it)->type == LightType::Ambient) return (*it)->radiance();
    }
    return glm::vec3(ambientColor.r, ambientColor.g, ambientColor.b) * ambientIntensity;
}

void GraphicsSettings::AddLight(Light& light) {
    // Removing first keeps a light from being listed twice and moves a re-enabled one to the end.
    RemoveLight(light);
    lights_.push_back(&light);
}

void GraphicsSettings::RemoveLight(Light& light) {
    auto it = std::find(lights_.begin(), lights_.end(), &light);
    if (it != lights_.end()) lights_.erase(it);
}

}  // namespace engine
