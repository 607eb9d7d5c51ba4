// dogrun: the game. It loads the designer data of the content folder and plays from the
// title scene (build index 0), in a window, or headless: fixed 1/60 s frames, a scripted
// pointer or the autopilot, the trace.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/hot_reload.h"
#include "app/level_map.h"
#include "app/options.h"
#include "app/stand_in.h"
#include "app/trace.h"
#include "app/trial_level.h"
#include "app/windowed.h"
#include "engine/audio/audio.h"
#include "engine/platform/sdl_audio.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/check.h"
#include "engine/data/content.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/folder_source.h"
#include "engine/platform/prefs_folder.h"
#include "engine/platform/sqlite_prefs.h"
#include "engine/platform/window.h"
#include "game/content_checks.h"
#include "game/register.h"
#include "sdk/analytics_queue.h"
#include "sdk/desktop/sqlite_analytics_queue.h"
#include "template/events/game_event.h"
#include "template/managers/game_manager.h"
#include "template/managers/level_manager.h"
#include "template/register.h"

#ifndef DOGRUN_CONTENT_DIR
#define DOGRUN_CONTENT_DIR "content"
#endif

namespace {

constexpr std::uint64_t kStuckFrames = 6000;
// The game scene's build index: the one after the title.
constexpr int kGameScene = 1;

int Usage(const std::string& error) {
    std::fprintf(stderr, "dogrun: %s\n%s", error.c_str(), dogrun::UsageText().c_str());
    return 2;
}

void RegisterTypes() {
    auto& registry = engine::data::TypeRegistry::Get();
    engine::RegisterAllEngineTypes(registry);
    Quorrin::RegisterTemplateTypes(registry);
    RegisterGameTypes(registry);
    dogrun::RegisterAppTypes(registry);
}

// How messages name the content folder: as it was given, or "content" for the shipped one.
std::string ContentLabel(const dogrun::Options& options) {
    return options.content.value_or("content");
}

int CheckContent(const std::string& folder, const std::string& label) {
    engine::FolderSource source(folder, label);
    const std::vector<std::string> errors = engine::data::CheckContent(source, GameContentChecks());
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) {
        std::fprintf(stderr, "dogrun: %zu problem%s in %s\n", errors.size(),
                     errors.size() == 1 ? "" : "s", folder.c_str());
        return 1;
    }
    std::printf("dogrun: content in %s is sound\n", folder.c_str());
    return 0;
}

