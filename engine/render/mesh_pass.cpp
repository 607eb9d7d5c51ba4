// The mesh pass: collects the renderers of the loaded scenes, batches them into instanced
// runs, and draws the opaque runs, the blob shadows and the transparent runs.
//
// Batching. Every visible renderer gives one item per submesh (mesh, material slot). Opaque
// items are sorted by mesh, then material, then submesh, so items sharing all three sit
// together and become one run: one instanced draw call whose instances are the renderers'
// model matrices, uploaded once per frame into one instance buffer. Keys are the assets'
// handle indices, not their addresses, so the order — and the picture where surfaces tie in
// depth — is the same on every run. Transparent items are sorted back to front by the
// distance of their bounds' centre along the view; neighbours in that order that share mesh
// and material still share a draw. Skinned renderers have bone matrices of their own, so each
// is a run of its own.
//
// Finding renderers. The pass walks the loaded scenes' hierarchies from their roots, skipping
// inactive subtrees, and builds each object's world matrix from its parent's on the way down
// (one multiply per object instead of a walk up the parents per renderer). Components are
// told apart by their exact type where they are the engine's own classes, and a class found
// to be no renderer is remembered, so the walk casts almost nothing. (Objects of the
// persistent store are not part of a loaded scene's hierarchy and are not drawn; the game
// keeps only its analytics hooks there.)
//
// Sorting. The items are sorted through compact integer keys rather than moved themselves.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/graphics/material.h"
#include "engine/graphics/renderer.h"
#include "engine/render/passes.h"
#include "engine/render/shaders.h"

namespace engine::render {

namespace {

std::uint64_t Key(HandleId id) {
    return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
}

constexpr int kSweepInterval = 120;  // frames between looks for meshes whose asset is gone

}  // namespace

struct MeshPass::GpuMesh {
    HandleId asset;
    gpu::Id vertexBuffer = 0;
    gpu::Id indexBuffer = 0;
    gpu::Id vertexArray = 0;
    // What was uploaded, to notice a rebuilt mesh.
    const void* signature = nullptr;
    std::size_t vertexCount = 0;
    std::size_t indexCount = 0;
    std::vector<Submesh> submeshes;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};
};

struct MeshPass::GpuSkin {
    gpu::Id weights = 0;
    gpu::Id vertexArray = 0;
    GpuMesh* mesh = nullptr;  // whose vertices the array reads
    std::vector<BoneWeights> uploaded;
    std::uint64_t lastFrame = 0;
};

struct MeshPass::Instance {
    glm::vec4 model[4];
    glm::vec3 normal[3];
};
static_assert(sizeof(MeshPass::Instance) == 100, "instance attributes are packed");

struct MeshPass::Item {
    std::uint32_t meshKey;
    std::uint32_t materialKey;
    std::uint32_t submesh;
    std::uint32_t order;  // collection order, the last tie-break
    float depth;          // along the view, for transparent sorting
    GpuMesh* mesh;
    GpuSkin* skin;
    const Material* material;
    std::uint32_t instance;  // into itemInstances_
    std::uint32_t boneFirst;
    std::uint32_t boneCount;
};

struct MeshPass::Run {
    GpuMesh* mesh;
    GpuSkin* skin;
    const Material* material;
    std::uint32_t submesh;
    std::uint32_t firstInstance;
    std::uint32_t count;
    std::uint32_t boneFirst;
    std::uint32_t boneCount;
};

struct MeshPass::Blob {
    glm::vec4 centre;  // x, ground y, z, strength
    glm::vec2 radii;
};

MeshPass::MeshPass() : defaultMaterial_(std::make_unique<Material>()) {}

MeshPass::~MeshPass() {
    for (auto& [key, skin] : skins_) {
        gpu::DestroyVertexArray(skin->vertexArray);
        gpu::DestroyBuffer(skin->weights);
    }
    for (auto& [key, mesh] : meshes_) {
        gpu::DestroyVertexArray(mesh->vertexArray);
        gpu::DestroyBuffer(mesh->vertexBuffer);
        gpu::DestroyBuffer(mesh->indexBuffer);
    }
    gpu::DestroyBuffer(instanceBuffer_);
    gpu::DestroyBuffer(blobBuffer_);
    gpu::DestroyVertexArray(blobVertexArray_);
    gpu::DestroyProgram(static_.id);
    gpu::DestroyProgram(skinned_.id);
    gpu::DestroyProgram(blobProgram_);
    quad_.Destroy();
}

