#pragma once
// Renderers: components that draw their object with a list of materials, one per material
// slot of its mesh. MeshRenderer draws the MeshFilter's mesh of the same object;
// SkinnedMeshRenderer (skinned_mesh.h) draws a mesh bent by bones.
//
// Shared and private materials. `sharedMaterials` is the list the renderer draws with; as
// designer data sets it, it names shared material assets, and changing one of those changes
// every renderer that lists it. materials() gives this renderer private copies instead: on
// first access every slot that holds a shared material gets a copy owned by this renderer,
// which takes the shared one's place in the list; later calls return the same copies. The
// renderer owns its copies until it is destroyed, also those no longer in its list, so a list
// read from materials() can be set back later:
//
//   auto* renderer = dog.GetComponent<engine::SkinnedMeshRenderer>();
//   std::vector<engine::Ref<engine::Material>> own = renderer->materials();  // private copies
//   std::vector<engine::Ref<engine::Material>> ghost = own;
//   ghost[0] = bodyTransparent;                                           // a shared asset
//   renderer->SetMaterials(ghost);   // the whole list at once
//   renderer->SetMaterials(own);     // and back
//
// Renderers take no per-frame steps; the renderer of the frame reads them in the render
// phase. A disabled renderer (or one on an inactive object) draws nothing.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/graphics/material.h"

namespace engine {

class MeshAsset;
struct MeshData;

class Renderer : public Component {
public:
    Renderer();
    /// An instantiated copy gets copies of the private materials and lists them where the
    /// original listed its own.
    Renderer(const Renderer& other);
    /// Refills a recycled copy as the copy constructor fills a new one; its earlier private
    /// copies go (a handle still held to one reads as empty).
    Renderer& operator=(const Renderer& other);
    ~Renderer() override;

    // --- Designer fields ---------------------------------------------------------------

    /// The materials drawn, by slot: shared assets, or this renderer's private copies once
    /// materials() has been read.
    std::vector<Ref<Material>> sharedMaterials;
    /// Draws a soft round shadow on the ground under the object (the game has no real-time
    /// shadows: the dog and loose objects carry one of these).
    bool castBlobShadow = false;

    // --- Materials -----------------------------------------------------------------------

    /// Slot 0 of the list as it stands, or an empty handle.
    [[nodiscard]] Ref<Material> sharedMaterial() const;
    /// The list with every shared material replaced by a private copy of it (made here, once;
    /// empty slots stay empty). The reference is valid until the list is next set.
    const std::vector<Ref<Material>>& materials();
    /// Slot 0 of materials().
    Ref<Material> material();

    /// Sets the whole list, as given: private copies (this renderer's or not) and shared
    /// assets alike; a shared one is copied when materials() is next read.
    void SetMaterials(std::vector<Ref<Material>> list);
    /// The same assignment, under the name used when handing over shared assets.
    void SetSharedMaterials(std::vector<Ref<Material>> list) { SetMaterials(std::move(list)); }
    /// Sets slot 0 (the list grows to one slot if empty).
    void SetMaterial(Ref<Material> material);

    /// A new private copy of `source`, owned by this renderer (and destroyed with it); not
    /// put in the list.
    Ref<Material> CreateMaterialCopy(const Material& source);
    /// Whether `material` is one of this renderer's private copies.
    [[nodiscard]] bool OwnsMaterial(const Material& material) const;
    /// How many private copies this renderer holds.
    [[nodiscard]] std::size_t privateMaterialCount() const { return owned_.size(); }

    /// Drawn this frame: enabled on an active object.
    [[nodiscard]] bool visible() const { return isActiveAndEnabled(); }

private:
    void CopyPrivateMaterials(const Renderer& other);

    std::vector<std::unique_ptr<Material>> owned_;
};

/// Names the mesh its object's MeshRenderer draws.
class MeshFilter : public Component {
public:
    MeshFilter();

    /// The mesh asset; empty draws nothing.
    Ref<MeshAsset> mesh;

    /// The built mesh of `mesh` (built on first use), or nullptr.
    [[nodiscard]] const MeshData* meshData() const;
};

/// Draws the MeshFilter's mesh of its object, with one material per submesh slot.
class MeshRenderer : public Renderer {
public:
    /// The mesh to draw: its object's MeshFilter's, or nullptr.
    [[nodiscard]] const MeshData* meshData() const;
};

}  // namespace engine
