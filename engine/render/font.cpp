/*
 * Turns text into textured quads, drawing glyphs as distance fields into one square atlas the
 * first time each is needed. LayoutText and MeasureLine walk the text through NextCodepoint and
 * ask GetGlyph for each character; a glyph not yet cached goes through Bake, which gets its image
 * from DistanceImage and packs it into the atlas. Because of this, even measuring a text can
 * change the atlas. Glyph metrics are kept in atlas pixels at a line height of kBakeLineHeight,
 * and layout scales them to the wanted font size.
 */
#include "engine/render/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/render/builtin_font.h"
#include "engine/ui/font_file.h"

namespace engine {

namespace {

// Decodes one UTF-8 code point at `i`, moving `i` past it. A malformed sequence (a stray
// byte, or a lead byte whose continuation bytes are missing) gives one '?' and moves past the
// bytes that belonged to it.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
    // The caller has to make sure that `i` is inside the text. For the bytes E2 82 AC the lead
    // byte leaves 0x02, the next makes it 0x82 and the last 0x20AC, the euro sign, with `i` three
    // further on.
    const auto b0 = static_cast<unsigned char>(s[i]);
    ++i;
    if (b0 < 0x80) return b0;
    int extra = 0;
    std::uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return '?';
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so E2 41 gives '?' and then 'A'.
        // Checking against the end of the whole text is enough for callers that decode a single
        // line: lines end at a space, a newline or the end of the text, and neither of those
        // characters can be a continuation byte.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace

Result<std::unique_ptr<FontAtlas>> FontAtlas::FromBytes(std::string bytes) {
    // Nothing of the bytes reaches the rasteriser before the whole font has been checked.
    if (Result<void> usable = CheckFontFile(bytes); !usable) return Error{usable.error()};
    std::unique_ptr<FontAtlas> font(new FontAtlas());
    // The bytes move to their final place before stb_truetype sees them, because the font info
    // keeps a pointer into this buffer and reads it for each later glyph. bytes_ must not change
    // while the atlas lives.
    font->bytes_ = std::move(bytes);
    font->info_ = std::make_unique<stbtt_fontinfo>();
    const auto* data = reinterpret_cast<const unsigned char*>(font->bytes_.data());
    if (stbtt_InitFont(font->info_.get(), data, 0) == 0) return Error{"not a TrueType font"};
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(font->info_.get(), &ascent, &descent, &gap);
    // The descent is normally negative, so subtracting it adds to the height: an ascent of 1900, a
    // descent of -500 and a gap of 0 make a line of 2400 font units. Zero or less is refused
    // because the scale below divides by it.
    const int line = ascent - descent + gap;
    if (line <= 0) return Error{"the font has no line height"};
    font->scale_ = kBakeLineHeight / static_cast<float>(line);
    // Half the line gap above the ascent, so a line's box is centred on its glyphs.
    font->ascent_ = (static_cast<float>(ascent) + 0.5f * static_cast<float>(gap)) * font->scale_;
    font->pixels_.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    return font;
}

// The built-in font's grid: 5 x 8 cells of which 7 stand on the baseline, a column and two
// rows of space around them, so a line is 10 cells high.
namespace {
constexpr float kCell = FontAtlas::kBakeLineHeight / 10.0f;  // atlas pixels per font pixel
}

std::unique_ptr<FontAtlas> FontAtlas::BuiltIn() {
    std::unique_ptr<FontAtlas> font(new FontAtlas());
    font->builtIn_ = true;
    font->scale_ = kCell;
    font->ascent_ = 8.0f * kCell;  // a cell of space above the capitals
    font->pixels_.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    return font;
}

// Defined here, where stbtt_fontinfo is a complete type, as deleting it through info_ requires.
FontAtlas::~FontAtlas() = default;

bool FontAtlas::Has(std::uint32_t codepoint) const {
    if (builtIn_) return render::BuiltInGlyphRows(codepoint) != nullptr;
    return codepoint == ' ' || GlyphIndex(codepoint) != 0;
}

int FontAtlas::GlyphIndex(std::uint32_t codepoint) const {
    // The built-in font has no font info to look in. The upper limit matters because a four-byte
    // sequence can decode to as much as 0x1FFFFF, beyond the last Unicode code point. Glyph 0 is
    // TrueType's "missing glyph", so 0 serves as "not in this font".
    if (builtIn_ || codepoint > 0x10FFFF) return 0;
    const int glyph = stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codepoint));
    // A character map may name glyphs the font does not have.
    return glyph > 0 && glyph < info_->numGlyphs ? glyph : 0;
}

