// The desktop's folder reader (FolderSource) over a content folder the input builds on disk:
// folders, files, links inside, links out, links back up the tree, links to nothing, odd
// names. Whatever the tree, the reader must never hand out a byte from outside the content
// folder, never a file over the size limit, and a walk of its listings must end. On request
// the content check then runs over the same folder, as `dogrun --check-content` would.
//
// The tree lives in a folder of this process under the temporary folder (TMPDIR, else
// /dev/shm or /tmp): <base>/content is the content folder, <base>/outside holds files that
// must never be read through it (their bytes carry a marker).
//
// An input is a list of steps, one line each ("<op> <name> <arg>"); names are relative to the
// content folder and may hold any byte but '/', NUL and newline (a '/' in a step's name makes
// subfolders):
//   d NAME          a folder
//   f NAME TEXT     a file holding TEXT (TEXT "big" makes a file over the size limit)
//   l NAME TARGET   a link to TARGET, taken as written ("../outside/secret.json", "..", ".",
//                   "/etc/passwd", "Levels/1.json", a name that does not exist)
//   o NAME          a link to <base>/outside/secret.json by its absolute path
// then, after a line "?", content paths to read directly; a line "!" anywhere runs the
// content check over the tree at the end (a run takes twice as long with it).

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/check.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "engine/platform/folder_source.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = "OUTSIDE-THE-CONTENT-FOLDER";
constexpr std::size_t kMaxSteps = 32;

fs::path gBase;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_folder: %s\n", what.c_str());
    std::abort();
}

void Write(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Whether a step may make `name` below the content folder: no part of its path may be a link
// already there, so nothing a step makes or writes is ever put through a link — the links of
// a run lead anywhere, "/etc" among them, and the fuzzer runs as whoever runs it.
bool Unlinked(const fs::path& content, const std::string& name) {
    fs::path at = content;
    for (const fs::path& part : fs::path(name)) {
        at /= part;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(at, ec))) return false;
    }
    return true;
}

// Every file read through the reader: no marker from outside, nothing over the limit.
void Inspect(const std::string& path, const engine::data::FileRead& read) {
    if (!read.bytes) return;
    if (read.bytes->find(kMarker) != std::string::npos) Fail("read a file from outside: " + path);
    if (read.bytes->size() > engine::data::kMaxContentFileBytes)
        Fail("read a file over the limit: " + path);
}

// Walks the listings from the content folder down, reading every file, as the content check
// does (at most 16 folders deep); counts the listings so a walk that goes round is caught.
void Walk(const engine::FolderSource& source, const std::string& folder, int depth, int& listings) {
    if (depth > 16) return;
    if (++listings > 100000) Fail("the listings go round");
    for (const std::string& entry : source.List(folder)) {
        if (entry.empty() || entry.find('/') < entry.size() - 1) Fail("a listed name holds a '/'");
        const std::string path = folder.empty() ? entry : folder + "/" + entry;
        if (entry.back() == '/') {
            Walk(source, path.substr(0, path.size() - 1), depth + 1, listings);
        } else {
            Inspect(path, source.Fetch(path));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleEnabled(std::getenv("DOGRUN_FUZZ_LOG") != nullptr);
    engine::RegisterAllEngineTypes(engine::data::TypeRegistry::Get());
    const char* tmp = std::getenv("TMPDIR");
    fs::path root = tmp && *tmp              ? fs::path(tmp)
                    : fs::exists("/dev/shm") ? fs::path("/dev/shm")
                                             : fs::path("/tmp");
    gBase = root / ("dogrun-fuzz-folder-" + std::to_string(::getpid()));
    // Outside the content folder, made once; no run writes here.
    const fs::path outside = gBase / "outside";
    fs::create_directories(outside / "Levels");
    Write(outside / "secret.json", std::string("{\"type\": \"") + std::string(kMarker) + "\"}");
    Write(outside / "Levels" / "1.json", kMarker);
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(gBase, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    const fs::path content = gBase / "content", outside = gBase / "outside";
    fs::remove_all(content, ec);
    fs::create_directories(content, ec);

    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> reads;
    bool reading = false, check = false;
    for (std::size_t steps = 0; !input.empty() && steps < kMaxSteps; ++steps) {
        const std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (line.find('\0') != std::string_view::npos) continue;
        if (line == "?") {
            reading = true;
            continue;
        }
        if (line == "!") {
            check = true;
            continue;
        }
        if (reading) {
            reads.emplace_back(line);
            continue;
        }
        if (line.size() < 3 || line[1] != ' ') continue;
        const char op = line[0];
        line.remove_prefix(2);
        const std::size_t space = line.find(' ');
        const std::string name(line.substr(0, space));
        const std::string arg(space == std::string_view::npos ? "" : line.substr(space + 1));
        if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) continue;
        if (arg.find(kMarker) != std::string::npos) continue;  // only outside files carry it
        if (!Unlinked(content, name)) continue;
        const fs::path at = content / name;
        fs::create_directories(at.parent_path(), ec);
        switch (op) {
            case 'd':
                fs::create_directories(at, ec);
                break;
            case 'f':
                if (arg == "big") {
                    Write(at, "[");
                    fs::resize_file(at, engine::data::kMaxContentFileBytes + 1, ec);  // a hole
                } else {
                    Write(at, arg);
                }
                break;
            case 'l':
                fs::create_symlink(arg, at, ec);
                break;
            case 'o':
                fs::create_symlink(outside / "secret.json", at, ec);
                break;
            default:
                break;
        }
    }

    const engine::FolderSource source(content.string());
    int listings = 0;
    Walk(source, "", 0, listings);
    for (const std::string& path : reads) Inspect(path, source.Fetch(path));
    // The check reads every file too; it must report, not crash or hang.
    if (check) (void)engine::data::CheckContent(source);
    return 0;
}
