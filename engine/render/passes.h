#pragma once
// The passes of a frame and what they share. Internal to engine/render: the FrameRenderer
// (render_system.cpp) runs them in order; each keeps its own GPU objects and reusable
// buffers, so a frame in steady state allocates nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/result.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/skinned_mesh.h"
#include "engine/render/font.h"
#include "engine/render/gpu.h"
#include "engine/render/render_system.h"

namespace engine {

class GameObject;
class GraphicsSettings;
class Label;
class Material;
class MeshFilter;
class Renderer;
class World;

namespace render {

/// The camera and the look of one frame, worked out once and read by every pass.
struct FrameView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::mat4 inverseViewProjection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 cameraRight{1.0f, 0.0f, 0.0f};
    glm::vec3 cameraUp{0.0f, 1.0f, 0.0f};
    glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
    /// The view's six planes (xyz inward normal, w offset): a point p is inside all when
    /// dot(plane.xyz, p) + plane.w >= 0 for each.
    glm::vec4 frustum[6]{};
    glm::ivec2 target{1, 1};
    glm::vec2 logicalScreen{1080.0f, 1920.0f};

    glm::vec3 lightDirection{0.0f, 1.0f, 0.0f};  ///< towards the light
    glm::vec3 lightColor{0.0f};                  ///< colour × intensity
    glm::vec3 ambient{0.0f};
    glm::vec4 fog{0.0f};  ///< start, end, on (0 or 1), unused
    glm::vec3 fogColor{1.0f};
    const GraphicsSettings* look = nullptr;
    const RenderSettings* settings = nullptr;
};

/// The fog and camera uniforms of a program whose shaders use them.
struct FogUniforms {
    int cameraPosition = -1, fog = -1, fogColor = -1;
    void Find(gpu::Id program);
    /// Sets them on the program in use.
    void Set(const FrameView& view) const;
};

/// A unit quad's corners (-1..1) as a triangle strip, shared by the quad passes.
struct QuadCorners {
    gpu::Id buffer = 0;
    void Create();
    void Destroy();
    [[nodiscard]] gpu::Attribute attribute() const;
};

/// The procedural textures by name, made on first use.
class TextureCache {
public:
    ~TextureCache();
    /// The texture of a material's `mainTexture`: white for "" and for a name it does not
    /// know (warned once per name).
    gpu::Id Get(const std::string& name);

private:
    std::unordered_map<std::string, gpu::Id> textures_;
};

// --- Meshes ----------------------------------------------------------------------------------

class MeshPass {
public:
    MeshPass();
    ~MeshPass();
    Result<void> Init();

    /// Finds every visible renderer of the loaded scenes, culls it against the view, and
    /// sorts what is left into instanced runs; uploads meshes met for the first time.
    void Collect(World& world, const FrameView& view, RenderStats& stats);
    void DrawOpaque(const FrameView& view, TextureCache& textures, RenderStats& stats);
    void DrawBlobShadows(const FrameView& view, RenderStats& stats);
    void DrawTransparent(const FrameView& view, TextureCache& textures, RenderStats& stats);

private:
    struct GpuMesh;
    struct GpuSkin;
    struct Item;
    struct Run;
    struct Blob;

public:
    struct Instance;  // the per-instance vertex data (model and normal matrices)

private:
    void Visit(GameObject& object, const glm::mat4& parentWorld, const FrameView& view,
               RenderStats& stats);
    void AddRenderer(Renderer& renderer, SkinnedMeshRenderer* skinned, const MeshFilter* filter,
                     const glm::mat4& world, const FrameView& view, RenderStats& stats);
    GpuMesh* MeshFor(const MeshAsset& asset, RenderStats& stats);
    GpuSkin* SkinFor(SkinnedMeshRenderer& renderer, GpuMesh& mesh);
    void BuildRuns(std::vector<Item>& items, std::vector<Run>& runs, bool transparent);
    void DrawRuns(const std::vector<Run>& runs, const FrameView& view, TextureCache& textures,
                  RenderStats& stats);
    void Sweep();

    struct Program {
        gpu::Id id = 0;
        int viewProjection = -1, uvTransform = -1, color = -1, emission = -1, shading = -1,
            transparent = -1, lightDirection = -1, lightColor = -1, ambient = -1, rim = -1,
            texture = -1, bones = -1, boneCount = -1;
        FogUniforms fog;
    };
    Program static_;
    Program skinned_;
    gpu::Id blobProgram_ = 0;
    int blobViewProjection_ = -1, blobColor_ = -1;
    FogUniforms blobFog_;
    gpu::Id instanceBuffer_ = 0;
    std::size_t instanceCapacity_ = 0;
    gpu::Id blobBuffer_ = 0;
    gpu::Id blobVertexArray_ = 0;
    std::size_t blobCapacity_ = 0;
    QuadCorners quad_;

