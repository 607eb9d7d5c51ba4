#pragma once
// What text a browser's storage keeps unchanged: JavaScript strings are UTF-16, so bytes that
// are not UTF-8 would come back altered, and the C strings crossing into JavaScript end at a
// NUL. Portable, so the desktop tests check it too.

#include <string_view>

namespace engine {

/// Whether `text` is valid UTF-8 (shortest forms, no surrogate halves, nothing above
/// U+10FFFF) without NUL characters.
[[nodiscard]] bool IsStorableText(std::string_view text);

}  // namespace engine
