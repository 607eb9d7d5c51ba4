// Text layout with the shipped UI font: alignment in the rectangle, line spacing, word wrap,
// code points the font lacks, and what is not a font at all.

#include "engine/render/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tiny_font.h"

#ifndef DOGRUN_CONTENT_DIR
#error "DOGRUN_CONTENT_DIR names the shipped content folder"
#endif

namespace engine {
namespace {

constexpr float kFontSize = 100.0f;

// The tests of this suite share one atlas, so the font file is read and parsed once, and glyphs
// one test asks for stay in the atlas for the next.
class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(std::string(DOGRUN_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf",
                         std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        auto font = FontAtlas::FromBytes(bytes.str());
        ASSERT_TRUE(font) << font.error();
        // The atlas is taken from its owner, or it would be destroyed at the end of this function,
        // before the first test runs.
        font_ = font.value().release();
    }

    /// The inked box of the laid-out glyphs: their quads less the distance-field margin.
    static ScreenRect Ink(const std::vector<GlyphQuad>& quads, float fontSize = kFontSize) {
        // The padding is counted in baked pixels, so it scales with the font size as the glyph
        // does: at twice the bake height the margin is twice kPadding.
        const float margin = FontAtlas::kPadding * fontSize / FontAtlas::kBakeLineHeight;
        // The box starts inside out, so the first quad sets both corners. With no quads it stays
        // that way, with min above max.
        ScreenRect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const GlyphQuad& q : quads) {
            r.min = glm::min(r.min, q.min + margin);
            r.max = glm::max(r.max, q.max - margin);
        }
        return r;
    }

    // Starts from an empty list, so the quads returned belong to this text alone. The last field
    // of the style is word wrap.
    std::vector<GlyphQuad> Lay(std::string_view text, TextStyle style, ScreenRect rect) {
        std::vector<GlyphQuad> out;
        LayoutText(*font_, text, style, rect, out);
        return out;
    }