// Looks in the ASCII table first, then in the map, and bakes on a miss. Blank results are cached
// too, so a glyph that could not be drawn is not tried again. ascii_ points at elements of
// glyphs_, which therefore has to keep its elements in place as it grows.
const FontAtlas::Glyph& FontAtlas::GetGlyph(std::uint32_t codepoint) {
    if (codepoint < ascii_.size() && ascii_[codepoint]) return *ascii_[codepoint];
    auto it = glyphs_.find(codepoint);
    if (it == glyphs_.end()) {
        // A character the font lacks gets a copy of the '?' glyph, which shares its place in the
        // atlas and takes no new room. '?' itself is exempt, which ends the recursion after one
        // step even in a font without it.
        if (codepoint != '?' && !Has(codepoint)) {
            const Glyph& fallback = GetGlyph('?');
            it = glyphs_.emplace(codepoint, fallback).first;
        } else {
            it = glyphs_.emplace(codepoint, Bake(codepoint)).first;
        }
        if (codepoint < ascii_.size()) ascii_[codepoint] = &it->second;
    }
    return it->second;
}

bool FontAtlas::BuiltInImage(std::uint32_t codepoint, Glyph& g, std::vector<std::uint8_t>& image,
                             int& width, int& height) const {
    // Five columns and one of space. It is set before the early return below because a blank, such
    // as the space, still moves the pen.
    g.advance = 6.0f * kCell;
    const std::uint8_t* rows = render::BuiltInGlyphRows(codepoint);
    if (!rows) rows = render::BuiltInGlyphRows('?');
    bool ink = false;
    // Without a filled cell there is no outline to measure a distance to.
    for (int r = 0; r < render::kBuiltInRows; ++r) ink = ink || rows[r] != 0;
    if (!ink) return false;
    const auto filled = [rows](int column, int row) {
        if (column < 0 || row < 0 || column >= render::kBuiltInColumns ||
            row >= render::kBuiltInRows) {
            return false;
        }
        // The leftmost column is in bit 4: column 0 shifts by 5 - 1 - 0 = 4, column 4 by 0.
        return (rows[row] >> (render::kBuiltInColumns - 1 - column) & 1) != 0;
    };
    // The image covers the glyph's cells and the padding; y runs down from its top.
    width = static_cast<int>(std::ceil(render::kBuiltInColumns * kCell)) + 2 * kPadding;
    height = static_cast<int>(std::ceil(render::kBuiltInRows * kCell)) + 2 * kPadding;
    image.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pixel's centre in font pixels.
            const float px = (static_cast<float>(x - kPadding) + 0.5f) / kCell;
            const float py = (static_cast<float>(y - kPadding) + 0.5f) / kCell;
            const bool inside =
                filled(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
            // The distance to the nearest cell of the other kind: the outline between them.
            float nearest = 1e9f;
            // The search goes one cell beyond the grid on each side. `filled` reports those cells
            // as empty, so ink at the edge of the grid finds its outline there.
            for (int row = -1; row <= render::kBuiltInRows; ++row) {
                for (int column = -1; column <= render::kBuiltInColumns; ++column) {
                    if (filled(column, row) == inside) continue;
                    // The distance from the point to the cell's square, zero within its span. For
                    // px = 2.3, column 4 is 4 - 2.3 = 1.7 away, column 1 is 2.3 - 2 = 0.3 away and
                    // column 2 is 0 away.
                    const float dx = std::max({static_cast<float>(column) - px, 0.0f,
                                               px - static_cast<float>(column + 1)});
                    const float dy = std::max(
                        {static_cast<float>(row) - py, 0.0f, py - static_cast<float>(row + 1)});
                    nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
                }
            }
            const float distance = (inside ? nearest : -nearest) * kCell;  // atlas pixels
            // The outline lies at 128, ink above it and background below, the same encoding
            // DistanceImage asks stb_truetype for. The clamp keeps far pixels within a byte.
            const float value = std::clamp(128.0f + kDistanceScale * distance, 0.0f, 255.0f);
            image[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(value);
        }
    }
    g.topLeft = {-static_cast<float>(kPadding),
                 render::kBuiltInAboveBaseline * kCell + static_cast<float>(kPadding)};
    return true;
}

