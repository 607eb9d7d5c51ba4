// dogrun in a phone's browser: the same game as the desktop program, from the title scene
// (build index 0), drawn with WebGL2 on the page's canvas, stepped at the browser's animation
// frames, with the record in localStorage and sound through WebAudio. The content is packed
// with the program and read from /content.
//
// The page (index.html) hosts the canvas; it calls nothing in here but the debug hook
// dogrun_debug_state, a JSON description of the game for tests and for curious players.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/start.h"
#include "engine/audio/audio.h"
#include "engine/audio/haptics.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/platform/folder_source.h"
#include "engine/platform/frame_gate.h"
#include "engine/platform/web_audio.h"
#include "engine/platform/web_canvas.h"
#include "engine/platform/web_console.h"
#include "engine/platform/web_prefs.h"
#include "engine/render/render_system.h"
#include "engine/ui/label.h"
#include "game/player/game_settings.h"
#include "template/core/game_data.h"
#include "template/managers/game_manager.h"

namespace {

constexpr char kContentDir[] = "/content";
constexpr int kVibrateMs = 40;
constexpr int kPickupVibrateMs = 12;

// Tells the page that the game draws (the first frame is on the canvas) or that it stopped.
// JavaScript: kept as written.
// clang-format off
EM_JS(void, dogrun_page_first_frame, (), {
    if (window.dogrunPage && window.dogrunPage.firstFrame) window.dogrunPage.firstFrame();
});
// clang-format on
// Tells the page that the picture is gone (the WebGL context was lost) or back.
// JavaScript: kept as written.
// clang-format off
EM_JS(void, dogrun_page_context_lost, (int lost), {
    if (window.dogrunPage && window.dogrunPage.contextLost) window.dogrunPage.contextLost(lost !== 0);
});
// clang-format on
// JavaScript: kept as written.
// clang-format off
EM_JS(void, dogrun_page_failed, (const char* message), {
    var text = UTF8ToString(message);
    if (window.dogrunPage && window.dogrunPage.failed) window.dogrunPage.failed(text);
    else console.error(text);
});
// clang-format on

struct App {
    engine::LocalStoragePrefStore prefs;
    engine::MemoryPrefStore memoryPrefs;  // without localStorage, or in a second tab
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::WebCanvas> canvas;
    std::unique_ptr<engine::FrameRenderer> renderer;
    std::unique_ptr<engine::WebAudioOutput> sound;
    engine::FrameGate gate;
    std::uint64_t frames = 0;
    int rebuilds = 0;          // of the renderer, after the context came back
    bool pictureGone = false;  // the page shows that the context is lost
    int errors = 0;
    int warnings = 0;
    std::string lastError;
    std::string debugText;  // the last answer of dogrun_debug_state
};

App* app = nullptr;

// An object by its path of names from a root of the loaded scenes: "Player/BackRig".
engine::GameObject* FindByPath(const engine::World& world, std::string_view path) {
    engine::GameObject* object = nullptr;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string name(path.substr(start, end - start));
        object = object ? object->FindChild(name) : world.FindByName(name);
        if (!object) return nullptr;
        start = end + 1;
    }
    return object;
}

void Fail(const std::string& message) {
    engine::Log::Error("web", message);
    dogrun_page_failed(message.c_str());
}

// While the WebGL context is gone nothing draws and the world waits; once it is back the
// renderer makes its GL objects again and the game goes on (behind its pause: losing the
// context counts as looking away).
bool PictureReady(App& a) {
    if (a.canvas->contextLost()) {
        if (!a.pictureGone) dogrun_page_context_lost(1);
        a.pictureGone = true;
        return false;
    }
    if (a.canvas->TakeContextRestored()) {
        if (engine::Result<void> rebuilt = a.renderer->Rebuild(); !rebuilt) {
            engine::Log::Error("web", "The picture cannot be made again: " + rebuilt.error());
        }
        ++a.rebuilds;
    }
    if (a.pictureGone) dogrun_page_context_lost(0);
    a.pictureGone = false;
    return true;
}

