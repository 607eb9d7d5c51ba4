#pragma once
// The glyphs of the built-in font: printable ASCII as 5 x 8 pixel bitmaps (760 bytes in all),
// for when the UI font cannot be used. FontAtlas::BuiltIn draws them as distance fields.

#include <cstdint>

namespace engine::render {

inline constexpr std::uint32_t kBuiltInFirst = 0x20;  // space
inline constexpr std::uint32_t kBuiltInLast = 0x7E;   // '~'
inline constexpr int kBuiltInColumns = 5;
inline constexpr int kBuiltInRows = 8;  // the last one below the baseline
inline constexpr int kBuiltInAboveBaseline = 7;

/// The rows of a code point's glyph (top first, the leftmost pixel in bit 4), or null for a
/// code point outside printable ASCII.
[[nodiscard]] const std::uint8_t* BuiltInGlyphRows(std::uint32_t codepoint);

}  // namespace engine::render
