// The designer-data loader on arbitrary files, with every type of the program registered (the
// engine's, the template library's and the game's, in the program's order), through an
// in-memory content folder. Bad data must give errors, never a crash, a leak or a hang.
//
// An input is one file, optionally followed by more: a line "//@ <path>" starts the file at
// <path>.json (a JSON comment line, so each piece still reads as a content file on its own).
// The first file is tried in all three roles: as the scene at build index 0 (loaded for real,
// then a few frames run, with the pointer pressed so start controls fire), as a data asset
// and as a template (which is then instantiated). The other files are there for references:
// templates, assets, levels, or a "build" file that replaces the scene list.
//
// Nothing is logged while fuzzing; DOGRUN_FUZZ_LOG=1 in the environment logs every problem,
// to see what one input (a crash, a seed) does: DOGRUN_FUZZ_LOG=1 ./fuzz_content FILE

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/file_source.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "game/register.h"
#include "template/register.h"

namespace {

bool gLog = false;

// Room for the whole shipped content folder (about two dozen files) in one input; the cap
// keeps a mutated input from splitting into thousands of files.
constexpr std::size_t kMaxFiles = 64;

std::shared_ptr<engine::data::MemoryFileSource> Unpack(std::string_view input) {
    auto files = std::make_shared<engine::data::MemoryFileSource>();
    files->Add("build.json", R"({"scenes": ["scenes/fuzz"]})");
    constexpr std::string_view kMark = "\n//@ ";
    std::string path = "fuzz";
    std::size_t count = 0;
    for (;;) {
        const std::size_t mark = input.find(kMark);
        const std::string_view body = input.substr(0, mark);
        if (path == "fuzz") {
            for (const char* role : {"scenes/fuzz.json", "data/fuzz.json", "templates/fuzz.json"}) {
                files->Add(role, std::string(body));
            }
        } else {
            files->Add(path + ".json", std::string(body));
        }
        if (mark == std::string_view::npos || ++count == kMaxFiles) break;
        input.remove_prefix(mark + kMark.size());
        const std::size_t end = input.find('\n');
        path = std::string(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gLog = std::getenv("DOGRUN_FUZZ_LOG") != nullptr;
    engine::Log::SetConsoleEnabled(gLog);
    engine::data::TypeRegistry& registry = engine::data::TypeRegistry::Get();
    engine::RegisterAllEngineTypes(registry);
    Quorrin::RegisterTemplateTypes(registry);
    RegisterGameTypes(registry);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto files = Unpack(std::string_view(reinterpret_cast<const char*>(data), size));

    // Game code may save the record while it runs: into a store of this run only.
    engine::MemoryPrefStore prefs;
    {
        engine::World world;
        world.SetPrefs(&prefs);
        world.random().Seed(1);
        engine::InstallEngineSystems(world);
        engine::data::Content& content = engine::data::Content::Attach(world, files);
        content.SetLogging(gLog);

        if (content.RegisterBuildScenes().ok() && world.HasScene(0) && world.LoadSceneNow(0)) {
            engine::HeadlessDriver driver(world);
            driver.Step();
            driver.PointerDown({540, 960});
            driver.Step(2);
            driver.PointerUp();
            driver.Step();
        }
        (void)content.LoadAsset("data/fuzz");
        engine::Result<engine::GameObject*> original = content.LoadTemplate("templates/fuzz");
        if (original.ok()) {
            world.Instantiate(*original.value());
            engine::HeadlessDriver(world).Step();
        }
    }
    return 0;
}
