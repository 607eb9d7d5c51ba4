// The whole game, headless: the shipped game scene (build index 1) on the largest shipped
// level, played by the autopilot from the press that starts the run to the end of the round.
//
// Each frame's cost is the CPU time of the world's step alone (the autopilot decides the
// pointer before the frame and is not counted). The counters:
//   us_median, us_p99, us_max   CPU microseconds per frame over the whole round, from the
//                               scene's first frame to the frame that raises OnEnd
//   allocs_per_frame            heap allocations per frame in steady play: from one second
//                               after the press to the frame in which the run ends
//   allocs_per_frame_again      the same in a second round of the level in the same world
//                               (a retry), once the first has warmed the kept copies of the
//                               pickup effects and the working lists; not timed
//   frames                      frames in the round
// The goal is 0 allocations and well under 50 microseconds per frame.
//
// BM_LongLevel/N plays the same level made N times longer: its sections (and the scenery
// beside the road) repeated N times along z, the road, kerbs and field stretched, the finish
// marker moved to the new end. It measures the frames in which the dog covers the original
// level's length, so the three runs see the same things near the dog and differ only in how
// much lies further on: the cost per frame must stay nearly flat.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bot.h"
#include "app/stand_in.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/file_source.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "engine/platform/folder_source.h"
#include "game/player/game_settings.h"
#include "game/register.h"
#include "template/core/game_data.h"
#include "template/core/tvariable.h"
#include "template/events/game_event.h"
#include "template/managers/save_data.h"
#include "template/managers/save_manager.h"
#include "template/register.h"
#include "tests/support/alloc_counter.h"

#ifndef DOGRUN_CONTENT_DIR
#define DOGRUN_CONTENT_DIR "content"
#endif

namespace {

using json = nlohmann::ordered_json;

constexpr int kGameScene = 1;
constexpr int kSteadyAfterFrames = 60;          // one second of play
constexpr std::uint64_t kFrameLimit = 400'000;  // a round that runs past this is stuck

/// The shipped content folder with some files replaced or added in memory (a generated level).
class OverlaySource : public engine::data::FileSource {
public:
    explicit OverlaySource(std::string root) : base_(std::move(root)) {}

    void Add(const std::string& path, std::string bytes) { extra_.Add(path, std::move(bytes)); }

