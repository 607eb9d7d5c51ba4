/*
 * Copies a material's look while linking back to its source, and builds descriptions along that
 * link.
 */
#include "engine/graphics/material.h"

namespace engine {

Material::Material(const Material& other)
    : Asset(),
      color(other.color),
      mainTexture(other.mainTexture),
      mainTextureOffset(other.mainTextureOffset),
      mainTextureScale(other.mainTextureScale),
      transparent(other.transparent),
      shading(other.shading),
      emission(other.emission),
      original_(Ref<Material>::FromId(other.Id())) {}

std::string Material::Describe() const {
    if (!path().empty()) return Asset::Describe();
    // Recurses through the originals, so a copy of a copy repeats the prefix twice.
    if (const Material* from = original_.Get()) return "a copy of " + from->Describe();
    return "a material copy";
}

}  // namespace engine
