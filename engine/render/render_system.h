#pragma once
// The renderer: draws a world with OpenGL ES 3.0 (WebGL2 in the browser).
//
// A FrameRenderer draws one picture of a world as it stands; the RenderSystem is the world's
// facility that asks it to in every frame's render phase (after the cameras and particles
// have moved, before destruction). The platform owns the GL context and the renderer, and
// attaches it to the world:
//
//   auto renderer = engine::FrameRenderer::Create();        // the context must be current
//   renderer.value()->SetWindowTarget(drawableWidth, drawableHeight);
//   engine::RenderSystem::Of(world).Attach(renderer.value().get());
//   world.Step(dt);                                           // draws in its render phase
//   engine::RenderSystem::Of(world).Attach(nullptr);          // before the context goes
//
// Offscreen (tests, screenshots): SetOffscreenTarget(w, h), Render(world), ReadPixels.
//
// What a frame draws, in order:
//   1 the sky: the GraphicsSettings' sky gradient by elevation, over the whole screen;
//   2 opaque meshes: every visible MeshRenderer (its MeshFilter's mesh) and
//     SkinnedMeshRenderer (bent on the GPU by its bone matrices) of the loaded scenes that is
//     in view, one material per submesh slot (a slot without a material draws in plain
//     white); renderers sharing a mesh and a material are one instanced draw call;
//   3 blob shadows: a soft dark ellipse on the ground plane under each renderer whose
//     `castBlobShadow` is set, fading as the object rises;
//   4 transparent meshes, back to front by distance from the camera;
//   5 particles: every live particle of the ParticleWorld, as one instanced draw of
//     camera-facing soft dots;
//   6 the UI: every canvas of the UISystem in its draw order, as one draw call per font —
//     images as distance-field shapes, labels as distance-field text with outlines, buttons
//     held down drawn with their pressed scale and tint.
// Materials: their colour times their procedural main texture (textures.h), whose uv is
// scaled by mainTextureScale and moved by mainTextureOffset, plus their emission; the colour's
// alpha counts on transparent materials only.
// Lighting: the GraphicsSettings' most recently enabled directional light and ambient light
// (RenderSettings::defaultLight* while no directional light is on). A surface's colour is its
// material's colour times a light that blends from the ambient light (faces turned away) to
// the sun's colour × intensity (faces turned to it): in three soft bands for Toon materials,
// smoothly for Smooth ones; Flat materials are unlit. A faint rim lifts silhouettes, and fog
// fades everything from the camera into the fog colour. Colours are used as the designers give
// them (sRGB), so a face turned to a white sun of intensity 1 shows its palette colour.
//
// The camera: the main CameraBrain's pose of the last camera phase (position, rotation,
// vertical field of view, its clipping planes), with the target's aspect; with no brain,
// RenderSettings::defaultCamera.
//
// Labels draw in their `font` (a path in the content folder, read through
// RenderSettings::files or else the world's Content), by default fonts/DejaVuSans-Bold.ttf.
//
// Costs: a mesh is uploaded once, on its first frame, and kept until its asset is gone; a
// frame in steady state allocates nothing (the buffers grow to the largest frame seen, a
// glyph is baked the first time it shows). stats() tells the draw calls of the last frame.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/camera/camera_pose.h"
#include "engine/core/color.h"
#include "engine/core/result.h"
#include "engine/core/world.h"