    [[nodiscard]] std::optional<std::string> Read(const std::string& path) const override {
        if (auto text = extra_.Read(path)) return text;
        return base_.Read(path);
    }
    [[nodiscard]] std::vector<std::string> List(const std::string& folder) const override {
        std::set<std::string> names;
        for (auto& n : base_.List(folder)) names.insert(n);
        for (auto& n : extra_.List(folder)) names.insert(n);
        return {names.begin(), names.end()};
    }

private:
    engine::FolderSource base_;
    engine::data::MemoryFileSource extra_;
};

void RegisterTypesOnce() {
    static const bool done = [] {
        auto& registry = engine::data::TypeRegistry::Get();
        engine::RegisterAllEngineTypes(registry);
        Quorrin::RegisterTemplateTypes(registry);
        RegisterGameTypes(registry);
        dogrun::RegisterAppTypes(registry);
        return true;
    }();
    (void)done;
}

json ParseContent(const std::string& text) {
    return json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
}

/// The largest shipped level: the last one the game scene's level manager counts.
struct ShippedLevel {
    int number = 0;
    std::string asset;         // "Levels/12"
    std::string templatePath;  // "templates/levels/Level12"
};

std::optional<ShippedLevel> LargestLevel(const engine::data::FileSource& source) {
    auto scene = source.Read("scenes/game.json");
    if (!scene) return std::nullopt;
    int count = 0;
    std::string folder = "Levels";
    const json parsed = ParseContent(*scene);
    for (const json& object : parsed["objects"]) {
        for (const json& c : object.value("components", json::array())) {
            if (c.value("type", "") != "LevelManager") continue;
            count = c.value("levelCount", 0);
            folder = c.value("levelFolderPath", folder);
        }
    }
    for (int n = count; n >= 1; --n) {
        const std::string asset = folder + "/" + std::to_string(n);
        auto text = source.Read(asset + ".json");
        if (!text) continue;
        const json level = ParseContent(*text);
        return ShippedLevel{n, asset, level["levelTemplate"].value("template", "")};
    }
    return std::nullopt;
}

float Z(const json& object) {
    const json& p = object.value("position", json::array({0, 0, 0}));
    return p.size() == 3 ? p[2].get<float>() : 0.0f;
}

json Shifted(json object, float dz, int copy) {
    json p = object.value("position", json::array({0, 0, 0}));
    p[2] = p[2].get<float>() + dz;
    object["position"] = p;
    if (copy > 0 && object.contains("name")) {
        object["name"] = object["name"].get<std::string>() + " #" + std::to_string(copy);
    }
    return object;
}

/// The level template made `times` times longer: the sections between the start and the
/// finish marker repeated along z with the marker's distance as the period; in the "Track"
/// group, the long pieces (road, kerbs, field: scaled along z) stretched and the scenery
/// beside the road repeated like the sections.
std::string StretchLevel(const std::string& text, int times) {
    json level = ParseContent(text);
    json& children = level["children"];
    float period = 0.0f;
    for (const json& c : children) {
        if (c.value("name", "") == "Finish") period = Z(c);
    }
    if (period <= 0.0f || times <= 1) return level.dump();
    const float extra = period * static_cast<float>(times - 1);
    auto repeat = [&](const json& c, json& into) {
        const float z = Z(c);
        if (z >= period) {
            into.push_back(Shifted(c, extra, 0));  // past the finish: stays past it
            return;
        }
        into.push_back(c);
        if (z < 0.0f) return;  // behind the start: only once
        for (int k = 1; k < times; ++k) into.push_back(Shifted(c, period * k, k));
    };
    json out = json::array();
    for (const json& c : children) {
        const std::string name = c.value("name", "");
        if (name == "Finish") {
            out.push_back(Shifted(c, extra, 0));
        } else if (name == "Track" && c.contains("children")) {
            json track = c;
            json pieces = json::array();
            for (const json& piece : c["children"]) {
                const json scale = piece.value("scale", json::array({1, 1, 1}));
                if (scale.size() == 3 && scale[2].get<float>() >= period * 0.5f) {
                    json stretched = piece;
                    stretched["scale"][2] = scale[2].get<float>() + extra;
                    pieces.push_back(stretched);
                } else {
                    repeat(piece, pieces);
                }
            }
            track["children"] = pieces;
            out.push_back(track);
        } else {
            repeat(c, out);
        }
    }
    children = out;
    return level.dump();
}

double ThreadCpuMicroseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

/// One round of the game scene in a world of its own.
class Round {
public:
    Round(std::shared_ptr<const engine::data::FileSource> source, int level) {
        RegisterTypesOnce();
        engine::Log::SetConsoleEnabled(false);
        world_.SetPrefs(&prefs_);
        world_.random().Seed(1);
        engine::InstallEngineSystems(world_);
        content_ = &engine::data::Content::Attach(world_, std::move(source));
        if (!content_->RegisterBuildScenes()) return;
        // The stored record says which level the game scene loads.
        auto data = content_->Load<GameData>("data/GameData");
        if (!data) return;
        Quorrin::Managers::SaveData record;
        record.saves.emplace_back("Level", VariableType::Int, std::int32_t{level});
        Quorrin::Managers::SaveManager::Save(data.value()->fileName, &record);
        logSink_ = engine::Log::AddSink([this](const engine::LogRecord& r) {
            if (r.level == engine::LogLevel::Error && firstError_.empty()) {
                firstError_ = std::string(r.text);
            }
        });
        GameEvent::SetRaiseObserver(world_, [this](const GameEvent& channel, const TVariable*) {
            bot_.Notice(channel.name());
            if (channel.name() == "OnEnd") ended_ = true;
        });
        ok_ = world_.LoadSceneNow(kGameScene);
    }
    /// Loads the game scene on `level` again in the same world, as a retry does.
    bool Again(int level) {
        auto data = content_->Load<GameData>("data/GameData");
        if (!data) return false;
        Quorrin::Managers::SaveData record;
        record.saves.emplace_back("Level", VariableType::Int, std::int32_t{level});
        Quorrin::Managers::SaveManager::Save(data.value()->fileName, &record);
        ended_ = false;
        return world_.LoadSceneNow(kGameScene);
    }
    ~Round() {
        if (logSink_) engine::Log::RemoveSink(logSink_);
    }
    Round(const Round&) = delete;
    Round& operator=(const Round&) = delete;

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] bool ended() const { return ended_; }
    [[nodiscard]] const std::string& firstError() const { return firstError_; }
    [[nodiscard]] engine::World& world() { return world_; }

