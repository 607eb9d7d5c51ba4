#include "engine/platform/data_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

// The variable's value, or nothing when it is unset or empty (an empty variable counts as
// unset, as every XDG-aware program treats it).
std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

Result<fs::path> ChooseDataDir(const std::optional<std::string>& flag) {
    if (flag) {
        if (flag->empty()) return Error{"data folder: --data-dir is empty"};
        return fs::path(*flag);
    }
    // A relative XDG_DATA_HOME is invalid and ignored, so the folder does not depend on
    // where the game happens to be started from.
    if (const auto xdg = Env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        return fs::path(*xdg) / "dogrun";
    }
    if (const auto home = Env("HOME")) return fs::path(*home) / ".local" / "share" / "dogrun";
    return Error{"data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir"};
}

}  // namespace

Result<std::string> ResolveDataDir(const std::optional<std::string>& override) {
    Result<fs::path> chosen = ChooseDataDir(override);
    if (!chosen) return Error{chosen.error()};
    const fs::path& dir = chosen.value();
    const std::string name = "data folder '" + dir.string() + "'";

    // create_directories would refuse a file too, but only with "File exists".
    std::error_code error;
    const fs::file_status status = fs::status(dir, error);
    if (fs::exists(status) && !fs::is_directory(status)) {
        return Error{name + " exists but is not a folder"};
    }
    fs::create_directories(dir, error);
    if (error) return Error{name + " cannot be created: " + error.message()};
    return dir.string();
}

}  // namespace engine
