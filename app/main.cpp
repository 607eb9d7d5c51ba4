// dogrun: the game. Until the window back end and the content files exist it runs the
// round lifecycle headless on a scene built in code, and writes the trace.

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo_scene.h"
#include "app/options.h"
#include "app/trace.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/sqlite_prefs.h"
#include "template/events/game_event.h"
#include "template/managers/game_manager.h"

namespace {

constexpr std::uint64_t kStuckFrames = 6000;

int Usage(const std::string& error) {
    std::fprintf(stderr, "dogrun: %s\n%s", error.c_str(), dogrun::UsageText().c_str());
    return 2;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

int Run(const dogrun::Options& options) {
    if (options.checkContent || options.bot || options.screenshot || options.content) {
        return Usage("--check-content, --bot, --screenshot and --content need the game's content, "
                     "which this build does not have yet");
    }
    if (!options.headless) {
        std::fprintf(stderr, "dogrun: this build has no window yet; running headless\n");
    }

    // The preference store: the data folder's SQLite file.
    engine::Result<std::string> dataDir = engine::ResolveDataDir(options.dataDir);
    if (!dataDir) {
        std::fprintf(stderr, "dogrun: %s\n", dataDir.error().c_str());
        return 1;
    }
    auto store = engine::SqlitePrefStore::Open(dataDir.value() + "/" + engine::kPrefsFileName);
    if (!store) {
        std::fprintf(stderr, "dogrun: %s\n", store.error().c_str());
        return 1;
    }
    engine::SetPrefs(store.value().get());

    if (options.seed) engine::Random::Shared().Seed(*options.seed);

    engine::World world;
    world.SetScreenSize(options.screenWidth, options.screenHeight);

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
    }

    int rounds = 0, won = 0, lost = 0;
    std::uint64_t lastRoundEnd = 0;
    GameEvent::SetRaiseObserver([&](const GameEvent& channel, const TVariable* payload) {
        if (trace) trace->Raise(channel.name(), payload);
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

    dogrun::RegisterDemoScene(world, 0);
    const int startScene = options.scene.value_or(0);
    if (!world.HasScene(startScene)) {
        GameEvent::SetRaiseObserver(nullptr);
        return Usage("there is no scene with build index " + std::to_string(startScene));
    }

    engine::HeadlessDriver driver(world);
    if (options.input) {
        std::string text;
        if (!ReadFile(*options.input, text)) return Usage("cannot read " + *options.input);
        auto script = engine::ParsePointerScript(text);
        if (!script) return Usage(*options.input + ": " + script.error());
        if (options.record) {
            std::ofstream(*options.record) << engine::WritePointerScript(script.value());
        }
        driver.SetScript(std::move(script.value()));
    } else if (options.record) {
        std::ofstream(*options.record) << "";
    }

    world.LoadSceneNow(startScene);
    int status = 0;
    const bool untilRounds = options.levels.has_value() || !options.frames.has_value();
    const int roundLimit = options.levels.value_or(1);
    for (;;) {
        driver.Step();
        if (options.frames && world.frameCount() >= *options.frames) break;
        if (untilRounds && rounds >= roundLimit) break;
        if (untilRounds && world.frameCount() - lastRoundEnd > kStuckFrames) {
            engine::Log::Error("app", "The round is stuck: no end after " +
                                          std::to_string(kStuckFrames) + " frames");
            status = 1;
            break;
        }
    }
    if (trace) trace->Summary(rounds, won, lost, world.frameCount());

    GameEvent::SetRaiseObserver(nullptr);
    if (logSink) engine::Log::RemoveSink(logSink);
    if (traceFile && traceFile != stdout) std::fclose(traceFile);
    engine::SetPrefs(nullptr);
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
