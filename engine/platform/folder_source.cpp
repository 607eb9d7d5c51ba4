#include "engine/platform/folder_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Whether `path` is `root` or lies below it; both are canonical (absolute, no links, no "."
// or ".." parts), so comparing their parts is enough.
bool IsWithin(const fs::path& path, const fs::path& root) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

// The real path of the content folder, or nothing when it does not exist.
std::optional<fs::path> RealRoot(const std::string& root) {
    std::error_code ec;
    fs::path real = fs::canonical(fs::path(root), ec);
    if (ec) return std::nullopt;
    return real;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string> FolderSource::Read(const std::string& relativePath) const {
    return Fetch(relativePath).bytes;
}

data::FileRead FolderSource::Fetch(const std::string& relativePath) const {
    if (!data::CheckContentPath(relativePath)) return {};
    const std::optional<fs::path> root = RealRoot(root_);
    if (!root) return {};
    // Every link resolved: a missing file (or a link to nothing, or a loop of links) has no
    // real path and is simply not there.
    std::error_code ec;
    const fs::path real = fs::canonical(*root / fs::path(relativePath), ec);
    if (ec) return {};
    if (!IsWithin(real, *root)) {
        return {std::nullopt, "leads out of the content folder (to " + real.string() + ")"};
    }
    // The real path holds no links, so O_NOFOLLOW only stops a link put in its place since;
    // what was opened is checked on the descriptor itself.
    Descriptor file;
    file.fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file.fd < 0) return {};
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return {};
    if (static_cast<std::uint64_t>(info.st_size) > data::kMaxContentFileBytes) {
        return {std::nullopt, data::TooLargeMessage(static_cast<std::uint64_t>(info.st_size))};
    }
    // Read to the end, but never past the limit: the file may grow while it is read.
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() > data::kMaxContentFileBytes) {
                return {std::nullopt, data::TooLargeMessage(bytes.size())};
            }
            bytes.resize(std::min(bytes.size() + 65536, data::kMaxContentFileBytes + 1));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + have, bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    return {std::move(bytes), {}};
}

std::vector<std::string> FolderSource::List(const std::string& relativeFolder) const {
    std::vector<std::string> names;
    Result<std::string> folder = data::CheckContentFolder(relativeFolder);
    if (!folder) return names;
    const std::optional<fs::path> root = RealRoot(root_);
    if (!root) return names;

    // The real folders from the content folder down to this one. A link to any of them would
    // let a walk of the tree go round for ever, so such links are not listed.
    std::vector<fs::path> chain{*root};
    std::error_code ec;
    if (!folder.value().empty()) {
        fs::path logical = *root;
        for (const fs::path& part : fs::path(folder.value())) {
            logical /= part;
            fs::path real = fs::canonical(logical, ec);
            if (ec || !IsWithin(real, *root)) return names;
            chain.push_back(std::move(real));
        }
    }

    for (fs::directory_iterator it(chain.back(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        const fs::file_status status = it->status(typeError);  // through links
        if (typeError) continue;                               // a link to nothing
        if (fs::is_directory(status)) {
            if (it->is_symlink(typeError)) {
                const fs::path real = fs::canonical(it->path(), typeError);
                if (typeError || !IsWithin(real, *root)) continue;
                if (std::find(chain.begin(), chain.end(), real) != chain.end()) continue;
            }
            names.push_back(name + "/");
        } else if (fs::is_regular_file(status)) {
            // Listed even when it leads outside: reading it then says why it is refused.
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