Result<void> MeshPass::Init() {
    auto link = [](Program& p, shaders::MeshVariant variant) -> Result<void> {
        Result<gpu::Id> id =
            gpu::CreateProgram(shaders::MeshVertex(variant), shaders::MeshFragment());
        if (!id) return Error{"mesh shader: " + id.error()};
        p.id = id.value();
        p.viewProjection = gpu::UniformLocation(p.id, "uViewProjection");
        p.uvTransform = gpu::UniformLocation(p.id, "uUvTransform");
        p.color = gpu::UniformLocation(p.id, "uColor");
        p.emission = gpu::UniformLocation(p.id, "uEmission");
        p.shading = gpu::UniformLocation(p.id, "uShading");
        p.transparent = gpu::UniformLocation(p.id, "uTransparent");
        p.lightDirection = gpu::UniformLocation(p.id, "uLightDirection");
        p.lightColor = gpu::UniformLocation(p.id, "uLightColor");
        p.ambient = gpu::UniformLocation(p.id, "uAmbient");
        p.rim = gpu::UniformLocation(p.id, "uRim");
        p.texture = gpu::UniformLocation(p.id, "uTexture");
        p.bones = gpu::UniformLocation(p.id, "uBones");
        p.boneCount = gpu::UniformLocation(p.id, "uBoneCount");
        p.fog.Find(p.id);
        return {};
    };
    if (Result<void> r = link(static_, shaders::MeshVariant::Static); !r) return r;
    if (Result<void> r = link(skinned_, shaders::MeshVariant::Skinned); !r) return r;

    Result<gpu::Id> blob = gpu::CreateProgram(shaders::BlobVertex(), shaders::BlobFragment());
    if (!blob) return Error{"blob shadow shader: " + blob.error()};
    blobProgram_ = blob.value();
    blobViewProjection_ = gpu::UniformLocation(blobProgram_, "uViewProjection");
    blobColor_ = gpu::UniformLocation(blobProgram_, "uShadowColor");
    blobFog_.Find(blobProgram_);

    instanceBuffer_ = gpu::CreateBuffer();
    blobBuffer_ = gpu::CreateBuffer();
    quad_.Create();
    blobVertexArray_ = gpu::CreateVertexArray();
    gpu::BindVertexArray(blobVertexArray_);
    const gpu::Attribute corner = quad_.attribute();
    gpu::SetAttributes(quad_.buffer, {&corner, 1});
    const gpu::Attribute blobAttributes[] = {
        {1, 4, gpu::AttributeType::Float, false, sizeof(Blob), offsetof(Blob, centre), 1},
        {2, 2, gpu::AttributeType::Float, false, sizeof(Blob), offsetof(Blob, radii), 1},
    };
    gpu::SetAttributes(blobBuffer_, blobAttributes);
    gpu::BindVertexArray(0);
    return {};
}

// --- Uploads ---------------------------------------------------------------------------------