// Returns false for a glyph with nothing to draw, with `g.advance` already set so the text still
// leaves room for it. On success the image is one byte per pixel, top row first.
bool FontAtlas::DistanceImage(std::uint32_t codepoint, Glyph& g, std::vector<std::uint8_t>& image,
                              int& width, int& height) {
    if (builtIn_) return BuiltInImage(codepoint, g, image, width, height);
    const int glyph = GlyphIndex(codepoint);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info_.get(), glyph, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale_;
    // The image's size is known from the glyph's box before anything is drawn: a damaged box
    // would otherwise ask for gigapixels.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info_.get(), glyph, scale_, scale_, &x0, &y0, &x1, &y1);
    if (x0 == x1 || y0 == y1) return false;
    // The size the image will have with its padding, in 64 bits so that extreme corners cannot
    // overflow the subtraction.
    const std::int64_t w = std::int64_t{x1} - x0 + 2 * kPadding;
    const std::int64_t h = std::int64_t{y1} - y0 + 2 * kPadding;
    if (w <= 0 || h <= 0 || w > kMaxGlyphImage || h > kMaxGlyphImage) return false;
    stbtt_vertex* outline = nullptr;
    // The outline is fetched just to count its points. Making the distance field compares pixels
    // with the outline's segments, so pixels times points estimates the work: 60 x 70 pixels and
    // 50 points make 210,000.
    const int points = stbtt_GetGlyphShape(info_.get(), glyph, &outline);
    stbtt_FreeShape(info_.get(), outline);
    if (w * h * points > kMaxBakeWork) {
        if (!warnedComplex_) {
            Log::Error("render", "The font has glyphs too detailed to draw; they draw as blanks");
        }
        warnedComplex_ = true;
        return false;
    }
    int xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(info_.get(), scale_, glyph, kPadding, 128,
                                           kDistanceScale, &width, &height, &xoff, &yoff);
    if (!sdf) return false;
    image.assign(sdf, sdf + static_cast<std::ptrdiff_t>(width) * height);
    stbtt_FreeSDF(sdf, nullptr);
    // stb_truetype measures y downwards from the baseline, glyphs here upwards, hence the sign: a
    // yoff of -40 puts the image's top 40 atlas pixels above the baseline.
    g.topLeft = {static_cast<float>(xoff), static_cast<float>(-yoff)};
    return true;
}

