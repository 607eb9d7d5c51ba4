#pragma once
// Colours and colour gradients, as designers set them (sRGB components 0..1).

#include <algorithm>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    /// From 0xRRGGBB (opaque).
    static constexpr Color FromHex(unsigned rgb, float alpha = 1.0f) {
        return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
    }
    [[nodiscard]] glm::vec4 ToVec4() const { return {r, g, b, a}; }
    [[nodiscard]] Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    /// Component-wise a + (b - a) * t, t limited to [0, 1].
    static Color Lerp(const Color& a, const Color& b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
    }

    friend bool operator==(const Color& x, const Color& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend bool operator!=(const Color& x, const Color& y) { return !(x == y); }
};

/// A colour gradient: colour keys and alpha keys at times 0..1, blended linearly. With no
/// keys it is opaque white; before the first key and after the last it holds that key.
class Gradient {
public:
    struct ColorKey {
        float time = 0.0f;
        Color color;
    };
    struct AlphaKey {
        float time = 0.0f;
        float alpha = 1.0f;
    };

    std::vector<ColorKey> colorKeys;
    std::vector<AlphaKey> alphaKeys;

    Gradient() = default;
    /// A two-key gradient from `from` at 0 to `to` at 1 (alpha taken from the colours).
    Gradient(const Color& from, const Color& to)
        : colorKeys{{0.0f, from}, {1.0f, to}}, alphaKeys{{0.0f, from.a}, {1.0f, to.a}} {}

    /// The colour at `time` (limited to [0, 1]). Keys need not be sorted.
    [[nodiscard]] Color Evaluate(float time) const {
        time = std::clamp(time, 0.0f, 1.0f);
        Color c{1.0f, 1.0f, 1.0f, 1.0f};
        if (!colorKeys.empty()) {
            const auto [lo, hi, t] = Bracket(colorKeys, time);
            const Color mixed = Color::Lerp(lo->color, hi->color, t);
            c = {mixed.r, mixed.g, mixed.b, 1.0f};
        }
        if (!alphaKeys.empty()) {
            const auto [lo, hi, t] = Bracket(alphaKeys, time);
            c.a = lo->alpha + (hi->alpha - lo->alpha) * t;
        }
        return c;
    }

private:
    // The keys either side of `time` (the same key at or beyond the ends) and how far `time`
    // lies between them, 0 to 1.
    template <class Key>
    struct Between {
        const Key* lo;
        const Key* hi;
        float t;
    };
    template <class Key>
    static Between<Key> Bracket(const std::vector<Key>& keys, float time) {
        const Key* lo = nullptr;
        const Key* hi = nullptr;
        for (const Key& k : keys) {
            if (k.time <= time && (!lo || k.time >= lo->time)) lo = &k;
            if (k.time >= time && (!hi || k.time <= hi->time)) hi = &k;
        }
        if (!lo) lo = hi;
        if (!hi) hi = lo;
        const float span = hi->time - lo->time;
        return {lo, hi, span > 0.0f ? std::clamp((time - lo->time) / span, 0.0f, 1.0f) : 0.0f};
    }
};

}  // namespace engine