void Frame(void*) {
    App& a = *app;
    if (a.canvas->hidden() || !PictureReady(a)) return;
    if (a.canvas->TakeWasHidden()) a.gate.Pause();
    const std::optional<double> dt =
        a.gate.Tick(emscripten_get_now() / 1000.0, a.world->targetFrameRate());
    if (!dt) return;
    try {
        a.canvas->PumpEvents(*a.world);
        const glm::ivec2 size = a.canvas->drawableSize();
        a.renderer->SetWindowTarget(size.x, size.y);
        a.world->Step(*dt);
    } catch (const std::exception& e) {
        // Hooks are guarded by the engine; what gets here broke the frame loop itself.
        emscripten_cancel_main_loop();
        Fail(std::string("The game stopped: ") + e.what());
        return;
    }
    if (++a.frames == 1) dogrun_page_first_frame();
}

// The record: localStorage when this tab keeps it, else a copy in memory.
void ChooseStore(App& a, engine::World& world) {
    if (!engine::LocalStoragePrefStore::Available()) {
        engine::Log::Warning("web",
                             "localStorage is not available: progress lasts until the page closes");
        world.SetPrefs(&a.memoryPrefs);
    } else if (!engine::LocalStoragePrefStore::OwnedByThisTab()) {
        // Another tab of the game keeps the record: this one plays from a copy of what is
        // stored, so the two never write over each other.
        if (auto keys = a.prefs.Keys("")) {
            for (const std::string& key : keys.value()) {
                if (auto value = a.prefs.Read(key); value && value.value()) {
                    (void)a.memoryPrefs.Set(key, *value.value());
                }
            }
        }
        engine::Log::Warning("web",
                             "The game is open in another tab; this tab plays from memory "
                             "and its progress will not be kept");
        world.SetPrefs(&a.memoryPrefs);
    } else {
        world.SetPrefs(&a.prefs);
    }
}

int Start() {
    engine::LogToBrowserConsole();
    app = new App();  // lives as long as the page
    App& a = *app;
    engine::Log::AddSink([](const engine::LogRecord& r) {
        if (r.level == engine::LogLevel::Error) {
            ++app->errors;
            app->lastError = std::string(r.text);
        } else if (r.level == engine::LogLevel::Warning) {
            ++app->warnings;
        }
    });

    auto canvas = engine::WebCanvas::Open({});
    if (!canvas) {
        Fail(canvas.error());
        return 1;
    }
    a.canvas = std::move(canvas.value());

    a.world = std::make_unique<engine::World>();
    engine::World& world = *a.world;
    engine::World::Scope current(world);
    ChooseStore(a, world);
    dogrun::GameStart start;
    start.content = std::make_shared<engine::FolderSource>(kContentDir);
    start.screenWidth = a.canvas->drawableSize().x;
    start.screenHeight = a.canvas->drawableSize().y;
    if (engine::Result<void> started = dogrun::StartGame(world, start); !started) {
        Fail(started.error());
        return 1;
    }

    auto renderer = engine::FrameRenderer::Create();
    if (!renderer) {
        Fail("the renderer cannot start: " + renderer.error());
        return 1;
    }
    a.renderer = std::move(renderer.value());
    engine::RenderSystem::Of(world).Attach(a.renderer.get());

    engine::Mixer& mixer = engine::AudioSystem::Of(world).mixer();
    a.sound = std::make_unique<engine::WebAudioOutput>(mixer);
    // A hit buzzes the phone, a pick-up just ticks it; the player's setting switches both.
    engine::Haptics& haptics = engine::Haptics::Of(world);
    haptics.SetDevice([](int ms) { return engine::Vibrate(ms); });
    mixer.SetPlayObserver([&haptics](std::string_view name) {
        if (name == "hit") haptics.Pulse(kVibrateMs);
        if (name == "pickup") haptics.Pulse(kPickupVibrateMs);
    });

    if (!world.LoadSceneNow(0)) {
        Fail("there is no title scene (build index 0) in the content");
        return 1;
    }
    // The browser's animation frames; main returns and the page keeps the program alive.
    emscripten_set_main_loop_arg(Frame, nullptr, 0, EM_FALSE);
    return 0;
}

}  // namespace

