#pragma once
// The world's look: the sky material, the fog, the ambient light, and the lights that are on.
// One per world, installed at start-up; the renderer reads it every frame.
//
//   auto& look = engine::GraphicsSettings::Of(world);
//   look.SetSkyMaterial(level.skybox);        // a level sets its sky when it loads
//   engine::Color horizon = look.SkyColor(0.0f);
//   const engine::Light* sun = look.MainLight();
//
// Fog fades geometry between `fogStart` and `fogEnd` units from the camera into the fog
// colour, which is the sky's horizon colour unless `fogFollowsSky` is off. Nothing here runs
// in a frame phase: it only holds state.

#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/graphics/sky.h"

namespace engine {

class Light;

class GraphicsSettings : public WorldSystem {
public:
    /// The world's settings (installed at start-up); they run in no phase.
    static GraphicsSettings& Of(World& world);

    // --- Sky -----------------------------------------------------------------------------

    /// The scene's sky; an empty handle shows the default sky (SkyMaterial's defaults).
    Ref<SkyMaterial> skyMaterial;
    void SetSkyMaterial(Ref<SkyMaterial> sky) { skyMaterial = std::move(sky); }
    /// The sky's colour at `height` (0 horizon .. 1 zenith) of the current sky.
    [[nodiscard]] Color SkyColor(float height) const;

    // --- Fog -----------------------------------------------------------------------------

    bool fogEnabled = true;
    float fogStart = 30.0f;  ///< units from the camera
    float fogEnd = 120.0f;
    bool fogFollowsSky = true;
    Color fogColor = Color::FromHex(0xDDF1FF);
    /// The colour fog fades into: the sky's horizon colour, or `fogColor`.
    [[nodiscard]] Color FogColor() const;

    // --- Lights --------------------------------------------------------------------------

    /// Ambient light used while no ambient Light is on.
    Color ambientColor = Color::FromHex(0x8C93A8);
    float ambientIntensity = 1.0f;

    /// The lights enabled on active objects, in the order they were enabled.
    [[nodiscard]] const std::vector<Light*>& activeLights() const { return lights_; }
    /// The most recently enabled directional light, or nullptr.
    [[nodiscard]] const Light* MainLight() const;
    /// The ambient radiance: the most recently enabled ambient light's colour × intensity,
    /// or the settings' own.
    [[nodiscard]] glm::vec3 Ambient() const;

    /// Called by Light when it is enabled (it moves to the end) or disabled; idempotent.
    void AddLight(Light& light);
    void RemoveLight(Light& light);

private:
    std::vector<Light*> lights_;
    SkyMaterial defaultSky_;
};

}  // namespace engine
