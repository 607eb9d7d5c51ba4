#pragma once
// Watches a folder's files for changes by their modification times, for tools that react to
// a designer saving a file (the game's hot reload of its content).
//
//   engine::FolderWatch watch("content");          // takes the first look now
//   ...once a second:
//   for (const std::string& path : watch.Changes()) reload(path);   // "Levels/3.json"
//
// A file counts as changed when its modification time or size differs from the last look
// (saving the same bytes again is a change), when it appears or when it goes. Hidden files
// and folders (a leading '.') are skipped, and links are not followed, as the content reader
// refuses them anyway. Paths are relative to the folder, with '/' between parts, sorted.
// Polling costs one stat per file: a few hundred files take well under a millisecond.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

class FolderWatch {
public:
    explicit FolderWatch(std::string root);

    /// The files changed, added or removed since the last look (or since construction).
    [[nodiscard]] std::vector<std::string> Changes();

    [[nodiscard]] const std::string& root() const { return root_; }

private:
    struct Stamp {
        std::int64_t modified = 0;  // nanoseconds
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    [[nodiscard]] std::map<std::string, Stamp> Look() const;

    std::string root_;
    std::map<std::string, Stamp> last_;
};

}  // namespace engine