// Packs images left to right on shelves, each as high as its tallest glyph, and starts a new shelf
// below when a row runs out. One pixel is left free after each image and between shelves, which
// keeps texture filtering from mixing neighbours. A glyph 40 wide placed at x = 1 puts the next
// one at x = 42.
FontAtlas::Glyph FontAtlas::Bake(std::uint32_t codepoint) {
    Glyph g;
    std::vector<std::uint8_t> image;
    int w = 0, h = 0;
    if (!DistanceImage(codepoint, g, image, w, h)) return g;  // a blank: nothing to draw
    if (shelfX_ + w + 1 > kAtlasSize) {
        shelfX_ = 1;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    // full_ only limits the message to one; a later, shorter glyph may still fit on the current
    // shelf. The glyph returned here keeps its size of zero, which LayoutText takes as "no quad",
    // and its advance.
    if (shelfY_ + h + 1 > kAtlasSize || w + 2 > kAtlasSize) {
        if (!full_) Log::Error("render", "The font atlas is full; new glyphs draw as blanks");
        full_ = true;
        g.topLeft = glm::vec2(0.0f);
        return g;
    }
    for (int row = 0; row < h; ++row) {
        std::copy_n(
            image.begin() + static_cast<std::ptrdiff_t>(row) * w, w,
            pixels_.begin() + static_cast<std::ptrdiff_t>((shelfY_ + row) * kAtlasSize + shelfX_));
    }
    g.size = {static_cast<float>(w), static_cast<float>(h)};
    const float inv = 1.0f / static_cast<float>(kAtlasSize);
    g.uvMin = glm::vec2(static_cast<float>(shelfX_), static_cast<float>(shelfY_)) * inv;
    g.uvMax = glm::vec2(static_cast<float>(shelfX_ + w), static_cast<float>(shelfY_ + h)) * inv;
    // Equal top and bottom mean that no rows have changed. Otherwise the range grows to cover
    // both: rows 1 to 51 and then 52 to 90 become 1 to 90, the end not included.
    if (dirtyTop_ == dirtyBottom_) {
        dirtyTop_ = shelfY_;
        dirtyBottom_ = shelfY_ + h;
    } else {
        dirtyTop_ = std::min(dirtyTop_, shelfY_);
        dirtyBottom_ = std::max(dirtyBottom_, shelfY_ + h);
    }
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    return g;
}

float FontAtlas::Kerning(std::uint32_t left, std::uint32_t right) const {
    if (builtIn_) return 0.0f;
    // The pair is one 64-bit key with the left character in the upper half, so "AV" and "VA" are
    // kept apart. The widening has to come before the shift, since a 32-bit value cannot be
    // shifted by 32.
    const std::uint64_t pair = (static_cast<std::uint64_t>(left) << 32) | right;
    auto it = kerning_.find(pair);
    if (it != kerning_.end()) return it->second;
    const float k = static_cast<float>(stbtt_GetGlyphKernAdvance(info_.get(), GlyphIndex(left),
                                                                 GlyphIndex(right))) *
                    scale_;
    kerning_.emplace(pair, k);
    return k;
}

// --- Layout --------------------------------------------------------------------------------

namespace {

// The width of text[begin, end) in atlas pixels.
float LineWidth(FontAtlas& font, std::string_view text, std::size_t begin, std::size_t end) {
    // Adds kerning and advances just as LayoutText does when it places the glyphs. The two have to
    // stay in step, or centred and right-aligned lines would shift. `previous` is 0 before the
    // first character, so no kerning is applied there.
    float width = 0.0f;
    std::uint32_t previous = 0;
    for (std::size_t i = begin; i < end;) {
        const std::uint32_t cp = NextCodepoint(text, i);
        if (previous) width += font.Kerning(previous, cp);
        width += font.GetGlyph(cp).advance;
        previous = cp;
    }
    return width;
}

// Calls `line(begin, end)` for each line of the text: hard breaks at '\n' and, with a width
// limit (in atlas pixels, > 0), soft breaks at the last space that keeps the line inside it
// (the space itself is dropped). A single word wider than the limit makes a line of its own.
template <class F>
void ForEachLine(FontAtlas& font, std::string_view text, float limit, F&& line) {
    auto wordEnd = [&](std::size_t from, std::size_t hard) {
        const std::size_t space = text.find(' ', from);
        return space == std::string_view::npos || space > hard ? hard : space;
    };
    std::size_t start = 0;
    for (;;) {
        std::size_t hard = text.find('\n', start);
        if (hard == std::string_view::npos) hard = text.size();
        // An empty line is reported as well, so blank lines take up height: "a\n" gives two lines,
        // the second one empty.
        if (limit <= 0.0f || start == hard) {
            line(start, hard);
        } else {
            // For "one two three" with room for "one two", the first word ends at 3, the next
            // candidate 7 fits and 13 does not, so the lines are [0, 7) and [8, 13). The first
            // word of a line is taken without measuring, so the loop moves on even when that word
            // is too wide.
            std::size_t begin = start;
            while (begin < hard) {
                std::size_t end = wordEnd(begin, hard);
                while (end < hard) {
                    const std::size_t next = wordEnd(end + 1, hard);
                    if (LineWidth(font, text, begin, next) > limit) break;
                    end = next;
                }
                line(begin, end);
                begin = end < hard ? end + 1 : hard;
            }
        }
        if (hard == text.size()) break;
        start = hard + 1;
    }
}

}  // namespace

// Does not break at '\n'; the text is measured as a single line.
float MeasureLine(FontAtlas& font, std::string_view text, float fontSize) {
    return LineWidth(font, text, 0, text.size()) * fontSize / FontAtlas::kBakeLineHeight;
}

void LayoutText(FontAtlas& font, std::string_view text, const TextStyle& style,
                const ScreenRect& rect, std::vector<GlyphQuad>& out) {
    if (text.empty() || style.fontSize <= 0.0f) return;
    const float k = style.fontSize / FontAtlas::kBakeLineHeight;  // logical px per atlas px
    // The rectangle's width is turned into atlas pixels, the unit of LineWidth: at half the baked
    // size, 270 logical pixels allow 540. A limit of 0 turns wrapping off, also for a rectangle
    // without width.
    const float limit =
        style.wordWrap && rect.max.x > rect.min.x ? (rect.max.x - rect.min.x) / k : 0.0f;
    // The lines are counted in a pass of their own because the height of the block decides where
    // the first one starts. Both passes must use the same limit to find the same breaks.
    int lines = 0;
    ForEachLine(font, text, limit, [&](std::size_t, std::size_t) { ++lines; });

    const float block = static_cast<float>(lines) * style.fontSize;
    float top = rect.max.y;
    // y runs upwards. In a rectangle from 0 to 100, two lines of size 20 make a block of 40, whose
    // top is at 100 for Top, 50 + 20 = 70 for Middle and 40 for Bottom. A block taller than the
    // rectangle runs over its edges.
    switch (style.verticalAlignment) {
        case TextVerticalAlignment::Top:
            top = rect.max.y;
            break;
        case TextVerticalAlignment::Middle:
            top = 0.5f * (rect.min.y + rect.max.y) + 0.5f * block;
            break;
        case TextVerticalAlignment::Bottom:
            top = rect.min.y + block;
            break;
    }
    float baseline = top - font.ascent() * k;
    ForEachLine(font, text, limit, [&](std::size_t begin, std::size_t end) {
        const float width = LineWidth(font, text, begin, end) * k;
        float x = rect.min.x;
        switch (style.alignment) {
            case TextAlignment::Left:
                x = rect.min.x;
                break;
            case TextAlignment::Center:
                x = 0.5f * (rect.min.x + rect.max.x) - 0.5f * width;
                break;
            case TextAlignment::Right:
                x = rect.max.x - width;
                break;
        }
        std::uint32_t previous = 0;
        for (std::size_t i = begin; i < end;) {
            const std::uint32_t cp = NextCodepoint(text, i);
            if (previous) x += font.Kerning(previous, cp) * k;
            const FontAtlas::Glyph& g = font.GetGlyph(cp);
            if (g.size.x > 0.0f) {
                GlyphQuad q;
                // With k = 0.5, a baseline at 100, topLeft.y = 40 and a height of 50, the quad
                // reaches from 95 to 120. The atlas stores its top row first, so uvMin belongs to
                // the quad's upper left corner. Quads are appended; what `out` already holds
                // stays.
                q.min = {x + g.topLeft.x * k, baseline + (g.topLeft.y - g.size.y) * k};
                q.max = {x + (g.topLeft.x + g.size.x) * k, baseline + g.topLeft.y * k};
                q.uvTopLeft = g.uvMin;
                q.uvBottomRight = g.uvMax;
                out.push_back(q);
            }
            x += g.advance * k;
            previous = cp;
        }
        // A line box is kBakeLineHeight atlas pixels high, which at scale k is exactly the font
        // size.
        baseline -= style.fontSize;
    });
}

}  // namespace engine
