#include "engine/platform/folder_source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

std::optional<std::string> FolderSource::Read(const std::string& relativePath) const {
    if (!data::CheckContentPath(relativePath)) return std::nullopt;
    const fs::path path = fs::path(root_) / fs::path(relativePath);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> FolderSource::List(const std::string& relativeFolder) const {
    std::vector<std::string> names;
    Result<std::string> folder = data::CheckContentFolder(relativeFolder);
    if (!folder) return names;
    const fs::path path =
        folder.value().empty() ? fs::path(root_) : fs::path(root_) / fs::path(folder.value());
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            names.push_back(name + "/");
        } else if (it->is_regular_file(typeError)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string FolderSource::Label(const std::string& relativePath) const {
    if (label_.empty()) return relativePath;
    return label_.back() == '/' ? label_ + relativePath : label_ + "/" + relativePath;
}

}  // namespace engine