int Run(const dogrun::Options& options) {
    // Everything the arguments name is checked before anything runs or is written.
    if (engine::Result<void> checked = dogrun::CheckOptions(options); !checked) {
        return Usage(checked.error());
    }
    RegisterTypes();
    const std::string contentDir = options.content.value_or(DOGRUN_CONTENT_DIR);
    if (options.checkContent) return CheckContent(contentDir, ContentLabel(options));
    if (!options.headless) {
        if (engine::Result<void> display = engine::Window::CheckDisplay(); !display) {
            std::fprintf(stderr,
                         "dogrun: no window can be opened: %s; play headless instead, for "
                         "example: dogrun --headless --bot --levels 3 (or make play)\n",
                         display.error().c_str());
            return 2;
        }
    }

    if (options.seed) engine::Random::Shared().Seed(*options.seed);

    engine::World world;
    world.SetScreenSize(options.screenWidth, options.screenHeight);
    engine::InstallEngineSystems(world);

    // The trace.
    std::FILE* traceFile = nullptr;
    std::unique_ptr<dogrun::Trace> trace;
    if (options.trace) {
        traceFile = *options.trace == "-" ? stdout : std::fopen(options.trace->c_str(), "w");
        if (!traceFile) {
            std::fprintf(stderr, "dogrun: cannot write the trace to %s\n", options.trace->c_str());
            return 1;
        }
        trace = std::make_unique<dogrun::Trace>(traceFile, world);
        if (traceFile == stdout) engine::Log::SetConsoleEnabled(false);
    }
    int logSink = 0;
    if (trace) {
        logSink = engine::Log::AddSink([&](const engine::LogRecord& r) { trace->LogRecord(r); });
        sdk::SetAnalyticsObserver([&](const sdk::AnalyticsEvent& e) {
            trace->Analytics(e.name, e.level.value_or(0), e.attempt.value_or(0));
        });
    }

    // The preference store: the data folder's SQLite file, opened after the trace so that what
    // the opening has to say reaches it. Whatever is wrong with the folder or the file, the
    // game plays (from memory if need be); PrefsFolder says how once.
    std::unique_ptr<engine::PrefsFolder> prefs;
    if (options.levelMap) {
        prefs = engine::PrefsFolder::Scratch();  // a map keeps nothing
    } else if (engine::Result<std::string> dataDir = engine::ResolveDataDir(options.dataDir)) {
        prefs = engine::PrefsFolder::Open(dataDir.value());
    } else {
        prefs = engine::PrefsFolder::InMemory("No data folder (" + dataDir.error() + ")");
    }
    // --level N plays level N over the stored record without ever lowering it.
    std::unique_ptr<dogrun::TrialLevel> trialLevel;
    if (options.level) {
        trialLevel = std::make_unique<dogrun::TrialLevel>(*options.level, prefs->store());
        engine::SetPrefs(trialLevel.get());
    } else {
        engine::SetPrefs(&prefs->store());
    }
    // Analytics events wait in a table of the same file for a future uploader (in memory when
    // the game plays from memory).
    std::unique_ptr<sdk::SqliteAnalyticsQueue> analytics;
    if (prefs->file()) {
        auto opened = sdk::SqliteAnalyticsQueue::Open(prefs->file()->Handle());
        if (opened) {
            analytics = std::move(opened).value();
            sdk::SetAnalyticsQueue(analytics.get());
        } else {
            engine::Log::Error("analytics", opened.error());
        }
    }
    // Writes that wait for another program's lock on the file are retried once a second.
    const auto pollStore = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (prefs && prefs->file()) prefs->file()->Poll(now);
        if (analytics) analytics->Poll(now);
    };
    // Writes what still waits and closes the file, while the log still reaches the trace.
    const auto closeStore = [&] {
        sdk::SetAnalyticsQueue(nullptr);
        analytics.reset();
        engine::SetPrefs(nullptr);
        trialLevel.reset();
        prefs.reset();
    };

    int rounds = 0, won = 0, lost = 0;
    std::uint64_t lastRoundEnd = 0;
    std::unique_ptr<dogrun::Autopilot> bot;
    if (options.bot) bot = std::make_unique<dogrun::Autopilot>(world);
    GameEvent::SetRaiseObserver([&](const GameEvent& channel, const TVariable* payload) {
        if (trace) trace->Raise(channel.name(), payload);
        if (bot) bot->Notice(channel.name());
        // The game manager has just read its record: the trial level replaces its level.
        if (trialLevel && channel.name() == "OnAwake") {
            auto* manager = Quorrin::Managers::GameManager::Instance();
            if (manager && manager->gameData) trialLevel->Apply(*manager->gameData);
        }
        if (channel.name() == "OnEnd") {
            ++rounds;
            lastRoundEnd = world.frameCount();
            auto* manager = Quorrin::Managers::GameManager::Instance();
            if (manager && manager->gameData) {
                if (manager->gameData->gameState == GameState::Win) ++won;
                if (manager->gameData->gameState == GameState::Lose) ++lost;
            }
        }
    });
    Quorrin::Managers::LevelManager::SetLevelObserver([&](const Quorrin::Scriptable::Level& level) {
        if (!trace) return;
        int number = 0;
        try {
            number = std::stoi(level.name());
        } catch (const std::exception&) {
        }
        trace->Level(number, level.path());
    });

    auto cleanUp = [&] {
        GameEvent::SetRaiseObserver(nullptr);
        Quorrin::Managers::LevelManager::SetLevelObserver(nullptr);
        if (logSink) engine::Log::RemoveSink(logSink);
        sdk::SetAnalyticsObserver(nullptr);
        closeStore();
    };

    auto source = std::make_shared<engine::FolderSource>(contentDir, ContentLabel(options));
    engine::data::Content& content = engine::data::Content::Attach(world, source);
    if (engine::Result<void> scenes = content.RegisterBuildScenes(); !scenes) {
        std::fprintf(stderr, "dogrun: %s\n", scenes.error().c_str());
        cleanUp();
        return 1;  // bad content, not a bad argument
    }
    const int startScene = options.levelMap ? kGameScene : options.scene.value_or(0);
    if (!world.HasScene(startScene)) {
        cleanUp();
        // A listed scene whose file is broken is bad content, not a bad argument.
        if (startScene >= 0 && static_cast<std::size_t>(startScene) < content.buildScenes().size()) {
            std::fprintf(stderr, "dogrun: the scene at build index %d cannot be loaded (see above)\n",
                         startScene);
            return 1;
        }
        return Usage("there is no scene with build index " + std::to_string(startScene));
    }

    engine::HeadlessDriver driver(world);
    if (options.input) {
        engine::Result<std::string> text = dogrun::ReadPointerScriptFile(*options.input);
        if (!text) {
            cleanUp();
            return Usage(text.error());
        }
        auto script = engine::ParsePointerScript(text.value());
        if (!script) {
            cleanUp();
            return Usage(*options.input + ": " + script.error());
        }
        if (options.record) std::ofstream(*options.record) << engine::WritePointerScript(script.value());
        driver.SetScript(std::move(script.value()));
    } else if (options.record) {
        std::ofstream(*options.record) << "";
    }
    // The autopilot's pointer events, written as they are made, in the script's form.
    std::ofstream botRecord;
    if (bot && options.record) {
        botRecord.open(*options.record, std::ios::app);
        bot->SetRecorder([&botRecord](const engine::PointerScriptEvent& e) {
            botRecord << engine::WritePointerScript({e});
        });
    }

    world.LoadSceneNow(startScene);
    if (options.levelMap) {
        const bool drawn = dogrun::RenderLevelMap(world, driver, *options.levelMap);
        closeStore();
        cleanUp();
        return drawn ? 0 : 1;
    }
    int status = 0;
    const int roundLimit = options.levels.value_or(1);
    // The stop conditions, checked after every frame; false stops the run. Rounds are counted
    // with --levels, and headless without --frames (one round); a window otherwise plays on
    // until it is closed. A round that does not end is reported as stuck whenever rounds are
    // counted, and always under the autopilot, which must finish every round it plays.
    const bool countRounds = options.levels.has_value() || (options.headless && !options.frames);
    auto keepGoing = [&]() {
        pollStore();
        if (options.frames && world.frameCount() >= *options.frames) return false;
        if (countRounds && rounds >= roundLimit) return false;
        if (!countRounds && !bot) return true;
        if (world.frameCount() - lastRoundEnd > kStuckFrames) {
            engine::Log::Error("app", "The round is stuck: no end after " +
                                          std::to_string(kStuckFrames) + " frames");
            status = 1;
            return false;
        }
        return true;
    };

    if (!options.headless) {
        // Sound plays while there is a window; without a device the game is silent.
        engine::SdlAudioOutput sound(engine::AudioSystem::Of(world).mixer());
        dogrun::WindowOptions window;
        window.width = options.windowWidth;
        window.height = options.windowHeight;
        window.frames = options.frames;
        window.screenshot = options.screenshot;
        if (options.input) {
            // A pointer script drives the window instead of the mouse.
            window.windowPointer = false;
            window.beforeFrame = [&driver](engine::World&) { driver.ApplyScriptForNextFrame(); };
        } else if (bot) {
            // The autopilot drives the window's pointer as it does headless.
            window.windowPointer = false;
            window.beforeFrame = [&](engine::World&) { bot->BeforeFrame(driver); };
        }
        // A designer's saved change to the content shows at once (the level restarts).
        dogrun::HotReload::Hooks reloadHooks;
        reloadHooks.reloading = [&](const std::string& file) {
            if (trace) trace->Reload(file);
        };
        reloadHooks.holdAnalytics = [&](bool hold) {
            sdk::SetAnalyticsQueue(hold ? nullptr : analytics.get());
            if (hold) {
                sdk::SetAnalyticsObserver(nullptr);
            } else if (trace) {
                sdk::SetAnalyticsObserver([&](const sdk::AnalyticsEvent& e) {
                    trace->Analytics(e.name, e.level.value_or(0), e.attempt.value_or(0));
                });
            }
        };
        dogrun::HotReload reload(world, contentDir, ContentLabel(options), reloadHooks);
        window.onFrame = [&](engine::World&) {
            reload.Poll(std::chrono::steady_clock::now());
            return keepGoing();
        };
        const int windowStatus = dogrun::RunWindowed(world, window);
        if (windowStatus != 0) status = windowStatus;
    } else {
        for (;;) {
            if (bot) bot->BeforeFrame(driver);
            driver.Step();
            if (!keepGoing()) break;
        }
        if (options.screenshot &&
            !dogrun::RenderScreenshotOffscreen(world, 0, 0, *options.screenshot)) {
            status = 1;
        }
    }
    // Where the dog's steering ended: end-to-end tests read it from the trace (only there:
    // it means nothing to a player).
    engine::GameObject* player = world.FindByName("Player");
    if (engine::GameObject* rig = player ? player->FindChild("BackRig") : nullptr; rig && trace) {
        char text[96];
        std::snprintf(text, sizeof text, "the dog's back rig ended at x = %.2f",
                      rig->transform().position().x);
        trace->LogRecord({engine::LogLevel::Info, "app", text});
    }
    closeStore();
    if (trace) trace->Summary(rounds, won, lost, world.frameCount());
    cleanUp();
    if (traceFile && traceFile != stdout) std::fclose(traceFile);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::Result<dogrun::Options> options = dogrun::ParseOptions(args);
    if (!options) return Usage(options.error());
    if (options.value().help) {
        std::fputs(dogrun::UsageText().c_str(), stdout);
        return 0;
    }
    return Run(options.value());
}
