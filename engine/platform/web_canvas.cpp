/*
 * Ties a page's canvas element to the game: Open creates the WebGL2 context and registers browser
 * callbacks that carry the object's raw address, and the destructor clears them again. The
 * callbacks have no world at hand, so they leave their news in the object: pointer changes, the
 * hidden and lost-context states, and a mark that the player looked away. PumpEvents refits the
 * backbuffer and passes the mark, the size and a pointer sample on to the world. Event positions
 * are converted with the rectangle measured by the last Fit.
 */
#include "engine/platform/web_canvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// The element's place in the viewport, CSS pixels: left, top, width, height.
// JavaScript: kept as written.
// clang-format off
EM_JS(int, dogrun_canvas_rect, (const char* selector, double* out), {
    var element = document.querySelector(UTF8ToString(selector));
    if (!element) return 0;
    var r = element.getBoundingClientRect();
    HEAPF64[(out >> 3) + 0] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
    return 1;
});
// clang-format on

// JavaScript: kept as written.
// clang-format off
EM_JS(int, dogrun_vibrate, (int milliseconds), {
    try {
        // A missing API, a refusal and, through the catch, an exception all give the same 0, so
        // the caller needs no case of its own for each.
        if (typeof navigator === "undefined" || typeof navigator.vibrate !== "function") return 0;
        return navigator.vibrate(milliseconds) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

WebCanvas* Self(void* user) {
    // `user` is the address Open registered, so it is good only until the destructor has cleared
    // the callbacks.
    return static_cast<WebCanvas*>(user);
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebCanvas& canvas = *Self(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that merely rest on the screen; only the changed ones belong
        // to this event, so a second finger landing does not press the first one again.
        if (!t.isChanged) continue;
        const glm::vec2 p =
            canvas.ClientToReal(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
        // The browser keeps a touch's identifier from start to end, which lets the tracker match
        // moves and releases to the right finger.
        const auto finger = static_cast<std::int64_t>(t.identifier);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                canvas.pointer().FingerDown(finger, p);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                canvas.pointer().FingerMove(finger, p);
                break;
            // A cancelled touch (the browser took it over) ends where it was last seen.
            case EMSCRIPTEN_EVENT_TOUCHEND:
            case EMSCRIPTEN_EVENT_TOUCHCANCEL:
                canvas.pointer().FingerUp(finger, p);
                break;
            default:
                break;
        }
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebCanvas& canvas = *Self(user);
    const glm::vec2 p =
        canvas.ClientToReal(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // Other buttons are left to the browser with their default action.
            if (e->button != 0) return EM_FALSE;
            canvas.pointer().MouseDown(p);
            return EM_TRUE;  // no text selection while dragging
        case EMSCRIPTEN_EVENT_MOUSEUP:
            // Heard on the whole window, so a release also arrives here when the button went down
            // outside the canvas.
            if (e->button == 0) canvas.pointer().MouseUp(p);
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            canvas.pointer().MouseMove(p);
            return EM_FALSE;
        default:
            return EM_FALSE;
    }
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
    Self(user)->LookAway();
    return EM_FALSE;
}

// Returning true prevents the default, which is what lets the browser give the context back.
EM_BOOL OnContextLost(int, const void*, void* user) {
    Self(user)->SetContextLost(true);
    return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void* user) {
    Self(user)->SetContextLost(false);
    return EM_TRUE;
}

// The world's entry point for the player looking away (the pause listens to it), where the
// engine has one; until then letting go of the pointer is all the desktop does too.
template <class W>
void TellLookedAway(W& world) {
    // The test depends on W, so a world type without this member drops the call instead of failing
    // to compile; outside a template it would be an error.
    if constexpr (requires { world.NotifyFocusLost(); }) world.NotifyFocusLost();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    Self(user)->SetHidden(e->hidden != 0);
    return EM_FALSE;
}

}  // namespace

// The object is made on the heap before anything is registered, because the callbacks keep its
// address; moving the unique_ptr out to the caller does not change it. When the context cannot be
// made, the error return destroys the object with context_ still 0, so no context is destroyed.
Result<std::unique_ptr<WebCanvas>> WebCanvas::Open(const WebCanvasSettings& settings) {
    std::unique_ptr<WebCanvas> canvas(new WebCanvas());
    canvas->selector_ = settings.selector;
    // A zero, negative or NaN cap falls back to 1.
    canvas->maxRatio_ = settings.maxPixelRatio > 0.0 ? settings.maxPixelRatio : 1.0;
    const char* target = canvas->selector_.c_str();

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = settings.antialias ? EM_TRUE : EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.failIfMajorPerformanceCaveat = EM_FALSE;
    // The renderer uses WebGL2 itself and no extension: enabling every one the browser offers
    // would cost the start tens of milliseconds on a slow phone.
    attributes.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(target, &attributes);
    if (context <= 0) {
        return Error{"cannot create a WebGL2 context on " + canvas->selector_ +
                     " (the element is missing, or the browser offers no WebGL2)"};
    }
    canvas->context_ = static_cast<int>(context);
    emscripten_webgl_make_context_current(context);

    void* self = canvas.get();
    emscripten_set_touchstart_callback(target, self, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(target, self, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(target, self, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(target, self, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(target, self, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnMouse);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnBlur);
    emscripten_set_visibilitychange_callback(self, EM_TRUE, OnVisibility);
    emscripten_set_webglcontextlost_callback(target, self, EM_TRUE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(target, self, EM_TRUE, OnContextRestored);
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) {
        // The visibility callback reports changes only, so a page opened in a background tab has
        // to be asked once. The field is set directly, not through SetHidden, so starting hidden
        // does not count as looking away.
        canvas->hidden_ = visibility.hidden != 0;
    }
    // Measured now so that drawableSize and ClientToReal have real values before the first
    // PumpEvents.
    canvas->Fit();
    return canvas;
}

// Each callback set in Open is cleared here on the same target; one left behind would be called
// with the address of a destroyed object. A handler added there needs its line here.
WebCanvas::~WebCanvas() {
    const char* target = selector_.c_str();
    emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_set_webglcontextlost_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_webglcontextrestored_callback(target, nullptr, EM_TRUE, nullptr);
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebCanvas::Fit() {
    double rect[4] = {0.0, 0.0, 0.0, 0.0};
    // When the element is not found, the last measurement and size stay in force.
    if (!dogrun_canvas_rect(selector_.c_str(), rect)) return;
    rectOrigin_ = {rect[0], rect[1]};
    // A collapsed canvas measures 0 by 0; the floor of 1 keeps ClientToReal from dividing by zero.
    rectSize_ = {std::max(rect[2], 1.0), std::max(rect[3], 1.0)};
    const double device = emscripten_get_device_pixel_ratio();
    // With a device ratio of 3 and a cap of 2, a canvas 390 CSS pixels wide gets a backbuffer 780
    // wide.
    ratio_ = std::min(device > 0.0 ? device : 1.0, maxRatio_);
    const glm::ivec2 size(std::max(1, static_cast<int>(std::lround(rectSize_.x * ratio_))),
                          std::max(1, static_cast<int>(std::lround(rectSize_.y * ratio_))));
    // Setting a canvas's size clears it even when the numbers are the same, so it is done only on
    // a change.
    if (size != drawable_) {
        emscripten_set_canvas_element_size(selector_.c_str(), size.x, size.y);
        drawable_ = size;
    }
}

// Scales by the true backbuffer-to-CSS quotient, rounding included, and flips y. With the canvas
// at (10, 20), 400 by 300 CSS pixels and a backbuffer of 800 by 600, the client point (110, 70)
// becomes (200, 500). Points outside the canvas are not clamped.
glm::vec2 WebCanvas::ClientToReal(double clientX, double clientY) const {
    const double x = (clientX - rectOrigin_.x) * (drawable_.x / rectSize_.x);
    const double y = drawable_.y - (clientY - rectOrigin_.y) * (drawable_.y / rectSize_.y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Acts only on the step from visible to hidden, so a repeated report does not cancel the pointer
// again. The mark for TakeWasHidden is set on hiding and outlasts the return to view.
void WebCanvas::SetHidden(bool hidden) {
    if (hidden && !hidden_) {
        wasHidden_ = true;
        LookAway();
    }
    hidden_ = hidden;
}

// Acts on changes only, like SetHidden; a repeated report neither logs nor cancels twice.
void WebCanvas::SetContextLost(bool lost) {
    if (lost && !contextLost_) {
        Log::Warning("web", "The browser took the WebGL context away; the game waits for it");
        LookAway();
    } else if (!lost && contextLost_) {
        Log::Info("web", "The browser gave the WebGL context back");
        // Kept until TakeContextRestored collects it: GL objects made before the loss are gone and
        // have to be created anew.
        contextRestored_ = true;
        // The frames since the loss drew nothing: the clock starts afresh.
        wasHidden_ = true;
        emscripten_webgl_make_context_current(context_);
    }
    contextLost_ = lost;
}

bool WebCanvas::TakeContextRestored() {
    const bool restored = contextRestored_;
    contextRestored_ = false;
    return restored;
}

// The pointer is let go at once, while the world hears of it at the next PumpEvents. Several calls
// in between merge into one notice, though the counter counts each.
void WebCanvas::LookAway() {
    pointer_.Cancel();
    lookedAway_ = true;
    ++lookAways_;
}

bool WebCanvas::TakeWasHidden() {
    const bool was = wasHidden_;
    wasHidden_ = false;
    return was;
}

// The look-away notice goes first, so the world knows of it before this call's input. The fit and
// screen size come before the pointer sample, whose positions are in backbuffer pixels. The sample
// is taken even when `feedPointer` is false, and is then dropped.
bool WebCanvas::PumpEvents(World& world, bool feedPointer) {
    if (lookedAway_) {
        lookedAway_ = false;
        TellLookedAway(world);
    }
    Fit();
    world.SetScreenSize(drawable_.x, drawable_.y);
    const PointerTracker::Sample s = pointer_.TakeSample();
    if (feedPointer) world.FeedPointer(s.pressed, s.position);
    return true;
}

// Negative lengths become 0, which for navigator.vibrate means stopping a vibration under way.
bool Vibrate(int milliseconds) {
    return dogrun_vibrate(std::max(milliseconds, 0)) != 0;
}

}  // namespace engine
