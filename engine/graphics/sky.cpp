/*
 * Turns a height into a sky colour, from a gradient or three blended colours, and copies a scene's
 * sky and fog choices into the world's GraphicsSettings.
 */
#include "engine/graphics/sky.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/graphics/graphics_settings.h"

namespace engine {

Color SkyMaterial::Evaluate(float height) const {
    const float h = std::clamp(height, 0.0f, 1.0f);
    if (!gradient.colorKeys.empty()) return gradient.Evaluate(h);
    const float middle = std::clamp(middleHeight, 0.0f, 1.0f);
    if (h <= middle) {
        return middle > 0.0f ? Color::Lerp(horizonColor, middleColor, h / middle) : middleColor;
    }
    // h is above middle here, so middle is below 1 and the divisor stays positive.
    return Color::Lerp(middleColor, zenithColor, (h - middle) / (1.0f - middle));
}

SceneSky::SceneSky() {
    takesFrameSteps_ = false;
}

void SceneSky::Apply() {
    GraphicsSettings& look = GraphicsSettings::Of(world());
    if (skyMaterial) look.SetSkyMaterial(skyMaterial);
    if (setFog) {
        look.fogStart = fogStart;
        look.fogEnd = fogEnd;
    }
}

}  // namespace engine
