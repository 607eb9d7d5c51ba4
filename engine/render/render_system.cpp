/*
 * Draws a world in one pass over the GPU: a frame's camera, light and fog are worked out once into
 * a view that the passes then read. Render first has the mesh, particle and UI passes gather from
 * the world, then submits sky, meshes, shadows, particles and UI in a fixed order, so gathering
 * must come before drawing. Settings, passes, target and draw area live together in one Impl,
 * which lets Rebuild prepare a complete replacement and swap it in. A target must be set before a
 * frame means anything, and ReadPixels works only after a frame has been drawn to that target.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/graphics/graphics_settings.h"
#include "engine/graphics/light.h"
#include "engine/render/gpu.h"
#include "engine/render/passes.h"
#include "engine/render/textures.h"

namespace engine {

namespace render {

// --- Shared pieces -----------------------------------------------------------------------------

void FogUniforms::Find(gpu::Id program) {
    cameraPosition = gpu::UniformLocation(program, "uCameraPosition");
    fog = gpu::UniformLocation(program, "uFog");
    fogColor = gpu::UniformLocation(program, "uFogColor");
}

void FogUniforms::Set(const FrameView& view) const {
    gpu::SetUniform(cameraPosition, view.cameraPosition);
    gpu::SetUniform(fog, view.fog);
    gpu::SetUniform(fogColor, view.fogColor);
}

void QuadCorners::Create() {
    // Bottom left, bottom right, top left, top right: in this order a four-vertex strip makes two
    // triangles that cover the square.
    const float corners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    buffer = gpu::CreateBuffer();
    gpu::UploadBuffer(gpu::BufferKind::Vertex, buffer, corners, sizeof(corners), false);
}

void QuadCorners::Destroy() {
    gpu::DestroyBuffer(buffer);
    buffer = 0;
}

gpu::Attribute QuadCorners::attribute() const {
    return {0, 2, gpu::AttributeType::Float, false, 2 * sizeof(float), 0, 0};
}

TextureCache::~TextureCache() {
    // Unknown names share the white texture: destroy each texture once.
    const auto white = textures_.find("");
    // With "" and an unknown name both holding id 5, only the "" entry destroys 5; the other is
    // skipped. If white was never made, no entry can be an alias and each one is destroyed.
    for (auto& [name, texture] : textures_) {
        if (name.empty() || white == textures_.end() || texture != white->second) {
            gpu::DestroyTexture(texture);
        }
    }
}

gpu::Id TextureCache::Get(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    TexturePixels pixels;
    if (!MakeProceduralTexture(name, pixels)) {
        Log::Warning("render",
                     "There is no texture named \"" + name + "\"; its materials draw untextured");
        // The empty name must be one that MakeProceduralTexture accepts, or this call would
        // recurse without end.
        const gpu::Id white = Get("");
        // Storing the alias makes the next lookup of this name succeed at the top, which is what
        // limits the warning to one per name.
        textures_.emplace(name, white);
        return white;
    }
    const gpu::Id texture = gpu::CreateTexture({.width = pixels.width,
                                                .height = pixels.height,
                                                .format = gpu::TextureFormat::RGBA8,
                                                .repeat = true,
                                                .mipmaps = true,
                                                .linear = true},
                                               pixels.rgba.data());
    textures_.emplace(name, texture);
    return texture;
}

namespace {

// The view's planes from its view-projection matrix (clip-space depth -w..w).
void ExtractFrustum(const glm::mat4& m, glm::vec4 (&planes)[6]) {
    // glm indexes by column first, so a row of the matrix has to be picked out of its four
    // columns.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // A point is inside the left side when clip x >= -w, that is dot(row3 + row0, p) >= 0; the
    // other five follow the same way. For an identity matrix this plane is (1, 0, 0, 1), which
    // means x >= -1.
    planes[0] = row3 + row0;
    planes[1] = row3 - row0;
    planes[2] = row3 + row1;
    planes[3] = row3 - row1;
    planes[4] = row3 + row2;
    planes[5] = row3 - row2;
    for (glm::vec4& p : planes) {
        // Dividing by the normal's length turns dot(plane.xyz, p) + plane.w into a distance in
        // world units. A plane without a normal is left as it is rather than divided by zero.
        const float length = glm::length(glm::vec3(p));
        if (length > 0.0f) p /= length;
    }
}

}  // namespace
}  // namespace render

// --- FrameRenderer -------------------------------------------------------------------------------

struct FrameRenderer::Impl {
    RenderSettings settings;
    RenderStats stats;
    render::TextureCache textures;
    render::SkyPass sky;
    render::MeshPass meshes;
    render::ParticlePass particles;
    render::UiPass ui;
    GraphicsSettings fallbackLook;  // for a world that has no GraphicsSettings

    bool offscreen = false;
    glm::ivec2 size{1, 1};
    gpu::Framebuffer target;    // offscreen: where the frame is drawn
    gpu::Framebuffer resolved;  // offscreen and multisampled: the resolved copy, read back
    // Cleared whenever the target changes, so ReadPixels cannot return a picture from before the
    // change.
    bool rendered = false;
    bool errorLogged = false;

    // The body runs before the members are destroyed, so the framebuffers go first and the passes'
    // own objects after them.
    ~Impl() { DropTargets(); }

    void DropTargets() {
        gpu::DestroyFramebuffer(target);
        gpu::DestroyFramebuffer(resolved);
    }

    [[nodiscard]] gpu::Id drawFramebuffer() const { return offscreen ? target.framebuffer : 0; }
    // A multisampled framebuffer cannot be read directly in OpenGL ES, so the resolved copy is
    // preferred when there is one.
    [[nodiscard]] gpu::Id readFramebuffer() const {
        if (!offscreen) return 0;
        return resolved.framebuffer ? resolved.framebuffer : target.framebuffer;
    }

    render::FrameView MakeView(World& world) const;
    /// Makes the passes' shaders and shared buffers in the current context.
    Result<void> InitPasses();

    // The draw area: the whole target unless SetDrawArea narrowed it.
    glm::ivec2 areaOffset{0};
    glm::ivec2 area{0};
    [[nodiscard]] bool narrowed() const { return area.x > 0 && area.y > 0; }
    [[nodiscard]] glm::ivec2 areaSize() const { return narrowed() ? area : size; }
};

// The result points into this Impl's settings and at the world's look, so it is good for the
// current frame only and must not be stored.
render::FrameView FrameRenderer::Impl::MakeView(World& world) const {
    render::FrameView v;
    v.settings = &settings;
    v.target = areaSize();
    v.logicalScreen = world.screenSize();

    CameraPose pose = settings.defaultCamera;
    float nearPlane = settings.defaultNearPlane;
    float farPlane = settings.defaultFarPlane;
    if (const CameraBrain* brain = CameraBrain::Main(world)) {
        pose = brain->pose();
        nearPlane = brain->nearPlane;
        farPlane = brain->farPlane;
    }
    // The aspect is that of the draw area, not the whole target: a 608 x 1080 column on a 1920 x
    // 1080 window gives about 0.56. The height is never zero, because the target setters keep
    // sizes positive and an empty area falls back to the target's size.
    const float aspect = static_cast<float>(v.target.x) / static_cast<float>(v.target.y);
    v.view = pose.ViewMatrix();
    v.projection = pose.ProjectionMatrix(aspect, nearPlane, farPlane);
    v.viewProjection = v.projection * v.view;
    v.inverseViewProjection = glm::inverse(v.viewProjection);
    v.cameraPosition = pose.position;
    v.cameraRight = pose.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    v.cameraUp = pose.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    v.cameraForward = pose.Forward();
    render::ExtractFrustum(v.viewProjection, v.frustum);

    const GraphicsSettings* look = world.GetSystem<GraphicsSettings>();
    if (!look) look = &fallbackLook;
    v.look = look;
    if (const Light* sun = look->MainLight()) {
        // A light's direction is the way its rays travel; the view stores the opposite, towards
        // the light.
        v.lightDirection = -sun->direction();
        v.lightColor = sun->radiance();
    } else {
        // Normalized again because settings() lets callers put in a vector of any length; it must
        // not be zero.
        v.lightDirection = -glm::normalize(settings.defaultLightDirection);
        const Color& c = settings.defaultLightColor;
        v.lightColor = glm::vec3(c.r, c.g, c.b) * settings.defaultLightIntensity;
    }
    v.ambient = look->Ambient();
    v.fog = {look->fogStart, look->fogEnd, look->fogEnabled ? 1.0f : 0.0f, 0.0f};
    const Color fog = look->FogColor();
    v.fogColor = {fog.r, fog.g, fog.b};
    return v;
}

Result<void> FrameRenderer::Impl::InitPasses() {
    if (!gpu::HasContext()) return Error{"the renderer needs a current OpenGL ES 3.0 context"};
    if (Result<void> r = sky.Init(); !r) return r;
    if (Result<void> r = meshes.Init(); !r) return r;
    if (Result<void> r = particles.Init(); !r) return r;
    if (Result<void> r = ui.Init(); !r) return r;
    // Picks up GL errors raised during set-up that no pass returned as its own failure.
    if (std::string e = gpu::TakeError("renderer set-up"); !e.empty()) return Error{e};
    return {};
}

Result<std::unique_ptr<FrameRenderer>> FrameRenderer::Create(RenderSettings settings) {
    auto impl = std::make_unique<Impl>();
    impl->settings = std::move(settings);
    if (Result<void> r = impl->InitPasses(); !r) return Error{r.error()};
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<FrameRenderer>(new FrameRenderer(std::move(impl)));
}

Result<void> FrameRenderer::Rebuild() {
    auto fresh = std::make_unique<Impl>();
    fresh->settings = impl_->settings;
    // The replacement is complete before anything is swapped; on failure it is destroyed and the
    // current Impl stays untouched.
    if (Result<void> made = fresh->InitPasses(); !made) return made;
    // These are read before the swap, while impl_ is still the old one. The draw area is not
    // carried over, so the caller has to set it again.
    const bool offscreen = impl_->offscreen;
    const glm::ivec2 size = impl_->size;
    const int samples = impl_->target.samples;
    std::swap(impl_, fresh);
    // The old objects went with the lost context.
    gpu::SetObjectsLost(true);
    // GL ids belong to a context, and the new one may have given out the same numbers again; real
    // deletes here could remove objects just created. The flag must be cleared straight
    // afterwards, or later deletes would be skipped too.
    fresh.reset();
    gpu::SetObjectsLost(false);
    if (offscreen) return SetOffscreenTarget(size.x, size.y, samples);
    SetWindowTarget(size.x, size.y);
    return {};
}

FrameRenderer::FrameRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FrameRenderer::~FrameRenderer() = default;

// The reference points into the current Impl, which Rebuild destroys, so fetch it again after a
// rebuild.
RenderSettings& FrameRenderer::settings() {
    return impl_->settings;
}
const RenderStats& FrameRenderer::stats() const {
    return impl_->stats;
}
void FrameRenderer::Finish() {
    gpu::Finish();
}
glm::ivec2 FrameRenderer::targetSize() const {
    return impl_->size;
}

void FrameRenderer::SetDrawArea(glm::ivec2 offset, glm::ivec2 size) {
    // One side of zero or less is enough to mean the whole target: (0, 500) resets the offset as
    // well. The rectangle is not clamped to the target.
    const bool whole = size.x <= 0 || size.y <= 0;
    impl_->areaOffset = whole ? glm::ivec2(0) : offset;
    impl_->area = whole ? glm::ivec2(0) : size;
}

void FrameRenderer::SetWindowTarget(int width, int height) {
    impl_->area = glm::ivec2(0);
    if (impl_->offscreen) impl_->DropTargets();
    impl_->offscreen = false;
    // A minimized window can report 0 x 0; at least one pixel keeps the aspect ratio defined.
    impl_->size = {std::max(width, 1), std::max(height, 1)};
    impl_->rendered = false;
}

Result<void> FrameRenderer::SetOffscreenTarget(int width, int height, int samples) {
    // Tested before anything is dropped, so a bad size leaves the present target in use.
    if (width <= 0 || height <= 0) {
        return Error{"an offscreen target needs a positive size, not " + std::to_string(width) +
                     "x" + std::to_string(height)};
    }
    impl_->DropTargets();
    impl_->area = glm::ivec2(0);
    impl_->offscreen = true;
    impl_->rendered = false;
    Result<gpu::Framebuffer> target = gpu::CreateFramebuffer(width, height, samples);
    if (!target) return Error{target.error()};
    impl_->target = target.value();
    // The count the framebuffer reports decides, not the one asked for.
    if (impl_->target.samples > 0) {
        Result<gpu::Framebuffer> resolved = gpu::CreateFramebuffer(width, height, 0);
        if (!resolved) return Error{resolved.error()};
        impl_->resolved = resolved.value();
    }
    impl_->size = {width, height};
    return {};
}

void FrameRenderer::Render(World& world) {
    Impl& m = *impl_;
    // Cleared before the early return, so a skipped frame reports zeros and not the previous
    // frame's numbers.
    m.stats = RenderStats{};
    if (m.offscreen && !m.target.framebuffer) return;
    const render::FrameView view = m.MakeView(world);

    // Other code may have used the context since the last frame, so remembered GL state cannot be
    // relied on.
    gpu::ResetStateCache();
    gpu::BindFramebuffer(m.drawFramebuffer());
    if (m.narrowed()) {
        // The sides first; the sky then covers the whole draw area.
        const Color& b = m.settings.backdropColor;
        gpu::Viewport(0, 0, m.size.x, m.size.y);
        gpu::Clear(glm::vec4(b.r, b.g, b.b, 1.0f));
        gpu::Viewport(m.areaOffset.x, m.areaOffset.y, m.area.x, m.area.y);
    } else {
        gpu::Viewport(0, 0, m.size.x, m.size.y);
        gpu::Clear(glm::vec4(view.fogColor, 1.0f));
    }

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // All gathering is done before the first draw, which also keeps the two timings apart.
    m.meshes.Collect(world, view, m.stats);
    m.particles.Gather(world);
    m.ui.Build(world, view);
    const Clock::time_point built = Clock::now();
    m.sky.Draw(view, m.stats);
    m.meshes.DrawOpaque(view, m.textures, m.stats);
    m.meshes.DrawBlobShadows(view, m.stats);
    m.meshes.DrawTransparent(view, m.textures, m.stats);
    m.particles.Draw(view, m.stats);
    m.ui.Draw(view, m.stats);

    // Copies the full target, backdrop included, and counts towards the submit time.
    if (m.resolved.framebuffer)
        gpu::BlitColor(m.target.framebuffer, m.resolved.framebuffer, m.size.x, m.size.y);
    const Clock::time_point submitted = Clock::now();
    m.stats.buildMicroseconds = std::chrono::duration<double, std::micro>(built - start).count();
    m.stats.submitMicroseconds =
        std::chrono::duration<double, std::micro>(submitted - built).count();
    m.rendered = true;
#if defined(DOGRUN_GL_FRAME_CHECK)
    // The error is taken every frame, even after one has been logged; only the logging stops.
    if (std::string e = gpu::TakeError("a frame"); !e.empty() && !m.errorLogged) {
        Log::Error("render", e);
        m.errorLogged = true;
    }
#endif
}

bool FrameRenderer::ReadPixels(std::vector<std::uint8_t>& rgba) {
    Impl& m = *impl_;
    if (!m.rendered) return false;
    const int w = m.size.x, h = m.size.y;
    // Widened before multiplying so that large sizes do not overflow int; 1080 x 1920 needs
    // 8,294,400 bytes.
    rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    gpu::BindFramebuffer(m.readFramebuffer());
    gpu::ReadPixels(w, h, rgba.data());
    gpu::BindFramebuffer(m.drawFramebuffer());
    // GL reads rows bottom first; pictures are stored top first.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // Swaps rows from both ends towards the middle: with h = 5, rows 0 and 4 then 1 and 3 change
    // places, and row 2 stays.
    for (int y = 0; y < h / 2; ++y) {
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
    }
    return true;
}

// --- RenderSystem --------------------------------------------------------------------------------

RenderSystem& RenderSystem::Of(World& world) {
    return world.System<RenderSystem>();
}

// The phase needs no test, since the constructor registers for the render phase alone.
void RenderSystem::OnPhase(World& world, FramePhase phase) {
    (void)phase;
    if (renderer_) renderer_->Render(world);
}

}  // namespace engine
