// Designer data: loading a scene of about 200 objects from files in memory (milliseconds),
// and copying a loaded template of 100 objects (microseconds).
//
// The scene is shaped like a game level: 20 groups of a parent and 9 children, each object
// with a component of a few numbers, a reference and a response list, and every group's last
// child a copy of a small template. "Cold" includes reading and parsing the files in a new
// world; "Reload" is the scene load the game does every round (the parsed file is kept).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/file_source.h"
#include "engine/data/registry.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::data::Content;
using engine::data::MemoryFileSource;

class Mover : public engine::Component {
public:
    float speed = 0.0f;
    int lane = 0;
    glm::vec3 offset{0.0f};
    Ref<GameObject> target;
    Ref<Mover> leader;
    engine::ResponseList<> onHit;
    void Hit() { ++hits; }
    int hits = 0;
};

void Register() {
    auto& r = engine::data::TypeRegistry::Get();
    engine::data::RegisterEngineTypes(r);
    r.Component<Mover>("Mover")
        .Field("speed", &Mover::speed)
        .Field("lane", &Mover::lane)
        .Field("offset", &Mover::offset)
        .Field("target", &Mover::target)
        .Field("leader", &Mover::leader)
        .Field("onHit", &Mover::onHit)
        .Operation("Hit", &Mover::Hit);
}

std::string MoverJson(const std::string& target, const std::string& leader) {
    return R"({"type": "Mover", "speed": 1.5, "lane": 2, "offset": [0, 0.5, 1], "target": ")" +
           target + R"(", "leader": ")" + leader + R"(", "onHit": [{"target": ")" + leader +
           R"(", "operation": "Mover.Hit"}, {"target": ")" + target +
           R"(", "operation": "GameObject.SetActive", "argument": true}]})";
}

std::shared_ptr<MemoryFileSource> SceneFiles() {
    auto files = std::make_shared<MemoryFileSource>();
    files->Add("build.json", R"({"scenes": ["scenes/game"]})");
    files->Add("templates/Bone.json",
               R"({"components": [)" + MoverJson("Bone/Glow", "Bone") +
                   R"(], "children": [{"name": "Glow", "components": [{"type": "Mover"}]}]})");
    std::string scene = R"({"objects": [)";
    for (int g = 0; g < 20; ++g) {
        const std::string group = "G" + std::to_string(g);
        if (g > 0) scene += ",";
        scene += R"({"name": ")" + group + R"(", "position": [0, 0, )" + std::to_string(g * 10) +
                 R"(], "components": [)" + MoverJson(group + "/C0", group) + R"(], "children": [)";
        for (int c = 0; c < 8; ++c) {
            if (c > 0) scene += ",";
            const std::string child = "C" + std::to_string(c);
            scene += R"({"name": ")" + child + R"(", "position": [1, 0, 0], "components": [)" +
                     MoverJson(group + "/" + child, group) + "]}";
        }
        scene += R"(, {"template": "templates/Bone", "name": "B"}]})";
    }
    files->Add("scenes/game.json", scene + "]}");
    return files;
}

// A template of 100 objects: a root, 9 rows of 11 (a row parent and 10 pieces).
std::shared_ptr<MemoryFileSource> TemplateFiles() {
    auto files = std::make_shared<MemoryFileSource>();
    std::string t = R"({"name": "Track", "components": [)" + MoverJson("Track/R0", "Track") +
                    R"(], "children": [)";
    for (int r = 0; r < 9; ++r) {
        const std::string row = "R" + std::to_string(r);
        if (r > 0) t += ",";
        t += R"({"name": ")" + row + R"(", "components": [)" +
             MoverJson("Track/" + row + "/P0", "Track") + R"(], "children": [)";
        for (int p = 0; p < 10; ++p) {
            if (p > 0) t += ",";
            t += R"({"name": "P)" + std::to_string(p) + R"(", "components": [)" +
                 MoverJson("Track/" + row, "Track/" + row) + "]}";
        }
        t += "]}";
    }
    files->Add("templates/Track.json", t + "]}");
    files->Add("build.json", R"({"scenes": ["scenes/empty"]})");
    files->Add("scenes/empty.json", R"({"objects": []})");
    return files;
}

void BM_LoadScene200_Cold(benchmark::State& state) {
    Register();
    engine::Log::SetConsoleEnabled(false);
    auto files = SceneFiles();
    for (auto _ : state) {
        engine::World world;
        Content& content = Content::Attach(world, files);
        if (!content.RegisterBuildScenes().ok() || !world.LoadSceneNow(0))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(world.scenes().front()->roots().size());
        if (!content.diagnostics().empty())
            state.SkipWithError(content.diagnostics().front().text.c_str());
    }
}
BENCHMARK(BM_LoadScene200_Cold)->Unit(benchmark::kMillisecond);

void BM_LoadScene200_Reload(benchmark::State& state) {
    Register();
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    Content& content = Content::Attach(world, SceneFiles());
    (void)content.RegisterBuildScenes();
    for (auto _ : state) {
        world.LoadSceneNow(0);
        benchmark::DoNotOptimize(world.scenes().front()->roots().size());
    }
}
BENCHMARK(BM_LoadScene200_Reload)->Unit(benchmark::kMillisecond);

void BM_InstantiateTemplate100(benchmark::State& state) {
    Register();
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    Content& content = Content::Attach(world, TemplateFiles());
    (void)content.RegisterBuildScenes();
    world.LoadSceneNow(0);
    engine::Result<GameObject*> track = content.LoadTemplate("templates/Track");
    if (!track.ok() || !content.diagnostics().empty()) {
        state.SkipWithError("template failed to load");
        return;
    }
    int copies = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&world.Instantiate(*track.value()));
        if (++copies == 64) {  // clear the copies now and then, off the clock
            state.PauseTiming();
            world.LoadSceneNow(0);
            copies = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_InstantiateTemplate100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
