#pragma once
// A problem found in designer data: an error, or a warning (an unknown field), as the text to
// show — the file, the JSON path and what was expected.

#include <string>
#include <string_view>

namespace engine::data {

struct Diagnostic {
    enum class Level { Warning, Error };
    Level level = Level::Error;
    std::string text;
};

/// `text` with every byte that is not part of valid UTF-8 replaced by '?', so messages can go
/// anywhere (the log, a JSON trace).
[[nodiscard]] std::string ValidUtf8(std::string_view text);

}  // namespace engine::data
