#pragma once
// Materials: how a surface looks. A material is a data asset shared by every renderer that
// lists it; a renderer can also hold private copies of its own (Renderer::materials()).
//
//   auto& road = world.CreateAsset<engine::Material>("materials/Road");
//   road.color = engine::Color::FromHex(0xF4EDE4);
//   road.mainTexture = "stripes";
//   road.mainTextureScale = {1.0f, 20.0f};
//
// The renderer reads these fields when it draws; changing one shows in the next frame.

#include <string>

#include <glm/glm.hpp>

#include "engine/core/asset.h"
#include "engine/core/color.h"
#include "engine/core/handle.h"

namespace engine {

enum class MaterialShading {
    Flat,    ///< no lighting: the colour as it is
    Smooth,  ///< diffuse lighting, blended across the surface
    Toon,    ///< diffuse lighting in a few soft bands
};

class Material : public Asset {
public:
    Material() = default;
    /// A private copy: the same look, its own identity, no path. `original()` names `other`.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    // --- Designer fields ---------------------------------------------------------------

    /// Multiplies the texture; alpha < 1 shows only on a transparent material.
    Color color;
    /// A procedural texture by name ("stripes", "checker", ...); empty for none.
    std::string mainTexture;
    /// In texture repeats; scrolled by changing the offset over time.
    glm::vec2 mainTextureOffset{0.0f};
    glm::vec2 mainTextureScale{1.0f};
    /// Blended over what is behind it, after every opaque surface.
    bool transparent = false;
    MaterialShading shading = MaterialShading::Toon;
    /// Added to the lit colour (black: none).
    Color emission{0.0f, 0.0f, 0.0f, 1.0f};

    // --- Copies --------------------------------------------------------------------------

    /// The material this one was copied from (empty for an asset loaded from data).
    [[nodiscard]] const Ref<Material>& original() const { return original_; }

    std::string Describe() const override;

private:
    Ref<Material> original_;
};

}  // namespace engine
