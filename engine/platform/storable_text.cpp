/*
 * Walks the bytes one UTF-8 sequence at a time, taking each length from the lead byte, and refuses
 * the whole text at the first sequence that breaks a rule; empty text passes.
 */
#include "engine/platform/storable_text.h"

#include <cstdint>

namespace engine {

bool IsStorableText(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        if (lead == 0) return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t code = 0;
        // The least code point that needs this many bytes; C0 80 decodes to 0, below 0x80, and is
        // refused.
        std::uint32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1Fu;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0Fu;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07u;
            smallest = 0x10000;
        } else {
            return false;  // a continuation byte where a character should start, or 0xF8..0xFF
        }
        // Must come before the loop, which reads up to text[i + extra]: two bytes left with extra
        // 2 fails here.
        if (n - i <= static_cast<std::size_t>(extra)) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < smallest) return false;                   // an overlong form
        if (code >= 0xD800 && code <= 0xDFFF) return false;  // a surrogate half
        if (code > 0x10FFFF) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

}  // namespace engine
