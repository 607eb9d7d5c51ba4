#pragma once
// Plain files of the operating system for the program's own inputs and outputs: a pointer
// script to read, a trace, a recording or a picture to write. The content folder has its own
// reader with its own rules (folder_source.h); the preference store keeps its file itself.
//
//   engine::FileText script = engine::ReadWholeFile(path, 16 << 20);
//   if (script.error != engine::FileError::None) ...;
//
//   auto out = engine::OutputFile::Open(path, engine::OutputFile::Mode::Append);
//   if (out) out.value()->Write("pointer down\n");
//
// Desktop only: the browser program has no files of its own.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace engine {

/// Why a whole-file read failed.
enum class FileError {
    None,        ///< read whole
    CannotOpen,  ///< missing, no permission, a folder...
    TooLarge,    ///< more than the caller's limit
    ReadFailed,  ///< an I/O error part-way
};

struct FileText {
    std::string bytes;  ///< what was read (empty on any error)
    FileError error = FileError::None;
    std::string reason;  ///< the system's reason for CannotOpen ("No such file or directory")
};

/// Reads the file at `path` whole, refusing it once more than `maxBytes` have come (works for
/// a pipe too, whose size is not known beforehand).
[[nodiscard]] FileText ReadWholeFile(const std::string& path, std::size_t maxBytes);

/// A file written from the start, or appended to, and closed when the object goes.
class OutputFile {
public:
    enum class Mode { Replace, Append };

    /// Creates or opens the file; fails with the system's reason.
    [[nodiscard]] static Result<std::unique_ptr<OutputFile>> Open(const std::string& path,
                                                                  Mode mode = Mode::Replace);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Writes `bytes` (buffered); false once any write has failed.
    bool Write(std::string_view bytes);
    /// Flushes and closes; false when anything written did not reach the file.
    bool Close();
    /// The open stream, for writers that print into one (the trace). Owned by this object.
    [[nodiscard]] std::FILE* stream() const { return file_; }

private:
    explicit OutputFile(std::FILE* file) : file_(file) {}
    std::FILE* file_;
    bool failed_ = false;
};

/// Writes `bytes` to a new or emptied file at `path` in one go; fails with the system's reason.
[[nodiscard]] Result<void> WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace engine
