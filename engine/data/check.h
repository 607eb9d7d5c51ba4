#pragma once
// The content check: loads every file of a content folder the way the game would and lists
// every problem, so broken designer data is caught before anyone plays it (`dogrun
// --check-content`, CI).
//
//   engine::data::RegisterEngineTypes(registry);   // the types must be registered first
//   RegisterTemplateTypes(registry);
//   std::vector<std::string> errors = engine::data::CheckContent(source);
//
// It reads build.json, builds every listed scene (inertly: in the template store, so no
// component runs), then loads every other .json file under the folder: data assets (files with
// "type"), scenes not in the list (files with "objects") and templates (the rest). Every
// reference must resolve, every type and field must exist: unknown fields, which only warn
// while the game loads, count here. Fonts (.ttf, .otf, .ttc) must be ones the UI can use
// (engine/ui/font_file.h); other files that are not .json (textures, licences) are skipped.
// Files the source refuses (too large, or a link out of the folder) are problems too.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/content.h"
#include "engine/data/file_source.h"

namespace engine::data {

/// The caller's own checks, run on the loaded content; each appends its messages to `errors`.
struct ContentChecks {
    /// After each scene of build.json is built: its build index and top-level objects (inert).
    std::function<void(Content& content, int buildIndex, const std::vector<GameObject*>& roots,
                       std::vector<std::string>& errors)>
        scene;
    /// Once every file has been loaded.
    std::function<void(Content& content, std::vector<std::string>& errors)> end;
};

/// Every problem in the content folder, in the order found (the caller's checks last); empty
/// when all is well. Runs in a world of its own, which is World::Current() meanwhile (and
/// none afterwards); nothing is logged.
[[nodiscard]] std::vector<std::string> CheckContent(const FileSource& source,
                                                    const ContentChecks& checks = {});

}  // namespace engine::data
