#pragma once
// What a font file must be before the rasteriser reads it.
//
// The UI's fonts are baked with stb_truetype (engine/render/font.h), which trusts every offset
// and count in a font: a damaged or truncated file makes it read, and write, outside the
// bytes. CheckFontFile walks everything the rasteriser will read — the table directory, the
// character map it picks, the metrics, every glyph's outline (flags, coordinates, composite
// parts), the kerning tables — and checks each offset and count against the file's size,
// so only a font that passes is handed over. It also refuses what the rasteriser does not
// support (CFF outlines, collections, some character-map formats) and outlines that would
// cost too much: composite glyphs nested more than kMaxComponentDepth deep or in a cycle,
// and glyphs of more than kMaxGlyphVertices outline points once their parts are merged.
//
//   if (engine::Result<void> ok = engine::CheckFontFile(bytes); !ok) Log(ok.error());
//
// The content check runs it on every font of the content folder; FontAtlas::FromBytes runs
// it before anything else.

#include <cstddef>
#include <string_view>

#include "engine/core/result.h"

namespace engine {

/// Composite glyphs may be built of composite glyphs this many levels deep (DejaVu uses 4).
inline constexpr int kMaxComponentDepth = 8;
/// A glyph's outline, its composite parts merged, may have this many points (DejaVu's most
/// detailed has under a thousand).
inline constexpr int kMaxGlyphVertices = 16384;
/// Larger files are refused before they are read (every offset in them then fits an int).
inline constexpr std::size_t kMaxFontFileBytes = std::size_t{1} << 28;

/// Nothing when the rasteriser may read `bytes` safely; otherwise what is wrong, e.g. "the
/// 'glyf' table runs past the end of the file" or "glyph 12's outline runs past its end".
[[nodiscard]] Result<void> CheckFontFile(std::string_view bytes);

}  // namespace engine
