#pragma once
// Golden images: a rendered picture compared with a PNG stored in tests/render/golden/.
//
// Mesa's software rasteriser draws the same frame to the same bytes on every run, so the
// tolerance is small: a pixel differs when one of its channels is off by more than
// `channelTolerance`, and the picture fails when more than `fractionTolerance` of its pixels
// differ. A failure writes the picture and a difference image beside the test program
// (<name>.actual.png, <name>.diff.png) and names them.
//
// Regenerating: run the tests with DOGRUN_UPDATE_GOLDENS=1 in the environment, e.g.
//   DOGRUN_UPDATE_GOLDENS=1 ./build/release/tests/render/render_tests
// Each golden test then writes its picture as the new golden and passes. Look at every
// changed PNG before committing it.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine::test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  ///< rows top first

    /// The pixel at (x, y), y from the top.
    [[nodiscard]] const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4];
    }
};

struct GoldenTolerance {
    int channelTolerance = 2;
    double fractionTolerance = 0.002;
};

/// Reads a PNG file; an empty picture when it cannot.
Picture ReadPng(const std::string& path);
/// Writes a PNG file; false when it cannot.
bool WritePng(const std::string& path, const Picture& picture);

/// Compares `actual` with tests/render/golden/<name>.png (or stores it, when regenerating).
::testing::AssertionResult MatchesGolden(const std::string& name, const Picture& actual,
                                         GoldenTolerance tolerance = {});

}  // namespace engine::test
