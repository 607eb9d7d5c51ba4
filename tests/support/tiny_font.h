#pragma once
// A small TrueType font made in code, for tests and the font fuzzer's seeds: a few glyphs
// that between them use every part of the format the UI's rasteriser reads — contours on and
// off the curve, implied on-curve points, repeated flags, byte and word coordinates, a
// composite glyph with offsets, a scale, an x-y scale and a 2 x 2 matrix, a character map
// with direct and indexed segments, and kerning both as a 'kern' table and as 'GPOS' pair
// adjustments of both formats.
//
//   std::string bytes = tests::TinyFont();                      // about a kilobyte
//   std::string old = tests::TinyFont({.gpos = false});         // kerning from 'kern'
//
// Glyphs: 0 .notdef (a hollow box), 1 space (empty), 2 'A' (with a hole), 3 'L', 4 'O' (curves),
// 5 '?', 6 'V', 7 '.', 8 'Ä' (a composite of 'A' and two dots). The character map also covers
// 'M' and 'N' in the L-O segment as missing glyphs. Kerning: A-V -100 ('kern'), A-V -80 and
// L-O -40 ('GPOS'). Units per em 1000, ascent 800, descent 200.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tests {

struct TinyFontOptions {
    bool kern = true;        ///< a 'kern' table
    bool gpos = true;        ///< a 'GPOS' table (the rasteriser then ignores 'kern')
    bool segmentMap = true;  ///< the character map as format 4; else format 12
};

