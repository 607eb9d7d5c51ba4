#include "engine/platform/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>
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

// Contexts alive on the surfaceless display. The display is initialised with the first and
// terminated with the last: the software driver keeps worker threads (one per core) for as
// long as its display is initialised, and threads still parked in the driver when the
// process exits race the leak checker of sanitizer builds, which stops every thread to scan
// their stacks and can crash doing so. Ending them with the last context leaves a process
// that has finished drawing exactly as it was before it began.
int liveContexts = 0;

// Keeps the GL driver that EGL loaded mapped until the process ends. Terminating the display
// unloads it, so a later context would load and link it again, and whatever it allocated for
// good would lose the static pointers that a leak checker finds it through. Pinning it takes
// one more reference to modules already loaded; nothing new is loaded here.
void PinLoadedDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && std::strstr(name, "/dri/") && std::strstr(name, "_dri.so")) {
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

}  // namespace

Result<std::unique_ptr<OffscreenContext>> OffscreenContext::Create() {
    // Mesa's surfaceless platform needs no X, no Wayland and no device files beyond the
    // software rasteriser.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return Error{"EGL has no platform displays (eglGetPlatformDisplayEXT)"};
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return Error{EglError("opening EGL's surfaceless display")};
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return Error{EglError("eglInitialize")};
    // Undoes the initialisation on a failure when no other context uses the display.
    auto release = [display] {
        if (liveContexts == 0) {
            eglTerminate(display);
            eglReleaseThread();
        }
    };
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        std::string reason = EglError("eglBindAPI(OpenGL ES)");
        release();
        return Error{reason};
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) {
        config = nullptr;  // EGL_KHR_no_config_context: a context without a config
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        std::string reason = EglError("creating an OpenGL ES 3.0 context");
        release();
        return Error{reason};
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        std::string reason = EglError("making the context current");
        eglDestroyContext(display, context);
        release();
        return Error{reason};
    }
    if (liveContexts++ == 0) PinLoadedDrivers();
    std::unique_ptr<OffscreenContext> out(new OffscreenContext());
    out->display_ = display;
    out->context_ = context;
    return out;
}

OffscreenContext::~OffscreenContext() {
    auto display = static_cast<EGLDisplay>(display_);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(context_));
    // The last context takes the display down with it, and with it the driver's threads.
    if (--liveContexts == 0) {
        eglTerminate(display);
        eglReleaseThread();
    }
}

void OffscreenContext::MakeCurrent() {
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   static_cast<EGLContext>(context_));
}

}  // namespace engine
