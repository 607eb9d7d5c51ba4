// The desktop window's keys and focus, through SDL's offscreen driver (no display): SDL's key
// events reach the world under the browser's key names, a lost focus reaches it as one
// notice, and neither reaches a world whose input a script drives.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/platform/window.h"

namespace engine {
namespace {

// Queues a key event as if SDL had read it from a keyboard. The world learns of it when PumpEvents
// takes it off the queue.
void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// SDL packs window changes into one event type, so the kind of change goes in the inner event
// field.
void PushFocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

TEST(WindowKeys, SdlKeysReachTheWorldByTheirBrowserNames) {
    auto window = Window::Open({.width = 64, .height = 64, .offscreen = true});
    ASSERT_TRUE(window) << window.error();
    World world;
    const struct {
        SDL_Keycode key;
        const char* name;
    } keys[] = {{SDLK_ESCAPE, "Escape"},
                {SDLK_RETURN, "Enter"},
                {SDLK_SPACE, " "},
                {SDLK_LEFT, "ArrowLeft"},
                {SDLK_RIGHT, "ArrowRight"},
                {SDLK_a, "a"},
                {SDLK_d, "d"},
                {SDLK_p, "p"},
                {SDLK_F11, "F11"}};
    // Press and release go through separate pumps and steps, so each check looks at a frame with
    // one change of the key.
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        PushKey(k.key, true);
        window.value()->PumpEvents(world);
        world.Step(1.0 / 60.0);
        EXPECT_TRUE(world.keyboard().WentDown(k.name));
        PushKey(k.key, false);
        window.value()->PumpEvents(world);
        world.Step(1.0 / 60.0);
        EXPECT_TRUE(world.keyboard().WentUp(k.name));
    }
}

TEST(WindowKeys, ALostFocusIsToldOnceAndNotToAScriptedWorld) {
    auto window = Window::Open({.width = 64, .height = 64, .offscreen = true});
    ASSERT_TRUE(window) << window.error();
    struct Listener : Component {
        int calls = 0;
        void Call() { ++calls; }
    };
    // Each pass gets a new world and listener, while the window and SDL's queue are shared by
    // both.
    for (bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "a script drives the input" : "the player's input");
        World world;
        auto* listener = world.CreateObject("L").AddComponent<Listener>();
        world.onFocusLost.AddListener<&Listener::Call>(listener);
        PushFocusLost();
        // The second argument tells the window whether its input may reach the world, so it is
        // false for the scripted pass.
        window.value()->PumpEvents(world, !scripted);
        world.Step(1.0 / 60.0);
        PushKey(SDLK_ESCAPE, true);
        window.value()->PumpEvents(world, !scripted);
        world.Step(1.0 / 60.0);
        // Two pumps and two steps have run by now, so a count of 1 also shows that the second
        // frame did not repeat the notice.
        EXPECT_EQ(listener->calls, scripted ? 0 : 1);
        // Escape was pressed after the focus was lost, so the player's keys must still get through
        // then.
        EXPECT_EQ(world.keyboard().Held("Escape"), !scripted);
        // Releases the key before the shared window meets the next world, so that no press carries
        // over.
        PushKey(SDLK_ESCAPE, false);
        window.value()->PumpEvents(world, !scripted);
    }
}

}  // namespace
}  // namespace engine
