#include "engine/ui/font_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Each check below follows a read that stb_truetype (v1.26) makes, in the functions the UI's
// font atlas calls: stbtt_InitFont, stbtt_FindGlyphIndex, stbtt_GetFontVMetrics,
// stbtt_GetGlyphHMetrics, stbtt_GetGlyphBitmapBox, stbtt_GetGlyphShape (through
// stbtt_GetGlyphSDF) and stbtt_GetGlyphKernAdvance. Where stb would assert (a format it does
// not handle), the font is refused too. Every table is held to its own length as the table
// directory gives it, which is stricter than stb (it reads on into whatever follows).

namespace engine {

namespace {

using u64 = std::uint64_t;

std::string Tag(const char* tag) {
    return std::string("'") + tag + "'";
}

// A window of the file: reads at offsets relative to `begin`, within [begin, end).
class Span {
public:
    Span(const unsigned char* data, u64 begin, u64 end) : data_(data), begin_(begin), end_(end) {}
    [[nodiscard]] u64 size() const { return end_ - begin_; }
    [[nodiscard]] bool Has(u64 offset, u64 count) const {
        return offset <= size() && count <= size() - offset;
    }
    [[nodiscard]] std::uint8_t U8(u64 at) const { return data_[begin_ + at]; }
    [[nodiscard]] std::uint16_t U16(u64 at) const {
        return static_cast<std::uint16_t>(data_[begin_ + at] << 8 | data_[begin_ + at + 1]);
    }
    [[nodiscard]] std::int16_t S16(u64 at) const { return static_cast<std::int16_t>(U16(at)); }
    [[nodiscard]] std::uint32_t U32(u64 at) const {
        return static_cast<std::uint32_t>(U16(at)) << 16 | U16(at + 2);
    }
    [[nodiscard]] Span Sub(u64 offset, u64 length) const {
        return Span(data_, begin_ + offset, begin_ + offset + length);
    }
    [[nodiscard]] Span From(u64 offset) const { return Span(data_, begin_ + offset, end_); }

private:
    const unsigned char* data_;
    u64 begin_;
    u64 end_;
};

struct Failure {
    std::string text;
};

[[noreturn]] void Fail(std::string text) {
    throw Failure{std::move(text)};
}

void Need(const Span& s, u64 offset, u64 count, const std::string& what) {
    if (!s.Has(offset, count)) Fail(what);
}

// A glyph's outline as the rasteriser will make it: how many points it allocates (its own,
// or its parts' together) and the box of every coordinate it produces, the origin included
// (straight segments carry a control point of 0, 0).
struct Outline {
    u64 vertices = 0;
    int height = 0;  // composites below it, at most
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    void Add(double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};

class FontChecker {
public:
    explicit FontChecker(std::string_view bytes)
        : bytes_(bytes),
          file_(reinterpret_cast<const unsigned char*>(bytes.data()), 0, bytes.size()) {}

