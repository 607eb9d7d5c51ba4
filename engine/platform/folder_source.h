#pragma once
// The desktop's FileSource: the content folder on disk (the `content/` shipped with the
// program, or --content DIR).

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

    /// Refuses paths that CheckContentPath refuses, and anything that is not a regular file.
    [[nodiscard]] std::optional<std::string> Read(const std::string& relativePath) const override;
    [[nodiscard]] std::vector<std::string> List(const std::string& relativeFolder) const override;

    [[nodiscard]] std::string Label(const std::string& relativePath) const override;

    [[nodiscard]] const std::string& root() const { return root_; }

private:
    std::string root_;
    std::string label_;
};

}  // namespace engine