MeshPass::GpuMesh* MeshPass::MeshFor(const MeshAsset& asset, RenderStats& stats) {
    const MeshData& data = asset.mesh();
    if (data.indices.empty() || data.positions.empty()) return nullptr;
    const std::uint64_t key = Key(asset.Id());
    // Neighbouring renderers often share a mesh: skip the lookup for a repeat.
    if (lastMesh_ && lastMeshKey_ == key && lastMesh_->signature == data.positions.data() &&
        lastMesh_->vertexCount == data.positions.size() &&
        lastMesh_->indexCount == data.indices.size()) {
        return lastMesh_;
    }
    auto& slot = meshes_[key];
    if (!slot) {
        slot = std::make_unique<GpuMesh>();
        slot->asset = asset.Id();
        slot->vertexBuffer = gpu::CreateBuffer();
        slot->indexBuffer = gpu::CreateBuffer();
        slot->vertexArray = gpu::CreateVertexArray();
        gpu::BindVertexArray(slot->vertexArray);
        constexpr int stride = 8 * sizeof(float);
        const gpu::Attribute attributes[] = {
            {0, 3, gpu::AttributeType::Float, false, stride, 0, 0},
            {1, 3, gpu::AttributeType::Float, false, stride, 3 * sizeof(float), 0},
            {2, 2, gpu::AttributeType::Float, false, stride, 6 * sizeof(float), 0},
        };
        gpu::SetAttributes(slot->vertexBuffer, attributes);
        gpu::SetIndexBuffer(slot->indexBuffer);
        gpu::BindVertexArray(0);
    }
    GpuMesh& mesh = *slot;
    if (mesh.signature == data.positions.data() && mesh.vertexCount == data.positions.size() &&
        mesh.indexCount == data.indices.size()) {
        lastMesh_ = &mesh;
        lastMeshKey_ = key;
        return &mesh;
    }
    // First sight, or the asset was rebuilt: upload into the same buffers, so vertex arrays
    // that read them (skins) stay valid.
    const std::size_t n = data.positions.size();
    std::vector<float> vertices(n * 8);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3 p = data.positions[i];
        const glm::vec3 nrm = i < data.normals.size() ? data.normals[i] : glm::vec3(0, 1, 0);
        const glm::vec2 uv = i < data.uvs.size() ? data.uvs[i] : glm::vec2(0.0f);
        float* v = &vertices[i * 8];
        v[0] = p.x, v[1] = p.y, v[2] = p.z, v[3] = nrm.x, v[4] = nrm.y, v[5] = nrm.z;
        v[6] = uv.x, v[7] = uv.y;
    }
    gpu::BindVertexArray(0);
    gpu::UploadBuffer(gpu::BufferKind::Vertex, mesh.vertexBuffer, vertices.data(),
                      vertices.size() * sizeof(float), false);
    gpu::UploadBuffer(gpu::BufferKind::Index, mesh.indexBuffer, data.indices.data(),
                      data.indices.size() * sizeof(std::uint32_t), false);
    mesh.signature = data.positions.data();
    mesh.vertexCount = n;
    mesh.indexCount = data.indices.size();
    mesh.submeshes = data.submeshes;
    mesh.boundsMin = data.boundsMin;
    mesh.boundsMax = data.boundsMax;
    ++stats.meshUploads;
    lastMesh_ = &mesh;
    lastMeshKey_ = key;
    return &mesh;
}

MeshPass::GpuSkin* MeshPass::SkinFor(SkinnedMeshRenderer& renderer, GpuMesh& mesh) {
    auto& slot = skins_[Key(renderer.Id())];
    if (!slot) {
        slot = std::make_unique<GpuSkin>();
        slot->weights = gpu::CreateBuffer();
    }
    GpuSkin& skin = *slot;
    skin.lastFrame = frame_;
    const std::vector<BoneWeights>& weights = renderer.skin().weights;
    // A skin that does not fit the mesh leaves every vertex unmoved, as the CPU reference
    // does: weights of zero.
    const bool fits = weights.size() == mesh.vertexCount;
    const bool same =
        fits
            ? skin.uploaded.size() == weights.size() &&
                  std::equal(weights.begin(), weights.end(), skin.uploaded.begin(),
                             [](const BoneWeights& a, const BoneWeights& b) {
                                 return a.bones == b.bones && a.weights == b.weights;
                             })
            : skin.uploaded.size() == mesh.vertexCount &&
                  std::all_of(skin.uploaded.begin(), skin.uploaded.end(), [](const BoneWeights& w) {
                      return w.weights[0] == 0.0f && w.weights[1] == 0.0f && w.weights[2] == 0.0f &&
                             w.weights[3] == 0.0f;
                  });
    if (!same || skin.mesh != &mesh) {
        if (fits) {
            skin.uploaded = weights;
        } else {
            BoneWeights none;
            none.weights = {0.0f, 0.0f, 0.0f, 0.0f};
            skin.uploaded.assign(mesh.vertexCount, none);
        }
        gpu::BindVertexArray(0);
        gpu::UploadBuffer(gpu::BufferKind::Vertex, skin.weights, skin.uploaded.data(),
                          skin.uploaded.size() * sizeof(BoneWeights), false);
    }
    if (skin.mesh != &mesh) {
        gpu::DestroyVertexArray(skin.vertexArray);
        skin.vertexArray = gpu::CreateVertexArray();
        gpu::BindVertexArray(skin.vertexArray);
        constexpr int stride = 8 * sizeof(float);
        const gpu::Attribute vertex[] = {
            {0, 3, gpu::AttributeType::Float, false, stride, 0, 0},
            {1, 3, gpu::AttributeType::Float, false, stride, 3 * sizeof(float), 0},
            {2, 2, gpu::AttributeType::Float, false, stride, 6 * sizeof(float), 0},
        };
        gpu::SetAttributes(mesh.vertexBuffer, vertex);
        const gpu::Attribute bones[] = {
            {3, 4, gpu::AttributeType::UnsignedByte, false, sizeof(BoneWeights),
             offsetof(BoneWeights, bones), 0},
            {4, 4, gpu::AttributeType::Float, false, sizeof(BoneWeights),
             offsetof(BoneWeights, weights), 0},
        };
        gpu::SetAttributes(skin.weights, bones);
        gpu::SetIndexBuffer(mesh.indexBuffer);
        gpu::BindVertexArray(0);
        skin.mesh = &mesh;
    }
    return &skin;
}