    void Run() {
        if (file_.size() > kMaxFontFileBytes) Fail("the file is too large for a font");
        if (file_.size() < 12) Fail("not a TrueType font");
        const std::uint32_t version = file_.U32(0);
        if (version == 0x4F54544Fu)
            Fail("an OpenType font with CFF outlines; only TrueType outlines are supported");
        if (version == 0x74746366u) Fail("a font collection; give a single font");
        if (version != 0x00010000u && version != 0x74727565u) Fail("not a TrueType font");
        const u64 tables = file_.U16(4);
        Need(file_, 12, 16 * tables, "the table directory runs past the end of the file");
        tables_ = tables;
        // Every table, also those the rasteriser never reads: a file cut short says so.
        for (u64 i = 0; i < tables; ++i) {
            const u64 at = 12 + 16 * i;
            if (!file_.Has(file_.U32(at + 8), file_.U32(at + 12))) {
                std::string tag(bytes_.substr(at, 4));
                for (char& c : tag) {
                    if (c < 0x20 || c > 0x7E) c = '?';  // the message stays printable
                }
                Fail("the '" + tag + "' table runs past the end of the file");
            }
        }

        const Span head = Table("head", true, 54);
        const Span hhea = Table("hhea", true, 36);
        const Span maxp = Table("maxp", true, 6);
        const Span hmtx = Table("hmtx", true, 0);
        const Span loca = Table("loca", true, 0);
        glyf_ = Table("glyf", true, 0);
        const Span cmap = Table("cmap", true, 4);

        glyphs_ = maxp.U16(4);
        if (glyphs_ == 0) Fail("the font has no glyphs");
        locaFormat_ = head.U16(50);
        if (locaFormat_ > 1) Fail("the 'loca' table has an unknown format");
        CheckMetrics(hhea, hmtx);
        CheckLoca(loca);
        CheckCharacterMap(cmap);
        outlines_.assign(glyphs_, Outline{});
        state_.assign(glyphs_, 0);
        for (u64 g = 0; g < glyphs_; ++g) CheckGlyph(g, 0);
        if (HasTable("GPOS")) {
            CheckPositioning(Table("GPOS", true, 0));
        } else if (HasTable("kern")) {
            CheckKerning(Table("kern", true, 0));  // read only when there is no GPOS
        }
    }

private:
    // The first directory entry with this tag (the one the rasteriser finds).
    bool FindTable(const char* tag, u64& offset, u64& length) const {
        for (u64 i = 0; i < tables_; ++i) {
            const u64 at = 12 + 16 * i;
            if (file_.U8(at) == static_cast<unsigned char>(tag[0]) &&
                file_.U8(at + 1) == static_cast<unsigned char>(tag[1]) &&
                file_.U8(at + 2) == static_cast<unsigned char>(tag[2]) &&
                file_.U8(at + 3) == static_cast<unsigned char>(tag[3])) {
                offset = file_.U32(at + 8);
                length = file_.U32(at + 12);
                return true;
            }
        }
        return false;
    }
    bool HasTable(const char* tag) const {
        u64 offset = 0, length = 0;
        return FindTable(tag, offset, length);
    }
    Span Table(const char* tag, bool required, u64 least) const {
        u64 offset = 0, length = 0;
        if (!FindTable(tag, offset, length)) {
            if (required) Fail("the font has no " + Tag(tag) + " table");
            return file_.Sub(0, 0);
        }
        // The rasteriser takes an offset of 0 for a missing table.
        if (offset == 0) Fail("the " + Tag(tag) + " table is at offset 0");
        Need(file_, offset, length, "the " + Tag(tag) + " table runs past the end of the file");
        if (length < least) Fail("the " + Tag(tag) + " table is too short");
        return file_.Sub(offset, length);
    }

    void CheckMetrics(const Span& hhea, const Span& hmtx) {
        const u64 longMetrics = hhea.U16(34);
        if (longMetrics == 0) Fail("the 'hhea' table gives no horizontal metrics");
        const u64 full = std::min(longMetrics, glyphs_);
        Need(hmtx, 0, 4 * full + 2 * (glyphs_ - full),
             "the 'hmtx' table is too short for the glyphs");
    }

    void CheckLoca(const Span& loca) {
        const u64 entry = locaFormat_ == 0 ? 2 : 4;
        Need(loca, 0, entry * (glyphs_ + 1), "the 'loca' table is too short for the glyphs");
        glyphStart_.resize(glyphs_ + 1);
        for (u64 g = 0; g <= glyphs_; ++g) {
            glyphStart_[g] = locaFormat_ == 0 ? u64{loca.U16(2 * g)} * 2 : loca.U32(4 * g);
            if (glyphStart_[g] > glyf_.size()) {
                Fail("glyph " + std::to_string(g) + " starts past the end of the 'glyf' table");
            }
            if (g > 0 && glyphStart_[g] < glyphStart_[g - 1]) {
                Fail("the 'loca' offsets run backwards at glyph " + std::to_string(g - 1));
            }
        }
    }