    static inline FontAtlas* font_ = nullptr;
};

TEST_F(FontTest, LinesSitWhereTheirAlignmentsPutThem) {
    // The y axis points up: the top edge is 800 and the bottom edge 200, with the centre at (500,
    // 500).
    const ScreenRect rect{{100.0f, 200.0f}, {900.0f, 800.0f}};
    struct Case {
        const char* why;
        TextAlignment h;
        TextVerticalAlignment v;
    };
    const Case cases[] = {
        {"top left", TextAlignment::Left, TextVerticalAlignment::Top},
        {"middle centre", TextAlignment::Center, TextVerticalAlignment::Middle},
        {"bottom right", TextAlignment::Right, TextVerticalAlignment::Bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ScreenRect ink = Ink(Lay("Dog", {kFontSize, c.h, c.v, false}, rect));
        // Side bearings and the line box's room above and below the letters keep the ink a
        // little inside the edge it is aligned to.
        const float slack = 0.25f * kFontSize;
        // Each edge takes two checks, one for the distance and one for the side. For left, the ink
        // must start between 100 and 125, and 99 fails although it is near.
        switch (c.h) {
            case TextAlignment::Left:
                EXPECT_NEAR(ink.min.x, rect.min.x, slack);
                EXPECT_GE(ink.min.x, rect.min.x);
                break;
            case TextAlignment::Center:
                // The bearings on the two sides nearly cancel out, so the centre gets a far
                // tighter limit than the edges do.
                EXPECT_NEAR(ink.center().x, rect.center().x, 3.0f);
                break;
            case TextAlignment::Right:
                EXPECT_NEAR(ink.max.x, rect.max.x, slack);
                EXPECT_LE(ink.max.x, rect.max.x);
                break;
        }
        switch (c.v) {
            case TextVerticalAlignment::Top:
                EXPECT_NEAR(ink.max.y, rect.max.y, slack);
                EXPECT_LE(ink.max.y, rect.max.y);
                break;
            case TextVerticalAlignment::Middle:
                // The line box is what gets centred, and the letters need not fill it evenly, so
                // the ink may be off by 10 units.
                EXPECT_NEAR(ink.center().y, rect.center().y, 0.1f * kFontSize);
                break;
            case TextVerticalAlignment::Bottom:
                EXPECT_NEAR(ink.min.y, rect.min.y, slack);
                EXPECT_GE(ink.min.y, rect.min.y);
                break;
        }
    }
}

TEST_F(FontTest, LinesAreOneFontSizeApart) {
    const std::vector<GlyphQuad> quads =
        Lay("A\nA\n\nA", {kFontSize, TextAlignment::Left, TextVerticalAlignment::Top, false},
            {{0.0f, 0.0f}, {1000.0f, 1000.0f}});
    // Line breaks give no quads, so the three letters are quads 0, 1 and 2 whatever the blank line
    // does.
    ASSERT_EQ(quads.size(), 3u);
    // The same letter on each line makes the quads alike, so their tops can be compared without
    // taking off the margin.
    EXPECT_FLOAT_EQ(quads[0].max.y - quads[1].max.y, kFontSize);
    EXPECT_FLOAT_EQ(quads[1].max.y - quads[2].max.y, 2.0f * kFontSize) << "an empty line counts";
    EXPECT_FLOAT_EQ(quads[0].min.x, quads[1].min.x);
}

TEST_F(FontTest, WordWrapBreaksAtSpacesToFitTheWidth) {
    const TextStyle wrap{kFontSize, TextAlignment::Left, TextVerticalAlignment::Top, true};
    // The width comes from the font itself, so "Hold and" fits with 10 units to spare. The next
    // check makes sure that the remaining words need a second break.
    const float width = MeasureLine(*font_, "Hold and", kFontSize) + 10.0f;
    ASSERT_GT(MeasureLine(*font_, "drag to steer", kFontSize), width);
    const ScreenRect rect{{0.0f, 0.0f}, {width, 1000.0f}};
    const std::vector<GlyphQuad> quads = Lay("Hold and drag to steer", wrap, rect);
    std::vector<int> glyphsPerLine;
    // Within a line the quads move right, so a step to the left means a new line. The huge start
    // value makes the first quad open a line, which back() relies on.
    float previousX = 1e9f;
    for (const GlyphQuad& q : quads) {
        if (q.min.x < previousX) glyphsPerLine.push_back(0);
        ++glyphsPerLine.back();
        previousX = q.min.x;
        EXPECT_LE(q.max.x - FontAtlas::kPadding * kFontSize / FontAtlas::kBakeLineHeight,
                  rect.max.x);
    }
    // Spaces have no quads, so the counts are 4 + 3, 4 + 2 and 5 letters.
    EXPECT_EQ(glyphsPerLine, (std::vector<int>{7, 6, 5}))
        << "\"Hold and\" / \"drag to\" / \"steer\"";

    // A word wider than the rectangle keeps to one line.
    const std::vector<GlyphQuad> word = Lay("Dachshund", wrap, {{0.0f, 0.0f}, {50.0f, 1000.0f}});
    EXPECT_EQ(word.size(), 9u);
    // Tops vary with the height of the letters, but by less than a line. A letter moved to a
    // second line would drop by a whole font size.
    EXPECT_TRUE(std::all_of(word.begin(), word.end(), [&](const GlyphQuad& q) {
        return q.max.y > word[0].max.y - kFontSize;
    }));
}

TEST_F(FontTest, CodePointsTheFontLacksDrawAsAQuestionMark) {
    const TextStyle style{kFontSize, TextAlignment::Left, TextVerticalAlignment::Top, false};
    const ScreenRect rect{{0.0f, 0.0f}, {1000.0f, 1000.0f}};
    const std::vector<GlyphQuad> question = Lay("?", style, rect);
    ASSERT_EQ(question.size(), 1u);
    for (const char* text :
         {"\xE4\xB8\xAD" /* U+4E2D */, "\xFF" /* not UTF-8 */, "\xE4\xB8" /* cut short */}) {
        SCOPED_TRACE(text);
        const std::vector<GlyphQuad> quads = Lay(text, style, rect);
        // A sequence gives one mark, not one for each byte: the three bytes of U+4E2D and the two
        // of the cut one both count once.
        ASSERT_EQ(quads.size(), 1u);
        // The same place in the atlas means the same image, and the equal corner below shows that
        // the substitute also takes the question mark's position.
        EXPECT_EQ(quads[0].uvTopLeft, question[0].uvTopLeft);
        EXPECT_EQ(quads[0].min, question[0].min);
    }
    EXPECT_TRUE(Lay(" ", style, rect).empty()) << "a space inks nothing";
    EXPECT_TRUE(Lay("", style, rect).empty());
}

TEST(FontAtlasTest, RefusesBytesThatAreNoFont) {
    struct Case {
        std::string bytes;
        const char* error;
    };
    // The last row gets past the signature check. Its header announces one table, whose 16-byte
    // record would end at byte 28, but the data stops at 12. The explicit length keeps the zero
    // bytes, which would otherwise end the string.
    const Case cases[] = {
        {"", "not a TrueType font"},
        {"hello", "not a TrueType font"},
        {"{\"scenes\": []}", "not a TrueType font"},
        {std::string("true\x00\x01\x00\x00\x00\x00\x00\x00", 12),
         "the table directory runs past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto font = FontAtlas::FromBytes(c.bytes);
        ASSERT_FALSE(font);
        EXPECT_EQ(font.error(), c.error);
    }
}

// Bakes what a label could ask of a font: every ASCII glyph, some beyond, kerning pairs.
void UseEverything(FontAtlas& font) {
    for (std::uint32_t cp = 0; cp < 128; ++cp) (void)font.GetGlyph(cp);
    // The list goes on past U+10FFFF, the last code point, up to the largest 32-bit value, since a
    // lookup must cope with any number.
    for (std::uint32_t cp : {0xC4u, 0x25C0u, 0xFFFFu, 0x10FFFFu, 0x110000u, 0xFFFFFFFFu}) {
        (void)font.GetGlyph(cp);
    }
    for (std::uint32_t a = 'A'; a <= 'Z'; ++a) {
        for (std::uint32_t b = 'A'; b <= 'Z'; ++b) (void)font.Kerning(a, b);
    }
    std::vector<GlyphQuad> quads;
    // Goes through the layout as a label would, with a line break, a pair that is often kerned and
    // a two-byte character.
    LayoutText(font, "Level 12\nAVATAR \xC3\x84!", {}, {{0, 0}, {1000, 400}}, quads);
}

// A damaged font used to crash the first frame that drew it. Whatever the damage, a font is
// now refused, or it is safe to draw in full (the sanitizer build watches every read).
TEST(FontAtlasTest, DamagedAndTruncatedFontsAreRefusedOrSafe) {
    std::ifstream in(std::string(DOGRUN_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf",
                     std::ios::binary);
    std::ostringstream shipped;
    shipped << in.rdbuf();
    const std::string fonts[] = {tests::TinyFont(), tests::TinyFont({.gpos = false}),
                                 shipped.str()};
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 rng(16);
    int refused = 0, usable = 0;
    for (const std::string& font : fonts) {
        // Takes about 97 cuts whatever the size: a font of 9700 bytes is cut every 100. Below 97
        // bytes the division gives 0, and without the minimum of 1 the loop would never advance.
        const std::size_t step = std::max<std::size_t>(1, font.size() / 97);
        for (std::size_t n = 0; n < font.size(); n += step) {
            SCOPED_TRACE("cut at " + std::to_string(n));
            EXPECT_FALSE(FontAtlas::FromBytes(font.substr(0, n))) << "a font cut short";
        }
        for (int k = 0; k < 60; ++k) {
            std::string damaged = font;
            // Between 1 and 16 writes at random places. Two may hit the same byte, or write the
            // value already there.
            const int bytes = 1 + static_cast<int>(rng() % 16);
            for (int i = 0; i < bytes; ++i)
                damaged[rng() % damaged.size()] = static_cast<char>(rng());
            auto atlas = FontAtlas::FromBytes(damaged);
            if (!atlas) {
                ++refused;
                continue;
            }
            ++usable;
            // Parsing alone proves little, as glyphs and kerning are read on demand, so an
            // accepted font is used in full.
            UseEverything(*atlas.value());
        }
    }
    // The counts run over all three fonts. If either stayed at 0, the damage would have tested
    // just one of the two outcomes.
    EXPECT_GT(refused, 0);
    EXPECT_GT(usable, 0) << "damage that the rasteriser never reads leaves a usable font";
}

TEST(FontAtlasTest, TheBuiltInFontDrawsPrintableAscii) {
    auto font = FontAtlas::BuiltIn();
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->builtIn());
    // This reference is read again after further lookups, so the atlas must not move its glyphs
    // when it is asked for others.
    const FontAtlas::Glyph& a = font->GetGlyph('A');
    EXPECT_GT(a.size.x, 0.0f) << "a glyph with ink has an image";
    EXPECT_EQ(font->GetGlyph(' ').size, glm::vec2(0.0f)) << "a space has none";
    EXPECT_EQ(font->GetGlyph(' ').advance, a.advance) << "every glyph is as wide";
    EXPECT_EQ(font->GetGlyph(0xC4).uvMin, font->GetGlyph('?').uvMin) << "the rest draws as '?'";
    EXPECT_EQ(font->Kerning('A', 'V'), 0.0f);
    // The image: inside the glyph's ink above the outline's value, far outside below it.
    const auto pixel = [&](const FontAtlas::Glyph& g, float u, float v) {
        // uvMin is a fraction of the whole atlas and size is in atlas pixels, so u and v run from
        // 0 to 1 across the glyph's own image, padding included.
        const int x = static_cast<int>(g.uvMin.x * FontAtlas::kAtlasSize + u * g.size.x);
        const int y = static_cast<int>(g.uvMin.y * FontAtlas::kAtlasSize + v * g.size.y);
        // The atlas has one byte per pixel, stored row after row.
        return font->pixels()[static_cast<std::size_t>(y * FontAtlas::kAtlasSize + x)];
    };
    const FontAtlas::Glyph& bar = font->GetGlyph('|');
    EXPECT_GT(pixel(bar, 0.5f, 0.4f), 128) << "the middle of '|'";
    EXPECT_LT(pixel(bar, 0.1f, 0.4f), 128) << "beside it";
    EXPECT_EQ(pixel(bar, 0.02f, 0.02f), 0) << "the padding's corner";
    std::vector<GlyphQuad> quads;
    LayoutText(*font, "Level 3", {}, {{0, 0}, {1000, 200}}, quads);
    EXPECT_EQ(quads.size(), 6u) << "a quad per letter with ink";
    UseEverything(*font);
}

}  // namespace
}  // namespace engine
