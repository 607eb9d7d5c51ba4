// The font check: every offset and count the rasteriser will follow, held to the file's size,
// shown on a small font damaged one way at a time.

#include "engine/ui/font_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tests/support/tiny_font.h"

namespace engine {
namespace {

// Reads and writes the big-endian fields of a font held in a string.
struct Font {
    // A Font starts from a fresh copy, so damage done to one never shows in another.
    std::string bytes = tests::TinyFont();

    // The bytes go through unsigned char because plain char may be signed, and a byte such as 0x9C
    // would then spread ones over the high bits. There is no bounds check: at + 1 must lie inside
    // the string.
    unsigned U16(std::size_t at) const {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) << 8 |
                                     static_cast<unsigned char>(bytes[at + 1]));
    }
    std::uint32_t U32(std::size_t at) const { return U16(at) << 16 | U16(at + 2); }
    // Keeps the low 16 bits of v, high byte first: 40000 is 0x9C40 and is stored as 9C 40.
    void Set16(std::size_t at, unsigned v) {
        bytes[at] = static_cast<char>(v >> 8 & 0xFF);
        bytes[at + 1] = static_cast<char>(v & 0xFF);
    }
    // The high half goes first, so 1u << 20 is stored as 00 10 00 00.
    void Set32(std::size_t at, std::uint32_t v) {
        Set16(at, v >> 16);
        Set16(at + 2, v & 0xFFFF);
    }
    // The directory record of a table, and where the table starts.
    std::size_t Record(const char* tag) const {
        // The table count is at byte 4, and 16-byte records follow the 12-byte header, so the
        // third record starts at 12 + 32 = 44.
        for (std::size_t i = 0; i < U16(4); ++i) {
            if (bytes.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
        }
        // This marks the test as failed but does not stop it, so the caller goes on with offset 0.
        ADD_FAILURE() << "no table " << tag;
        return 0;
    }
    // Within a record the table's offset is at byte 8 and its length at byte 12, which is where
    // the damages below write. The offset is read from the current bytes, so the result follows a
    // changed record.
    std::size_t Table(const char* tag) const { return U32(Record(tag) + 8); }
    // Where glyph g's outline starts (the 'loca' offsets are long ones).
    std::size_t Glyph(unsigned g) const { return Table("glyf") + U32(Table("loca") + 4 * g); }
};

TEST(FontFile, TheTinyFontAndItsVariantsAreUsable) {
    // The variants are the full font, one without 'GPOS', and one with neither kerning table nor
    // the segment map, so a font is not refused for lacking these.
    for (const tests::TinyFontOptions& options :
         {tests::TinyFontOptions{}, tests::TinyFontOptions{.gpos = false},
          tests::TinyFontOptions{.kern = false, .gpos = false, .segmentMap = false}}) {
        // The text after << is evaluated only when the expectation fails, so error() is not asked
        // of a successful result.
        const Result<void> ok = CheckFontFile(tests::TinyFont(options));
        EXPECT_TRUE(ok) << ok.error();
    }
}

TEST(FontFile, EachDamageIsRefusedWithWhatIsWrong) {
    struct Case {
        const char* why;
        std::function<void(Font&)> damage;
        // Compared as a whole string, so rewording a message in the checker means changing it here
        // too.
        std::string error;
    };
    // The expected message also fixes which check answers first: 300 glyphs are too many for
    // 'loca', yet the refusal names 'hmtx'. The two glyph 7 rows write the index of a contour's
    // last point: 40000 breaks the 16384 limit, while 2000 stays under it and fails for want of
    // bytes. In the backwards 'loca' row, entry 3 is set 4 bytes beyond entry 4, so glyph 3 would
    // start after its own end.
    const Case cases[] = {
        {"nothing at all", [](Font& f) { f.bytes.clear(); }, "not a TrueType font"},
        {"text", [](Font& f) { f.bytes = "{\"scenes\": []} and some more text"; },
         "not a TrueType font"},
        {"CFF outlines", [](Font& f) { f.Set32(0, 0x4F54544F); },
         "an OpenType font with CFF outlines; only TrueType outlines are supported"},
        {"a collection", [](Font& f) { f.Set32(0, 0x74746366); },
         "a font collection; give a single font"},
        {"more tables than the directory holds", [](Font& f) { f.Set16(4, 4000); },
         "the table directory runs past the end of the file"},
        {"a table beyond the end", [](Font& f) { f.Set32(f.Record("cmap") + 8, 1u << 30); },
         "the 'cmap' table runs past the end of the file"},
        {"a table longer than the file", [](Font& f) { f.Set32(f.Record("head") + 12, 1u << 20); },
         "the 'head' table runs past the end of the file"},
        {"a table missing", [](Font& f) { f.bytes[f.Record("glyf")] = 'x'; },
         "the font has no 'glyf' table"},
        {"a table at offset 0", [](Font& f) { f.Set32(f.Record("hmtx") + 8, 0); },
         "the 'hmtx' table is at offset 0"},
        {"a table too short for its fields", [](Font& f) { f.Set32(f.Record("hhea") + 12, 30); },
         "the 'hhea' table is too short"},
        {"an unknown 'loca' format", [](Font& f) { f.Set16(f.Table("head") + 50, 2); },
         "the 'loca' table has an unknown format"},
        {"no glyphs", [](Font& f) { f.Set16(f.Table("maxp") + 4, 0); }, "the font has no glyphs"},
        {"more glyphs than 'loca' has", [](Font& f) { f.Set16(f.Table("maxp") + 4, 300); },
         "the 'hmtx' table is too short for the glyphs"},
        {"no horizontal metrics", [](Font& f) { f.Set16(f.Table("hhea") + 34, 0); },
         "the 'hhea' table gives no horizontal metrics"},
        {"'loca' offsets running backwards",
         [](Font& f) { f.Set32(f.Table("loca") + 4 * 3, f.U32(f.Table("loca") + 4 * 4) + 4); },
         "the 'loca' offsets run backwards at glyph 3"},
        {"a glyph past the end of 'glyf'",
         [](Font& f) { f.Set32(f.Table("loca") + 4 * 9, 1u << 20); },
         "glyph 9 starts past the end of the 'glyf' table"},
        {"no Unicode character map", [](Font& f) { f.Set16(f.Table("cmap") + 4, 1); },
         "the font has no Unicode character map"},
        {"character map records past the table", [](Font& f) { f.Set16(f.Table("cmap") + 2, 900); },
         "the 'cmap' table is too short for its records"},
        {"a character map past the table", [](Font& f) { f.Set32(f.Table("cmap") + 8, 1u << 16); },
         "the character map runs past the end of the 'cmap' table"},
        {"a character map format the rasteriser lacks",
         [](Font& f) { f.Set16(f.Table("cmap") + 12, 2); },
         "character map format 2 is not supported"},
        {"a search header that would lead the search astray",
         [](Font& f) { f.Set16(f.Table("cmap") + 12 + 8, 64); },
         "the character map's search header does not match its segments"},
        {"a range offset past the table",
         [](Font& f) {
             // The map follows the 4-byte 'cmap' header and one 8-byte record, hence 12. Its field
             // at byte 6 holds twice the number of segments, so n is half of it.
             const std::size_t map = f.Table("cmap") + 12, n = f.U16(map + 6) / 2;
             // The range offsets come after 16 bytes of fixed fields and three arrays of n
             // two-byte entries; 2 * 4 then picks the fifth segment. With n = 8 that would be 16 +
             // 48 + 8 = 72. The value is a distance in bytes from the entry itself, so 60000 leads
             // far past the table.
             f.Set16(map + 16 + 6 * n + 2 * 4, 60000);  // the L-O segment's
         },
         "the character map runs past the end of the 'cmap' table"},
        {"contours that run backwards", [](Font& f) { f.Set16(f.Glyph(2) + 12, 1); },
         "glyph 2's contours do not follow each other"},
        {"instructions longer than the glyph", [](Font& f) { f.Set16(f.Glyph(3) + 12, 5000); },
         "glyph 3's outline runs past its end"},
        {"more points than a glyph may have", [](Font& f) { f.Set16(f.Glyph(7) + 10, 40000); },
         "glyph 7 has more than 16384 outline points"},
        {"points its bytes cannot hold", [](Font& f) { f.Set16(f.Glyph(7) + 10, 2000); },
         "glyph 7's outline runs past its end"},
        {"an unknown kind of outline", [](Font& f) { f.Set16(f.Glyph(3), 0xFFFE); },
         "glyph 3 has an unknown kind of outline"},
        {"a composite made of itself", [](Font& f) { f.Set16(f.Glyph(8) + 12, 8); },
         "glyph 8 is made of itself"},
        {"a composite made of a glyph the font lacks",
         [](Font& f) { f.Set16(f.Glyph(8) + 12, 99); },
         "glyph 8 is made of glyph 99, which the font lacks"},
        {"a part placed by matching points", [](Font& f) { f.Set16(f.Glyph(8) + 10, 1 | 4 | 32); },
         "glyph 8 places a part by matching points, which is not supported"},
        {"a part moved out of the coordinates a glyph has",
         [](Font& f) { f.Set16(f.Glyph(8) + 14, 32000); },
         "glyph 8 places a part outside the coordinates a glyph can have"},
        {"more parts than the glyph holds",
         [](Font& f) { f.Set16(f.Glyph(8) + 36, 1 | 2 | 32 | 128); },
         "glyph 8's outline runs past its end"},
        {"kerning pairs past the 'kern' table",
         [](Font& f) {
             // The whole font is replaced, so this must come before 'kern' is looked up: the
             // tables need not be where they were.
             f.bytes = tests::TinyFont({.gpos = false});
             // This is the pair count of the first subtable. At 6 bytes a pair, 5000 pairs would
             // need 30000 bytes.
             f.Set16(f.Table("kern") + 10, 5000);
         },
         "the 'kern' table is too short"},
        {"a lookup list past the 'GPOS' table", [](Font& f) { f.Set16(f.Table("GPOS") + 8, 5000); },
         "the 'GPOS' table is too short for what it holds"},
        {"a pair set past the 'GPOS' table",
         [](Font& f) { f.Set16(f.Table("GPOS") + 24 + 10, 5000); },  // the first subtable's
         "the 'GPOS' table is too short for what it holds"},
        {"class records past the 'GPOS' table",
         [](Font& f) { f.Set16(f.Table("GPOS") + 48 + 12, 200); },  // the second subtable's
         "the 'GPOS' table is too short for what it holds"},
        {"coverage of more glyphs than there are",
         [](Font& f) { f.Set16(f.Table("GPOS") + 48 + 24 + 8, 300); },
         "the 'GPOS' table covers more glyphs than the font has"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Font font;
        c.damage(font);
        const Result<void> checked = CheckFontFile(font.bytes);
        // If the checker accepts a damaged font, "usable" stands in for the message. It matches no
        // expected error, so the row fails with a readable difference, and error() is not called
        // on a success.
        EXPECT_EQ(checked ? std::string("usable") : checked.error(), c.error);
    }
}

// The directory keeps the full font's offsets and lengths, so a cut leaves it pointing past the
// new end. Only the refusal is checked, as the message depends on where the cut falls.
TEST(FontFile, EveryTruncationIsRefused) {
    const std::string font = tests::TinyFont();
    // For a font of 1000 bytes the lengths 0 to 996 are tried. Adding 4 to n, rather than taking 4
    // from the size, keeps the unsigned arithmetic from wrapping on a very short font.
    for (std::size_t n = 0; n + 4 <= font.size(); ++n) {  // the last table's padding may go
        SCOPED_TRACE(n);
        EXPECT_FALSE(CheckFontFile(font.substr(0, n)));
    }
}

}  // namespace
}  // namespace engine
