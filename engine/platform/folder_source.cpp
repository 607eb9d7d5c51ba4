/*
 * Serves files and listings from a folder on disk, addressed by content paths relative to root_.
 * Read and List first pass their argument through the content path checks, and only then join it
 * to the root and touch the disk. Failures come back as nullopt or a shorter list rather than as
 * exceptions from the filesystem calls, which get an error_code. Label builds the name shown for a
 * file and reads nothing.
 */
#include "engine/platform/folder_source.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

std::optional<std::string> FolderSource::Read(const std::string& relativePath) const {
    if (!data::CheckContentPath(relativePath)) return std::nullopt;
    const fs::path path = fs::path(root_) / fs::path(relativePath);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    // stdio rather than streams: the browser build then carries no iostreams or locales.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
    if (!in) return std::nullopt;
    std::string bytes;
    char chunk[16384];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) bytes.append(chunk, got);
    // An error part-way drops the bytes gathered so far, so a caller never takes a truncated file
    // for a whole one.
    if (std::ferror(in.get())) return std::nullopt;
    return bytes;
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
    // Directory order is unspecified. The slash takes part in the comparison: "a.json" comes
    // before "a/", since '.' is the byte below '/'.
    std::sort(names.begin(), names.end());
    return names;
}

std::string FolderSource::Label(const std::string& relativePath) const {
    if (label_.empty()) return relativePath;
    // Labels "content" and "content/" both turn "Levels/3.json" into "content/Levels/3.json".
    return label_.back() == '/' ? label_ + relativePath : label_ + "/" + relativePath;
}

}  // namespace engine
