/*
 * Reads and writes RGBA pictures as PNG files and judges a rendered picture against a stored one.
 * With the update variable set, MatchesGolden stores the picture under its name and passes without
 * comparing. Otherwise it loads the golden, fails if it is missing or of another size, and counts
 * the pixels that differ. Too large a share of them fails the check and leaves two images to look
 * at.
 */
#include "tests/render/golden.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "engine/render/png.h"

#ifndef DOGRUN_GOLDEN_DIR
#error "DOGRUN_GOLDEN_DIR names the folder of the golden images"
#endif

namespace engine::test {

Picture ReadPng(const std::string& path) {
    Picture p;
    int channels = 0;
    // Asks for four channels whatever the file holds, so the buffer is always width * height * 4
    // bytes. The file's own count goes to channels.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (!data) return Picture{};
    p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

bool WritePng(const std::string& path, const Picture& picture) {
    const std::vector<std::uint8_t> bytes = EncodePng(picture.width, picture.height, picture.rgba);
    // Leaves before the file is opened, since opening it would empty a picture already there.
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

::testing::AssertionResult MatchesGolden(const std::string& name, const Picture& actual,
                                         GoldenTolerance tolerance) {
    const std::string golden = std::string(DOGRUN_GOLDEN_DIR) + "/" + name + ".png";
    const char* update = std::getenv("DOGRUN_UPDATE_GOLDENS");
    // Unset, empty and "0" all mean compare. Storing comes before the golden is read, so a first
    // golden can be made.
    if (update && *update && std::string(update) != "0") {
        if (!WritePng(golden, actual))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess() << "stored " << golden;
    }
    const Picture expected = ReadPng(golden);
    if (expected.rgba.empty()) {
        return ::testing::AssertionFailure()
               << "no golden image " << golden << " (DOGRUN_UPDATE_GOLDENS=1 stores one)";
    }
    if (expected.width != actual.width || expected.height != actual.height) {
        return ::testing::AssertionFailure()
               << name << ": the golden is " << expected.width << "x" << expected.height
               << ", the picture " << actual.width << "x" << actual.height;
    }
    // The sizes are known to match here, which lets one index serve all three pictures.
    Picture diff{actual.width, actual.height, std::vector<std::uint8_t>(actual.rgba.size(), 0)};
    std::size_t differing = 0;
    int worst = 0;
    for (std::size_t i = 0; i < actual.rgba.size(); i += 4) {
        int delta = 0;
        for (int c = 0; c < 4; ++c) {
            // The worst channel decides for the pixel, alpha included: differences of 1, 3, 0 and
            // 0 give 3, which is over the default of 2.
            delta = std::max(delta, std::abs(int(actual.rgba[i + c]) - int(expected.rgba[i + c])));
        }
        worst = std::max(worst, delta);
        const bool differs = delta > tolerance.channelTolerance;
        differing += differs ? 1 : 0;
        // The difference image is the picture at a quarter of its brightness, with red at full
        // where a pixel differs.
        diff.rgba[i] = differs ? 255 : static_cast<std::uint8_t>(actual.rgba[i] / 4);
        diff.rgba[i + 1] = static_cast<std::uint8_t>(actual.rgba[i + 1] / 4);
        diff.rgba[i + 2] = static_cast<std::uint8_t>(actual.rgba[i + 2] / 4);
        diff.rgba[i + 3] = 255;
    }
    const double fraction =
        static_cast<double>(differing) / static_cast<double>(actual.width * actual.height);
    // At 256x256 the default share allows 131 differing pixels, and 132 fail.
    if (fraction <= tolerance.fractionTolerance) return ::testing::AssertionSuccess();
    WritePng(name + ".actual.png", actual);
    WritePng(name + ".diff.png", diff);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixels (" << fraction * 100.0
           << " %) differ by more than " << tolerance.channelTolerance << " (worst " << worst
           << "); wrote " << name << ".actual.png and " << name << ".diff.png";
}

}  // namespace engine::test
