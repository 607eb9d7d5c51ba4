/*
 * Reads a file into memory under a size limit, and writes files through an object that owns a C
 * stream. Writing goes Open, Write, Close, with failed_ carrying a failure from one call to the
 * next. WriteWholeFile runs that sequence in one go.
 */
#include "engine/platform/files.h"

#include <cerrno>
#include <cstring>

namespace engine {

FileText ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    FileText result;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        result.error = FileError::CannotOpen;
        result.reason = std::strerror(errno);
        return result;
    }
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Checked before appending, so exactly maxBytes still passes: with a limit of 70000, a
        // chunk of 65536 fits and a further 4465 is refused.
        if (result.bytes.size() + n > maxBytes) {
            std::fclose(file);
            return {{}, FileError::TooLarge, {}};
        }
        result.bytes.append(buffer, n);
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart and needs the
    // stream still open.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return {{}, FileError::ReadFailed, {}};
    return result;
}

Result<std::unique_ptr<OutputFile>> OutputFile::Open(const std::string& path, Mode mode) {
    std::FILE* file = std::fopen(path.c_str(), mode == Mode::Append ? "ab" : "wb");
    if (!file) return Error{std::strerror(errno)};
    return std::unique_ptr<OutputFile>(new OutputFile(file));
}

OutputFile::~OutputFile() {
    (void)Close();
}

bool OutputFile::Write(std::string_view bytes) {
    if (!file_) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    return !failed_;
}

bool OutputFile::Close() {
    if (!file_) return !failed_;
    // Buffered bytes may reach the system only here, so a full disk can show up first in fclose.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

Result<void> WriteWholeFile(const std::string& path, std::string_view bytes) {
    auto file = OutputFile::Open(path);
    if (!file) return Error{file.error()};
    if (!file.value()->Write(bytes) || !file.value()->Close()) return Error{std::strerror(errno)};
    return {};
}

}  // namespace engine