void MeshPass::Sweep() {
    lastMesh_ = nullptr;
    for (auto it = skins_.begin(); it != skins_.end();) {
        if (it->second->lastFrame + kSweepInterval < frame_) {
            gpu::DestroyVertexArray(it->second->vertexArray);
            gpu::DestroyBuffer(it->second->weights);
            it = skins_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (detail::HandleTable::Resolve(it->second->asset) != nullptr) {
            ++it;
            continue;
        }
        GpuMesh* gone = it->second.get();
        for (auto s = skins_.begin(); s != skins_.end();) {
            if (s->second->mesh == gone) {
                gpu::DestroyVertexArray(s->second->vertexArray);
                gpu::DestroyBuffer(s->second->weights);
                s = skins_.erase(s);
            } else {
                ++s;
            }
        }
        gpu::DestroyVertexArray(gone->vertexArray);
        gpu::DestroyBuffer(gone->vertexBuffer);
        gpu::DestroyBuffer(gone->indexBuffer);
        it = meshes_.erase(it);
    }
}

// --- Collecting --------------------------------------------------------------------------------

namespace {

// World-space bounds of a local box under `model`: its centre and half extents.
void WorldBounds(const glm::mat4& model, const glm::vec3& lo, const glm::vec3& hi,
                 glm::vec3& centre, glm::vec3& half) {
    const glm::vec3 c = 0.5f * (lo + hi);
    const glm::vec3 e = 0.5f * (hi - lo);
    centre = glm::vec3(model * glm::vec4(c, 1.0f));
    const glm::mat3 m(model);
    half = glm::abs(m[0]) * e.x + glm::abs(m[1]) * e.y + glm::abs(m[2]) * e.z;
}

bool InView(const FrameView& view, const glm::vec3& centre, float radius) {
    for (const glm::vec4& plane : view.frustum) {
        if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
    }
    return true;
}

}  // namespace

void MeshPass::Collect(World& world, const FrameView& view, RenderStats& stats) {
    ++frame_;
    if (frame_ % kSweepInterval == 0) Sweep();
    opaque_.clear();
    transparent_.clear();
    instances_.clear();
    bones_.clear();
    blobs_.clear();
    itemInstances_.clear();
    for (const auto& scene : world.scenes()) {
        for (const auto& root : scene->roots()) Visit(*root, glm::mat4(1.0f), view, stats);
    }
    BuildRuns(opaque_, opaqueRuns_, false);
    BuildRuns(transparent_, transparentRuns_, true);
}

void MeshPass::Visit(GameObject& object, const glm::mat4& parentWorld, const FrameView& view,
                     RenderStats& stats) {
    if (!object.activeInHierarchy() || object.IsDestroyed()) return;
    const glm::mat4 world = parentWorld * object.transform().LocalMatrix();
    // The engine's own renderer classes are told apart by their exact type, which is much
    // cheaper than a cast; other classes (a game's own renderer) go through the cast.
    const MeshFilter* filter = nullptr;
    for (const auto& c : object.components()) {
        const Component& component = *c;
        const std::type_info& type = typeid(component);
        if (type == typeid(MeshFilter)) {
            if (!filter) filter = static_cast<const MeshFilter*>(c.get());
            continue;
        }
        if (type == typeid(MeshRenderer)) {
            auto& r = static_cast<MeshRenderer&>(*c);
            if (r.visible())
                AddRenderer(r, nullptr, filter ? filter : object.GetComponent<MeshFilter>(), world,
                            view, stats);
            continue;
        }
        if (type == typeid(SkinnedMeshRenderer)) {
            auto& r = static_cast<SkinnedMeshRenderer&>(*c);
            if (r.visible()) AddRenderer(r, &r, nullptr, world, view, stats);
            continue;
        }
        if (std::find(otherTypes_.begin(), otherTypes_.end(), &type) != otherTypes_.end()) continue;
        auto* renderer = dynamic_cast<Renderer*>(c.get());
        if (!renderer) {
            otherTypes_.push_back(&type);  // once per class that draws nothing
            continue;
        }
        if (!renderer->visible()) continue;
        auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer);
        const MeshFilter* own = skinned ? nullptr : object.GetComponent<MeshFilter>();
        if (skinned || dynamic_cast<MeshRenderer*>(renderer)) {
            AddRenderer(*renderer, skinned, own, world, view, stats);
        }
    }
    for (const auto& child : object.children()) Visit(*child, world, view, stats);
}

