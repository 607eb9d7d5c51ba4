#pragma once
// The procedural textures a material can name in `mainTexture`. They are grey multipliers of
// the material's colour (white keeps it), made in code so designer data needs no image files,
// and they tile: a material's `mainTextureScale` repeats them, its offset scrolls them.
//
//   "checker"   two by two squares, white and a soft grey
//   "stripes"   a soft grey band down the middle of u (a lane stripe along v)
//   "grid"      thin grey lines along the edges (tiles, fences)
//   "dots"      soft grey dots on white (polka, sprinkles)
//   "noise"     gentle value noise (grass, water)
//   "patches"   big soft darker patches, two sizes per tile (a coat's markings)
// "" or "white" is plain white. Names are compared exactly.

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

struct TexturePixels {
    static constexpr int kSize = 64;
    int width = kSize;
    int height = kSize;
    std::vector<std::uint8_t> rgba;  ///< width × height × 4, rows bottom first (v = 0 first)
};

/// Makes the named texture; false (and `out` untouched) for a name it does not know.
[[nodiscard]] bool MakeProceduralTexture(std::string_view name, TexturePixels& out);

}  // namespace engine