namespace engine {

namespace data {
class FileSource;
}

/// What the last frame cost.
struct RenderStats {
    int drawCalls = 0;  ///< every draw call of the frame, all passes
    int meshDraws = 0;  ///< of those, the mesh draws (opaque and transparent)
    int instances = 0;  ///< mesh instances drawn (one per renderer and submesh)
    int culled = 0;     ///< renderers outside the view, not drawn
    int triangles = 0;  ///< mesh triangles drawn
    int blobShadows = 0;
    int particles = 0;
    int uiQuads = 0;      ///< image shapes and glyphs
    int meshUploads = 0;  ///< meshes uploaded to the GPU this frame (0 in steady state)
    /// CPU time of the frame, in microseconds: finding, culling and batching what to draw
    /// (meshes, particles, the UI's quads and glyphs), then submitting it to the driver
    /// (which, with a software rasteriser, includes its vertex work).
    double buildMicroseconds = 0.0;
    double submitMicroseconds = 0.0;
};

/// Tuning of the look that the scene's data does not carry.
struct RenderSettings {
    /// The camera used while the world has no CameraBrain: behind the origin, looking down +z.
    CameraPose defaultCamera{{0.0f, 2.0f, -6.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 60.0f};
    float defaultNearPlane = 0.3f;
    float defaultFarPlane = 1000.0f;
    /// The light used while no directional light is on: from above, behind and to the left.
    glm::vec3 defaultLightDirection = glm::normalize(glm::vec3(0.35f, -0.8f, 0.45f));
    Color defaultLightColor = Color::FromHex(0xFFFFFF);
    float defaultLightIntensity = 1.0f;
    /// Strength of the rim light, 0..1 (0: none).
    float rimStrength = 0.25f;
    /// Blob shadows: the ground's height, the shadow's tint and darkness when the object
    /// stands on the ground, and the height above the ground at which it has faded out.
    float groundHeight = 0.0f;
    Color blobShadowColor = Color::FromHex(0x3A2C5A);
    float blobShadowStrength = 0.35f;
    float blobShadowFadeHeight = 4.0f;
    /// The blob's size relative to the object's footprint on the ground.
    float blobShadowScale = 1.6f;
    /// What the target shows outside the draw area (SetDrawArea): the sides beside a
    /// portrait column on a wide screen.
    Color backdropColor = Color::FromHex(0x2B1D45);
    /// Where fonts are read from (their paths relative to the content folder); without one,
    /// the world's Content is asked.
    std::shared_ptr<const data::FileSource> files;
};

class FrameRenderer {
public:
    /// Compiles the shaders and makes the shared buffers. Needs an OpenGL ES 3.0 context
    /// current on this thread, kept current and alive for the renderer's whole life.
    [[nodiscard]] static Result<std::unique_ptr<FrameRenderer>> Create(
        RenderSettings settings = {});
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // --- Where it draws --------------------------------------------------------------------

    /// Draws into the context's own framebuffer (the window), `width` × `height` real pixels;
    /// the platform calls it whenever the drawable size changes.
    void SetWindowTarget(int width, int height);
    /// Draws into an offscreen framebuffer of this size instead (made here), multisampled
    /// with `samples` > 0.
    Result<void> SetOffscreenTarget(int width, int height, int samples = 0);
    [[nodiscard]] glm::ivec2 targetSize() const;
    /// Draws the world into this rectangle of the target (real pixels from the bottom-left)
    /// and fills the rest with RenderSettings::backdropColor; a size of 0 (the default, and
    /// after every Set...Target call) means the whole target. The world's screen size should
    /// be the rectangle's.
    void SetDrawArea(glm::ivec2 offset, glm::ivec2 size);

    // --- Drawing ---------------------------------------------------------------------------

    /// Draws the world as of its last camera phase into the target (laying out its UI first,
    /// so it may also be called between frames). Does not present: the platform swaps. The
    /// first GL error of a frame is logged once, in builds with DOGRUN_GL_FRAME_CHECK (the
    /// desktop and debug builds; not the browser's release build, where it would stall).
    void Render(World& world);
    [[nodiscard]] const RenderStats& stats() const;
    /// Waits until the driver has finished drawing everything submitted (benchmarks).
    void Finish();

    /// The last frame's pixels, RGBA rows top first, into `rgba` (resized to width × height
    /// × 4); false when nothing has been drawn yet. From a window, call it before the buffers
    /// are swapped.
    bool ReadPixels(std::vector<std::uint8_t>& rgba);

    /// The look's tuning; a change shows from the next frame on.
    RenderSettings& settings();

    /// After the GL context was lost and given back (a browser may take a page's WebGL
    /// context away): forgets every GL object of the lost context without deleting it and
    /// makes the renderer's own afresh in the current context, keeping its settings and
    /// target; meshes, textures and glyphs upload again as they show. On an error the
    /// renderer keeps its old objects (and draws nothing useful) until a later call works.
    Result<void> Rebuild();

private:
    struct Impl;
    explicit FrameRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// The world's renderer facility: draws through the attached FrameRenderer in every render
/// phase; with none attached the phase draws nothing.
class RenderSystem : public WorldSystem {
public:
    /// Runs in the render phase.
    RenderSystem() : WorldSystem({FramePhase::Render}) {}

    /// The world's render system (installed at start-up: `world.AddSystem<RenderSystem>()`).
    static RenderSystem& Of(World& world);

    /// The renderer to draw with from the next render phase on (nullptr: none). The caller
    /// owns it and detaches it before destroying it.
    void Attach(FrameRenderer* renderer) { renderer_ = renderer; }
    [[nodiscard]] FrameRenderer* renderer() const { return renderer_; }

    void OnPhase(World& world, FramePhase phase) override;

private:
    FrameRenderer* renderer_ = nullptr;
};

}  // namespace engine
