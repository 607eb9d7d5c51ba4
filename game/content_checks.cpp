#include "game/content_checks.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "template/managers/level_manager.h"
#include "template/scriptable/level.h"

namespace {

// The level number that `path` names inside `folder` ("Levels/12" in "Levels" is 12): digits
// without leading zeros, as the level manager writes them. -1 for any other path.
std::int64_t LevelNumber(const std::string& path, const std::string& folder) {
    if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
        path[folder.size()] != '/') {
        return -1;
    }
    const std::string digits = path.substr(folder.size() + 1);
    if (digits.size() > 10 || digits[0] == '0') return -1;
    std::int64_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

void CheckLevelCount(engine::data::Content& content,
                     const Quorrin::Managers::LevelManager& manager,
                     std::vector<std::string>& errors) {
    const std::int64_t count = manager.levelCount;
    if (count < 1) return;
    const std::string& folder = manager.levelFolderPath;
    // The levels the folder holds, not one lookup per counted number: the count is designer
    // data and may be anything up to two billion.
    std::vector<std::int64_t> present;
    for (const Quorrin::Scriptable::Level* level :
         content.LoadAll<Quorrin::Scriptable::Level>(folder)) {
        const std::int64_t n = LevelNumber(level->path(), folder);
        if (n >= 1 && n <= count) present.push_back(n);
    }
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    present.push_back(count + 1);  // closes the last run

    const std::string counts =
        "the level manager counts " + std::to_string(count) + " levels, but there ";
    auto file = [&folder, &content](std::int64_t n) {
        return content.source().Label(folder + "/" + std::to_string(n) + ".json");
    };
    std::int64_t next = 1;  // the first number not yet accounted for
    for (const std::int64_t n : present) {
        if (n == next + 1) {
            errors.push_back(file(next) + ": " + counts + "is no Level " + std::to_string(next));
        } else if (n > next + 1) {
            errors.push_back(file(next) + " to " + file(n - 1) + ": " + counts +
                             "are no Levels " + std::to_string(next) + " to " +
                             std::to_string(n - 1));
        }
        next = n + 1;
    }
}

}  // namespace

engine::data::ContentChecks GameContentChecks() {
    engine::data::ContentChecks checks;
    checks.scene = [](engine::data::Content& content, int,
                      const std::vector<engine::GameObject*>& roots,
                      std::vector<std::string>& errors) {
        for (engine::GameObject* root : roots) {
            const auto* manager =
                root->GetComponentInChildren<Quorrin::Managers::LevelManager>(true);
            if (manager) CheckLevelCount(content, *manager, errors);
        }
    };
    return checks;
}
