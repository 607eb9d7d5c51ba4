/*
 * Bends a mesh on the CPU to follow its bones. Binding records each bone's rest pose and, for
 * AlongZ, splits the vertices between the first two bones; each SkinnedMesh call then builds one
 * matrix per bone from the current transforms and blends them per vertex. The result is in the
 * renderer's object space, in buffers the next call overwrites. Bones must stand in their rest
 * pose when Bind runs, or when SetSkin is given no poses.
 */
#include "engine/graphics/skinned_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/object.h"

namespace engine {

// Blends linearly between the two bones and holds the end values beyond them. With rearZ = -1 and
// frontZ = 1, a vertex at z = 0.5 gets t = 1.5 / 2 = 0.75, so weights 0.25 rear and 0.75 front. A
// rear bone at the larger z works too, as the span's sign cancels out.
std::vector<BoneWeights> WeightsAlongZ(const MeshData& mesh, float rearZ, float frontZ,
                                       int rearBone, int frontBone) {
    const auto rear = static_cast<std::uint8_t>(std::clamp(rearBone, 0, 255));
    const auto front = static_cast<std::uint8_t>(std::clamp(frontBone, 0, 255));
    const float span = frontZ - rearZ;
    std::vector<BoneWeights> out(mesh.positions.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float z = mesh.positions[i].z;
        float t = 0.0f;
        if (span != 0.0f) {
            t = std::clamp((z - rearZ) / span, 0.0f, 1.0f);
        } else {
            // Both bones at the same z leave nothing to divide by, so the mesh is cut there:
            // vertices at or beyond that z follow the front bone, the others the rear.
            t = z >= frontZ ? 1.0f : 0.0f;
        }
        BoneWeights& w = out[i];
        w.bones = {rear, front, 0, 0};
        w.weights = {1.0f - t, t, 0.0f, 0.0f};
    }
    return out;
}

void SkinVertices(const MeshData& mesh, const std::vector<BoneWeights>& weights,
                  std::span<const glm::mat4> boneMatrices, std::vector<glm::vec3>& positions,
                  std::vector<glm::vec3>& normals) {
    const std::size_t n = mesh.positions.size();
    positions.resize(n);
    normals.resize(n);
    // Weights made for another vertex count, as after the mesh is rebuilt with other parts, leave
    // the whole mesh in its rest shape until it is bound again.
    const bool matches = weights.size() == n && mesh.normals.size() == n;
    for (std::size_t v = 0; v < n; ++v) {
        const glm::vec3& p = mesh.positions[v];
        const glm::vec3 normal = v < mesh.normals.size() ? mesh.normals[v] : glm::vec3(0, 1, 0);
        if (!matches) {
            positions[v] = p;
            normals[v] = normal;
            continue;
        }
        glm::mat4 blend(0.0f);
        bool ok = true;
        const BoneWeights& w = weights[v];
        for (int k = 0; k < 4; ++k) {
            // An unused slot's bone index is not looked at, so it may be out of range; a used one
            // out of range keeps the vertex at rest. Weights are not normalised and should sum to
            // 1: a sum of 0.5 under identity matrices would halve the position.
            if (w.weights[k] == 0.0f) continue;
            if (w.bones[k] >= boneMatrices.size()) {
                ok = false;
                break;
            }
            blend += boneMatrices[w.bones[k]] * w.weights[k];
        }
        if (!ok) {
            positions[v] = p;
            normals[v] = normal;
            continue;
        }
        positions[v] = glm::vec3(blend * glm::vec4(p, 1.0f));
        // Normals by the inverse transpose, so a blend that scales unevenly keeps them square
        // to the surface.
        const glm::mat3 linear(blend);
        const float det = glm::determinant(linear);
        // A nearly flat blend has no usable inverse, so its plain matrix turns the normal instead.
        const glm::vec3 moved = std::abs(det) > 1e-12f
                                    ? glm::transpose(glm::inverse(linear)) * normal
                                    : linear * normal;
        const float len = glm::length(moved);
        normals[v] = len > 0.0f ? moved / len : normal;
    }
}

void SkinnedMeshRenderer::Awake() {
    // Keeps a skin set or bound before Awake.
    if (!bound_) Bind();
}

glm::mat4 SkinnedMeshRenderer::SkinSpaceToWorld() const {
    const GameObject* space = skinSpace.Get();
    return space ? space->transform().LocalToWorld() : transform().LocalToWorld();
}

// A bind pose takes a point from skin space into the bone's own space as the bone stands now.
// Empty bones keep the identity.
void SkinnedMeshRenderer::ComputeBindPoses() {
    const glm::mat4 toObject = glm::inverse(SkinSpaceToWorld());
    skin_.bindPoses.assign(bones.size(), glm::mat4(1.0f));
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (const GameObject* bone = bones[i].Get()) {
            skin_.bindPoses[i] = glm::inverse(toObject * bone->transform().LocalToWorld());
        }
    }
}

