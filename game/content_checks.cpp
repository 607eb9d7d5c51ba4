#include "game/content_checks.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <set>

#include <nlohmann/json.hpp>

#include "game/level_grammar.h"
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

// The level templates the Level assets of `folder` name, each checked once per run of the
// checks (`checked` remembers them).
void CheckLevelGrammar(engine::data::Content& content, const std::string& folder,
                       std::set<std::string>& checked, std::vector<std::string>& errors,
                       std::vector<std::string>* warnings) {
    const engine::data::FileSource& source = content.source();
    for (const std::string& entry : source.List(folder)) {
        if (entry.size() < 6 || entry.compare(entry.size() - 5, 5, ".json") != 0) continue;
        const std::optional<std::string> bytes = source.Read(folder + "/" + entry);
        if (!bytes) continue;
        const nlohmann::json asset = nlohmann::json::parse(*bytes, nullptr, false, true);
        if (asset.is_discarded() || !asset.is_object() || asset.value("type", "") != "Level") continue;
        const auto level = asset.find("levelTemplate");
        if (level == asset.end() || !level->is_object()) continue;
        const auto path = level->find("template");
        // A missing or broken reference is the engine check's to report.
        if (path == level->end() || !path->is_string()) continue;
        if (!checked.insert(path->get<std::string>()).second) continue;
        for (LevelFinding& finding : CheckLevelTemplate(source, path->get<std::string>())) {
            if (finding.fairness() && !kFairnessRulesFailTheCheck) {
                if (warnings) warnings->push_back(std::move(finding.message));
            } else {
                errors.push_back(std::move(finding.message));
            }
        }
    }
}

}  // namespace

engine::data::ContentChecks GameContentChecks(std::vector<std::string>* warnings) {
    engine::data::ContentChecks checks;
    auto checked = std::make_shared<std::set<std::string>>();
    checks.scene = [checked, warnings](engine::data::Content& content, int,
                                       const std::vector<engine::GameObject*>& roots,
                                       std::vector<std::string>& errors) {
        for (engine::GameObject* root : roots) {
            const auto* manager =
                root->GetComponentInChildren<Quorrin::Managers::LevelManager>(true);
            if (!manager) continue;
            CheckLevelCount(content, *manager, errors);
            CheckLevelGrammar(content, manager->levelFolderPath, *checked, errors, warnings);
        }
    };
    return checks;
}
