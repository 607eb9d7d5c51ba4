/*
 * Opens an SDL window with a GL context and carries its events into the game world once per frame.
 * HandleEvent takes one event at a time and records its effect: in the pointer tracker, in the
 * list of key changes, or in the flags for focus, hiding and quitting. PumpEvents then hands the
 * record to the world and empties the parts that belong to a single frame, so what WaitForEvent
 * picks up in between waits for the next pump. Positions become game-area pixels when the event is
 * handled, using the drawable's size at that moment.
 */
#include "engine/platform/window.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

namespace {

// SDL is started by the window and stopped with it.
Result<void> StartVideo(bool offscreen) {
    // The hint outlives the window: set or clear it each time (clearing falls back to the
    // SDL_VIDEODRIVER environment variable, if any).
    if (offscreen) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    // A touch must not also arrive as a mouse click (PointerTracker would see it twice),
    // and a mouse must not pretend to be a finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The hints above have to be in place by now, because SDL picks its video driver while the
    // video subsystem starts.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return Error{std::string("cannot start SDL's video: ") + SDL_GetError()};
    }
    return {};
}

// Sets what the next window and context are to be made with. It has to run before
// SDL_CreateWindow, since on some platforms the window's pixel format is fixed when the window is
// created. The reset drops whatever an earlier attempt asked for, so a second call with 0 samples
// really asks for none.
void RequestContext(int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

// The browser's KeyboardEvent.key name of a key, or "" for the keys the game has no use for.
std::string KeyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "Enter";
        case SDLK_SPACE:
            return " ";
        case SDLK_LEFT:
            return "ArrowLeft";
        case SDLK_RIGHT:
            return "ArrowRight";
        case SDLK_UP:
            return "ArrowUp";
        case SDLK_DOWN:
            return "ArrowDown";
        case SDLK_TAB:
            return "Tab";
        case SDLK_BACKSPACE:
            return "Backspace";
        default:
            break;
    }
    // SDL's codes for letters and digits are their ASCII values, so the cast gives the character.
    // The code names the key and not the typed text: with Shift held the A key still gives "a".
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>(key));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>(key));
    // The function keys have consecutive codes, so F5 gives SDLK_F5 - SDLK_F1 + 1 = 5 and the name
    // "F5".
    if (key >= SDLK_F1 && key <= SDLK_F12) return "F" + std::to_string(key - SDLK_F1 + 1);
    return "";
}

}  // namespace

// Narrows the width only; the height stays whole. A 1920 x 1080 drawable at 9:16 gives 1080 *
// 0.5625 + 0.5 = 608 pixels of width and an offset of (1920 - 608) / 2 = 656. At 540 x 960 the
// widest column is 540, so nothing is cut. Sizes below 1 are raised to 1, which keeps later
// divisions by the area's size away from zero.
GameArea GameAreaOf(glm::ivec2 size, float maxAspect) {
    GameArea area{glm::ivec2(0), glm::max(size, glm::ivec2(1))};
    if (maxAspect <= 0.0f) return area;
    const int widest =
        std::max(1, static_cast<int>(static_cast<float>(area.size.y) * maxAspect + 0.5f));
    if (area.size.x > widest) {
        area.offset.x = (area.size.x - widest) / 2;
        area.size.x = widest;
    }
    return area;
}

// Tries the whole window and context again for each sample count, because the pixel format belongs
// to the window: a context that fails with multisampling needs a new window, not just a second
// call. The window object gets its pointers as soon as they exist, so its destructor can release
// them.
Result<std::unique_ptr<Window>> Window::Open(const WindowSettings& settings) {
    if (Result<void> video = StartVideo(settings.offscreen); !video) return Error{video.error()};
    std::unique_ptr<Window> w(new Window());
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // With multisampling first, then without: some drivers offer no multisampled visual.
    for (int samples : {settings.samples, 0}) {
        RequestContext(samples);
        w->window_ =
            SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.width, settings.height, flags);
        if (w->window_) w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_) break;
        if (w->window_) SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        // When the settings already ask for 0 samples, the second round would repeat the same
        // request.
        if (samples == 0) break;
    }
    if (!w->context_) {
        // Copied into a string first: SDL keeps its error text in a buffer of its own that later
        // SDL calls may overwrite.
        std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return Error{"cannot open a window with an OpenGL ES 3.0 context: " + reason};
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // The swap interval applies to the current context, so this comes after SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    w->maxAspect_ = settings.maxAspect;
    if (settings.fullscreen) w->SetFullscreen(true);
    return w;
}

// Finds out by starting SDL's video, looking at which driver it chose, and stopping it again; no
// window is made.
Result<void> Window::CheckDisplay() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // Without X or Wayland only the console's own display (KMS) is left to try; asking for it
    // alone also keeps the Wayland library from printing its complaint about the missing
    // session.
    const bool desktop = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
    if (!asked && !desktop) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    // Cleared on success and failure alike, so the "kmsdrm" choice does not steer a later start of
    // the video.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) return Error{std::string("there is no display (") + SDL_GetError() + ")"};
    // The name has to be read while the video runs; after the stop there is no current driver to
    // ask for.
    const char* chosen = SDL_GetCurrentVideoDriver();
    const std::string driver = chosen ? chosen : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // With SDL_VIDEODRIVER set to "offscreen" and that driver running, the check passes. The same
    // driver without the variable is SDL's own fallback and counts as a failure.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        return Error{"there is no display (SDL found only its " + driver + " driver)"};
    }
    return {};
}

