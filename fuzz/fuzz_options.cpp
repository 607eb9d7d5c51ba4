// The command line (app/options.cpp) on arbitrary arguments: the input's lines (or its
// NUL-separated parts, when it has a NUL) are the arguments after the program's name. Bad
// arguments must give an error naming them, never a crash; what is accepted must be in the
// ranges the program relies on.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_options: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const char separator = input.find('\0') != std::string_view::npos ? '\0' : '\n';
    std::vector<std::string> args;
    while (!input.empty() && args.size() < 64) {
        const std::size_t end = input.find(separator);
        args.emplace_back(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
    const engine::Result<dogrun::Options> parsed = dogrun::ParseOptions(args);
    if (!parsed) {
        if (parsed.error().empty()) Fail("an error without a message");
        return 0;
    }
    const dogrun::Options& o = parsed.value();
    if (o.screenWidth <= 0 || o.screenHeight <= 0 || o.windowWidth <= 0 || o.windowHeight <= 0) {
        Fail("a size that is not positive");
    }
    if (o.scene && *o.scene < 0) Fail("a negative build index");
    if (o.levels && *o.levels < 0) Fail("a negative round count");
    (void)dogrun::UsageText();
    return 0;
}
