#pragma once
// The desktop's FileSource: the content folder on disk (the `content/` shipped with the
// program, or --content DIR).
//
// Links inside the folder are followed as long as they stay inside it: a file whose real path
// (every link resolved) leaves the content folder is refused with that reason, whatever its
// content path says, so a link such as `Levels/3.json -> /etc/passwd` is never read. Listings
// leave out folders reached through a link that leads outside, and a link back to the listed
// folder or one above it, so a walk of the tree always ends.

#include <optional>
#include <string>
#include <vector>

#include "engine/data/file_source.h"

namespace engine {

class FolderSource : public data::FileSource {
public:
    /// Reads below `root` (a folder path of the operating system). The folder need not exist
    /// yet; reads of a missing folder find nothing. Messages name its files "content/..."
    /// unless `label` names the folder otherwise (as the person running the game wrote it).
    explicit FolderSource(std::string root, std::string label = "content")
        : root_(std::move(root)), label_(std::move(label)) {}

    /// Refuses paths that CheckContentPath refuses, anything that is not a regular file,
    /// files whose real path leaves the folder and files over kMaxContentFileBytes.
    [[nodiscard]] std::optional<std::string> Read(const std::string& relativePath) const override;
    /// The same, with the reason for a refused file.
    [[nodiscard]] data::FileRead Fetch(const std::string& relativePath) const override;
    /// Files (also links to files, whether or not they stay inside) and folders directly in
    /// a folder, sorted by byte value, folders ending with '/'.
    [[nodiscard]] std::vector<std::string> List(const std::string& relativeFolder) const override;

    [[nodiscard]] std::string Label(const std::string& relativePath) const override;

    [[nodiscard]] const std::string& root() const { return root_; }

private:
    std::string root_;
    std::string label_;
};

}  // namespace engine
