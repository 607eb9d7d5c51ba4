/*
 * Finds changed files by comparing two snapshots of a folder tree. Look walks the tree and maps
 * relative paths to a size and modification time; the constructor stores the first such map in
 * last_. Changes takes a new one, walks both side by side, and keeps the new one as the base for
 * the next call, so a change is reported once.
 */
#include "engine/platform/folder_watch.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

// Look reads root_, so root_ must stay declared before last_ in the class.
FolderWatch::FolderWatch(std::string root) : root_(std::move(root)), last_(Look()) {}

std::map<std::string, FolderWatch::Stamp> FolderWatch::Look() const {
    std::map<std::string, Stamp> stamps;
    std::error_code error;
    fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied,
                                        error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (!name.empty() && name[0] == '.') {
            // Skipping the entry alone would still descend into a hidden folder.
            if (it->is_directory(error)) it.disable_recursion_pending();
            continue;
        }
        std::error_code statError;
        if (!it->is_regular_file(statError) || it->is_symlink(statError)) continue;
        Stamp stamp;
        stamp.size = it->file_size(statError);
        const auto modified = it->last_write_time(statError);
        if (statError) continue;  // gone between the listing and the look
        stamp.modified =
            std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch())
                .count();
        stamps[fs::relative(path, root_, statError).generic_string()] = stamp;
    }
    return stamps;
}

std::vector<std::string> FolderWatch::Changes() {
    std::map<std::string, Stamp> now = Look();
    std::vector<std::string> changed;
    auto a = last_.begin();
    auto b = now.begin();
    // Both maps are sorted by path: one walk finds what changed, went or came.
    while (a != last_.end() || b != now.end()) {
        // With a and c before, b and c now: a is smaller than b, so it went; b is smaller than c,
        // so it came; c is in both, and its stamps decide.
        if (b == now.end() || (a != last_.end() && a->first < b->first)) {
            changed.push_back((a++)->first);
        } else if (a == last_.end() || b->first < a->first) {
            changed.push_back((b++)->first);
        } else {
            if (!(a->second == b->second)) changed.push_back(a->first);
            ++a;
            ++b;
        }
    }
    // Replaced only after the walk, because a and b point into the two maps.
    last_ = std::move(now);
    return changed;
}

}  // namespace engine