    std::unordered_map<std::uint64_t, std::unique_ptr<GpuMesh>> meshes_;
    GpuMesh* lastMesh_ = nullptr;  // the last one looked up, and its key
    std::uint64_t lastMeshKey_ = 0;
    std::unordered_map<std::uint64_t, std::unique_ptr<GpuSkin>> skins_;
    std::uint64_t frame_ = 0;

    struct SortKey {
        std::uint64_t key;
        std::uint32_t item;
    };
    std::vector<SortKey> keys_;
    std::vector<const std::type_info*> otherTypes_;  // component classes that are no renderer
    std::vector<Item> opaque_;
    std::vector<Item> transparent_;
    std::vector<Run> opaqueRuns_;
    std::vector<Run> transparentRuns_;
    std::vector<Instance> itemInstances_;  // per renderer, in collection order
    std::vector<Instance> instances_;      // per run instance, in run order, as uploaded
    std::vector<glm::mat4> bones_;         // bone matrices of the skinned items
    std::vector<Blob> blobs_;
    std::unique_ptr<Material> defaultMaterial_;
};

// --- Sky ------------------------------------------------------------------------------------

class SkyPass {
public:
    static constexpr int kSamples = 64;
    ~SkyPass();
    Result<void> Init();
    void Draw(const FrameView& view, RenderStats& stats);

private:
    gpu::Id program_ = 0;
    gpu::Id vertexArray_ = 0;
    gpu::Id texture_ = 0;
    int inverseViewProjection_ = -1, cameraPosition_ = -1, gradient_ = -1, samples_ = -1;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint8_t> uploaded_;
};

// --- Particles ------------------------------------------------------------------------------

class ParticlePass {
public:
    ~ParticlePass();
    Result<void> Init();
    /// Gathers the live particles of the world's particle systems.
    void Gather(World& world);
    void Draw(const FrameView& view, RenderStats& stats);

private:
    struct Instance {
        glm::vec4 centerSize;
        glm::vec4 color;
    };
    gpu::Id program_ = 0;
    gpu::Id vertexArray_ = 0;
    gpu::Id buffer_ = 0;
    std::size_t capacity_ = 0;
    int viewProjection_ = -1, cameraRight_ = -1, cameraUp_ = -1;
    FogUniforms fog_;
    QuadCorners quad_;
    std::vector<Instance> instances_;
};

// --- UI -------------------------------------------------------------------------------------

class UiPass {
public:
    ~UiPass();
    Result<void> Init();
    /// Lays the world's UI out and turns it into quads (baking new glyphs).
    void Build(World& world, const FrameView& view);
    void Draw(const FrameView& view, RenderStats& stats);

private:
    struct Quad {
        glm::vec4 rect;   // min xy, max xy
        glm::vec4 shape;  // centre xy, half size zw
        glm::vec4 color;
        glm::vec4 outline;
        glm::vec4 params;  // kind, radius or outline width, glyph scale, unused
        glm::vec4 uv;
    };
    struct Font {
        std::unique_ptr<FontAtlas> atlas;
        gpu::Id texture = 0;
        bool failed = false;
    };
    struct Batch {
        Font* font;
        std::uint32_t first;
        std::uint32_t count;
    };

    // The font of a label (its path, or the game's UI font); the built-in font when that one
    // cannot be read or used (one error per font).
    Font* FontFor(World& world, const std::string& path, const RenderSettings& settings);
    Font* BuiltInFont();
    void CreateTexture(Font& font);
    void AddLabel(Font& font, const Label& label, const ScreenRect& rect, float scale,
                  float pixelsPerUnit);

    gpu::Id program_ = 0;
    gpu::Id vertexArray_ = 0;
    gpu::Id buffer_ = 0;
    std::size_t capacity_ = 0;
    int screen_ = -1, pixelsPerUnit_ = -1, distanceScale_ = -1, atlas_ = -1;
    QuadCorners quad_;
    std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;
    std::unique_ptr<Font> builtIn_;  // made when a font first fails
    std::vector<Quad> quads_;
    std::vector<Batch> batches_;
    std::vector<GlyphQuad> glyphs_;
    // Per element: the pressed look inherited from buttons above it.
    std::vector<glm::vec2> pressScale_;
    std::vector<glm::vec2> pressOffset_;
    std::vector<glm::vec4> pressTint_;
};

}  // namespace render
}  // namespace engine
