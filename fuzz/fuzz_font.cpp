// The UI's font loader on arbitrary bytes: FontAtlas::FromBytes, then what a label can ask of
// the font — glyphs baked (of the seeds' characters and of code points taken from the input),
// kerning pairs, a laid-out text. A font is either refused (with the reason CheckFontFile gives) or safe to
// draw in full: the sanitizers watch every read the rasteriser makes.
//
// The seeds (fuzz/corpus/fuzz_font) are the small font of tests/support/tiny_font.h in its
// variants; DOGRUN_FUZZ_WRITE_SEEDS=DIR ./fuzz_font writes them again into DIR.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/ui/font_file.h"
#include "tests/support/tiny_font.h"

namespace {

void WriteSeeds(const std::string& folder) {
    const std::pair<const char*, tests::TinyFontOptions> seeds[] = {
        {"tiny_gpos_and_kern", {}},
        {"tiny_kern_only", {.gpos = false}},
        {"tiny_plain_groups", {.kern = false, .gpos = false, .segmentMap = false}},
    };
    for (const auto& [name, options] : seeds) {
        const std::string bytes = tests::TinyFont(options);
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("DOGRUN_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    engine::Log::SetConsoleEnabled(std::getenv("DOGRUN_FUZZ_LOG") != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so a read past its end is one past the allocation.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool checked = engine::CheckFontFile(bytes).ok();
    auto font = engine::FontAtlas::FromBytes(std::move(bytes));
    if (font && !checked) {
        std::fprintf(stderr, "fuzz_font: a font the check refuses was loaded\n");
        std::abort();
    }
    if (!font) return 0;
    engine::FontAtlas& atlas = *font.value();
    // The tiny font's characters and a few beyond, then code points from the input's last
    // bytes: whatever glyph its character map can reach. Each glyph baked is a distance field
    // (the costly part), so a handful per input keeps the runs fast.
    std::vector<std::uint32_t> points = {' ', '?', 'A', 'O', 0xC4, 'M', 0x25C0, 0x10FFFF, 0x110000};
    for (std::size_t i = 0; i + 3 <= size && points.size() < 12; i += 3) {
        points.push_back(static_cast<std::uint32_t>(data[size - 1 - i]) << 8 | data[size - 2 - i] |
                         static_cast<std::uint32_t>(data[size - 3 - i] & 1) << 16);
    }
    for (std::uint32_t cp : points) (void)atlas.GetGlyph(cp);
    for (std::uint32_t a : points) {
        for (std::uint32_t b : points) (void)atlas.Kerning(a, b);
    }
    std::vector<engine::GlyphQuad> quads;
    engine::LayoutText(atlas, "Level 12\nAVATAR \xC3\x84!", {}, {{0, 0}, {1000, 400}}, quads);
    return 0;
}
