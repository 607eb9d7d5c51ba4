// What text the browser's storage takes: valid UTF-8 without NUL characters.

#include "engine/platform/storable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// The rows come in groups: sound text, a NUL, sequences cut short or broken, overlong forms, and
// code points outside the allowed range.
TEST(StorableTextTest, TakesUtf8AndRefusesWhatAJavaScriptStringWouldChange) {
    using namespace std::string_literals;
    struct Case {
        // A std::string keeps its length, so the NUL row can hold all three bytes. Without the s
        // suffix its literal would end at the NUL and test plain "a".
        std::string text;
        bool storable;
        const char* what;
    };
    // The overlong rows each spell U+002F in more bytes than it needs. ED A0 80 would decode to
    // U+D800, and F4 90 80 80 to U+110000, one past the last code point.
    const Case cases[] = {
        {"", true, "empty"},
        {R"({"saves":[{"name":"Level","type":2,"bool":false,"float":0.0,"int":3,"string":""}]})",
         true, "a record"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xB6", true, "two, three and four bytes"},
        {"\xF4\x8F\xBF\xBF", true, "U+10FFFF"},
        {"a\0b"s, false, "a NUL"},
        {"\x80", false, "a lone continuation byte"},
        {"\xC3", false, "cut short at the end"},
        {"\xE2\x82", false, "cut short by two"},
        {"\xC3(", false, "a continuation that is not one"},
        {"\xC0\xAF", false, "overlong two bytes"},
        {"\xE0\x80\xAF", false, "overlong three bytes"},
        {"\xF0\x80\x80\xAF", false, "overlong four bytes"},
        {"\xED\xA0\x80", false, "a surrogate half"},
        {"\xF4\x90\x80\x80", false, "above U+10FFFF"},
        {"\xFF", false, "a byte UTF-8 never uses"},
    };
    for (const Case& c : cases) EXPECT_EQ(IsStorableText(c.text), c.storable) << c.what;
}

}  // namespace
}  // namespace engine
