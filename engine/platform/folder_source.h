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
    /// yet; reads of a missing folder find nothing.
    explicit FolderSource(std::string root) : root_(std::move(root)) {}

    /// Refuses paths that CheckContentPath refuses, and anything that is not a regular file.
    [[nodiscard]] std::optional<std::string> Read(const std::string& relativePath) const override;
    [[nodiscard]] std::vector<std::string> List(const std::string& relativeFolder) const override;

    [[nodiscard]] const std::string& root() const { return root_; }

private:
    std::string root_;
};

}  // namespace engine
