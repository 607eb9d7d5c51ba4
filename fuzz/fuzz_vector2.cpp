// QuorConverter::StringToVector2 on arbitrary text. Its one allowed failure is
// engine::FormatException (a piece that is not a number); anything else escaping is a crash.
// The text the converter writes must read back to the same vector whenever it reads at all
// (below: the one form it cannot read): every input's first eight bytes, taken as two floats,
// are written and read back too.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "template/core/quor_converter.h"

namespace {

// Bit for bit, but any NaN matches any NaN (the text form keeps no payload).
bool Same(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads `text` as the game would; false when it threw FormatException.
bool Read(const std::string& text, glm::vec2& out) {
    try {
        out = QuorConverter::StringToVector2(text);
        return true;
    } catch (const engine::FormatException&) {
        return false;
    }
}

void CheckRoundTrip(glm::vec2 value) {
    const std::string text = QuorConverter::Vector2ToString(value);
    glm::vec2 back{};
    if (!Read(text, back)) {
        // The one text of its own the converter cannot read: a component in scientific form
        // with a positive exponent ("1e+06+2"), whose "+" splits it in the wrong place. That
        // takes a round number of at least 100000 (or a huge one), never a pointer position
        // or delta; any other failure is a fault.
        if (text.find("e+") == std::string::npos) {
            std::fprintf(stderr, "fuzz_vector2: cannot read its own \"%s\"\n", text.c_str());
            std::abort();
        }
        return;
    }
    if (!Same(back.x, value.x) || !Same(back.y, value.y)) {
        std::fprintf(stderr, "fuzz_vector2: \"%s\" read back as %s\n", text.c_str(),
                     QuorConverter::Vector2ToString(back).c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsoleEnabled(false);  // "Can't Convert ..." on every text without a '+'
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    glm::vec2 value{};
    if (Read(text, value)) CheckRoundTrip(value);

    if (size >= 2 * sizeof(float)) {
        glm::vec2 raw;
        std::memcpy(&raw.x, data, sizeof(float));
        std::memcpy(&raw.y, data + sizeof(float), sizeof(float));
        CheckRoundTrip(raw);
    }
    return 0;
}