Window::~Window() {
    // Release the context first: the driver frees a current context's buffers only later.
    if (context_) SDL_GL_MakeCurrent(window_, nullptr);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

GameArea Window::gameArea() const {
    return GameAreaOf(drawableSize(), maxAspect_);
}

// The flag follows only a change that SDL accepted, so after a refusal F11 asks for the same mode
// again instead of getting out of step with the window.
void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
    }
}

std::string Window::videoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

// Mouse positions are in window units from the top-left; the world wants drawable pixels
// from the game area's bottom-left.
glm::vec2 Window::MouseToReal(int x, int y) const {
    // The scale is drawable pixels per window unit, and y is flipped because SDL counts down from
    // the top. With a 540 x 960 window and a 1080 x 1920 drawable, the mouse at (100, 200) becomes
    // (200, 1920 - 400) = (200, 1520), less the area's corner, which is (0, 0) here. A window
    // without width or height gets a scale of 1 to avoid dividing by zero.
    const glm::vec2 drawable(drawableSize());
    const glm::vec2 window(windowSize());
    const glm::vec2 scale = glm::vec2(window.x > 0 ? drawable.x / window.x : 1.0f,
                                      window.y > 0 ? drawable.y / window.y : 1.0f);
    const glm::vec2 corner(gameArea().offset);
    return glm::vec2(static_cast<float>(x) * scale.x,
                     drawable.y - static_cast<float>(y) * scale.y) -
           corner;
}

// Finger positions are fractions of the window, from the top-left.
glm::vec2 Window::FingerToReal(float x, float y) const {
    // On a 1920 x 1080 drawable with the area's corner at (656, 0), a finger at (0.5, 0.25) is at
    // (960, 810) in the drawable and (304, 810) in the game area. Touches beside the column come
    // out negative or beyond its width; they are not clamped here.
    const glm::vec2 drawable(drawableSize());
    return glm::vec2(x * drawable.x, (1.0f - y) * drawable.y) - glm::vec2(gameArea().offset);
}

void Window::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            minimized_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            minimized_ = false;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimized_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Once the focus is gone, the release of a held button may go to another
                    // window and never arrive here.
                    pointer_.Cancel();
                    focusLost_ = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Clicks that SDL makes out of touches are skipped here as well as through the hint in
            // StartVideo, because the same touch already comes in as a finger event.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                pointer_.MouseDown(MouseToReal(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                pointer_.MouseUp(MouseToReal(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                pointer_.MouseMove(MouseToReal(e.motion.x, e.motion.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Holding a key makes SDL send further key-down events; dropping them leaves one
            // "down" and one "up" for each press, and keeps a held F11 from toggling back and
            // forth.
            if (e.key.repeat) break;
            const bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.keysym.sym == SDLK_F11) SetFullscreen(!fullscreen_);
            std::string name = KeyName(e.key.keysym.sym);
            if (!name.empty()) keys_.emplace_back(std::move(name), down);
            break;
        }
        case SDL_FINGERDOWN:
            pointer_.FingerDown(e.tfinger.fingerId, FingerToReal(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            pointer_.FingerMove(e.tfinger.fingerId, FingerToReal(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            pointer_.FingerUp(e.tfinger.fingerId, FingerToReal(e.tfinger.x, e.tfinger.y));
            break;
        default:
            break;
    }
}

// Events come first, so a resize among them already counts for the screen size, and the size is
// set before the pointer sample that is measured in it.
bool Window::PumpEvents(World& world, bool feedPointer) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    const glm::ivec2 size = drawableSize();
    // A drawable without width or height leaves the world at its last real size; GameAreaOf would
    // otherwise report an area of at least 1 x 1.
    if (size.x > 0 && size.y > 0) {
        const GameArea area = gameArea();
        world.SetScreenSize(area.size.x, area.size.y);
    }
    // Taken even when nothing is fed, so input from a run with `feedPointer` off does not pile up
    // and reach the world later. The keys and the focus flag are cleared below for the same
    // reason.
    const PointerTracker::Sample s = pointer_.TakeSample();
    if (feedPointer) {
        world.FeedPointer(s.pressed, s.position);
        for (const auto& [key, down] : keys_) world.FeedKey(key, down);
        // A scripted or autopilot run is not paused by where the desktop's focus goes.
        if (focusLost_) world.NotifyFocusLost();
    }
    keys_.clear();
    focusLost_ = false;
    return !quit_;
}

// Handles at most one event, the one that ended the wait. Its effect, including a request to quit,
// shows in the next PumpEvents.
void Window::WaitForEvent(int timeoutMs) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeoutMs)) HandleEvent(e);
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine
