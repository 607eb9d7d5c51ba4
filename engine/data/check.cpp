#include "engine/data/check.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/font_file.h"

namespace engine::data {

namespace {

// Depth of folders walked; deeper content is not ours.
constexpr int kMaxFolderDepth = 16;

bool EndsWith(const std::string& path, const char* ext) {
    const std::string e = ext;
    return path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
}

bool IsFont(const std::string& path) {
    return EndsWith(path, ".ttf") || EndsWith(path, ".otf") || EndsWith(path, ".ttc");
}

// The content paths of the .json files (without the extension) and the fonts (with theirs).
void CollectFiles(const FileSource& source, const std::string& folder, int depth,
                  std::vector<std::string>& out, std::vector<std::string>& fonts) {
    if (depth > kMaxFolderDepth) return;
    for (const std::string& entry : source.List(folder)) {
        if (entry.empty() || entry[0] == '.') continue;  // hidden files and folders
        const std::string path = folder.empty() ? entry : folder + "/" + entry;
        if (entry.back() == '/') {
            CollectFiles(source, path.substr(0, path.size() - 1), depth + 1, out, fonts);
            continue;
        }
        if (EndsWith(path, ".json")) {
            out.push_back(path.substr(0, path.size() - 5));
        } else if (IsFont(path)) {
            fonts.push_back(path);
        }
    }
}

}  // namespace

std::vector<std::string> CheckContent(const FileSource& source, const ContentChecks& checks) {
    std::vector<std::string> own;
    std::vector<std::string> errors;
    {
        World world;
        World::Scope current(world);
        // The source outlives the check; the shared pointer only borrows it.
        Content& content = Content::Attach(
            world, std::shared_ptr<const FileSource>(&source, [](const FileSource*) {}));
        content.SetLogging(false);
        // Problems inside build.json are in the diagnostics; a missing file only in the result.
        if (Result<void> listed = content.RegisterBuildScenes();
            !listed && content.diagnostics().empty()) {
            own.push_back(listed.error());
        }

        std::vector<std::string> scenes;
        for (std::size_t i = 0; i < content.buildScenes().size(); ++i) {
            const std::string& path = content.buildScenes()[i];
            if (path.empty()) continue;
            scenes.push_back(path);
            Result<std::vector<GameObject*>> roots = content.InspectScene(path);
            if (roots && checks.scene)
                checks.scene(content, static_cast<int>(i), roots.value(), own);
        }

        std::vector<std::string> files, fonts;
        CollectFiles(source, "", 0, files, fonts);
        for (const std::string& path : files) {
            if (path == "build") continue;
            if (std::find(scenes.begin(), scenes.end(), path) != scenes.end()) continue;
            (void)content.LoadFile(path);
        }
        // Fonts as the UI's atlas would take them: a font that fails here draws in the
        // built-in font.
        for (const std::string& path : fonts) {
            FileRead font = source.Fetch(path);
            if (!font.bytes) {
                if (!font.refusal.empty()) own.push_back(source.Label(path) + " " + font.refusal);
                continue;
            }
            if (Result<void> usable = CheckFontFile(*font.bytes); !usable) {
                own.push_back(
                    ValidUtf8(source.Label(path) + ": the font cannot be used: " + usable.error()));
            }
        }
        if (checks.end) checks.end(content, own);

        for (const Diagnostic& d : content.diagnostics()) errors.push_back(d.text);
    }
    errors.insert(errors.end(), own.begin(), own.end());
    return errors;
}

}  // namespace engine::data
