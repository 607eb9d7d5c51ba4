#pragma once
// Lights. A directional light shines along its object's forward axis (+z turned by the
// object's rotation) with a colour and an intensity; an ambient light lifts every surface
// evenly. A light rig is an object holding lights: activating it switches its lights on.
//
//   auto* sun = gameRig.AddComponent<engine::Light>();
//   sun->type = engine::LightType::Directional;
//   sun->color = engine::Color::FromHex(0xFFF4E0);
//   gameRig.transform().SetLocalEulerAngles({50, -30, 0});
//   ...
//   gameRig.SetActive(false);   // at the finish:
//   endRig.SetActive(true);     // the end rig's lights take over
//
// The lights that shine are those enabled on active objects; the scene's GraphicsSettings
// keeps them in the order they were enabled, and the most recently enabled directional light
// (and ambient light) is the one the renderer uses. Lights take no per-frame steps.

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

enum class LightType { Directional, Ambient };

class Light : public Component {
public:
    Light();

    // --- Designer fields ---------------------------------------------------------------

    LightType type = LightType::Directional;
    Color color;
    float intensity = 1.0f;

    /// World-space unit direction the light travels (directional lights).
    [[nodiscard]] glm::vec3 direction() const;
    /// Colour times intensity, per channel.
    [[nodiscard]] glm::vec3 radiance() const {
        return glm::vec3(color.r, color.g, color.b) * intensity;
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;
};

}  // namespace engine