/// The game as it stands, as JSON: the active scene's build index, the frames stepped, the back
/// rig's world x (0 without a dog), whether the run started (the first press of the game
/// scene), the round's states, the level label's text ("" without one), where the record is
/// kept ("localStorage" or "memory"), whether sound plays, through what and how many frames
/// it has mixed, whether the WebGL context is lost, how often the
/// renderer was rebuilt, the last frame's draw calls, how often the player looked away, and
/// the log's counts.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dogrun_debug_state() {
    if (!app || !app->world) return "null";
    App& a = *app;
    engine::World& world = *a.world;
    engine::World::Scope current(world);  // the managers asked for are this world's
    nlohmann::json state;
    state["scene"] = world.scenes().empty() ? -1 : world.activeScene().buildIndex();
    state["frame"] = world.frameCount();
    state["stepped"] = a.frames;
    engine::GameObject* backRig = FindByPath(world, "Player/BackRig");
    state["hasPlayer"] = backRig != nullptr;
    state["backRigX"] = backRig ? backRig->transform().position().x : 0.0f;
    int gameState = -1;
    if (auto* manager = Quorrin::Managers::GameManager::Instance(); manager && manager->gameData) {
        gameState = static_cast<int>(manager->gameData->gameState);
    }
    int characterState = -1;
    if (GameSettings* settings = GameSettings::Instance())
        characterState = static_cast<int>(settings->state);
    state["gameState"] = gameState;
    state["characterState"] = characterState;
    state["runStarted"] = gameState == static_cast<int>(GameState::Play) ||
                          characterState == static_cast<int>(CharacterState::Play);
    engine::GameObject* label = world.FindByName("Level Label");
    engine::Label* text = label ? label->GetComponent<engine::Label>() : nullptr;
    state["levelLabel"] = text ? text->text : std::string();
    const glm::ivec2 size = a.canvas ? a.canvas->drawableSize() : glm::ivec2(0);
    state["screen"] = {size.x, size.y};
    state["pixelRatio"] = a.canvas ? a.canvas->pixelRatio() : 0.0;
    state["sound"] = a.sound && a.sound->IsRunning();
    state["soundPath"] = a.sound ? a.sound->Path() : "";
    state["soundFrames"] = a.sound ? a.sound->pulledFrames() : 0;
    state["contextLost"] = a.canvas && a.canvas->contextLost();
    state["rebuilds"] = a.rebuilds;
    state["drawCalls"] = a.renderer ? a.renderer->stats().drawCalls : 0;
    state["lookAways"] = a.canvas ? a.canvas->lookAways() : 0;
    state["prefs"] = &world.prefs() == &a.prefs ? "localStorage" : "memory";
    state["errors"] = a.errors;
    state["warnings"] = a.warnings;
    state["lastError"] = a.lastError;
    a.debugText = state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return a.debugText.c_str();
}

/// The page saw the player look away (the back gesture, the phone turned sideways): as the
/// window losing the focus.
extern "C" EMSCRIPTEN_KEEPALIVE void dogrun_look_away() {
    if (app && app->canvas) app->canvas->LookAway();
}

/// Plays a sound by name as the game would (engine::Audio::Play), for tests of what goes with
/// it; false for a name the mixer does not know.
extern "C" EMSCRIPTEN_KEEPALIVE int dogrun_debug_play_sound(const char* name) {
    if (!app || !app->world || !name) return 0;
    return engine::AudioSystem::Of(*app->world).mixer().Play(name) ? 1 : 0;
}

int main() {
    try {
        return Start();
    } catch (const std::exception& e) {
        Fail(std::string("The game cannot start: ") + e.what());
        return 1;
    }
}
