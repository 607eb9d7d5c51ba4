/*
 * Runs the world with a picture, either in a window or as a single offscreen image. RunWindowed
 * repeats events, step, swap and wait until the window, a frame limit or a callback ends the loop;
 * the drawing happens inside the step, through the renderer attached to the world's render system.
 * RenderScreenshotOffscreen draws the world as it stands, without stepping it. Both set up the GL
 * context before the renderer, which needs one, and both save pictures through SavePicture.
 */
#include "app/windowed.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/files.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/offscreen_context.h"
#include "engine/platform/window.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"

namespace dogrun {

namespace {

// Reads the renderer's last frame and writes it as a PNG file.
bool SavePicture(engine::FrameRenderer& renderer, const std::string& path) {
    std::vector<std::uint8_t> rgba;
    if (!renderer.ReadPixels(rgba)) {
        std::fprintf(stderr, "dogrun: no frame was drawn for the screenshot\n");
        return false;
    }
    const glm::ivec2 size = renderer.targetSize();
    const std::vector<std::uint8_t> png = engine::EncodePng(size.x, size.y, rgba);
    // A view of the encoded bytes, not a copy: png has to stay alive and unchanged until the write
    // is done.
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    // An empty result counts as a failed encoding and is tested first, so no empty file is
    // written.
    if (png.empty() || !engine::WriteWholeFile(path, bytes)) {
        std::fprintf(stderr, "dogrun: cannot write the screenshot to %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int RunWindowed(engine::World& world, const WindowOptions& options) {
    engine::WindowSettings settings;
    settings.title = options.title;
    settings.width = options.width;
    settings.height = options.height;
    settings.offscreen = options.offscreen;
    settings.fullscreen = options.fullscreen;
    settings.maxAspect = kMaxGameAspect;
    auto window = engine::Window::Open(settings);
    if (!window) {
        std::fprintf(stderr, "dogrun: %s\n", window.error().c_str());
        return 1;
    }
    // Declared after the window and so destroyed before it, while the window's GL context still
    // exists.
    auto renderer = engine::FrameRenderer::Create();
    if (!renderer) {
        std::fprintf(stderr, "dogrun: the renderer cannot start: %s\n", renderer.error().c_str());
        return 1;
    }
    engine::RenderSystem& system = engine::RenderSystem::Of(world);
    system.Attach(renderer.value().get());

    engine::FramePacer pacer;
    std::uint64_t frames = 0;
    int status = 0;
    while (window.value()->PumpEvents(world, options.windowPointer)) {
        // A hidden window neither steps the world nor counts frames, so a frame limit is not used
        // up meanwhile. Waiting for an event keeps the loop from spinning.
        if (window.value()->hidden()) {
            pacer.Pause();
            window.value()->WaitForEvent(100);
            continue;
        }
        const glm::ivec2 drawable = window.value()->drawableSize();
        // Target and area are set again for each frame, before the step that draws, so that a
        // resized window takes effect at once.
        renderer.value()->SetWindowTarget(drawable.x, drawable.y);
        const engine::GameArea area = window.value()->gameArea();
        renderer.value()->SetDrawArea(area.offset, area.size);
        if (options.beforeFrame) options.beforeFrame(world);
        world.Step(pacer.BeginFrame(world.targetFrameRate()));
        ++frames;
        // Checked after the step: a limit of 3 stops after the third frame, and a limit of 0 still
        // runs one.
        bool stop = options.frames && frames >= *options.frames;
        // Asked on the limit's last frame too, so the callback sees every stepped frame.
        if (options.onFrame && !options.onFrame(world)) stop = true;
        // The back buffer still holds this frame until the swap.
        if (stop && options.screenshot && !SavePicture(*renderer.value(), *options.screenshot)) {
            // A failed picture changes only the exit status; the swap and the detaching below
            // still happen.
            status = 1;
        }
        window.value()->SwapBuffers();
        if (stop) break;
        pacer.WaitForNextFrame(world.targetFrameRate());
    }
    // The render system was given a plain pointer, and the world outlives this function's
    // renderer, so the pointer is taken back before the renderer is destroyed.
    system.Attach(nullptr);
    return status;
}

bool RenderScreenshotOffscreen(engine::World& world, int width, int height,
                               const std::string& pngPath, float maxAspect) {
    // One unusable side replaces both: 800 by 0 gives the world's real width and height, not 800
    // by its height.
    if (width <= 0 || height <= 0) {
        width = world.realScreenSize().x;
        height = world.realScreenSize().y;
    }
    auto context = engine::OffscreenContext::Create();
    if (!context) {
        std::fprintf(stderr, "dogrun: no offscreen GL context: %s\n", context.error().c_str());
        return false;
    }
    auto renderer = engine::FrameRenderer::Create();
    if (!renderer) {
        std::fprintf(stderr, "dogrun: the renderer cannot start: %s\n", renderer.error().c_str());
        return false;
    }
    if (auto target = renderer.value()->SetOffscreenTarget(width, height, 4); !target) {
        std::fprintf(stderr, "dogrun: %s\n", target.error().c_str());
        return false;
    }
    // With a limit of zero or less, no draw area is set.
    if (maxAspect > 0.0f) {
        const engine::GameArea area = engine::GameAreaOf({width, height}, maxAspect);
        renderer.value()->SetDrawArea(area.offset, area.size);
    }
    renderer.value()->Render(world);
    const bool saved = SavePicture(*renderer.value(), pngPath);
    renderer.value().reset();  // its GL objects go while the context is still current
    return saved;
}

}  // namespace dogrun
