#pragma once
// Fonts for the UI: a TrueType font (the game ships DejaVu Sans Bold in content/fonts/) whose
// glyphs are baked on first use, with stb_truetype, as signed-distance images into one
// single-channel atlas. A distance atlas draws crisp text at every size from one bake and
// gives outlines of any width for free: the renderer draws the fill where the distance is
// inside the glyph and the outline a few pixels further out.
//
//   auto font = engine::FontAtlas::FromBytes(std::move(ttfBytes));
//   std::vector<engine::GlyphQuad> quads;
//   engine::LayoutText(*font.value(), "Level 3", style, rect, quads);
//
// Atlas pixels are rows top first; a value of 128 lies on the glyph's outline, and each
// atlas pixel of distance changes the value by kDistanceScale (inside larger). Baking a new
// glyph allocates; a text whose glyphs are all baked lays out without allocating (once the
// output vector has grown to fit).
//
// A font's bytes are checked whole (CheckFontFile, engine/ui/font_file.h) before the
// rasteriser sees them, so a damaged or truncated font is refused, never read out of bounds.
// For when a font cannot be used there is a font built into the program (BuiltIn): printable
// ASCII in 5 x 7 pixel glyphs, baked as distance fields like any other.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/result.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_element.h"

struct stbtt_fontinfo;

namespace engine {

class FontAtlas {
public:
    static constexpr int kAtlasSize = 1024;
    /// Pixels from one line to the next in the atlas: a label of fontSize F draws the atlas
    /// scaled by F / kBakeLineHeight.
    static constexpr float kBakeLineHeight = 48.0f;
    /// Atlas pixels of distance kept around each glyph (the widest outline it can draw).
    static constexpr int kPadding = 8;
    static constexpr float kDistanceScale = 128.0f / static_cast<float>(kPadding);

    /// One glyph as baked; distances in atlas pixels, y up from the baseline.
    struct Glyph {
        float advance = 0.0f;     ///< pen advance after it
        glm::vec2 topLeft{0.0f};  ///< its image's top-left corner from the pen on the baseline
        glm::vec2 size{0.0f};     ///< its image's size; 0 for a blank (space)
        glm::vec2 uvMin{0.0f};    ///< atlas coordinates of the image's top-left corner
        glm::vec2 uvMax{0.0f};    ///< and of its bottom-right corner
    };

    /// A glyph image larger than this many atlas pixels on a side (four lines high, padding
    /// included) draws as a blank: no real glyph at this size comes near it.
    static constexpr int kMaxGlyphImage = 4 * static_cast<int>(kBakeLineHeight) + 2 * kPadding;
    /// Nor is a glyph baked whose distance field would cost more than this (image pixels ×
    /// outline points, some five times DejaVu's most detailed glyph): it draws as a blank
    /// too, with one error.
    static constexpr std::int64_t kMaxBakeWork = std::int64_t{1} << 23;

    /// Reads a TrueType font; fails with the reason when the bytes are not a usable one
    /// (CheckFontFile).
    [[nodiscard]] static Result<std::unique_ptr<FontAtlas>> FromBytes(std::string bytes);
    /// The font built into the program: printable ASCII (other code points draw as '?'), no
    /// kerning.
    [[nodiscard]] static std::unique_ptr<FontAtlas> BuiltIn();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// The glyph of a code point, baked now if it is new. A code point the font lacks draws
    /// as '?'; once the atlas is full, new glyphs draw as blanks (logged once).
    const Glyph& GetGlyph(std::uint32_t codepoint);
    /// The extra advance between two glyphs, in atlas pixels (usually negative or 0);
    /// remembered per pair, so only a pair's first use allocates.
    [[nodiscard]] float Kerning(std::uint32_t left, std::uint32_t right) const;
    /// From the baseline up to the top of the tallest glyphs, in atlas pixels.
    [[nodiscard]] float ascent() const { return ascent_; }

    /// The atlas, kAtlasSize × kAtlasSize bytes, rows top first.
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Rows changed since the last ClearDirty: [dirtyTop, dirtyBottom); empty when equal.
    [[nodiscard]] int dirtyTop() const { return dirtyTop_; }
    [[nodiscard]] int dirtyBottom() const { return dirtyBottom_; }
    void ClearDirty() { dirtyTop_ = dirtyBottom_ = 0; }
    /// Glyphs baked so far.
    [[nodiscard]] std::size_t glyphCount() const { return glyphs_.size(); }
    /// Whether this is the built-in font.
    [[nodiscard]] bool builtIn() const { return builtIn_; }

private:
    FontAtlas() = default;
    // Whether the font draws this code point (else it draws as '?').
    [[nodiscard]] bool Has(std::uint32_t codepoint) const;
    // The font's glyph for a code point; 0 (the missing glyph) for none.
    [[nodiscard]] int GlyphIndex(std::uint32_t codepoint) const;
    Glyph Bake(std::uint32_t codepoint);
    // The distance-field image of a code point, or nothing for a blank; `glyph` gets its
    // advance, and its placement when there is an image.
    bool DistanceImage(std::uint32_t codepoint, Glyph& glyph, std::vector<std::uint8_t>& image,
                       int& width, int& height);
    bool BuiltInImage(std::uint32_t codepoint, Glyph& glyph, std::vector<std::uint8_t>& image,
                      int& width, int& height) const;

    std::string bytes_;
    std::unique_ptr<stbtt_fontinfo> info_;
    float scale_ = 1.0f;  // font units to atlas pixels
    float ascent_ = 0.0f;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::uint32_t, Glyph> glyphs_;
    // Kerning by pair (left << 32 | right): the font's tables are slow to search.
    mutable std::unordered_map<std::uint64_t, float> kerning_;
    std::array<const Glyph*, 128> ascii_{};  // fast path for the common code points
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    int dirtyTop_ = 0, dirtyBottom_ = 0;
    bool full_ = false;
    bool builtIn_ = false;
    bool warnedComplex_ = false;
};

/// How a label lays out, from its designer fields (fontSize in logical pixels).
struct TextStyle {
    float fontSize = 64.0f;
    TextAlignment alignment = TextAlignment::Center;
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::Middle;
    bool wordWrap = false;
};

/// One glyph placed on the screen, in logical pixels (y up).
struct GlyphQuad {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 uvTopLeft{0.0f};
    glm::vec2 uvBottomRight{0.0f};
};

/// Lays `text` (UTF-8; '\n' breaks lines; bad bytes draw as '?') out in `rect` and appends a
/// quad per visible glyph to `out`. Lines are fontSize apart; the block of lines sits at the
/// rectangle's top, middle or bottom; each line at its left, centre or right. With wordWrap,
/// lines break at spaces to fit the rectangle's width (a word wider than it stays whole). An
/// empty rectangle (a label without a UIRect) lays out around its point.
void LayoutText(FontAtlas& font, std::string_view text, const TextStyle& style,
                const ScreenRect& rect, std::vector<GlyphQuad>& out);

/// The width in logical pixels of one line of `text` at `fontSize` (no line breaks).
[[nodiscard]] float MeasureLine(FontAtlas& font, std::string_view text, float fontSize);

}  // namespace engine