void MeshPass::AddRenderer(Renderer& renderer, SkinnedMeshRenderer* skinned,
                           const MeshFilter* filter, const glm::mat4& world, const FrameView& view,
                           RenderStats& stats) {
    const MeshAsset* asset = skinned ? skinned->mesh.Get() : filter ? filter->mesh.Get() : nullptr;
    if (!asset) return;
    GpuMesh* mesh = MeshFor(*asset, stats);
    if (!mesh) return;

    glm::vec3 centre, half;
    WorldBounds(world, mesh->boundsMin, mesh->boundsMax, centre, half);
    // A bent skin can leave its rest bounds, so skinned meshes are never culled.
    if (!skinned && !InView(view, centre, glm::length(half))) {
        ++stats.culled;
        return;
    }

    GpuSkin* skin = skinned ? SkinFor(*skinned, *mesh) : nullptr;
    std::uint32_t boneFirst = 0, boneCount = 0;
    if (skinned) {
        const std::span<const glm::mat4> matrices = skinned->BoneMatrices();
        boneFirst = static_cast<std::uint32_t>(bones_.size());
        boneCount =
            static_cast<std::uint32_t>(std::min<std::size_t>(matrices.size(), shaders::kMaxBones));
        bones_.insert(bones_.end(), matrices.begin(), matrices.begin() + boneCount);
    }

    Instance instance;
    for (int i = 0; i < 4; ++i) instance.model[i] = world[i];
    // Normals turn by the inverse transpose of the model's linear part; its cofactor matrix is
    // that times the determinant, and the shader normalises, so the cofactors do (three cross
    // products instead of an inverse), their sign fixed for mirrored objects.
    const glm::vec3 c0(world[0]), c1(world[1]), c2(world[2]);
    const float side = glm::dot(c0, glm::cross(c1, c2)) < 0.0f ? -1.0f : 1.0f;
    instance.normal[0] = side * glm::cross(c1, c2);
    instance.normal[1] = side * glm::cross(c2, c0);
    instance.normal[2] = side * glm::cross(c0, c1);
    const auto instanceIndex = static_cast<std::uint32_t>(itemInstances_.size());
    itemInstances_.push_back(instance);

    const float depth = glm::dot(centre - view.cameraPosition, view.cameraForward);
    const std::vector<Ref<Material>>& materials = renderer.sharedMaterials;
    for (std::uint32_t s = 0; s < mesh->submeshes.size(); ++s) {
        const int slot = mesh->submeshes[s].materialSlot;
        const Material* material = slot >= 0 && static_cast<std::size_t>(slot) < materials.size()
                                       ? materials[static_cast<std::size_t>(slot)].Get()
                                       : nullptr;
        if (!material) material = defaultMaterial_.get();
        Item item{mesh->asset.index,
                  material->Id().index,
                  s,
                  static_cast<std::uint32_t>(opaque_.size() + transparent_.size()),
                  depth,
                  mesh,
                  skin,
                  material,
                  instanceIndex,
                  boneFirst,
                  boneCount};
        (material->transparent ? transparent_ : opaque_).push_back(item);
    }

    if (renderer.castBlobShadow) {
        const RenderSettings& settings = *view.settings;
        const float height = (centre.y - half.y) - settings.groundHeight;
        const float fade =
            settings.blobShadowFadeHeight > 0.0f
                ? std::clamp(1.0f - height / settings.blobShadowFadeHeight, 0.0f, 1.0f)
                : 1.0f;
        const float strength = settings.blobShadowStrength * fade;
        if (strength > 0.0f && height > -half.y * 2.0f) {
            Blob b;
            // A hair above the ground, so it wins over the surface it lies on.
            b.centre = {centre.x, settings.groundHeight + 0.02f, centre.z, strength};
            b.radii = glm::vec2(half.x, half.z) * settings.blobShadowScale;
            blobs_.push_back(b);
        }
    }
}

