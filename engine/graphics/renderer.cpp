/*
 * Keeps a renderer's material list and the private copies behind it, and finds the mesh to draw.
 * The list holds only handles, while owned_ holds the copies, so a handle to a private copy is
 * good only as long as its owner keeps it. Reading materials() swaps shared assets for copies;
 * copying a renderer duplicates its copies and points the new list at the duplicates.
 */
#include "engine/graphics/renderer.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/graphics/mesh.h"

namespace engine {

Renderer::Renderer() {
    takesFrameSteps_ = false;
}

Renderer::Renderer(const Renderer& other)
    : Component(other),
      sharedMaterials(other.sharedMaterials),
      castBlobShadow(other.castBlobShadow) {
    takesFrameSteps_ = false;
    CopyPrivateMaterials(other);
}

Renderer& Renderer::operator=(const Renderer& other) {
    // Self-assignment would otherwise clear owned_ and destroy the very copies about to be
    // duplicated.
    if (this == &other) return *this;
    Component::operator=(other);
    sharedMaterials = other.sharedMaterials;
    castBlobShadow = other.castBlobShadow;
    owned_.clear();
    CopyPrivateMaterials(other);
    return *this;
}

Renderer::~Renderer() = default;

// Call this after sharedMaterials has been taken from `other`, since it looks for the original's
// handles in this list. Copies the original no longer lists are duplicated too but fill no slot.
void Renderer::CopyPrivateMaterials(const Renderer& other) {
    // The copy gets its own copies of the original's private materials, in the same slots.
    for (const auto& mine : other.owned_) {
        const Ref<Material> from(mine.get());
        const Ref<Material> copy = CreateMaterialCopy(*mine);
        for (Ref<Material>& slot : sharedMaterials) {
            if (slot == from) slot = copy;
        }
    }
}

Ref<Material> Renderer::sharedMaterial() const {
    return sharedMaterials.empty() ? Ref<Material>() : sharedMaterials.front();
}

// An asset in two slots gives two separate copies: {A, A, empty} gets two new materials and keeps
// its empty slot, and a second call adds none. Another renderer's private copy counts as shared
// here and is copied too.
const std::vector<Ref<Material>>& Renderer::materials() {
    for (Ref<Material>& slot : sharedMaterials) {
        const Material* m = slot.Get();
        if (m && !OwnsMaterial(*m)) slot = CreateMaterialCopy(*m);
    }
    return sharedMaterials;
}

Ref<Material> Renderer::material() {
    const auto& list = materials();
    return list.empty() ? Ref<Material>() : list.front();
}

void Renderer::SetMaterials(std::vector<Ref<Material>> list) {
    sharedMaterials = std::move(list);
}

void Renderer::SetMaterial(Ref<Material> material) {
    if (sharedMaterials.empty()) sharedMaterials.emplace_back();
    sharedMaterials.front() = std::move(material);
}

Ref<Material> Renderer::CreateMaterialCopy(const Material& source) {
    owned_.push_back(std::make_unique<Material>(source));
    return Ref<Material>(owned_.back().get());
}

bool Renderer::OwnsMaterial(const Material& material) const {
    return std::any_of(owned_.begin(), owned_.end(),
                       [&](const auto& m) { return m.get() == &material; });
}

MeshFilter::MeshFilter() {
    takesFrameSteps_ = false;
}

const MeshData* MeshFilter::meshData() const {
    const MeshAsset* asset = mesh.Get();
    return asset ? &asset->mesh() : nullptr;
}

const MeshData* MeshRenderer::meshData() const {
    const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    return filter ? filter->meshData() : nullptr;
}

}  // namespace engine
