#include "game/content_checks.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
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

// One level manager of a listed scene, as the catalogue checks need it.
struct Catalogue {
    std::string scene;   // the scene file's label, where levelCount is set
    std::string folder;  // levelFolderPath
    std::int64_t count = 0;
};

// The level numbers of the files the folder holds ("Levels/7.json" is 7), loadable or not: a
// broken level file is reported by its own problem, not as a missing level.
std::vector<std::int64_t> LevelFiles(const engine::data::Content& content,
                                     const std::string& folder) {
    std::vector<std::int64_t> numbers;
    // The manager appends its own "/": from "Levels/" it would ask for "Levels//1", which
    // names no file.
    if (!folder.empty() && folder.back() == '/') return numbers;
    for (const std::string& entry : content.source().List(folder)) {
        if (entry.size() <= 5 || entry.compare(entry.size() - 5, 5, ".json") != 0) continue;
        const std::int64_t n =
            LevelNumber(folder + "/" + entry.substr(0, entry.size() - 5), folder);
        if (n >= 1) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

void CheckLevelCount(engine::data::Content& content, const Catalogue& catalogue,
                     std::vector<std::string>& errors) {
    const std::int64_t count = catalogue.count;
    if (count < 1) return;
    const std::string& folder = catalogue.folder;
    auto file = [&folder, &content](std::int64_t n) {
        return content.source().Label(folder + "/" + std::to_string(n) + ".json");
    };
    // The levels the folder holds, not one lookup per counted number: the count is designer
    // data and may be anything up to two billion.
    std::vector<std::int64_t> present;
    for (const std::int64_t n : LevelFiles(content, folder)) {
        if (n <= count) {
            present.push_back(n);
        } else {
            errors.push_back(file(n) + ": Level " + std::to_string(n) +
                             " is never played: the level manager of " + catalogue.scene +
                             " counts " + std::to_string(count) + " levels (raise its levelCount)");
        }
    }
    present.push_back(count + 1);  // closes the last run

    const std::string counts =
        "the level manager counts " + std::to_string(count) + " levels, but there ";
    std::int64_t next = 1;  // the first number not yet accounted for
    for (const std::int64_t n : present) {
        if (n == next + 1) {
            errors.push_back(file(next) + ": " + counts + "is no Level " + std::to_string(next));
        } else if (n > next + 1) {
            errors.push_back(file(next) + " to " + file(n - 1) + ": " + counts + "are no Levels " +
                             std::to_string(next) + " to " + std::to_string(n - 1));
        }
        next = n + 1;
    }
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A template in a folder of level templates that no Level names is a level nobody plays.
// Runs after every file has been loaded, so every template of the folder is known.
void CheckLevelTemplates(engine::data::Content& content, const std::vector<Catalogue>& catalogues,
                         std::vector<std::string>& errors) {
    std::set<std::string> named, folders;
    for (const Catalogue& catalogue : catalogues) {
        const auto levels = content.LoadAll<Quorrin::Scriptable::Level>(catalogue.folder);
        // A level file that cannot be read names nothing we can see: its own problem is the
        // one to fix, and its template would only be reported as unnamed on top of it.
        if (levels.size() < LevelFiles(content, catalogue.folder).size()) return;
        for (const Quorrin::Scriptable::Level* level : levels) {
            const std::string path = content.TemplatePath(level->levelTemplate.Get());
            if (path.empty()) continue;  // a missing template is reported where it is named
            named.insert(path);
            folders.insert(FolderOf(path));
        }
    }
    for (const std::string& path : content.TemplatePaths()) {
        if (named.count(path) || !folders.count(FolderOf(path))) continue;
        errors.push_back(content.source().Label(path + ".json") +
                         ": a level template that no Level names, so it is never played");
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
        if (asset.is_discarded() || !asset.is_object() || asset.value("type", "") != "Level")
            continue;
        const auto level = asset.find("levelTemplate");
        if (level == asset.end() || !level->is_object()) continue;
        const auto path = level->find("template");
        // A missing or broken reference is the engine check's to report.
        if (path == level->end() || !path->is_string()) continue;
        if (!checked.insert(path->get<std::string>()).second) continue;
        for (LevelFinding& finding : CheckLevelTemplate(source, path->get<std::string>())) {
            // A template that is missing or not JSON is the engine check's to report.
            if (finding.rule == "read") continue;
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
    // The level managers the scenes hold, for the checks at the end.
    auto catalogues = std::make_shared<std::vector<Catalogue>>();
    checks.scene = [catalogues, checked, warnings](engine::data::Content& content, int buildIndex,
                                                   const std::vector<engine::GameObject*>& roots,
                                                   std::vector<std::string>& errors) {
        const std::string scene = content.source().Label(
            content.buildScenes()[static_cast<std::size_t>(buildIndex)] + ".json");
        for (engine::GameObject* root : roots) {
            const auto* manager =
                root->GetComponentInChildren<Quorrin::Managers::LevelManager>(true);
            if (!manager) continue;
            catalogues->push_back({scene, manager->levelFolderPath, manager->levelCount});
            CheckLevelCount(content, catalogues->back(), errors);
            CheckLevelGrammar(content, manager->levelFolderPath, *checked, errors, warnings);
        }
    };
    checks.end = [catalogues](engine::data::Content& content, std::vector<std::string>& errors) {
        CheckLevelTemplates(content, *catalogues, errors);
    };
    return checks;
}
