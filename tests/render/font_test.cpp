// Text layout with the shipped UI font: alignment in the rectangle, line spacing, word wrap,
// code points the font lacks, and what is not a font at all.

#include "engine/render/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#ifndef DOGRUN_CONTENT_DIR
#error "DOGRUN_CONTENT_DIR names the shipped content folder"
#endif

namespace engine {
namespace {

constexpr float kFontSize = 100.0f;

class FontTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the font is read and baked a single time
    // and the tests share the atlas.
    static void SetUpTestSuite() {
        std::ifstream in(std::string(DOGRUN_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        auto font = FontAtlas::FromBytes(bytes.str());
        ASSERT_TRUE(font) << font.error();
        font_ = font.value().release();
    }

    /// The inked box of the laid-out glyphs: their quads less the distance-field margin.
    static ScreenRect Ink(const std::vector<GlyphQuad>& quads, float fontSize = kFontSize) {
        // The padding is measured at the bake size, so it is scaled by the ratio of the font size
        // to the baked line height before it is taken off a quad.
        const float margin = FontAtlas::kPadding * fontSize / FontAtlas::kBakeLineHeight;
        // Starts inside out, so the first quad sets both corners. With no quads the box stays
        // inverted.
        ScreenRect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const GlyphQuad& q : quads) {
            r.min = glm::min(r.min, q.min + margin);
            r.max = glm::max(r.max, q.max - margin);
        }
        return r;
    }

    std::vector<GlyphQuad> Lay(std::string_view text, TextStyle style, ScreenRect rect) {
        std::vector<GlyphQuad> out;
        LayoutText(*font_, text, style, rect, out);
        return out;
    }

    static inline FontAtlas* font_ = nullptr;
};

TEST_F(FontTest, LinesSitWhereTheirAlignmentsPutThem) {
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
        // Two checks work together: one keeps the ink within 25 units of its edge, the other keeps
        // it from crossing that edge. For Left, with the edge at 100, the ink must start between
        // 100 and 125.
        switch (c.h) {
            case TextAlignment::Left: EXPECT_NEAR(ink.min.x, rect.min.x, slack); EXPECT_GE(ink.min.x, rect.min.x); break;
            case TextAlignment::Center: EXPECT_NEAR(ink.center().x, rect.center().x, 3.0f); break;
            case TextAlignment::Right: EXPECT_NEAR(ink.max.x, rect.max.x, slack); EXPECT_LE(ink.max.x, rect.max.x); break;
        }
        switch (c.v) {
            // Y grows upwards here, so the top edge is max.y: the ink must end between 775 and
            // 800.
            case TextVerticalAlignment::Top: EXPECT_NEAR(ink.max.y, rect.max.y, slack); EXPECT_LE(ink.max.y, rect.max.y); break;
            case TextVerticalAlignment::Middle: EXPECT_NEAR(ink.center().y, rect.center().y, 0.1f * kFontSize); break;
            case TextVerticalAlignment::Bottom: EXPECT_NEAR(ink.min.y, rect.min.y, slack); EXPECT_GE(ink.min.y, rect.min.y); break;
        }
    }
}

TEST_F(FontTest, LinesAreOneFontSizeApart) {
    const std::vector<GlyphQuad> quads =
        Lay("A\nA\n\nA", {kFontSize, TextAlignment::Left, TextVerticalAlignment::Top, false},
            {{0.0f, 0.0f}, {1000.0f, 1000.0f}});
    // Newlines and the empty line produce no quads, so only the three letters remain.
    ASSERT_EQ(quads.size(), 3u);
    // The same letter on each line makes the tops comparable: the first two lie 100 apart, and the
    // empty line between the second and third makes that gap 200.
    EXPECT_FLOAT_EQ(quads[0].max.y - quads[1].max.y, kFontSize);
    EXPECT_FLOAT_EQ(quads[1].max.y - quads[2].max.y, 2.0f * kFontSize) << "an empty line counts";
    EXPECT_FLOAT_EQ(quads[0].min.x, quads[1].min.x);
}

TEST_F(FontTest, WordWrapBreaksAtSpacesToFitTheWidth) {
    const TextStyle wrap{kFontSize, TextAlignment::Left, TextVerticalAlignment::Top, true};
    // Just wide enough for the first two words with 10 units to spare. The next line checks that
    // the remaining three words do not fit together, so a second break is needed.
    const float width = MeasureLine(*font_, "Hold and", kFontSize) + 10.0f;
    ASSERT_GT(MeasureLine(*font_, "drag to steer", kFontSize), width);
    const ScreenRect rect{{0.0f, 0.0f}, {width, 1000.0f}};
    const std::vector<GlyphQuad> quads = Lay("Hold and drag to steer", wrap, rect);
    std::vector<int> glyphsPerLine;
    float previousX = 1e9f;
    for (const GlyphQuad& q : quads) {
        // Within a line x only grows, so a step back to the left marks a new line. The huge
        // starting value makes the first glyph open line one, which back() relies on.
        if (q.min.x < previousX) glyphsPerLine.push_back(0);
        ++glyphsPerLine.back();
        previousX = q.min.x;
        EXPECT_LE(q.max.x - FontAtlas::kPadding * kFontSize / FontAtlas::kBakeLineHeight, rect.max.x);
    }
    // Spaces give no quads, so these are letter counts: 4 + 3, 4 + 2 and 5.
    EXPECT_EQ(glyphsPerLine, (std::vector<int>{7, 6, 5})) << "\"Hold and\" / \"drag to\" / \"steer\"";

    // A word wider than the rectangle keeps to one line.
    const std::vector<GlyphQuad> word = Lay("Dachshund", wrap, {{0.0f, 0.0f}, {50.0f, 1000.0f}});
    EXPECT_EQ(word.size(), 9u);
    // Letters differ in height, so their tops are not compared for equality; they only have to lie
    // less than one line spacing below the first.
    EXPECT_TRUE(std::all_of(word.begin(), word.end(), [&](const GlyphQuad& q) {
        return q.max.y > word[0].max.y - kFontSize;
    }));
}

TEST_F(FontTest, CodePointsTheFontLacksDrawAsAQuestionMark) {
    const TextStyle style{kFontSize, TextAlignment::Left, TextVerticalAlignment::Top, false};
    const ScreenRect rect{{0.0f, 0.0f}, {1000.0f, 1000.0f}};
    const std::vector<GlyphQuad> question = Lay("?", style, rect);
    ASSERT_EQ(question.size(), 1u);
    for (const char* text : {"\xE4\xB8\xAD" /* U+4E2D */, "\xFF" /* not UTF-8 */, "\xE4\xB8" /* cut short */}) {
        SCOPED_TRACE(text);
        const std::vector<GlyphQuad> quads = Lay(text, style, rect);
        // A single mark for each input: the two bytes of the cut-short sequence must not turn into
        // two.
        ASSERT_EQ(quads.size(), 1u);
        // Same place in the atlas and same position on screen, so it is the question mark's own
        // glyph.
        EXPECT_EQ(quads[0].uvTopLeft, question[0].uvTopLeft);
        EXPECT_EQ(quads[0].min, question[0].min);
    }
    EXPECT_TRUE(Lay(" ", style, rect).empty()) << "a space inks nothing";
    EXPECT_TRUE(Lay("", style, rect).empty());
}

TEST(FontAtlasTest, RefusesBytesThatAreNoFont) {
    for (const char* bytes : {"", "hello", "{\"scenes\": []}", "true\x00\x01\x00\x00\x00\x00\x00\x00"}) {
        SCOPED_TRACE(bytes);
        auto font = FontAtlas::FromBytes(bytes);
        ASSERT_FALSE(font);
        // The refusal comes back as an error value with this exact text, for empty input as well.
        EXPECT_EQ(font.error(), "not a TrueType font");
    }
}

}  // namespace
}  // namespace engine
