#pragma once
// Skinned meshes: a mesh whose vertices follow a few bone transforms, each vertex blending
// the bones that hold it by its weights. The dog's body is one: its mesh hangs from the rear
// and front reference points, so it bends when they part sideways.
//
//   auto* body = bodyObject.AddComponent<engine::SkinnedMeshRenderer>();
//   body->mesh = dogBodyMesh;                 // a MeshAsset, along z
//   body->bones = {rearPoint, frontPoint};    // objects, usually children of the body
//   body->sharedMaterials = {bodyMaterial};
//   body->Bind();                             // or let Awake bind it
//   const engine::MeshData& bent = body->SkinnedMesh();   // in the body's local space
//
// Binding takes the bones' placements of that moment as the rest pose: the bind pose of a
// bone is the inverse of its matrix in the renderer object's local space. With
// `binding = AlongZ` it also weighs every vertex between the first two bones by its z: all
// rear bone behind the rear bone's z, all front bone ahead of the front bone's z, blended
// linearly between. Skinning then moves each vertex by the weighted sum of
// (object⁻¹ · bone · bindPose) over its bones, so a bone that has not moved relative to the
// renderer's object leaves its vertices where the mesh has them (a stretch of the object
// itself stretches the mesh, as it would any mesh).
//
// Skin space. Bones are measured in the renderer's own object by default, so moving or
// scaling that object moves the mesh with it but its bones undo any deformation of it. With
// `skinSpace` set (usually the parent the bones hang from), the bones are measured in that
// object's space, and the renderer's own transform within it shapes the mesh in its rest pose
// before the bones bend it: a visual child of the body scaled for a moment fattens the tube
// about its own axis, wherever the bones have bent it, while the body's transform stays
// untouched. With the child at rest (no offset, unit scale) the two ways draw the same.
//
//   coat->skinSpace = bodyObject;   // the renderer sits on bodyObject's child "Visual"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer.h"

namespace engine {

class GameObject;

/// The bones (indices into the renderer's bone list) holding one vertex, and how much;
/// the weights add up to 1 (unused entries have weight 0).
struct BoneWeights {
    std::array<std::uint8_t, 4> bones{};
    std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f};
};

/// How a mesh hangs from its bones: one BoneWeights per vertex, one bind pose per bone.
struct Skin {
    std::vector<BoneWeights> weights;
    std::vector<glm::mat4> bindPoses;
};

/// Weights blending each vertex of `mesh` between two bones by its z: weight 1 on `rearBone`
/// at or behind `rearZ`, on `frontBone` at or ahead of `frontZ`, linear between. When the
/// two z are equal, vertices at or ahead of them go to the front bone.
[[nodiscard]] std::vector<BoneWeights> WeightsAlongZ(const MeshData& mesh, float rearZ,
                                                     float frontZ, int rearBone = 0,
                                                     int frontBone = 1);

/// Moves the vertices of `mesh` by the bones: `boneMatrices[i]` maps bind-pose space to the
/// output space for bone i (object⁻¹ · bone · bindPose). Writes one position and one unit
/// normal per vertex (resizing the outputs, which allocates only when they grow). A skin
/// whose weights do not match the mesh's vertex count, or a bone index past the matrices,
/// leaves those vertices unmoved.
void SkinVertices(const MeshData& mesh, const std::vector<BoneWeights>& weights,
                  std::span<const glm::mat4> boneMatrices, std::vector<glm::vec3>& positions,
                  std::vector<glm::vec3>& normals);

enum class SkinBinding {
    AlongZ,  ///< Bind() weighs vertices between the first two bones by z
    Manual,  ///< the weights come from SetSkin
};

class SkinnedMeshRenderer : public Renderer {
public:
    // --- Designer fields ---------------------------------------------------------------

    Ref<MeshAsset> mesh;
    /// The bone objects, in weight-index order.
    std::vector<Ref<GameObject>> bones;
    SkinBinding binding = SkinBinding::AlongZ;
    /// The object whose space the bones are measured in; empty: the renderer's own object.
    /// Bind again after changing it.
    Ref<GameObject> skinSpace;

    // --- Binding -------------------------------------------------------------------------

    /// Takes the bones' current placements as the rest pose (and, for AlongZ, the weights).
    /// Awake binds once if nothing is bound yet; bind again after changing the mesh or bones.
    void Bind();
    /// Sets the weights (one per mesh vertex) and keeps the bind poses, or computes them now
    /// when `skin.bindPoses` is empty.
    void SetSkin(Skin skin);
    [[nodiscard]] const Skin& skin() const { return skin_; }
    [[nodiscard]] bool bound() const { return bound_; }

    // --- Skinning ------------------------------------------------------------------------

    /// Per bone, object⁻¹ · bone · bindPose from the current placements (identity for a bone
    /// whose object is gone), times the renderer's transform in its skin space when it has
    /// one. Valid until the next call.
    std::span<const glm::mat4> BoneMatrices();
    /// The mesh bent by the bones as they stand now, in the object's local space (what the
    /// renderer draws with the object's matrix). Valid until the next call; allocates only the
    /// first time, or when the mesh changes size.
    const MeshData& SkinnedMesh();

    void VisitRefs(RefRemapper& remap) override;

protected:
    void Awake() override;

private:
    void ComputeBindPoses();
    [[nodiscard]] glm::mat4 SkinSpaceToWorld() const;

    Skin skin_;
    bool bound_ = false;
    std::vector<glm::mat4> boneMatrices_;
    MeshData skinned_;
};

}  // namespace engine