void SkinnedMeshRenderer::Bind() {
    // Poses come first because the AlongZ weights read the bones' z from them. With Manual binding
    // only the poses change and the weights stay.
    ComputeBindPoses();
    if (binding == SkinBinding::AlongZ) {
        const MeshAsset* asset = mesh.Get();
        if (asset && bones.size() >= 2) {
            // Each bone's z in the object's space is the inverse bind pose's translation.
            const float rearZ = glm::inverse(skin_.bindPoses[0])[3].z;
            const float frontZ = glm::inverse(skin_.bindPoses[1])[3].z;
            skin_.weights = WeightsAlongZ(asset->mesh(), rearZ, frontZ, 0, 1);
        } else if (asset) {
            // One bone (or none): everything hangs from the first.
            skin_.weights.assign(asset->mesh().vertexCount(), BoneWeights{});
        } else {
            skin_.weights.clear();
        }
    }
    bound_ = true;
}

void SkinnedMeshRenderer::SetSkin(Skin skin) {
    // Read before the move empties `skin`. Poses left out are taken from the current bones, so set
    // those first.
    const bool needPoses = skin.bindPoses.empty();
    skin_ = std::move(skin);
    if (needPoses) ComputeBindPoses();
    bound_ = true;
}

std::span<const glm::mat4> SkinnedMeshRenderer::BoneMatrices() {
    const glm::mat4 own = transform().LocalToWorld();
    const glm::mat4 toObject = glm::inverse(own);
    // In a skin space of its own, the renderer's place in it shapes the rest pose first.
    const GameObject* space = skinSpace.Get();
    const glm::mat4 rest =
        space ? glm::inverse(space->transform().LocalToWorld()) * own : glm::mat4(1.0f);
    boneMatrices_.resize(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const GameObject* bone = bones[i].Get();
        if (!bone || i >= skin_.bindPoses.size()) {
            boneMatrices_[i] = glm::mat4(1.0f);
            continue;
        }
        // Read from the right: mesh to skin space, to the bone's space at binding, out to the
        // world by where the bone is now, and back into the renderer's object space. If nothing
        // has moved since binding the product is the identity, so the mesh keeps its rest shape.
        boneMatrices_[i] = toObject * bone->transform().LocalToWorld() * skin_.bindPoses[i] * rest;
    }
    return boneMatrices_;
}

const MeshData& SkinnedMeshRenderer::SkinnedMesh() {
    const MeshAsset* asset = mesh.Get();
    if (!asset) {
        skinned_ = MeshData{};
        return skinned_;
    }
    const MeshData& rest = asset->mesh();
    // Copy-assigning into kept storage allocates only when the mesh grows.
    skinned_.uvs = rest.uvs;
    skinned_.indices = rest.indices;
    skinned_.submeshes = rest.submeshes;
    SkinVertices(rest, skin_.weights, BoneMatrices(), skinned_.positions, skinned_.normals);
    if (skinned_.positions.empty()) {
        skinned_.boundsMin = skinned_.boundsMax = glm::vec3(0.0f);
    } else {
        // Bounds are measured again because bent vertices can leave the rest mesh's box. Starting
        // from the extremes lets the first vertex set both corners, which is why an empty mesh is
        // handled apart.
        skinned_.boundsMin = glm::vec3(std::numeric_limits<float>::max());
        skinned_.boundsMax = glm::vec3(std::numeric_limits<float>::lowest());
        for (const glm::vec3& p : skinned_.positions) {
            skinned_.boundsMin = glm::min(skinned_.boundsMin, p);
            skinned_.boundsMax = glm::max(skinned_.boundsMax, p);
        }
    }
    return skinned_;
}

// Bones and skin space refer to scene objects and are handed to the remapper; the mesh is an asset
// and is left out.
void SkinnedMeshRenderer::VisitRefs(RefRemapper& remap) {
    remap(bones);
    remap(skinSpace);
}

}  // namespace engine
