// The pointer-script reader (--input) on arbitrary bytes. A script it reads must come back
// the same through the writer (--record): Write then Parse gives the same events, and writing
// those again gives the same text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/headless.h"

using engine::PointerScriptEvent;

namespace {

// Compares bytes, not values: 0.0 and -0.0 count as different, while a NaN matches an identical
// NaN.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Same(const PointerScriptEvent& a, const PointerScriptEvent& b) {
    return a.frame == b.frame && a.kind == b.kind && SameBits(a.position.x, b.position.x) &&
           SameBits(a.position.y, b.position.y);
}

// Aborting is how libFuzzer learns that an input failed; since this never returns, the code after
// a failed check can rely on what was checked.
[[noreturn]] void Fail(const char* what, const std::string& written) {
    std::fprintf(stderr, "fuzz_pointer_script: %s\n  written:\n%s", what, written.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built with an explicit length, so zero bytes inside the input reach the reader too.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto script = engine::ParsePointerScript(text);
    // A refused text is a normal outcome, not a finding.
    if (!script) return 0;
    const std::vector<PointerScriptEvent>& events = script.value();
    for (const PointerScriptEvent& e : events) {
        // Tested before the round trip because SameBits would let an unchanged NaN or infinity
        // through; the lowest frame accepted is 1.
        if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y) || e.frame < 1) {
            Fail("the reader let through an event no script can hold",
                 engine::WritePointerScript(events));
        }
    }

    const std::string written = engine::WritePointerScript(events);
    const auto again = engine::ParsePointerScript(written);
    if (!again)
        Fail(("the reader refuses what the writer wrote: " + again.error()).c_str(), written);
    // The sizes must agree before the loop below uses one index for both lists.
    if (again.value().size() != events.size()) Fail("the number of events changed", written);
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!Same(again.value()[i], events[i]))
            Fail("an event changed on the way through", written);
    }
    // The second text is held against the first one written, not against the fuzzer's input.
    if (engine::WritePointerScript(again.value()) != written) {
        Fail("writing it again gives another text", written);
    }
    return 0;
}
