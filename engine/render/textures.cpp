/*
 * Fills a square RGBA8 buffer with a grey pattern chosen by name. The name selects a function from
 * texture coordinates to a grey level, and one loop then evaluates that function at each texel.
 * The patterns are built from a smoothstep edge and a lattice noise that wraps at its period. No
 * state is kept between calls, so a name gives the same pixels each time.
 */
#include "engine/render/textures.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Smooth 0..1 edge between a and b.
float Smooth(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A repeatable hash of integer lattice points, 0..1.
float Hash(int x, int y) {
    auto h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    // The arithmetic is unsigned so that overflow wraps, which signed integers do not guarantee.
    // The shifts fold high bits into the low 16, the only ones kept.
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Value noise that tiles every `period` lattice cells.
float TiledNoise(float u, float v, int period) {
    const float x = u * static_cast<float>(period);
    const float y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(0.0f, 1.0f, x - static_cast<float>(x0));
    const float fy = Smooth(0.0f, 1.0f, y - static_cast<float>(y0));
    auto at = [&](int i, int j) {
        // Adding the period before the second remainder handles negative cells: with period 4,
        // cell -1 becomes 3. Cell 4 becomes 0, so the right edge meets the left.
        return Hash(((i % period) + period) % period, ((j % period) + period) % period);
    };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

}  // namespace

bool MakeProceduralTexture(std::string_view name, TexturePixels& out) {
    float (*shade)(float, float) = nullptr;
    if (name.empty() || name == "white") {
        shade = [](float, float) { return 1.0f; };
    } else if (name == "checker") {
        shade = [](float u, float v) { return ((u < 0.5f) == (v < 0.5f)) ? 1.0f : 0.82f; };
    } else if (name == "stripes") {
        shade = [](float u, float) {
            const float d = std::abs(u - 0.5f);
            return 1.0f - 0.14f * (1.0f - Smooth(0.04f, 0.07f, d));
        };
    } else if (name == "grid") {
        // A line straddles the border of neighbouring tiles: each contributes 0.02 at the full
        // grey of 0.75, then fades to white by 0.05.
        shade = [](float u, float v) {
            const float d = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
            return 1.0f - 0.25f * (1.0f - Smooth(0.02f, 0.05f, d));
        };
    } else if (name == "dots") {
        shade = [](float u, float v) {
            const float d = std::hypot(u - 0.5f, v - 0.5f);
            return 1.0f - 0.2f * (1.0f - Smooth(0.16f, 0.2f, d));
        };
    } else if (name == "patches") {
        // A coat's markings: one big soft patch and one small one per tile, set off-centre
        // so that a run of repeats reads as spots rather than a grid.
        shade = [](float u, float v) {
            auto patch = [](float u0, float v0, float cu, float cv, float r) {
                // Distances go the shorter way round the tile, so a patch crossing an edge
                // continues on the other side: 0.95 to 0.3 is 0.65 directly but 0.35 wrapped.
                float du = std::abs(u0 - cu), dv = std::abs(v0 - cv);
                du = std::min(du, 1.0f - du);
                dv = std::min(dv, 1.0f - dv);
                return 1.0f - Smooth(r - 0.03f, r + 0.02f, std::hypot(du, 0.8f * dv));
            };
            const float a =
                std::max(patch(u, v, 0.3f, 0.3f, 0.22f), patch(u, v, 0.78f, 0.78f, 0.13f));
            return 1.0f - 0.42f * a;
        };
    } else if (name == "noise") {
        shade = [](float u, float v) {
            // The weights add up to 1, which keeps the result within 0.86 to 1.
            const float n = 0.6f * TiledNoise(u, v, 4) + 0.4f * TiledNoise(u, v, 8);
            return 0.86f + 0.14f * n;
        };
    } else {
        return false;
    }
    out.width = out.height = TexturePixels::kSize;
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Sample at texel centres so the pattern is symmetric and tiles seamlessly.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(out.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(out.height);
            const float g = std::clamp(shade(u, v), 0.0f, 1.0f);
            const auto byte = static_cast<std::uint8_t>(std::lround(g * 255.0f));
            std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4];
            p[0] = p[1] = p[2] = byte;
            p[3] = 255;
        }
    }
    return true;
}

}  // namespace engine