    // The subtable stb picks: the last Unicode one (platform 0, or Microsoft's 1 and 10).
    void CheckCharacterMap(const Span& cmap) {
        const u64 records = cmap.U16(2);
        Need(cmap, 4, 8 * records, "the 'cmap' table is too short for its records");
        bool found = false;
        u64 chosen = 0;
        for (u64 i = 0; i < records; ++i) {
            const u64 at = 4 + 8 * i;
            const std::uint16_t platform = cmap.U16(at);
            const std::uint16_t encoding = cmap.U16(at + 2);
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
                chosen = cmap.U32(at + 4);
                found = true;
            }
        }
        if (!found) Fail("the font has no Unicode character map");
        // stb takes an offset of 0 as none at all.
        if (chosen == 0) Fail("the character map is at offset 0");
        Need(cmap, chosen, 2, "the character map runs past the end of the 'cmap' table");
        const Span map = cmap.From(chosen);
        const std::string tooShort = "the character map runs past the end of the 'cmap' table";
        switch (map.U16(0)) {
            case 0:
                Need(map, 0, 4, tooShort);
                Need(map, 0, map.U16(2), tooShort);
                break;
            case 6:
                Need(map, 0, 10, tooShort);
                Need(map, 10, 2 * u64{map.U16(8)}, tooShort);
                break;
            case 4:
                CheckSegmentMap(map);
                break;
            case 12:
            case 13:
                Need(map, 0, 16, tooShort);
                Need(map, 16, 12 * u64{map.U32(12)}, tooShort);
                break;
            default:
                Fail("character map format " + std::to_string(map.U16(0)) + " is not supported");
        }
    }

    void CheckSegmentMap(const Span& map) {
        const std::string tooShort = "the character map runs past the end of the 'cmap' table";
        Need(map, 0, 14, tooShort);
        const u64 doubled = map.U16(6);
        const u64 segments = doubled / 2;
        if (segments == 0 || doubled % 2 != 0) Fail("the character map has no segments");
        // stb's binary search trusts the search header: only the standard one keeps it on the
        // segments.
        u64 power = 1;
        int log = 0;
        while (power * 2 <= segments) {
            power *= 2;
            ++log;
        }
        if (map.U16(8) != 2 * power || map.U16(10) != log || map.U16(12) != doubled - 2 * power) {
            Fail("the character map's search header does not match its segments");
        }
        Need(map, 0, 16 + 8 * segments, tooShort);
        const u64 ends = 14, starts = 16 + 2 * segments, ranges = 16 + 6 * segments;
        for (u64 i = 0; i < segments; ++i) {
            const u64 last = map.U16(ends + 2 * i);
            const u64 first = map.U16(starts + 2 * i);
            const u64 rangeOffset = map.U16(ranges + 2 * i);
            if (rangeOffset == 0 || first > last) continue;
            // Glyph ids of this segment's characters, read at the range offset's own place.
            Need(map, ranges + 2 * i + rangeOffset + 2 * (last - first), 2, tooShort);
        }
    }

    // Walks glyph `g`'s outline as stb builds it (depth: how deep inside composites it is).
    const Outline& CheckGlyph(u64 g, int depth) {
        if (state_[g] == 2) return outlines_[g];
        const std::string name = "glyph " + std::to_string(g);
        if (state_[g] == 1) Fail(name + " is made of itself");
        if (depth > kMaxComponentDepth) Fail(name + " is nested too deep in composites");
        state_[g] = 1;
        Outline out;
        const u64 begin = glyphStart_[g], end = glyphStart_[g + 1];
        if (end > begin) {
            const Span glyph = glyf_.Sub(begin, end - begin);
            const std::string overrun = name + "'s outline runs past its end";
            Need(glyph, 0, 10, overrun);
            const int contours = glyph.S16(0);
            if (contours > 0) {
                SimpleGlyph(glyph, static_cast<u64>(contours), name, overrun, out);
            } else if (contours == -1) {
                CompositeGlyph(glyph, name, overrun, depth, out);
            } else if (contours < 0) {
                Fail(name + " has an unknown kind of outline");
            }
        }
        if (out.vertices > static_cast<u64>(kMaxGlyphVertices)) {
            Fail(name + " has more than " + std::to_string(kMaxGlyphVertices) + " outline points");
        }
        // The rasteriser recurses once per level: a chain of composites must stay short.
        if (out.height > kMaxComponentDepth) {
            Fail(name + " is made of composites nested more than " +
                 std::to_string(kMaxComponentDepth) + " deep");
        }
        outlines_[g] = out;
        state_[g] = 2;
        return outlines_[g];
    }

