/*
 * Checks content paths and serves files out of an in-memory map. CheckContentPath and
 * CheckContentFolder share one walk over the parts of a path and return an error quoting the path
 * as the caller wrote it. Read is a thin wrapper over Fetch, which checks the path before looking
 * in the map, so both refuse the same files. List relies on the map's byte order to find a
 * folder's files as one contiguous run.
 */
#include "engine/data/file_source.h"

#include <cctype>
#include <cstdio>
#include <set>

namespace engine::data {

namespace {

// The path as it can be quoted in a message: control bytes (NUL among them) spelled out.
std::string Quoted(std::string_view path) {
    std::string out = "\"";
    for (const char c : path) {
        // Where char is signed, bytes of multi-byte UTF-8 are negative; without the cast they
        // would pass for control bytes and be spelled out. A newline, 0x0A, becomes \x0A.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            static const char* const hex = "0123456789ABCDEF";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

Error PathError(std::string_view path, const char* what) {
    return Error{"content path " + Quoted(path) + " " + what};
}

// Checks `path`; messages quote `shown` (the path as the caller wrote it).
Result<void> CheckParts(std::string_view path, std::string_view shown) {
    // Must come first: front() below is undefined on an empty path.
    if (path.empty()) return PathError(shown, "is empty");
    if (path.find('\0') != std::string_view::npos) return PathError(shown, "contains a NUL byte");
    if (path.find('\\') != std::string_view::npos) {
        return PathError(shown, "contains a backslash (use '/' between folders)");
    }
    // "/x" on every platform, and "C:..." as a Windows drive.
    const bool drive =
        path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    if (path.front() == '/' || drive) return PathError(shown, "is absolute");
    std::size_t begin = 0;
    while (true) {
        // "a/b/" yields "a", "b" and then an empty part, so a trailing slash is refused here;
        // CheckContentFolder strips it beforehand.
        const std::size_t end = path.find('/', begin);
        const std::string_view part = path.substr(
            begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
        if (part.empty()) return PathError(shown, "has an empty part");
        if (part == "..") return PathError(shown, "climbs out of the content folder");
        if (part == ".") return PathError(shown, "has a \".\" part");
        if (end == std::string_view::npos) break;
        begin = end + 1;
    }
    return {};
}

}  // namespace

Result<void> CheckContentPath(std::string_view path) {
    return CheckParts(path, path);
}

Result<std::string> CheckContentFolder(std::string_view folder) {
    if (folder.empty()) return std::string();
    std::string_view trimmed = folder;
    // Only one slash is dropped: "Levels//" becomes "Levels/", whose empty last part is then
    // refused.
    if (trimmed.back() == '/') trimmed.remove_suffix(1);
    // "/" is empty once trimmed, and CheckParts would report it as empty rather than absolute.
    if (trimmed.empty()) return PathError(folder, "is absolute");
    if (Result<void> ok = CheckParts(trimmed, folder); !ok) return Error{ok.error()};
    return std::string(trimmed);
}

std::string TooLargeMessage(std::uint64_t bytes) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "is %.1f MB (%llu bytes); a content file may be at most %zu MB (%zu bytes)",
                  static_cast<double>(bytes) / (1024.0 * 1024.0),
                  static_cast<unsigned long long>(bytes), kMaxContentFileBytes >> 20,
                  kMaxContentFileBytes);
    return text;
}

std::optional<std::string> MemoryFileSource::Read(const std::string& relativePath) const {
    return Fetch(relativePath).bytes;
}

FileRead MemoryFileSource::Fetch(const std::string& relativePath) const {
    if (!CheckContentPath(relativePath)) return {};
    auto it = files_.find(relativePath);
    if (it == files_.end()) return {};
    // A file of exactly the limit is still read. A missing file leaves the refusal empty, which is
    // how callers tell the two cases apart.
    if (it->second.size() > kMaxContentFileBytes)
        return {std::nullopt, TooLargeMessage(it->second.size())};
    return {it->second, {}};
}

std::vector<std::string> MemoryFileSource::List(const std::string& relativeFolder) const {
    Result<std::string> folder = CheckContentFolder(relativeFolder);
    if (!folder) return {};
    // The added slash keeps "Levels" from matching "Levels2/x.json". For the content folder itself
    // the prefix is empty and matches every key.
    const std::string prefix = folder.value().empty() ? "" : folder.value() + "/";
    // Several files under one subfolder yield the same name; the set keeps it once.
    std::set<std::string> names;
    for (auto it = files_.lower_bound(prefix); it != files_.end(); ++it) {
        const std::string& path = it->first;
        // Keys sharing a prefix are adjacent in the map, so the first mismatch ends the folder.
        if (path.compare(0, prefix.size(), prefix) != 0) break;
        const std::string rest = path.substr(prefix.size());
        const auto slash = rest.find('/');
        // For "Levels", the key "Levels/3.json" gives "3.json" and "Levels/a/1.json" gives "a/".
        names.insert(slash == std::string::npos ? rest : rest.substr(0, slash + 1));
    }
    return {names.begin(), names.end()};
}

}  // namespace engine::data
