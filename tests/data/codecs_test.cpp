// The field codecs: every kind of value a content file can hold, read through a registered
// struct, and the exact message for each kind of wrong value.

#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "data_fixture.h"
#include "engine/data/load_context.h"

namespace data_test {
namespace {

using engine::data::LoadContext;

// What one read leaves behind: the struct as far as it could be filled, and every message in the
// order it was reported.
struct ReadResult {
    AllKinds value;
    std::vector<std::string> messages;
};

// Reads `text` (a JSON object of AllKinds members) as the file "test.json".
ReadResult ReadKinds(const std::string& text) {
    ReadResult r;
    // The callback writes into `r` by reference, so `r` is declared before the context and
    // outlives it. The level goes in front of the text so that the expected lists can tell an
    // error from a warning.
    LoadContext context("test.json", [&r](const Diagnostic& d) {
        r.messages.push_back((d.level == Diagnostic::Level::Error ? "error: " : "warning: ") +
                             d.text);
    });
    // parse throws on text that is not JSON, so each case must be well-formed JSON and be wrong
    // only in its values.
    const nlohmann::json j = nlohmann::json::parse(text);
    engine::data::ReadFields(*TypeRegistry::Get().FindClass<AllKinds>(), j, &r.value, context);
    // Runs the work that reading put off, before `r` is returned, so that a message from it is in
    // the list too.
    context.RunDeferred();
    return r;
}

bool Near(const glm::quat& a, const glm::quat& b) {
    // For unit quaternions the dot product is the cosine of half the angle between the two
    // rotations, so this bound lets them differ by about 0.0028 radians.
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;  // q and -q are the same rotation
}

class CodecTest : public ::testing::Test {
protected:
    // ReadKinds looks AllKinds up in the registry and dereferences the result, so the types must
    // be registered before a test body runs.
    CodecTest() { RegisterTestTypes(); }
};

TEST_F(CodecTest, ReadsEveryKindOfValue) {
    // `holds` is a std::function and not a plain function pointer because the colour cases capture
    // `third`.
    struct Case {
        const char* json;
        std::function<bool(const AllKinds&)> holds;
        const char* why;
    };
    // The hex channel 80 is 128 of 255, about 0.502. It is not 0.5, so a reader that divided by
    // 256 would fail the comparison.
    const float third = 128.0f / 255.0f;
    // Several values sit where a shortcut would show. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so reading it by way of a double would give ...992. 2.0 must be taken as an int
    // because it has no fraction. Enum names and numbers are both accepted, and Angry is 5 rather
    // than the next number after Happy.
    const Case cases[] = {
        {R"({"flag": true})", [](const AllKinds& k) { return k.flag; }, "bool"},
        {R"({"i32": -7})", [](const AllKinds& k) { return k.i32 == -7; }, "negative int"},
        {R"({"i32": 2.0})", [](const AllKinds& k) { return k.i32 == 2; },
         "an integral float is an int"},
        {R"({"i32": -2147483648})", [](const AllKinds& k) { return k.i32 == INT32_MIN; },
         "int32 low end"},
        {R"({"i64": 9007199254740993})",
         [](const AllKinds& k) { return k.i64 == 9007199254740993LL; },
         "int64 beyond a double's exact range"},
        {R"({"i64": -9223372036854775808})", [](const AllKinds& k) { return k.i64 == INT64_MIN; },
         "int64 low end"},
        {R"({"u8": 255})", [](const AllKinds& k) { return k.u8 == 255; }, "unsigned high end"},
        {R"({"f": 1.5})", [](const AllKinds& k) { return k.f == 1.5f; }, "float"},
        {R"({"f": 3})", [](const AllKinds& k) { return k.f == 3.0f; }, "an integer is a number"},
        {R"({"f": 1.2})", [](const AllKinds& k) { return k.f == 1.2f; }, "rounded to the float"},
        {R"({"d": 1e300})", [](const AllKinds& k) { return k.d == 1e300; }, "double range"},
        {R"({"text": "h\u00e9llo"})", [](const AllKinds& k) { return k.text == "h\xc3\xa9llo"; },
         "UTF-8 text"},
        {R"({"mood": "Happy"})", [](const AllKinds& k) { return k.mood == Mood::Happy; },
         "enum by name"},
        {R"({"mood": 5})", [](const AllKinds& k) { return k.mood == Mood::Angry; },
         "enum by number"},
        {R"({"v2": [1, 2]})", [](const AllKinds& k) { return k.v2 == glm::vec2(1, 2); }, "vec2"},
        {R"({"v3": [1, 2, 3]})", [](const AllKinds& k) { return k.v3 == glm::vec3(1, 2, 3); },
         "vec3"},
        {R"({"v4": [1, 2, 3, 4]})", [](const AllKinds& k) { return k.v4 == glm::vec4(1, 2, 3, 4); },
         "vec4"},
        {R"({"q": [0, 0, 0, 2]})",
         [](const AllKinds& k) { return Near(k.q, glm::quat(1, 0, 0, 0)); },
         "[x, y, z, w], normalised"},
        {R"({"q": [0, 1, 0, 1]})",
         [](const AllKinds& k) {
             // [0, 1, 0, 1] has length √2 and normalises to y = w = 0.7071, a quarter turn about
             // the y axis. Read with w first, the same four numbers would be a half turn about
             // another axis.
             return Near(k.q, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
         },
         "x, y, z come before w"},
        {R"({"q": {"euler": [0, 90, 0]}})",
         [](const AllKinds& k) {
             return Near(k.q, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
         },
         "Euler degrees"},
        {R"({"q": {"euler": [10, 20, 30]}})",
         [](const AllKinds& k) {
             // The expected rotation comes from a transform given the same degrees, so the codec
             // and the transform cannot drift apart. Three different non-zero angles are needed,
             // because with a turn about one axis alone every order gives the same result.
             engine::World w;
             GameObject& o = w.CreateTemplate("o");
             o.transform().SetLocalEulerAngles({10, 20, 30});
             return Near(k.q, o.transform().localRotation());
         },
         "the same Euler order as the transform"},
        {R"({"color": "#FF8000"})",
         [=](const AllKinds& k) { return k.color == engine::Color(1.0f, third, 0.0f, 1.0f); },
         "#RRGGBB"},
        {R"({"color": "#ff800080"})",
         [=](const AllKinds& k) { return k.color == engine::Color(1.0f, third, 0.0f, third); },
         "#RRGGBBAA, either case"},
        {R"({"color": [0.25, 0.5, 0.75]})",
         [](const AllKinds& k) { return k.color == engine::Color(0.25f, 0.5f, 0.75f, 1.0f); },
         "[r, g, b]"},
        {R"({"color": [0.25, 0.5, 0.75, 0.5]})",
         [](const AllKinds& k) { return k.color == engine::Color(0.25f, 0.5f, 0.75f, 0.5f); },
         "[r, g, b, a]"},
        {R"({"gradient": {"colorKeys": [{"time": 0, "color": "#000000"}, {"time": 1, "color": "#FFFFFF"}],
                          "alphaKeys": [{"time": 0, "alpha": 0}, {"time": 1, "alpha": 1}]}})",
         [](const AllKinds& k) {
             // Halfway between black and white, and between alpha 0 and 1, every channel is 0.5.
             // The sizes show that each list holds the file's two keys and no others.
             return k.gradient.Evaluate(0.5f) == engine::Color(0.5f, 0.5f, 0.5f, 0.5f) &&
                    k.gradient.colorKeys.size() == 2 && k.gradient.alphaKeys.size() == 2;
         },
         "gradient"},
        {R"({"ints": [1, 2, 3]})",
         [](const AllKinds& k) {
             return k.ints == std::vector<int>{1, 2, 3};
         },
         "list"},
        {R"({"ints": []})", [](const AllKinds& k) { return k.ints.empty(); }, "empty list"},
        {R"({"flags": [true, false, true]})",
         [](const AllKinds& k) {
             // std::vector<bool> hands out proxy objects instead of references to bool, so reading
             // into its elements differs from other lists and needs a case of its own.
             return k.flags == std::vector<bool>{true, false, true};
         },
         "list of bools"},
        {R"({"names": ["a", "b"]})",
         [](const AllKinds& k) {
             return k.names == std::vector<std::string>{"a", "b"};
         },
         "list of strings"},
        {R"({"grid": [[1], [2, 3]]})",
         [](const AllKinds& k) {
             // The rows have different lengths, so the inner lists cannot be read as a fixed grid.
             return k.grid == std::vector<std::vector<int>>{{1}, {2, 3}};
         },
         "list of lists"},
        {R"({"arr": [1, 2, 3]})",
         [](const AllKinds& k) {
             return k.arr == std::array<float, 3>{1, 2, 3};
         },
         "array"},
        {R"({"tags": [{"label": "x", "count": 2}, {}]})",
         [](const AllKinds& k) {
             // The second entry is an empty object. It must still add an element, one that keeps
             // the default count of 0.
             return k.tags.size() == 2 && k.tags[0].label == "x" && k.tags[0].count == 2 &&
                    k.tags[1].count == 0;
         },
         "list of structs, members optional"},
        {R"({"oldText": "renamed"})", [](const AllKinds& k) { return k.text == "renamed"; },
         "an alias loads silently"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SCOPED_TRACE(c.json);
        ReadResult r = ReadKinds(c.json);
        // A good value must give no warning either. This is what makes the alias case "silent":
        // the old name fills `text` and nothing is reported.
        EXPECT_THAT(r.messages, ::testing::IsEmpty());
        EXPECT_TRUE(c.holds(r.value));
    }
}

TEST_F(CodecTest, WrongValuesGiveTheirMessage) {
    struct Case {
        // A std::string and not a const char*, because the case with the long text is put together
        // at run time.
        std::string json;
        std::vector<std::string> messages;
    };
    // The start of every error. The warning cases write out their own start, so a change of level
    // would fail the comparison too.
    const std::string at = "error: content/test.json: ";
    // Longer than a message will quote. The quoted value is cut after 60 bytes, the opening quote
    // and 59 letters, and then gets "..." and a closing quote.
    const std::string longText(100, 'a');
    // A number with a fraction is "not an integer", while a whole one that does not fit names the
    // range, even when written as 2147483648.0. 1e39 fits a double but not a float, whose largest
    // value is about 3.4e38. In a path "/" is written ~1 and "~" ~0, so "a/b~c" shows as /a~1b~0c.
    // In the last case the messages follow neither the text nor the alphabet, which both put "f"
    // first: they follow the fields of the struct.
    const Case cases[] = {
        {R"({"flag": 1})", {at + "/flag: expected true or false, got 1"}},
        {R"({"i32": 1.5})", {at + "/i32: expected an integer, got 1.5"}},
        {R"({"i32": "two"})", {at + "/i32: expected an integer, got \"two\""}},
        {R"({"i32": 3000000000})",
         {at + "/i32: expected an integer from -2147483648 to 2147483647, got 3000000000"}},
        {R"({"i32": -3000000000})",
         {at + "/i32: expected an integer from -2147483648 to 2147483647, got -3000000000"}},
        {R"({"i32": 1e30})",
         {at + "/i32: expected an integer from -2147483648 to 2147483647, got 1e+30"}},
        {R"({"i32": 2147483648.0})",
         {at + "/i32: expected an integer from -2147483648 to 2147483647, got 2147483648.0"}},
        {R"({"i64": 9223372036854775808})",
         {at + "/i64: expected an integer from -9223372036854775808 to 9223372036854775807, got "
               "9223372036854775808"}},
        {R"({"i64": 9.3e18})",
         {at + "/i64: expected an integer from -9223372036854775808 to 9223372036854775807, got "
               "9.3e+18"}},
        {R"({"i64": 99999999999999999999999})",
         {at + "/i64: expected an integer from -9223372036854775808 to 9223372036854775807, got "
               "9.999999999999999e+22"}},
        {R"({"u8": -1})", {at + "/u8: expected an integer from 0 to 255, got -1"}},
        {R"({"u8": 256})", {at + "/u8: expected an integer from 0 to 255, got 256"}},
        {R"({"f": "two"})", {at + "/f: expected a number, got \"two\""}},
        {R"({"f": null})", {at + "/f: expected a number, got null"}},
        {R"({"f": 1e39})",
         {at + "/f: expected a number within the range of a 32-bit float, got 1e+39"}},
        {R"({"text": 5})", {at + "/text: expected a string, got 5"}},
        {R"({"mood": "Sad"})",
         {at + "/mood: expected a Mood (\"Calm\" = 0, \"Happy\" = 1, \"Angry\" = 5), got \"Sad\""}},
        {R"({"mood": 2})",
         {at + "/mood: expected a Mood (\"Calm\" = 0, \"Happy\" = 1, \"Angry\" = 5), got 2"}},
        {R"({"mood": -1})",
         {at + "/mood: expected a Mood (\"Calm\" = 0, \"Happy\" = 1, \"Angry\" = 5), got -1"}},
        {R"({"v3": [1, 2]})", {at + "/v3: expected an array of 3 numbers, got [1,2]"}},
        {R"({"v3": [1, "x", 3]})", {at + "/v3/1: expected a number, got \"x\""}},
        {R"({"v2": {"x": 1, "y": 2}})",
         {at + "/v2: expected an array of 2 numbers, got {\"x\":1,\"y\":2}"}},
        {R"({"q": [0, 0, 0, 0]})", {at + "/q: expected a non-zero quaternion, got [0,0,0,0]"}},
        {R"({"q": "up"})",
         {at + "/q: expected [x, y, z, w] or {\"euler\": [x, y, z]}, got \"up\""}},
        {R"({"q": {"euler": [1, 2]}})",
         {at + "/q/euler: expected an array of 3 numbers, got [1,2]"}},
        {R"({"color": "#12345"})",
         {at + "/color: expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got \"#12345\""}},
        {R"({"color": "#GG0000"})",
         {at + "/color: expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got \"#GG0000\""}},
        {R"({"color": [1, 2]})",
         {at + "/color: expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got [1,2]"}},
        {R"({"gradient": {"colorKeys": [{"time": 1.5, "color": "#000000"}]}})",
         {at + "/gradient/colorKeys/0/time: expected a time from 0 to 1, got 1.5"}},
        {R"({"gradient": {"alphaKeys": [{"time": 0}]}})",
         {at + "/gradient/alphaKeys/0/alpha: expected a number, got nothing"}},
        {R"({"gradient": [1]})",
         {at + "/gradient: expected {\"colorKeys\": [...], \"alphaKeys\": [...]}, got [1]"}},
        {R"({"ints": 3})", {at + "/ints: expected an array, got 3"}},
        {R"({"arr": [1, 2]})", {at + "/arr: expected an array of 3 elements, got [1,2]"}},
        {R"({"grid": [[1], ["x"]]})", {at + "/grid/1/0: expected an integer, got \"x\""}},
        {R"({"tags": [5]})", {at + "/tags/0: expected an object, got 5"}},
        {R"({"tags": [{"label": 3}]})", {at + "/tags/0/label: expected a string, got 3"}},
        {R"({"i32": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]})",
         {at + "/i32: expected an integer, got an array of 10 elements"}},
        {R"({"i32": {"a": {"b": 1}}})", {at + "/i32: expected an integer, got an object"}},
        {R"({"i32": ")" + longText + R"("})",
         {at + "/i32: expected an integer, got \"" + std::string(59, 'a') + "...\""}},
        {R"({"speed": 3})",
         {"warning: content/test.json: /speed: unknown field \"speed\" of AllKinds"}},
        {R"({"a/b~c": 1})",
         {"warning: content/test.json: /a~1b~0c: unknown field \"a/b~c\" of AllKinds"}},
        {R"({"text": "new", "oldText": "old"})",
         {"warning: content/test.json: /oldText: \"oldText\" is an old name of \"text\", which is "
          "also "
          "given; \"oldText\" is ignored"}},
        {R"({"f": "two", "i32": "three", "text": 4})",
         {at + "/i32: expected an integer, got \"three\"",
          at + "/f: expected a number, got \"two\"", at + "/text: expected a string, got 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Compares the whole list, so an extra message, a missing one or another order fails as
        // well.
        EXPECT_EQ(ReadKinds(c.json).messages, c.messages);
    }
}

TEST_F(CodecTest, AFieldThatFailsKeepsTheRestAndItsOldValue) {
    // Three fields hold something wrong and "i32" is good. Each bad field gives one message: /f,
    // /v3/1 and /ints/1.
    ReadResult r = ReadKinds(R"({"f": "two", "i32": 4, "v3": [1, "x", 3], "ints": [1, "a", 3]})");
    EXPECT_EQ(r.messages.size(), 3u);
    EXPECT_EQ(r.value.i32, 4);
    EXPECT_EQ(r.value.f, 0.0f);
    EXPECT_EQ(r.value.v3, glm::vec3(0.0f)) << "a vector is set whole or not at all";
    // The refused element stays in its place as 0 rather than being taken out, so the 3 after it
    // keeps index 2.
    EXPECT_EQ(r.value.ints, (std::vector<int>{1, 0, 3})) << "the good elements of a list stay";
}

// Fields registered with limits, and a check of the whole value.
struct Limited {
    // Where a default is not zero, a refused value that was written anyway, or a field reset to
    // zero, would show in the checks on the untouched fields.
    int count = 1;
    float size = 1.0f;
    glm::vec3 extent{1.0f};
    std::vector<int> ints;
    std::vector<Tagged> tags;
};

struct LimitedRead {
    Limited value;
    std::vector<std::string> messages;
};

LimitedRead ReadLimited(const std::string& text) {
    // The type is registered right where it is read, so the tests do not depend on their order.
    // Both ends of a range are allowed. The list limit {0, 9, 3} means elements from 0 to 9 and at
    // most three of them, and the range on the vector holds for each component.
    TypeRegistry::Get()
        .Struct<Limited>("Limited")
        .Field("count", &Limited::count, engine::data::FieldLimit::Range(1, 1000))
        .Field("size", &Limited::size, engine::data::FieldLimit::Range(0, 1e5))
        .Field("extent", &Limited::extent, engine::data::FieldLimit::Range(-10, 10))
        .Field("ints", &Limited::ints, engine::data::FieldLimit{0, 9, 3})
        .Field("tags", &Limited::tags, engine::data::FieldLimit::Count(2))
        .Check([](const Limited& l, LoadContext& context) {
            // Looks at two fields together, which no limit on one field can do. 1000 × 0.1 is 100
            // and passes, while 500 × 1 is over. The error belongs to the whole value, so its path
            // is just "/".
            if (l.count * l.size > 100.0f) context.Error("count times size is over 100");
        });
    LimitedRead r;
    LoadContext context("test.json", [&r](const Diagnostic& d) { r.messages.push_back(d.text); });
    engine::data::ReadFields(*TypeRegistry::Get().FindClass<Limited>(), nlohmann::json::parse(text),
                             &r.value, context);
    return r;
}

TEST_F(CodecTest, ValuesBeyondAFieldsLimitAreRefusedAndTheFieldKeepsItsValue) {
    const std::string at = "content/test.json: ";
    struct Case {
        const char* json;
        std::vector<std::string> messages;
    };
    // The first case sits on the limits themselves: count 1000, extents of -10 and 10, elements 0
    // and 9, three ints and two tags. In the cases where a single field is refused, the product
    // stays at the defaults' 1 × 1, so the whole-value check adds no message.
    const Case cases[] = {
        {R"({"count": 1000, "size": 0.1, "extent": [-10, 0, 10], "ints": [0, 9, 5], "tags": [{}, {}]})",
         {}},
        {R"({"count": 2000000000})",
         {at + "/count: expected an integer from 1 to 1000, got 2000000000"}},
        {R"({"count": 0})", {at + "/count: expected an integer from 1 to 1000, got 0"}},
        {R"({"count": 1.5})", {at + "/count: expected an integer, got 1.5"}},
        {R"({"size": 1e7})", {at + "/size: expected a number from 0 to 100000, got 10000000.0"}},
        {R"({"size": -0.5})", {at + "/size: expected a number from 0 to 100000, got -0.5"}},
        {R"({"extent": [1, 1e7, 1]})",
         {at + "/extent: expected numbers from -10 to 10, got [1,10000000.0,1]"}},
        {R"({"ints": [1, 2, 3, 4]})",
         {at + "/ints: expected a list of at most 3 elements, got [1,2,3,4]"}},
        {R"({"ints": [1, 20]})", {at + "/ints: expected integers from 0 to 9, got [1,20]"}},
        {R"({"tags": [{}, {}, {}]})",
         {at + "/tags: expected a list of at most 2 elements, got an array of 3 elements"}},
        {R"({"count": 500, "size": 1})", {at + "/: count times size is over 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const LimitedRead r = ReadLimited(c.json);
        EXPECT_EQ(r.messages, c.messages);
    }
    // Refused values leave the fields as they were, whole.
    const LimitedRead r = ReadLimited(R"({"count": 0, "size": 1e7, "extent": [1, 1e7, 1],
                                          "ints": [1, 20], "tags": [{}, {}, {}]})");
    // These are the defaults of Limited, since every field in the text is refused.
    EXPECT_EQ(r.value.count, 1);
    EXPECT_EQ(r.value.size, 1.0f);
    EXPECT_EQ(r.value.extent, glm::vec3(1.0f));
    // Unlike an element of the wrong type, which costs only its own place in a list, one number
    // out of range refuses the list. The 1 in [1, 20] is fine and is still not kept.
    EXPECT_TRUE(r.value.ints.empty());
    EXPECT_TRUE(r.value.tags.empty());
}

TEST_F(CodecTest, ReferencesNeedAContentToFollow) {
    // A plain context (no Content) reads values; references to assets and templates cannot
    // be followed and say so instead of crashing.
    struct Holder {
        // The struct is not registered. The codecs for the two reference types are called
        // directly, so the test enters the path names itself.
        Ref<Settings> settings;
        Ref<GameObject> prefab;
    } h;
    std::vector<std::string> messages;
    LoadContext context("test.json", [&](const Diagnostic& d) { messages.push_back(d.text); });
    {
        // Enter adds its name to the path for as long as it lives. The braces end it, so the
        // second message starts at /prefab and not at /settings/prefab.
        LoadContext::Enter at(context, "settings");
        // Read returns false on failure, and the reason reaches the caller only through the
        // context's callback.
        EXPECT_FALSE(engine::data::FieldCodec<Ref<Settings>>::Read(
            nlohmann::json::parse(R"({"asset": "data/S"})"), h.settings, context));
    }
    {
        LoadContext::Enter at(context, "prefab");
        EXPECT_FALSE(engine::data::FieldCodec<Ref<GameObject>>::Read(
            nlohmann::json::parse(R"({"template": "templates/T"})"), h.prefab, context));
    }
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "content/test.json: /settings: asset \"data/S\" cannot be loaded here",
                  "content/test.json: /prefab: template \"templates/T\" cannot be loaded here"}));
}

TEST(DescribeJson, ShortValuesAsWrittenLongOnesSummarised) {
    using engine::data::DescribeJson;
    using nlohmann::json;
    EXPECT_EQ(DescribeJson(json::parse("\"two\"")), "\"two\"");
    EXPECT_EQ(DescribeJson(json::parse("[]")), "[]");
    EXPECT_EQ(DescribeJson(json::parse("{}")), "{}");
    // Five characters would be short enough to quote, but a list within a list is summarised by
    // its size. Flat values such as [1,2,3,4] are written out in the messages above.
    EXPECT_EQ(DescribeJson(json::parse("[[1]]")), "an array of 1 element");
    // Cut texts stay valid UTF-8: a two-byte character straddling the cut is dropped whole.
    const std::string text = "\"" + std::string(58, 'a') + "\xc3\xa9\xc3\xa9\"";
    EXPECT_EQ(DescribeJson(json::parse(text)), "\"" + std::string(58, 'a') + "...\"");
}

TEST(ValidUtf8, ReplacesEveryByteOutsideValidSequences) {
    using engine::data::ValidUtf8;
    struct Case {
        std::string in, out;
        const char* why;
    };
    // Every bad byte turns into a '?' of its own, so the overlong form gives two and the surrogate
    // three. The literal after \xff is split because a hex escape takes in all hex digits that
    // follow, and "b" is one.
    const Case cases[] = {
        {"plain", "plain", "ASCII"},
        {"h\xc3\xa9", "h\xc3\xa9", "two-byte character"},
        {"\xf0\x9f\x90\xb6", "\xf0\x9f\x90\xb6", "four-byte character"},
        {"a\xff"
         "b",
         "a?b", "a byte that never starts a character"},
        {"\xc3", "?", "cut short"},
        {"\xc0\xaf", "??", "overlong form of '/'"},
        {"\xed\xa0\x80", "???", "a surrogate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ValidUtf8(c.in), c.out);
    }
}

}  // namespace
}  // namespace data_test