    void SimpleGlyph(const Span& glyph, u64 contours, const std::string& name,
                     const std::string& overrun, Outline& out) {
        Need(glyph, 10, 2 * contours + 2, overrun);
        u64 previous = 0;
        for (u64 c = 0; c < contours; ++c) {
            const u64 last = glyph.U16(10 + 2 * c);
            if (c > 0 && last <= previous) Fail(name + "'s contours do not follow each other");
            previous = last;
        }
        const u64 points = previous + 1;
        if (points + 2 * contours > static_cast<u64>(kMaxGlyphVertices)) {
            Fail(name + " has more than " + std::to_string(kMaxGlyphVertices) + " outline points");
        }
        // A byte of flags can stand for up to 256 points; real outlines hold about one point
        // per byte. This keeps the walk over all glyphs in proportion to the file.
        pointsSeen_ += points;
        if (pointsSeen_ > 16 * glyf_.size() + 65536) {
            Fail("the outlines hold far more points than their bytes");
        }
        const u64 instructions = glyph.U16(10 + 2 * contours);
        u64 at = 10 + 2 * contours + 2 + instructions;
        Need(glyph, at, 0, overrun);
        // The flags, with their repeat counts.
        std::vector<std::uint8_t> flags(points);
        std::uint8_t flag = 0;
        unsigned repeat = 0;
        for (u64 i = 0; i < points; ++i) {
            if (repeat == 0) {
                Need(glyph, at, 1, overrun);
                flag = glyph.U8(at++);
                if (flag & 8) {
                    Need(glyph, at, 1, overrun);
                    repeat = glyph.U8(at++);
                }
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        // The coordinates: x then y, each a byte, a repeat of the last, or two bytes.
        std::vector<std::int16_t> xs(points), ys(points);
        for (int axis = 0; axis < 2; ++axis) {
            const std::uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            std::int32_t v = 0;
            for (u64 i = 0; i < points; ++i) {
                if (flags[i] & shortBit) {
                    Need(glyph, at, 1, overrun);
                    const std::int32_t d = glyph.U8(at++);
                    v += (flags[i] & sameBit) ? d : -d;
                } else if (!(flags[i] & sameBit)) {
                    Need(glyph, at, 2, overrun);
                    v += glyph.S16(at);
                    at += 2;
                }
                (axis == 0 ? xs : ys)[i] = static_cast<std::int16_t>(v);
            }
        }
        // A contour of one point off the curve makes stb look at the point after it.
        u64 first = 0;
        for (u64 c = 0; c < contours; ++c) {
            const u64 last = glyph.U16(10 + 2 * c);
            if (last == first && !(flags[first] & 1))
                Fail(name + " has a contour of one control point");
            first = last + 1;
        }
        for (u64 i = 0; i < points; ++i) out.Add(xs[i], ys[i]);
        out.vertices = points + 2 * contours;
    }

    void CompositeGlyph(const Span& glyph, const std::string& name, const std::string& overrun,
                        int depth, Outline& out) {
        u64 at = 10;
        for (bool more = true; more;) {
            Need(glyph, at, 4, overrun);
            const std::uint16_t flags = glyph.U16(at);
            const u64 part = glyph.U16(at + 2);
            at += 4;
            if (!(flags & 2))
                Fail(name + " places a part by matching points, which is not supported");
            double e = 0, f = 0;
            if (flags & 1) {
                Need(glyph, at, 4, overrun);
                e = glyph.S16(at);
                f = glyph.S16(at + 2);
                at += 4;
            } else {
                Need(glyph, at, 2, overrun);
                e = static_cast<std::int8_t>(glyph.U8(at));
                f = static_cast<std::int8_t>(glyph.U8(at + 1));
                at += 2;
            }
            double m[4] = {1, 0, 0, 1};
            if (flags & 8) {
                Need(glyph, at, 2, overrun);
                m[0] = m[3] = glyph.S16(at) / 16384.0;
                at += 2;
            } else if (flags & 64) {
                Need(glyph, at, 4, overrun);
                m[0] = glyph.S16(at) / 16384.0;
                m[3] = glyph.S16(at + 2) / 16384.0;
                at += 4;
            } else if (flags & 128) {
                Need(glyph, at, 8, overrun);
                for (int k = 0; k < 4; ++k)
                    m[k] = glyph.S16(at + 2 * static_cast<u64>(k)) / 16384.0;
                at += 8;
            }
            more = (flags & 32) != 0;
            if (part >= glyphs_) {
                Fail(name + " is made of glyph " + std::to_string(part) + ", which the font lacks");
            }
            const Outline& piece = CheckGlyph(part, depth + 1);
            if (piece.vertices == 0) continue;  // stb skips parts without points
            // stb scales each point by the lengths of the matrix's columns and stores it in 16
            // bits: the transformed box must fit (with room for the float arithmetic).
            const double sx = std::sqrt(m[0] * m[0] + m[1] * m[1]);
            const double sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
            for (const double x : {piece.minX, piece.maxX}) {
                for (const double y : {piece.minY, piece.maxY}) {
                    const double px = sx * (m[0] * x + m[2] * y + e);
                    const double py = sy * (m[1] * x + m[3] * y + f);
                    if (std::fabs(px) > 32000.0 || std::fabs(py) > 32000.0) {
                        Fail(name + " places a part outside the coordinates a glyph can have");
                    }
                    out.Add(px, py);
                }
            }
            out.vertices += piece.vertices;
            out.height = std::max(out.height, piece.height + 1);
            if (out.vertices > static_cast<u64>(kMaxGlyphVertices)) {
                Fail(name + " has more than " + std::to_string(kMaxGlyphVertices) +
                     " outline points");
            }
        }
    }

    void CheckKerning(const Span& kern) {
        const std::string tooShort = "the 'kern' table is too short";
        Need(kern, 0, 4, tooShort);
        if (kern.U16(2) == 0) return;  // no subtables: never read further
        Need(kern, 0, 10, tooShort);
        if (kern.U16(8) != 1) return;  // not horizontal kerning: ignored
        Need(kern, 0, 12, tooShort);
        Need(kern, 18, 6 * u64{kern.U16(10)}, tooShort);
    }

    // The pair adjustments of the positioning table, as stb reads them for kerning.
    void CheckPositioning(const Span& gpos) {
        const std::string tooShort = "the 'GPOS' table is too short for what it holds";
        Need(gpos, 0, 4, tooShort);
        if (gpos.U16(0) != 1 || gpos.U16(2) != 0) return;  // another version: ignored
        Need(gpos, 0, 10, tooShort);
        const u64 list = gpos.U16(8);
        Need(gpos, list, 2, tooShort);
        const u64 lookups = gpos.U16(list);
        Need(gpos, list + 2, 2 * lookups, tooShort);
        // Every kerning pair looked up walks all pair-adjustment subtables: a font may have
        // only so many (DejaVu has a few dozen). Each distinct one is checked once.
        u64 visits = 0;
        std::vector<u64> checked;
        for (u64 i = 0; i < lookups; ++i) {
            const u64 lookup = list + gpos.U16(list + 2 + 2 * i);
            Need(gpos, lookup, 6, tooShort);
            if (gpos.U16(lookup) != 2) continue;  // only pair adjustments are read
            const u64 subtables = gpos.U16(lookup + 4);
            Need(gpos, lookup + 6, 2 * subtables, tooShort);
            visits += subtables;
            if (visits > kMaxPairSubtables) Fail("the 'GPOS' table has too many pair adjustments");
            for (u64 k = 0; k < subtables; ++k) {
                const u64 table = lookup + gpos.U16(lookup + 6 + 2 * k);
                if (std::find(checked.begin(), checked.end(), table) != checked.end()) continue;
                checked.push_back(table);
                CheckPairAdjustment(gpos, table, tooShort);
            }
        }
    }

    void CheckPairAdjustment(const Span& gpos, u64 table, const std::string& tooShort) {
        Need(gpos, table, 4, tooShort);
        // The coverage table: which coverage indices a first glyph can have.
        const u64 coverage = table + gpos.U16(table + 2);
        Need(gpos, coverage, 2, tooShort);
        bool covers = false;
        u64 highest = 0;
        switch (gpos.U16(coverage)) {
            case 1: {
                Need(gpos, coverage, 4, tooShort);
                const u64 count = gpos.U16(coverage + 2);
                Need(gpos, coverage + 4, 2 * count, tooShort);
                covers = count > 0;
                highest = count > 0 ? count - 1 : 0;
                break;
            }
            case 2: {
                Need(gpos, coverage, 4, tooShort);
                const u64 count = gpos.U16(coverage + 2);
                Need(gpos, coverage + 4, 6 * count, tooShort);
                for (u64 r = 0; r < count; ++r) {
                    const u64 at = coverage + 4 + 6 * r;
                    const u64 first = gpos.U16(at), last = gpos.U16(at + 2);
                    if (first > last) continue;
                    covers = true;
                    highest = std::max(highest, u64{gpos.U16(at + 4)} + (last - first));
                }
                break;
            }
            default:
                return;  // read as covering nothing
        }
        if (!covers) return;
        // A coverage index counts covered glyphs: one past them is a damaged table.
        if (highest >= glyphs_) Fail("the 'GPOS' table covers more glyphs than the font has");
        Need(gpos, table, 8, tooShort);
        // Only adjustments of the first glyph's advance are read.
        if (gpos.U16(table + 4) != 4 || gpos.U16(table + 6) != 0) return;
        const u64 format = gpos.U16(table);
        if (format == 1) {
            Need(gpos, table, 10, tooShort);
            const u64 sets = gpos.U16(table + 8);
            // stb reads the set's offset, and its count, before it compares the index with
            // the number of sets.
            Need(gpos, table + 10, 2 * (highest + 1), tooShort);
            for (u64 ci = 0; ci <= highest; ++ci) {
                const u64 set = table + gpos.U16(table + 10 + 2 * ci);
                Need(gpos, set, 2, tooShort);
                if (ci < sets) Need(gpos, set + 2, 4 * u64{gpos.U16(set)}, tooShort);
            }
        } else if (format == 2) {
            Need(gpos, table, 16, tooShort);
            CheckClassDefinition(gpos, table + gpos.U16(table + 8), tooShort);
            CheckClassDefinition(gpos, table + gpos.U16(table + 10), tooShort);
            const u64 classes1 = gpos.U16(table + 12), classes2 = gpos.U16(table + 14);
            Need(gpos, table + 16, 2 * classes1 * classes2, tooShort);
        }
    }

    void CheckClassDefinition(const Span& gpos, u64 table, const std::string& tooShort) {
        Need(gpos, table, 2, tooShort);
        switch (gpos.U16(table)) {
            case 1:
                Need(gpos, table, 6, tooShort);
                Need(gpos, table + 6, 2 * u64{gpos.U16(table + 4)}, tooShort);
                break;
            case 2:
                Need(gpos, table, 4, tooShort);
                Need(gpos, table + 4, 6 * u64{gpos.U16(table + 2)}, tooShort);
                break;
            default:
                break;  // read as no classes
        }
    }

    static constexpr u64 kMaxPairSubtables = 4096;

    std::string_view bytes_;
    Span file_;
    u64 tables_ = 0;
    u64 pointsSeen_ = 0;
    Span glyf_{nullptr, 0, 0};
    u64 glyphs_ = 0;
    unsigned locaFormat_ = 0;
    std::vector<u64> glyphStart_;
    std::vector<Outline> outlines_;
    std::vector<std::uint8_t> state_;  // per glyph: 0 unseen, 1 being walked, 2 done
};

}  // namespace

Result<void> CheckFontFile(std::string_view bytes) {
    try {
        FontChecker(bytes).Run();
    } catch (const Failure& failure) {
        return Error{failure.text};
    }
    return {};
}

}  // namespace engine