namespace tiny_font {

class Bytes {
public:
    void U8(unsigned v) { data.push_back(static_cast<char>(v & 0xFF)); }
    void U16(unsigned v) {
        U8(v >> 8);
        U8(v);
    }
    void S16(int v) { U16(static_cast<unsigned>(v) & 0xFFFF); }
    void U32(std::uint32_t v) {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    void Tag(const char* t) { data.append(t, 4); }
    void Append(const Bytes& b) { data += b.data; }
    void Pad() {
        while (data.size() % 4) U8(0);
    }
    [[nodiscard]] unsigned size() const { return static_cast<unsigned>(data.size()); }
    void Put16(unsigned at, unsigned v) {
        data[at] = static_cast<char>(v >> 8 & 0xFF);
        data[at + 1] = static_cast<char>(v & 0xFF);
    }
    std::string data;
};

struct Point {
    int x, y;
    bool on;
};

// A simple glyph: contours of points, their flags run-length compressed.
inline std::string SimpleGlyph(const std::vector<std::vector<Point>>& contours) {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
    std::vector<Point> points;
    for (const auto& c : contours) {
        for (const Point& p : c) {
            points.push_back(p);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    Bytes g;
    g.S16(static_cast<int>(contours.size()));
    g.S16(x0);
    g.S16(y0);
    g.S16(x1);
    g.S16(y1);
    int end = -1;
    for (const auto& c : contours) {
        end += static_cast<int>(c.size());
        g.U16(static_cast<unsigned>(end));
    }
    g.U16(0);  // no instructions
    std::vector<unsigned> flags;
    Bytes xs, ys;
    int px = 0, py = 0;
    for (const Point& p : points) {
        unsigned f = p.on ? 1 : 0;
        const int dx = p.x - px, dy = p.y - py;
        if (dx == 0) {
            f |= 16;
        } else if (dx >= -255 && dx <= 255) {
            f |= 2 | (dx > 0 ? 16 : 0);
            xs.U8(static_cast<unsigned>(dx > 0 ? dx : -dx));
        } else {
            xs.S16(dx);
        }
        if (dy == 0) {
            f |= 32;
        } else if (dy >= -255 && dy <= 255) {
            f |= 4 | (dy > 0 ? 32 : 0);
            ys.U8(static_cast<unsigned>(dy > 0 ? dy : -dy));
        } else {
            ys.S16(dy);
        }
        flags.push_back(f);
        px = p.x;
        py = p.y;
    }
    for (std::size_t i = 0; i < flags.size();) {
        std::size_t run = 1;
        while (i + run < flags.size() && flags[i + run] == flags[i] && run < 256) ++run;
        if (run > 1) {
            g.U8(flags[i] | 8);
            g.U8(static_cast<unsigned>(run - 1));
        } else {
            g.U8(flags[i]);
        }
        i += run;
    }
    g.Append(xs);
    g.Append(ys);
    return g.data;
}

inline Bytes Table(const std::string& s) {
    Bytes b;
    b.data = s;
    return b;
}

}  // namespace tiny_font

inline std::string TinyFont(TinyFontOptions options = {}) {
    using namespace tiny_font;
    const std::vector<std::string> glyphs = {
        SimpleGlyph({{{50, 0, true}, {450, 0, true}, {450, 700, true}, {50, 700, true}},
                     {{100, 50, true}, {100, 650, true}, {400, 650, true}, {400, 50, true}}}),
        "",
        SimpleGlyph({{{0, 0, true}, {250, 700, true}, {500, 0, true}},
                     {{170, 200, true}, {250, 450, true}, {330, 200, true}}}),
        SimpleGlyph({{{0, 0, true},
                      {400, 0, true},
                      {400, 100, true},
                      {100, 100, true},
                      {100, 700, true},
                      {0, 700, true}}}),
        SimpleGlyph({{{250, 0, true},
                      {500, 0, false},
                      {500, 350, true},
                      {500, 700, false},
                      {250, 700, true},
                      {0, 700, false},
                      {0, 350, true},
                      {0, 0, false}},
                     {{100, 100, false}, {100, 600, false}, {400, 600, false}, {400, 100, false}}}),
        SimpleGlyph({{{100, 500, true},
                      {250, 700, false},
                      {400, 500, true},
                      {280, 300, true},
                      {280, 200, true},
                      {220, 200, true},
                      {220, 330, true},
                      {330, 500, true},
                      {170, 500, true}},
                     {{220, 0, true}, {280, 0, true}, {280, 80, true}, {220, 80, true}}}),
        SimpleGlyph({{{0, 700, true},
                      {100, 700, true},
                      {250, 150, true},
                      {400, 700, true},
                      {500, 700, true},
                      {300, 0, true},
                      {200, 0, true}}}),
        SimpleGlyph({{{200, 0, true}, {300, 0, true}, {300, 100, true}, {200, 100, true}}}),
        [] {
            // 'Ä': 'A' at word offsets, then two dots at byte offsets, one scaled, one scaled
            // on each axis by a 2 x 2 matrix.
            Bytes g;
            g.S16(-1);
            g.S16(0);
            g.S16(-300);
            g.S16(500);
            g.S16(900);
            g.U16(1 | 2 | 4 | 32);  // words, x-y values, round, more
            g.U16(2);
            g.S16(0);
            g.S16(0);
            g.U16(2 | 8 | 32);  // bytes, x-y values, a scale, more
            g.U16(7);
            g.U8(static_cast<unsigned>(-80) & 0xFF);
            g.U8(100);
            g.S16(0x3000);       // 0.75
            g.U16(2 | 64 | 32);  // bytes, an x and a y scale, more
            g.U16(7);
            g.U8(80);
            g.U8(100);
            g.S16(0x4000);
            g.S16(0x3000);
            g.U16(1 | 2 | 128);  // words, a 2 x 2 matrix, the last
            g.U16(7);
            g.S16(0);
            g.S16(-300);
            g.S16(0x4000);
            g.S16(0);
            g.S16(0x0800);
            g.S16(0x4000);
            return g.data;
        }(),
    };
    const unsigned count = static_cast<unsigned>(glyphs.size());
    const int advances[] = {500, 300, 520, 450, 520, 480, 520, 300, 520};

    std::map<std::string, Bytes> tables;
    Bytes glyf, loca;
    for (const std::string& g : glyphs) {
        loca.U32(glyf.size());
        glyf.data += g;
        glyf.Pad();
    }
    loca.U32(glyf.size());
    tables["glyf"] = glyf;
    tables["loca"] = loca;

    Bytes head;
    head.U32(0x00010000);
    head.U32(0x00010000);
    head.U32(0);
    head.U32(0x5F0F3CF5);
    head.U16(0);
    head.U16(1000);
    for (int i = 0; i < 4; ++i) head.U32(0);  // created, modified
    head.S16(0);
    head.S16(-300);
    head.S16(500);
    head.S16(900);
    head.U16(0);
    head.U16(8);
    head.S16(2);
    head.S16(1);  // long 'loca' offsets
    head.S16(0);
    tables["head"] = head;

    Bytes hhea;
    hhea.U32(0x00010000);
    hhea.S16(800);
    hhea.S16(-200);
    hhea.S16(0);
    hhea.U16(520);
    hhea.S16(0);
    hhea.S16(0);
    hhea.S16(500);
    hhea.S16(1);
    hhea.S16(0);
    hhea.S16(0);
    for (int i = 0; i < 4; ++i) hhea.S16(0);
    hhea.S16(0);
    hhea.U16(count - 2);  // the last two glyphs share the last advance
    tables["hhea"] = hhea;

    Bytes hmtx;
    for (unsigned g = 0; g < count; ++g) {
        if (g < count - 2) hmtx.U16(static_cast<unsigned>(advances[g]));
        hmtx.S16(0);
    }
    tables["hmtx"] = hmtx;

    Bytes maxp;
    maxp.U32(0x00005000);
    maxp.U16(count);
    tables["maxp"] = maxp;

    // Characters: space, '.', '?', 'A', 'L' to 'O' (M and N missing), 'V', 'Ä'.
    Bytes cmap;
    cmap.U16(0);
    cmap.U16(1);
    cmap.U16(3);
    Bytes map;
    if (options.segmentMap) {
        cmap.U16(1);
        cmap.U32(12);
        struct Segment {
            unsigned first, last;
            int delta;
            std::vector<unsigned> ids;  // indexed through the range offset when not empty
        };
        const std::vector<Segment> segments = {
            {32, 32, 1 - 32, {}},    {46, 46, 7 - 46, {}},      {63, 63, 5 - 63, {}},
            {65, 65, 2 - 65, {}},    {76, 79, 0, {3, 0, 0, 4}}, {86, 86, 6 - 86, {}},
            {196, 196, 8 - 196, {}}, {0xFFFF, 0xFFFF, 1, {}},
        };
        const unsigned n = static_cast<unsigned>(segments.size());
        unsigned power = 1, log = 0;
        while (power * 2 <= n) {
            power *= 2;
            ++log;
        }
        map.U16(4);
        map.U16(0);  // length, below
        map.U16(0);
        map.U16(2 * n);
        map.U16(2 * power);
        map.U16(log);
        map.U16(2 * n - 2 * power);
        for (const Segment& s : segments) map.U16(s.last);
        map.U16(0);
        for (const Segment& s : segments) map.U16(s.first);
        for (const Segment& s : segments) map.S16(s.delta);
        std::vector<unsigned> array;
        for (unsigned i = 0; i < n; ++i) {
            if (segments[i].ids.empty()) {
                map.U16(0);
            } else {
                // From this very entry to its first id in the array after the offsets.
                map.U16(2 * (n - i) + 2 * static_cast<unsigned>(array.size()));
                array.insert(array.end(), segments[i].ids.begin(), segments[i].ids.end());
            }
        }
        for (unsigned id : array) map.U16(id);
        map.Put16(2, map.size());
    } else {
        cmap.U16(10);
        cmap.U32(12);
        const std::vector<std::vector<unsigned>> groups = {{32, 32, 1}, {46, 46, 7},  {63, 63, 5},
                                                           {65, 65, 2}, {76, 76, 3},  {79, 79, 4},
                                                           {86, 86, 6}, {196, 196, 8}};
        map.U16(12);
        map.U16(0);
        map.U32(16 + 12 * static_cast<std::uint32_t>(groups.size()));
        map.U32(0);
        map.U32(static_cast<std::uint32_t>(groups.size()));
        for (const auto& g : groups) {
            for (unsigned v : g) map.U32(v);
        }
    }
    cmap.Append(map);
    tables["cmap"] = cmap;

    if (options.kern) {
        Bytes kern;
        kern.U16(0);
        kern.U16(1);
        kern.U16(0);
        kern.U16(14 + 6);
        kern.U16(1);  // horizontal, format 0
        kern.U16(1);
        kern.U16(6);
        kern.U16(0);
        kern.U16(0);
        kern.U16(2);  // 'A'
        kern.U16(6);  // 'V'
        kern.S16(-100);
        tables["kern"] = kern;
    }
    if (options.gpos) {
        // One pair-adjustment lookup with two subtables: A-V by pairs, L-O by classes.
        Bytes pairs;  // format 1, at 0 of its subtable
        pairs.U16(1);
        pairs.U16(12);  // coverage
        pairs.U16(4);
        pairs.U16(0);
        pairs.U16(1);
        pairs.U16(18);  // the pair set
        pairs.U16(1);   // coverage format 1: 'A'
        pairs.U16(1);
        pairs.U16(2);
        pairs.U16(1);  // the pair set: 'V', -80
        pairs.U16(6);
        pairs.S16(-80);
        Bytes classes;  // format 2
        classes.U16(2);
        classes.U16(24);  // coverage
        classes.U16(4);
        classes.U16(0);
        classes.U16(34);  // first glyphs' classes
        classes.U16(42);  // second glyphs' classes
        classes.U16(2);
        classes.U16(2);
        classes.S16(0);
        classes.S16(0);
        classes.S16(0);
        classes.S16(-40);
        classes.U16(2);  // coverage format 2: 'L' to 'L', from index 0
        classes.U16(1);
        classes.U16(3);
        classes.U16(3);
        classes.U16(0);
        classes.U16(1);  // class definition format 1: 'L' is class 1
        classes.U16(3);
        classes.U16(1);
        classes.U16(1);
        classes.U16(2);  // class definition format 2: 'O' is class 1
        classes.U16(1);
        classes.U16(4);
        classes.U16(4);
        classes.U16(1);
        Bytes gpos;
        gpos.U32(0x00010000);
        gpos.U16(0);
        gpos.U16(0);
        gpos.U16(10);  // the lookup list
        gpos.U16(1);
        gpos.U16(4);
        gpos.U16(2);  // the lookup: pair adjustment, two subtables
        gpos.U16(0);
        gpos.U16(2);
        gpos.U16(10);
        gpos.U16(10 + pairs.size());
        gpos.Append(pairs);
        gpos.Append(classes);
        tables["GPOS"] = gpos;
    }

    Bytes out;
    const unsigned n = static_cast<unsigned>(tables.size());
    out.U32(0x00010000);
    out.U16(n);
    unsigned power = 1, log = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log;
    }
    out.U16(16 * power);
    out.U16(log);
    out.U16(16 * n - 16 * power);
    unsigned offset = 12 + 16 * n;
    for (const auto& [tag, table] : tables) {
        out.Tag(tag.c_str());
        out.U32(0);
        out.U32(offset);
        out.U32(table.size());
        offset += (table.size() + 3) / 4 * 4;
    }
    for (auto& [tag, table] : tables) {
        out.Append(table);
        out.Pad();
    }
    return out.data;
}

}  // namespace tests