namespace {

// Floats as unsigned integers in the same order (negative ones included).
std::uint32_t OrderedBits(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

}  // namespace

void MeshPass::BuildRuns(std::vector<Item>& items, std::vector<Run>& runs, bool transparent) {
    // Sort compact keys rather than the items. Opaque: skinned last, then mesh, material and
    // submesh, so what can share a draw sits together. Transparent: far to near first, the
    // same order among equals. The keys hold the assets' handle indices (20 bits each, ample
    // for the assets alive at once); should two ever share a key, the runs below still join
    // only items with the very same mesh and material.
    keys_.clear();
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        const std::uint64_t batch = (static_cast<std::uint64_t>(it.meshKey & 0xFFFFFu) << 30) |
                                    (static_cast<std::uint64_t>(it.materialKey & 0xFFFFFu) << 10) |
                                    (it.submesh & 0x3FFu);
        std::uint64_t key = 0;
        if (transparent) {
            key = (static_cast<std::uint64_t>(~OrderedBits(it.depth)) << 32) | (batch >> 18);
        } else {
            key = (static_cast<std::uint64_t>(it.skin ? 1 : 0) << 63) | batch;
        }
        keys_.push_back({key, i});
    }
    std::sort(keys_.begin(), keys_.end(), [](const SortKey& a, const SortKey& b) {
        return a.key != b.key ? a.key < b.key : a.item < b.item;
    });
    // Runs index the instance data copied in run order (opaque runs first, then transparent).
    runs.clear();
    for (const SortKey& k : keys_) {
        const Item& item = items[k.item];
        const bool joins = !runs.empty() && !item.skin && !runs.back().skin &&
                           runs.back().mesh == item.mesh && runs.back().material == item.material &&
                           runs.back().submesh == item.submesh;
        const auto at = static_cast<std::uint32_t>(instances_.size());
        instances_.push_back(itemInstances_[item.instance]);
        if (joins) {
            ++runs.back().count;
        } else {
            runs.push_back({item.mesh, item.skin, item.material, item.submesh, at, 1,
                            item.boneFirst, item.boneCount});
        }
    }
}

// --- Drawing ---------------------------------------------------------------------------------

void MeshPass::DrawOpaque(const FrameView& view, TextureCache& textures, RenderStats& stats) {
    // Every instance, per item and per run, goes up in one upload before the first draw.
    const std::size_t bytes = instances_.size() * sizeof(Instance);
    if (bytes > 0) {
        gpu::BindVertexArray(0);
        if (bytes > instanceCapacity_) {
            instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
            gpu::UploadBuffer(gpu::BufferKind::Vertex, instanceBuffer_, nullptr, instanceCapacity_,
                              true);
        }
        gpu::UpdateBuffer(gpu::BufferKind::Vertex, instanceBuffer_, 0, instances_.data(), bytes);
    }
    gpu::SetState(
        {.depthTest = true, .depthWrite = true, .cullBackFaces = true, .blend = gpu::Blend::Off});
    DrawRuns(opaqueRuns_, view, textures, stats);
}

void MeshPass::DrawTransparent(const FrameView& view, TextureCache& textures, RenderStats& stats) {
    gpu::SetState({.depthTest = true,
                   .depthWrite = false,
                   .cullBackFaces = true,
                   .blend = gpu::Blend::Alpha});
    DrawRuns(transparentRuns_, view, textures, stats);
}

