#pragma once
// The sky: a vertical colour gradient from the horizon to the zenith, as a data asset, and a
// component that makes a sky the scene's when its object is enabled (a level carries one, so
// loading the level sets its sky).
//
//   auto& sunset = world.CreateAsset<engine::SkyMaterial>("materials/SkyPeach");
//   sunset.horizonColor = engine::Color::FromHex(0xFFE3C8);
//   sunset.zenithColor = engine::Color::FromHex(0xF59A8C);
//   engine::GraphicsSettings::Of(world).SetSkyMaterial(&sunset);   // from code

#include <glm/glm.hpp>

#include "engine/core/asset.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

class SkyMaterial : public Asset {
public:
    // --- Designer fields ---------------------------------------------------------------

    Color horizonColor = Color::FromHex(0xDDF1FF);
    Color middleColor = Color::FromHex(0xA9DBFF);
    Color zenithColor = Color::FromHex(0x5CB3F2);
    /// Where the middle colour sits, 0 (horizon) .. 1 (zenith).
    float middleHeight = 0.4f;
    /// Used instead of the three colours when it has colour keys (0 horizon, 1 zenith).
    Gradient gradient;

    /// The sky's colour at `height` (0 at the horizon and below, 1 at the zenith and above).
    [[nodiscard]] Color Evaluate(float height) const;
};

/// Makes `skyMaterial` the scene's sky each time it is enabled (and on Apply), and, with
/// `setFog`, the fog distances too. An empty `skyMaterial` leaves the sky as it is.
class SceneSky : public Component {
public:
    SceneSky();

    // --- Designer fields ---------------------------------------------------------------

    Ref<SkyMaterial> skyMaterial;
    bool setFog = false;
    float fogStart = 30.0f;
    float fogEnd = 120.0f;

    /// Applies the fields to the world's GraphicsSettings now.
    void Apply();

protected:
    void OnEnable() override { Apply(); }
};

}  // namespace engine
