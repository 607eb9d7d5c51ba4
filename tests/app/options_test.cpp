/*
 * Exercises command-line handling in two stages: ParseOptions turns a list of argument strings
 * into an Options value or an error text, and CheckOptions then judges whether the parsed
 * combination makes sense. A malformed argument has to fail in the first stage, while flags that
 * merely clash have to parse and fail in the second. Results are asserted before their value is
 * read, because a failed parse carries an error in its place. The last test ties the usage text to
 * the flag names.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <utility>

namespace dogrun {
namespace {

TEST(Options, ReadsEveryFlag) {
    // Width and height differ in both size flags, so swapped halves would show. "--bot" stands
    // directly before "--level", which also proves that the bare flag does not swallow the
    // argument after it.
    auto o =
        ParseOptions({"--headless", "--scene",  "1",         "--frames",   "400",     "--levels",
                      "12",         "--trace",  "-",         "--data-dir", "/tmp/d",  "--seed",
                      "42",         "--screen", "720x1280",  "--window",   "360x640", "--input",
                      "in.jsonl",   "--record", "out.jsonl", "--bot",      "--level", "7"});
    ASSERT_TRUE(o) << o.error();
    const Options& v = o.value();
    EXPECT_TRUE(v.headless);
    EXPECT_TRUE(v.bot);
    EXPECT_EQ(v.scene, 1);
    EXPECT_EQ(v.frames, 400u);
    EXPECT_EQ(v.levels, 12);
    EXPECT_EQ(v.trace, "-");
    EXPECT_EQ(v.dataDir, "/tmp/d");
    EXPECT_EQ(v.seed, 42u);
    EXPECT_EQ(v.screenWidth, 720);
    EXPECT_EQ(v.screenHeight, 1280);
    EXPECT_EQ(v.windowWidth, 360);
    EXPECT_EQ(v.windowHeight, 640);
    EXPECT_EQ(v.input, "in.jsonl");
    EXPECT_EQ(v.record, "out.jsonl");
    EXPECT_EQ(v.level, 7);
}

TEST(Options, DefaultsWithoutArguments) {
    auto o = ParseOptions({});
    ASSERT_TRUE(o);
    EXPECT_FALSE(o.value().headless);
    // The scene is optional, so "not given" stays distinct from asking for scene 0.
    EXPECT_FALSE(o.value().scene.has_value());
    EXPECT_EQ(o.value().windowWidth, 540);
    EXPECT_EQ(o.value().windowHeight, 960);
    EXPECT_EQ(o.value().screenWidth, 1080);
    EXPECT_EQ(o.value().screenHeight, 1920);
}

TEST(Options, RefusesBadArguments) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // a part of the error text
    };
    // Rows with a value cover the edges of each format. 99999999999999999999 is too big even for
    // 64 bits, and 2147483648 is one past the largest 32-bit int. An empty "--trace" value counts
    // as missing. "1e-2" would be a positive time, yet exponent notation is refused.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown argument \"--frobnicate\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames expects"},
        {{"--frames", "ten"}, "--frames expects"},
        {{"--frames", "-5"}, "--frames expects"},
        {{"--levels", "99999999999999999999"}, "--levels expects"},
        {{"--scene", "x"}, "--scene expects"},
        {{"--screen", "1080"}, "--screen expects WIDTHxHEIGHT"},
        {{"--screen", "0x100"}, "--screen expects"},
        {{"--window", "axb"}, "--window expects"},
        {{"--trace", ""}, "--trace needs a value"},
        {{"--seed", "1.5"}, "--seed expects"},
        {{"--level", "0"}, "--level expects"},
        {{"--level", "2147483648"}, "--level expects"},
        {{"--bot=pro"}, "--bot= expects expert, casual or novice"},
        {{"--bot="}, "--bot= expects"},
        {{"--jobs", "0"}, "--jobs expects"},
        {{"--machines"}, "--machines needs a value"},
        {{"--frame-time", "0"}, "--frame-time expects"},
        {{"--frame-time", "1/0"}, "--frame-time expects"},
        {{"--frame-time", "0.5"}, "--frame-time expects"},
        {{"--frame-time", "-0.01"}, "--frame-time expects"},
        {{"--frame-time", "1e-2"}, "--frame-time expects"},
    };
    for (const Case& c : cases) {
        // Needs at least one argument in each row, since the flag labels the failure.
        SCOPED_TRACE(c.args.front());
        auto o = ParseOptions(c.args);
        ASSERT_FALSE(o);
        EXPECT_NE(o.error().find(c.message), std::string::npos) << o.error();
    }
}

TEST(Options, TheBotTakesASkill) {
    for (const char* skill : {"expert", "casual", "novice"}) {
        auto o = ParseOptions({"--headless", std::string("--bot=") + skill});
        ASSERT_TRUE(o) << o.error();
        EXPECT_TRUE(o.value().bot);
        EXPECT_EQ(o.value().botSkill, skill);
    }
    // The bare flag means the same as "--bot=expert".
    auto plain = ParseOptions({"--bot"});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.value().botSkill, "expert");
}

TEST(Options, ThePlaytestPlaysItsOwnRounds) {
    auto o = ParseOptions(
        {"--headless", "--playtest", "--level", "4", "--jobs", "3", "--machines", "abc1234"});
    ASSERT_TRUE(o) << o.error();
    EXPECT_TRUE(CheckOptions(o.value()));
    EXPECT_EQ(o.value().jobs, 3);
    EXPECT_EQ(o.value().machines, "abc1234");
    // Each row is well formed flag by flag, so ParseOptions accepts it and only CheckOptions can
    // refuse the combination. The trace label below reads args[1], so a row needs two entries or
    // more.
    const std::vector<std::vector<std::string>> refused = {
        {"--playtest", "--bot"},
        {"--playtest", "--trace", "-"},
        {"--playtest", "--frames", "10"},
        {"--playtest", "--data-dir", "/tmp"},
        {"--headless", "--bot", "--jobs", "2"},
        {"--playtest", "--playtest-runs", "1:0-1"}};
    for (const auto& args : refused) {
        SCOPED_TRACE(args[1]);
        auto parsed = ParseOptions(args);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_FALSE(CheckOptions(parsed.value()));
    }
}

TEST(Options, FrameTimeAsSecondsOrOneOverARate) {
    // "1/30" is divided out to 0.0333..., while a plain decimal is taken as seconds. Zero, a zero
    // divisor and negative times are refused in the table further up.
    for (const auto& [text, seconds] : {std::pair{"0.0333", 0.0333}, std::pair{"1/30", 1.0 / 30},
                                        std::pair{"1/120", 1.0 / 120}, std::pair{"0.25", 0.25}}) {
        SCOPED_TRACE(text);
        auto o = ParseOptions({"--headless", "--bot", "--frame-time", text});
        ASSERT_TRUE(o) << o.error();
        EXPECT_DOUBLE_EQ(*o.value().frameTime, seconds);
        EXPECT_TRUE(CheckOptions(o.value()));
    }
    // The same text passed both stages above next to --headless and --bot. Alone it still parses,
    // and the refusal comes from CheckOptions.
    auto windowed = ParseOptions({"--frame-time", "1/30"});
    ASSERT_TRUE(windowed);
    EXPECT_FALSE(CheckOptions(windowed.value())) << "a window's frames come from the display";
}

TEST(Options, UsageListsEveryFlag) {
    const std::string usage = UsageText();
    // This list is kept by hand, so a new flag is covered only once it is added here.
    for (const char* flag :
         {"--headless",      "--scene",     "--window",     "--bot",      "--input",
          "--record",        "--levels",    "--frames",     "--trace",    "--data-dir",
          "--seed",          "--screen",    "--screenshot", "--content",  "--level",
          "--check-content", "--help",      "--playtest",   "--machines", "--jobs",
          "--playtest-runs", "--frame-time"}) {
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
    }
}

}  // namespace
}  // namespace dogrun
