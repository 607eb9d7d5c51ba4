#pragma once
// Where designer data comes from: a FileSource reads the files of the content folder by
// path. The engine never touches the file system itself; the desktop back end reads a folder
// (engine/platform/folder_source.h), the browser build its packed files, tests an in-memory
// source.
//
// Content paths are relative to the content folder, with '/' between the parts:
// "scenes/game.json", "Levels/3.json". CheckContentPath says which are allowed: no absolute
// path, no "." or ".." part (so nothing climbs out of the folder and every file has exactly
// one name), no empty part, no backslash, no NUL. Sources refuse other paths as if the file
// did not exist; the loader reports them with the reason.
//
// A source also refuses a file that is there but must not be read — one larger than
// kMaxContentFileBytes, or (on disk) one whose real path leaves the content folder through a
// link — and Fetch says why, so the loader can report it with the file's name.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

namespace engine::data {

/// Checks a path of a file in the content folder: an error saying what is wrong with it, e.g.
/// `content path "../x" climbs out of the content folder`.
[[nodiscard]] Result<void> CheckContentPath(std::string_view path);

/// Checks the path of a folder and returns it without a trailing '/': "" is the content folder
/// itself, and "Levels/" is the same folder as "Levels".
[[nodiscard]] Result<std::string> CheckContentFolder(std::string_view folder);

/// The largest content file a source reads: 4 MiB, about ninety times the longest level we
/// ship. Parsing JSON takes some twenty times a file's size in memory, so a runaway export of
/// hundreds of megabytes would otherwise take a phone's memory before any check could see it.
inline constexpr std::size_t kMaxContentFileBytes = std::size_t{4} << 20;

/// "is 200.0 MB (209715200 bytes); a content file may be at most 4 MB (4194304 bytes)": the
/// refusal of a file of `bytes` bytes.
[[nodiscard]] std::string TooLargeMessage(std::uint64_t bytes);

/// What a read found: the bytes, or nothing — with the reason when the file is there but was
/// refused.
struct FileRead {
    std::optional<std::string> bytes;  ///< the whole file; empty when missing or refused
    std::string refusal;               ///< why a file that is there was refused; empty otherwise
};

class FileSource {
public:
    virtual ~FileSource() = default;

    /// The whole file as bytes, or nothing when there is no such file or the path is refused.
    [[nodiscard]] virtual std::optional<std::string> Read(
        const std::string& relativePath) const = 0;

    /// Like Read, and when a file that is there is refused, says why (`refusal`: its size, or
    /// a link out of the folder). A source that knows no reasons keeps this default.
    [[nodiscard]] virtual FileRead Fetch(const std::string& relativePath) const {
        return {Read(relativePath), {}};
    }

    /// The names of the entries directly in a folder ("" for the content folder), sorted by
    /// byte value; subfolders end with '/'. Empty when the folder does not exist or the path
    /// is refused.
    [[nodiscard]] virtual std::vector<std::string> List(
        const std::string& relativeFolder) const = 0;

    /// How messages name a file of this source: "content/" and the path, unless the source
    /// knows a better name for its folder (the folder a person gave on the command line).
    [[nodiscard]] virtual std::string Label(const std::string& relativePath) const {
        return "content/" + relativePath;
    }
};

/// Files held in memory, for tests and tools. Folders exist implicitly: a folder is listed
/// when some file lies under it.
class MemoryFileSource : public FileSource {
public:
    MemoryFileSource() = default;
    MemoryFileSource(std::initializer_list<std::pair<const std::string, std::string>> files)
        : files_(files) {}

    /// Adds or replaces a file (the path is stored as given; refused paths are never read).
    void Add(const std::string& relativePath, std::string bytes) {
        files_[relativePath] = std::move(bytes);
    }
    void Remove(const std::string& relativePath) { files_.erase(relativePath); }

    /// Refuses paths that CheckContentPath refuses, and files over kMaxContentFileBytes.
    [[nodiscard]] std::optional<std::string> Read(const std::string& relativePath) const override;
    [[nodiscard]] FileRead Fetch(const std::string& relativePath) const override;
    [[nodiscard]] std::vector<std::string> List(const std::string& relativeFolder) const override;

private:
    std::map<std::string, std::string> files_;
};

}  // namespace engine::data
