// The content check itself (`dogrun --check-content`): the engine's CheckContent with the
// game's own checks (GameContentChecks: the level manager's levelCount against its levels), on
// a content folder unpacked from the input, with every type of the program registered. Bad
// data must give messages, never a crash, a leak, a hang or memory out of proportion.
//
// An input is one file, optionally followed by more: a line "//@ <path>" starts the next one.
// The first file is the scene "scenes/fuzz" (the scene list names it unless a "build" file
// follows); a path without an extension gets ".json" ("Levels/3" is content/Levels/3.json),
// one with an extension is taken as it is ("fonts/UI.ttf"), so fonts and other files can be
// part of the folder too.
//
// DOGRUN_FUZZ_LOG=1 prints the check's messages for an input: DOGRUN_FUZZ_LOG=1 ./fuzz_check FILE

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/data/check.h"
#include "engine/data/file_source.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "game/content_checks.h"
#include "game/register.h"
#include "template/register.h"

namespace {

bool gLog = false;

// Room for a small game's folder in one input, without letting a mutated input split into
// thousands of files.
constexpr std::size_t kMaxFiles = 64;

engine::data::MemoryFileSource Unpack(std::string_view input) {
    engine::data::MemoryFileSource files;
    files.Add("build.json", R"({"scenes": ["scenes/fuzz"]})");
    constexpr std::string_view kMark = "\n//@ ";
    std::string path = "scenes/fuzz";
    for (std::size_t count = 0;; ++count) {
        const std::size_t mark = input.find(kMark);
        const std::string_view body = input.substr(0, mark);
        const bool named = path.find('.') != std::string::npos;
        files.Add(named ? path : path + ".json", std::string(body));
        if (mark == std::string_view::npos || count + 1 == kMaxFiles) break;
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
    const engine::data::MemoryFileSource files =
        Unpack(std::string_view(reinterpret_cast<const char*>(data), size));
    // The check runs in a world of its own, with a store of its own.
    const std::vector<std::string> problems =
        engine::data::CheckContent(files, GameContentChecks());
    if (gLog) {
        for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    }
    // A level count of two billion must cost one message, not one per level.
    if (problems.size() > 100000) {
        std::fprintf(stderr, "fuzz_check: %zu messages for one input\n", problems.size());
        std::abort();
    }
    return 0;
}
