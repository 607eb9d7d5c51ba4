#pragma once
// A GL context without any window or display: OpenGL ES 3.0 on EGL's surfaceless platform
// (Mesa), for tests, tools and screenshots of a headless run. It has no framebuffer of its
// own; the renderer draws into an offscreen target (FrameRenderer::SetOffscreenTarget).
//
//   auto context = engine::OffscreenContext::Create();   // current on return
//   auto renderer = engine::FrameRenderer::Create();
//   renderer.value()->SetOffscreenTarget(256, 256);

#include <memory>

#include "engine/core/result.h"

namespace engine {

class OffscreenContext {
public:
    /// Makes the context and makes it current on this thread; fails with EGL's reason.
    /// Several may exist at once (on the game's thread); destroying one leaves no context
    /// current, and destroying the last one also ends the driver's worker threads, so a
    /// program or test that has finished drawing exits with only the threads it started.
    [[nodiscard]] static Result<std::unique_ptr<OffscreenContext>> Create();
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    /// Makes it current on this thread again.
    void MakeCurrent();

private:
    OffscreenContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace engine