void MeshPass::DrawRuns(const std::vector<Run>& runs, const FrameView& view, TextureCache& textures,
                        RenderStats& stats) {
    if (runs.empty()) return;
    const Program* current = nullptr;
    bool framed[2] = {false, false};
    const Material* lastMaterial = nullptr;
    for (const Run& run : runs) {
        const Program& program = run.skin ? skinned_ : static_;
        if (&program != current) {
            gpu::UseProgram(program.id);
            current = &program;
            lastMaterial = nullptr;
            bool& done = framed[run.skin ? 1 : 0];
            if (!done) {
                gpu::SetUniform(program.viewProjection, view.viewProjection);
                gpu::SetUniform(program.lightDirection, view.lightDirection);
                gpu::SetUniform(program.lightColor, view.lightColor);
                gpu::SetUniform(program.ambient, view.ambient);
                gpu::SetUniform(program.rim, view.settings->rimStrength);
                gpu::SetUniform(program.texture, 0);
                program.fog.Set(view);
                done = true;
            }
        }
        const Material& m = *run.material;
        if (&m != lastMaterial) {
            gpu::SetUniform(program.color, glm::vec4(m.color.r, m.color.g, m.color.b, m.color.a));
            gpu::SetUniform(program.emission, glm::vec3(m.emission.r, m.emission.g, m.emission.b));
            gpu::SetUniform(program.shading, m.shading == MaterialShading::Flat     ? 0
                                             : m.shading == MaterialShading::Smooth ? 1
                                                                                    : 2);
            gpu::SetUniform(program.transparent, m.transparent ? 1.0f : 0.0f);
            gpu::SetUniform(program.uvTransform,
                            glm::vec4(m.mainTextureScale, m.mainTextureOffset));
            gpu::BindTexture(0, textures.Get(m.mainTexture));
            lastMaterial = &m;
        }
        gpu::BindVertexArray(run.skin ? run.skin->vertexArray : run.mesh->vertexArray);
        constexpr int stride = sizeof(Instance);
        const std::size_t base = static_cast<std::size_t>(run.firstInstance) * stride;
        const gpu::Attribute instance[] = {
            {5, 4, gpu::AttributeType::Float, false, stride, base + 0, 1},
            {6, 4, gpu::AttributeType::Float, false, stride, base + 16, 1},
            {7, 4, gpu::AttributeType::Float, false, stride, base + 32, 1},
            {8, 4, gpu::AttributeType::Float, false, stride, base + 48, 1},
            {9, 3, gpu::AttributeType::Float, false, stride, base + 64, 1},
            {10, 3, gpu::AttributeType::Float, false, stride, base + 76, 1},
            {11, 3, gpu::AttributeType::Float, false, stride, base + 88, 1},
        };
        gpu::SetAttributes(instanceBuffer_, instance);
        if (run.skin) {
            gpu::SetUniform(program.bones, std::span<const glm::mat4>(bones_.data() + run.boneFirst,
                                                                      run.boneCount));
            gpu::SetUniform(program.boneCount, static_cast<int>(run.boneCount));
        }
        const Submesh& sub = run.mesh->submeshes[run.submesh];
        gpu::DrawIndexed(sub.indexStart, sub.indexCount, static_cast<int>(run.count));
        ++stats.drawCalls;
        ++stats.meshDraws;
        stats.instances += static_cast<int>(run.count);
        stats.triangles += static_cast<int>(sub.indexCount / 3 * run.count);
    }
    gpu::BindVertexArray(0);
}

void MeshPass::DrawBlobShadows(const FrameView& view, RenderStats& stats) {
    if (blobs_.empty()) return;
    const std::size_t bytes = blobs_.size() * sizeof(Blob);
    gpu::BindVertexArray(0);
    if (bytes > blobCapacity_) {
        blobCapacity_ = std::max(bytes, blobCapacity_ * 2);
        gpu::UploadBuffer(gpu::BufferKind::Vertex, blobBuffer_, nullptr, blobCapacity_, true);
    }
    gpu::UpdateBuffer(gpu::BufferKind::Vertex, blobBuffer_, 0, blobs_.data(), bytes);
    gpu::SetState({.depthTest = true,
                   .depthWrite = false,
                   .cullBackFaces = false,
                   .blend = gpu::Blend::Alpha});
    gpu::UseProgram(blobProgram_);
    gpu::SetUniform(blobViewProjection_, view.viewProjection);
    const Color& c = view.settings->blobShadowColor;
    gpu::SetUniform(blobColor_, glm::vec3(c.r, c.g, c.b));
    blobFog_.Set(view);
    gpu::BindVertexArray(blobVertexArray_);
    gpu::DrawStrip(4, static_cast<int>(blobs_.size()));
    gpu::BindVertexArray(0);
    ++stats.drawCalls;
    stats.blobShadows = static_cast<int>(blobs_.size());
}

}  // namespace engine::render
