/*
 * Sets up an OpenGL ES 3 context that is current without any surface, and hands it out as an
 * owning object. Create() goes from display to API, config and context, and builds the object only
 * once the context is current, so the destructor and MakeCurrent() always have both handles.
 * Failures return EGL's error code as text.
 */
#include "engine/platform/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

namespace engine {

namespace {

// Calling eglGetError also resets the stored code, so it is read once, into `e`. The shifts 12, 8,
// 4 and 0 write four hex digits, highest first: 0x3003 becomes "3003".
std::string EglError(const char* what) {
    return std::string(what) + " failed (EGL error 0x" + [] {
        const EGLint e = eglGetError();
        static const char kHex[] = "0123456789abcdef";
        std::string s;
        for (int i = 12; i >= 0; i -= 4) s += kHex[(e >> i) & 0xF];
        return s;
    }() + ")";
}

}  // namespace

Result<std::unique_ptr<OffscreenContext>> OffscreenContext::Create() {
    // Mesa's surfaceless platform needs no X, no Wayland and no device files beyond the
    // software rasteriser.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return Error{"EGL has no platform displays (eglGetPlatformDisplayEXT)"};
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return Error{EglError("opening EGL's surfaceless display")};
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return Error{EglError("eglInitialize")};
    // The bound API is per thread and decides which kind of context eglCreateContext makes, so
    // this has to come before it.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        eglTerminate(display);
        return Error{EglError("eglBindAPI(OpenGL ES)")};
    }
    // EGL_SURFACE_TYPE defaults to EGL_WINDOW_BIT; the explicit 0 keeps configs that cannot draw
    // to windows from being filtered out.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed and still match nothing, so the count is checked as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        config = nullptr;  // EGL_KHR_no_config_context: a context without a config
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        // The reason is taken before the cleanup, because each further EGL call replaces the
        // stored error.
        std::string reason = EglError("creating an OpenGL ES 3.0 context");
        eglTerminate(display);
        return Error{reason};
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        std::string reason = EglError("making the context current");
        eglDestroyContext(display, context);
        eglTerminate(display);
        return Error{reason};
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<OffscreenContext> out(new OffscreenContext());
    out->display_ = display;
    out->context_ = context;
    return out;
}

OffscreenContext::~OffscreenContext() {
    auto display = static_cast<EGLDisplay>(display_);
    // Released first, since EGL puts off destroying a context while it is current. This also
    // unbinds another context if that one is current on this thread.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(context_));
    // The display stays initialised: EGL has one per process, and terminating it would take
    // every other context of the process with it.
}

void OffscreenContext::MakeCurrent() {
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   static_cast<EGLContext>(context_));
}

}  // namespace engine