    [[nodiscard]] CharacterState State() const {
        GameSettings* s = GameSettings::Instance();
        return s ? s->state : CharacterState::Idle;
    }
    [[nodiscard]] float DogZ() const {
        engine::GameObject* player = world_.FindByName("Player");
        return player ? player->transform().position().z : 0.0f;
    }

    /// Steps one frame with the autopilot's pointer; returns the frame's CPU microseconds and
    /// adds its heap allocations to `allocations`.
    double Frame(std::size_t& allocations) {
        bot_.BeforeFrame(driver_);
        const std::size_t before = engine::test::AllocationCount();
        const double t0 = ThreadCpuMicroseconds();
        driver_.Step();
        const double t1 = ThreadCpuMicroseconds();
        allocations = engine::test::AllocationCount() - before;
        return t1 - t0;
    }

private:
    engine::MemoryPrefStore prefs_;
    engine::World world_;
    engine::World::Scope current_{world_};  // the round's own calls reach its world
    engine::data::Content* content_ = nullptr;
    engine::HeadlessDriver driver_{world_};
    dogrun::Autopilot bot_{world_};
    int logSink_ = 0;
    bool ok_ = false;
    bool ended_ = false;
    std::string firstError_;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void Report(benchmark::State& state, const std::vector<double>& us, std::size_t steadyAllocs,
            std::size_t steadyFrames) {
    state.counters["us_median"] = Percentile(us, 0.5);
    state.counters["us_p99"] = Percentile(us, 0.99);
    state.counters["us_max"] = us.empty() ? 0.0 : *std::max_element(us.begin(), us.end());
    state.counters["frames"] =
        static_cast<double>(us.size()) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        steadyFrames ? static_cast<double>(steadyAllocs) / static_cast<double>(steadyFrames) : 0.0;
}

std::shared_ptr<OverlaySource> ShippedContent() {
    return std::make_shared<OverlaySource>(DOGRUN_CONTENT_DIR);
}

void BM_GameRound(benchmark::State& state) {
    auto source = ShippedContent();
    const std::optional<ShippedLevel> level = LargestLevel(*source);
    if (!level) {
        state.SkipWithError("no level in the shipped content");
        return;
    }
    std::vector<double> us;
    std::size_t steadyAllocs = 0, steadyFrames = 0;
    std::size_t againAllocs = 0, againFrames = 0;
    int won = 0;
    std::string firstError;
    // Plays the loaded round to its end; adds its frame times to `times` (if given) and its
    // steady-play allocations to `allocsSum`/`framesSum`. Returns the summed CPU time.
    auto play = [&](Round& round, std::vector<double>* times, std::size_t& allocsSum,
                    std::size_t& framesSum) {
        double total = 0.0;
        const std::uint64_t limit = round.world().frameCount() + kFrameLimit;
        std::optional<std::uint64_t> playFrom;
        bool runEnded = false;
        while (!round.ended() && round.world().frameCount() < limit) {
            std::size_t allocs = 0;
            const double t = round.Frame(allocs);
            if (times) times->push_back(t);
            total += t;
            const CharacterState s = round.State();
            if (!playFrom && s == CharacterState::Play) playFrom = round.world().frameCount();
            if (playFrom && s != CharacterState::Play) runEnded = true;
            if (playFrom && !runEnded &&
                round.world().frameCount() > *playFrom + kSteadyAfterFrames) {
                allocsSum += allocs;
                ++framesSum;
            }
            if (round.State() == CharacterState::End) won = 1;
        }
        return total;
    };
    for (auto _ : state) {
        Round round(source, level->number);
        if (!round.ok()) {
            state.SkipWithError("the game scene did not load");
            return;
        }
        const double total = play(round, &us, steadyAllocs, steadyFrames);
        if (!round.ended()) {
            state.SkipWithError("the round did not end");
            return;
        }
        if (firstError.empty()) firstError = round.firstError();
        state.SetIterationTime(total * 1e-6);
        state.PauseTiming();
        if (!round.Again(level->number) ||
            (play(round, nullptr, againAllocs, againFrames), !round.ended())) {
            state.SkipWithError("the second round did not end");
            return;
        }
        state.ResumeTiming();
    }
    Report(state, us, steadyAllocs, steadyFrames);
    state.counters["allocs_per_frame_again"] =
        againFrames ? static_cast<double>(againAllocs) / static_cast<double>(againFrames) : 0.0;
    state.counters["level"] = level->number;
    state.counters["finished"] = won;
    if (!firstError.empty()) state.SetLabel("logged an error: " + firstError);
}
BENCHMARK(BM_GameRound)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LongLevel(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    auto source = ShippedContent();
    const std::optional<ShippedLevel> level = LargestLevel(*source);
    if (!level || level->templatePath.empty()) {
        state.SkipWithError("no level in the shipped content");
        return;
    }
    const auto original = source->Read(level->templatePath + ".json");
    if (!original) {
        state.SkipWithError("the level's template is missing");
        return;
    }
    float length = 0.0f;
    const json parsed = ParseContent(*original);
    for (const json& c : parsed["children"]) {
        if (c.value("name", "") == "Finish") length = Z(c);
    }
    source->Add(level->templatePath + ".json", StretchLevel(*original, times));

    std::vector<double> us;
    std::size_t steadyAllocs = 0, steadyFrames = 0;
    double objects = 0.0;
    for (auto _ : state) {
        Round round(source, level->number);
        if (!round.ok()) {
            state.SkipWithError("the game scene did not load");
            return;
        }
        double total = 0.0;
        std::optional<std::uint64_t> playFrom;
        // Until the dog has covered the original level's length (the 1x level ends there).
        while (!round.ended() && round.world().frameCount() < kFrameLimit) {
            std::size_t allocs = 0;
            const double t = round.Frame(allocs);
            const CharacterState s = round.State();
            if (!playFrom && s == CharacterState::Play) playFrom = round.world().frameCount();
            if (!playFrom) continue;
            if (s != CharacterState::Play || round.DogZ() >= length) break;
            us.push_back(t);
            total += t;
            if (round.world().frameCount() > *playFrom + kSteadyAfterFrames) {
                steadyAllocs += allocs;
                ++steadyFrames;
            }
        }
        if (!playFrom) {
            state.SkipWithError("the run never started");
            return;
        }
        objects = 0.0;
        for (const auto& scene : round.world().scenes()) {
            std::vector<const engine::GameObject*> stack;
            for (const auto& r : scene->roots()) stack.push_back(r.get());
            while (!stack.empty()) {
                const engine::GameObject* o = stack.back();
                stack.pop_back();
                objects += 1.0;
                for (const auto& c : o->children()) stack.push_back(c.get());
            }
        }
        state.SetIterationTime(total * 1e-6);
    }
    Report(state, us, steadyAllocs, steadyFrames);
    state.counters["objects"] = objects;
    state.counters["level"] = level->number;
}
BENCHMARK(BM_LongLevel)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
