#include "app/session.h"

#include <chrono>
#include <cmath>
#include <string>

#include "app/bot.h"
#include "app/hot_reload.h"
#include "app/level_map.h"
#include "app/round_watch.h"
#include "app/stand_in.h"
#include "app/start.h"
#include "app/trace.h"
#include "app/trial_level.h"
#include "app/windowed.h"
#include "engine/audio/audio.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/data/content.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/files.h"
#include "engine/platform/folder_source.h"
#include "engine/platform/prefs_folder.h"
#include "engine/platform/sdl_audio.h"
#include "engine/platform/sqlite_prefs.h"
#include "engine/platform/window.h"
#include "game/play_events.h"
#include "sdk/analytics_queue.h"
#include "sdk/desktop/sqlite_analytics_queue.h"
#include "template/events/game_event.h"
#include "template/managers/game_manager.h"
#include "template/managers/level_manager.h"

#ifndef DOGRUN_CONTENT_DIR
#define DOGRUN_CONTENT_DIR "content"
#endif

namespace dogrun {

namespace {

constexpr std::uint64_t kStuckFrames = 6000;
// The game scene's build index: the one after the title.
constexpr int kGameScene = 1;

int Usage(const std::string& error) {
    std::fprintf(stderr, "dogrun: %s\n%s", error.c_str(), UsageText().c_str());
    return 2;
}

}  // namespace

Session::Session(const Options& options) : options_(options) {}

std::unique_ptr<Session> Session::Open(const Options& options, int& status) {
    std::unique_ptr<Session> session(new Session(options));
    status = session->Start();
    if (status != 0) session.reset();
    return session;
}

int Session::Start() {
    const Options& options = options_;
    // The trace first, so that everything the start-up has to say reaches it.
    if (options.trace) {
        std::FILE* out = nullptr;
        if (*options.trace == "-") {
            out = stdout;
        } else if (auto opened = engine::OutputFile::Open(*options.trace)) {
            traceFile_ = std::move(opened).value();
            out = traceFile_->stream();
        }
        if (!out) {
            std::fprintf(stderr, "dogrun: cannot write the trace to %s\n", options.trace->c_str());
            return 1;
        }
        trace_ = std::make_unique<Trace>(out, world_);
        if (out == stdout) engine::Log::SetConsoleEnabled(false);
    }
    PutServicesOnWorld();

    GameStart start;
    start.content = std::make_shared<engine::FolderSource>(
        options.content.value_or(DOGRUN_CONTENT_DIR), options.content.value_or("content"));
    // Headless, a screen wider than a portrait phone's plays in a centred column, as a window
    // does.
    const engine::GameArea screenArea =
        engine::GameAreaOf({options.screenWidth, options.screenHeight}, kMaxGameAspect);
    start.screenWidth = screenArea.size.x;
    start.screenHeight = screenArea.size.y;
    if (engine::Result<void> started = StartGame(world_, start); !started) {
        std::fprintf(stderr, "dogrun: %s\n", started.error().c_str());
        return 1;  // bad content, not a bad argument
    }
    const int startScene = options.levelMap ? kGameScene : options.scene.value_or(0);
    if (!world_.HasScene(startScene)) {
        // A listed scene whose file is broken is bad content, not a bad argument.
        const auto* content = world_.GetSystem<engine::data::Content>();
        if (startScene >= 0 &&
            static_cast<std::size_t>(startScene) < content->buildScenes().size()) {
            std::fprintf(stderr,
                         "dogrun: the scene at build index %d cannot be loaded (see above)\n",
                         startScene);
            return 1;
        }
        return Usage("there is no scene with build index " + std::to_string(startScene));
    }

    driver_ = std::make_unique<engine::HeadlessDriver>(
        world_, options.frameTime.value_or(engine::World::kHeadlessFrameTime));
    // 6,000 frames of 1/60 s: as much game time at another --frame-time.
    stuckFrames_ = static_cast<std::uint64_t>(
        std::llround(kStuckFrames * engine::World::kHeadlessFrameTime /
                     options.frameTime.value_or(engine::World::kHeadlessFrameTime)));
    if (options.input) {
        engine::Result<std::string> text = ReadPointerScriptFile(*options.input);
        if (!text) return Usage(text.error());
        auto script = engine::ParsePointerScript(text.value());
        if (!script) {
            return Usage(*options.input + ": " + script.error());
        }
        if (options.record) {
            (void)engine::WriteWholeFile(*options.record,
                                         engine::WritePointerScript(script.value()));
        }
        driver_->SetScript(std::move(script.value()));
    } else if (options.record) {
        (void)engine::WriteWholeFile(*options.record, "");
    }
    // The autopilot's pointer events, written as they are made, in the script's form.
    if (bot_ && options.record) {
        if (auto opened =
                engine::OutputFile::Open(*options.record, engine::OutputFile::Mode::Append)) {
            botRecord_ = std::move(opened).value();
        }
        bot_->SetRecorder([this](const engine::PointerScriptEvent& e) {
            if (botRecord_) botRecord_->Write(engine::WritePointerScript({e}));
        });
    }

    world_.LoadSceneNow(startScene);
    return 0;
}

void Session::PutServicesOnWorld() {
    const Options& options = options_;
    engine::World& world = world_;
    if (options.seed) world.random().Seed(*options.seed);
    watch_ = std::make_unique<RoundWatch>(world);
    if (trace_) {
        traceSink_ = world.log().Add([this](const engine::LogRecord& r) { trace_->LogRecord(r); });
        sdk::SetAnalyticsObserver(world, [this](const sdk::AnalyticsEvent& e) {
            trace_->Analytics(e.name, e.level.value_or(0), e.attempt.value_or(0));
            watch_->Analytics(e.name, e.level.value_or(0), e.attempt.value_or(0));
        });
        SetPlayObserver(world, [this](const PlayEvent& e) {
            trace_->Play(e);
            watch_->Play(e);
        });
    }

    // The preference store: the data folder's SQLite file, opened after the trace so that what
    // the opening has to say reaches it. Whatever is wrong with the folder or the file, the
    // game plays (from memory if need be); PrefsFolder says how once.
    if (options.levelMap) {
        prefs_ = engine::PrefsFolder::Scratch();  // a map keeps nothing
    } else if (engine::Result<std::string> dataDir = engine::ResolveDataDir(options.dataDir)) {
        prefs_ = engine::PrefsFolder::Open(dataDir.value());
    } else {
        prefs_ = engine::PrefsFolder::InMemory("No data folder (" + dataDir.error() + ")");
    }
    // --level N plays level N over the stored record without ever lowering it.
    if (options.level) {
        trialLevel_ = std::make_unique<TrialLevel>(*options.level, prefs_->store());
        world.SetPrefs(trialLevel_.get());
    } else {
        world.SetPrefs(&prefs_->store());
    }
    // Analytics events wait in a table of the same file for a future uploader (in memory when
    // the game plays from memory).
    if (prefs_->file()) {
        auto opened = sdk::SqliteAnalyticsQueue::Open(*prefs_->file());
        if (opened) {
            analytics_ = std::move(opened).value();
            sdk::SetAnalyticsQueue(world, analytics_.get());
        } else {
            engine::Log::Error("analytics", opened.error());
        }
    }

    if (options.bot) {
        bot_ = std::make_unique<Autopilot>(world, *SkillNamed(options.botSkill),
                                           options.seed.value_or(0));
    }
    GameEvent::SetRaiseObserver(world, [this](const GameEvent& channel, const TVariable* payload) {
        if (trace_) {
            trace_->Raise(channel.name(), payload);
            watch_->Raise(channel.name());
            if (auto round = watch_->TakeEnded()) trace_->Round(*round);
        }
        if (bot_) bot_->Notice(channel.name());
        // The game manager has just read its record: the trial level replaces its level.
        if (trialLevel_ && channel.name() == "OnAwake") {
            auto* manager = Quorrin::Managers::GameManager::Instance();
            if (manager && manager->gameData) trialLevel_->Apply(*manager->gameData);
        }
        if (channel.name() == "OnEnd") {
            ++rounds_;
            lastRoundEnd_ = world_.frameCount();
            auto* manager = Quorrin::Managers::GameManager::Instance();
            if (manager && manager->gameData) {
                if (manager->gameData->gameState == GameState::Win) ++won_;
                if (manager->gameData->gameState == GameState::Lose) ++lost_;
            }
        }
    });
    Quorrin::Managers::LevelManager::SetLevelObserver(
        world, [this](const Quorrin::Scriptable::Level& level) {
            int number = 0;
            try {
                number = std::stoi(level.name());
            } catch (const std::exception&) {
            }
            if (bot_) bot_->SetLevel(number);
            watch_->Level(number);
            if (trace_) trace_->Level(number, level.path());
        });
}

bool Session::KeepGoing() {
    // Writes that wait for another program's lock on the file are retried once a second.
    const auto now = std::chrono::steady_clock::now();
    if (prefs_ && prefs_->file()) prefs_->file()->Poll(now);
    if (analytics_) analytics_->Poll(now);

    // Rounds are counted with --levels, and headless without --frames (one round); a window
    // otherwise plays on until it is closed. A round that does not end is reported as stuck
    // whenever rounds are counted, and always under the autopilot, which must finish every
    // round it plays.
    if (world_.paused() != wasPaused_) {
        wasPaused_ = world_.paused();
        if (trace_) trace_->Paused(wasPaused_);
    }
    const Options& options = options_;
    const bool countRounds = options.levels.has_value() || (options.headless && !options.frames);
    if (options.frames && world_.frameCount() >= *options.frames) return false;
    if (countRounds && rounds_ >= options.levels.value_or(1)) return false;
    if (!countRounds && !bot_) return true;
    if (world_.frameCount() - lastRoundEnd_ > stuckFrames_) {
        engine::Log::Error(
            "app", "The round is stuck: no end after " + std::to_string(stuckFrames_) + " frames");
        status_ = 1;
        return false;
    }
    return true;
}

int Session::Play() {
    const Options& options = options_;
    if (options.levelMap) {
        status_ = RenderLevelMap(world_, *driver_, *options.levelMap,
                                 options.mapScale.value_or(kMapPixelsPerUnit))
                      ? 0
                      : 1;
        CloseStore();
        return status_;
    }
    if (!options.headless) {
        // Sound plays while there is a window; without a device the game is silent.
        engine::SdlAudioOutput sound(engine::AudioSystem::Of(world_).mixer());
        WindowOptions window;
        window.width = options.windowWidth;
        window.height = options.windowHeight;
        window.frames = options.frames;
        window.screenshot = options.screenshot;
        window.fullscreen = options.fullscreen;
        if (options.input) {
            // A pointer script drives the window instead of the mouse.
            window.windowPointer = false;
            window.beforeFrame = [this](engine::World&) { driver_->ApplyScriptForNextFrame(); };
        } else if (bot_) {
            // The autopilot drives the window's pointer as it does headless.
            window.windowPointer = false;
            window.beforeFrame = [this](engine::World&) { bot_->BeforeFrame(*driver_); };
        }
        // A designer's saved change to the content shows at once: the level restarts with it.
        HotReload::Hooks hooks;
        hooks.reloading = [this](const std::string& file) {
            if (trace_) trace_->Reload(file);
        };
        hooks.holdAnalytics = [this](bool hold) { sdk::HoldAnalytics(world_, hold); };
        HotReload reload(world_, options.content.value_or(DOGRUN_CONTENT_DIR),
                         options.content.value_or("content"), hooks);
        window.onFrame = [this, &reload](engine::World&) {
            reload.Poll(std::chrono::steady_clock::now());
            return KeepGoing();
        };
        const int windowStatus = RunWindowed(world_, window);
        if (windowStatus != 0) status_ = windowStatus;
    } else {
        for (;;) {
            if (bot_) bot_->BeforeFrame(*driver_);
            driver_->Step();
            if (!KeepGoing()) break;
        }
        if (options.screenshot &&
            !RenderScreenshotOffscreen(world_, options.screenWidth, options.screenHeight,
                                       *options.screenshot, kMaxGameAspect)) {
            status_ = 1;
        }
    }
    // Where the dog's steering ended: end-to-end tests read it from the trace (only there:
    // it means nothing to a player).
    engine::GameObject* player = world_.FindByName("Player");
    if (engine::GameObject* rig = player ? player->FindChild("BackRig") : nullptr; rig && trace_) {
        char text[96];
        std::snprintf(text, sizeof text, "the dog's back rig ended at x = %.2f",
                      rig->transform().position().x);
        trace_->LogRecord({engine::LogLevel::Info, "app", text});
    }
    CloseStore();
    if (trace_) trace_->Summary(rounds_, won_, lost_, world_.frameCount());
    return status_;
}

void Session::CloseStore() {
    // Writes what still waits and closes the file, while the log still reaches the trace.
    sdk::SetAnalyticsQueue(world_, nullptr);
    analytics_.reset();
    world_.SetPrefs(nullptr);
    trialLevel_.reset();
    prefs_.reset();
}

void Session::TakeServicesOff() {
    GameEvent::SetRaiseObserver(world_, nullptr);
    Quorrin::Managers::LevelManager::SetLevelObserver(world_, nullptr);
    SetPlayObserver(world_, nullptr);
    if (traceSink_) world_.log().Remove(traceSink_);
    sdk::SetAnalyticsObserver(world_, nullptr);
}

Session::~Session() {
    // After a run the store is closed already (Play); after a start that failed, it closes
    // once nothing of the world listens any more.
    TakeServicesOff();
    CloseStore();
}

}  // namespace dogrun
