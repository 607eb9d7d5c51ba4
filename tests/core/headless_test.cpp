// The headless driver (fixed frames, the scripted pointer, logical pixels) and the pointer
// script reader and writer.

#include "engine/core/headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace engine {
namespace {

using Kind = PointerScriptEvent::Kind;

// Events are keyed by frame number from 1, and row i of the table is checked after step i + 1, so
// the Down on frame 3 must show after the third Step, neither sooner nor later.
TEST(HeadlessDriver, PointerGoesDownIsHeldAndIsReleasedOnTheDocumentedFrames) {
    World world;
    HeadlessDriver driver(world);
    // Frames 4, 6 and 8 get no event on purpose: they show which parts of the pointer state last
    // beyond the frame of their event and which are gone one frame later.
    driver.SetScript({{3, Kind::Down, {100, 200}},
                      {5, Kind::Move, {300, 400}},
                      {7, Kind::Up, {310, 410}},
                      {9, Kind::Down, {50, 60}},
                      {10, Kind::Up, {50, 60}}});
    struct Frame {
        bool down, held, released;
        glm::vec2 position;
    };
    // down and released are true for a single frame, while held spans from the press to the frame
    // before the release. The Up event carries a position of its own, so frame 7 reports 310, 410
    // although the last Move was to 300, 400.
    const Frame frames[] = {
        {false, false, false, {0, 0}},      // 1
        {false, false, false, {0, 0}},      // 2
        {true, true, false, {100, 200}},    // 3: down, and held from this frame
        {false, true, false, {100, 200}},   // 4
        {false, true, false, {300, 400}},   // 5: moved while held
        {false, true, false, {300, 400}},   // 6: the last held frame
        {false, false, true, {310, 410}},   // 7: released, no longer held
        {false, false, false, {310, 410}},  // 8: the position is kept after release
        {true, true, false, {50, 60}},      // 9: a one-frame tap
        {false, false, true, {50, 60}},     // 10
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        // The trace counts from 1 so that a failure names the same frame number as the script.
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        driver.Step();
        const PointerState& p = world.pointer();
        EXPECT_EQ(p.down, frames[i].down);
        EXPECT_EQ(p.held, frames[i].held);
        EXPECT_EQ(p.released, frames[i].released);
        EXPECT_EQ(p.position, frames[i].position);
    }
}

TEST(HeadlessDriver, ReportsTheScreenAndPointerInLogicalPixels) {
    struct Case {
        int width, height;
        glm::vec2 logicalScreen;
        glm::vec2 real;
        glm::vec2 logical;
    };
    // Each logical screen is 1080 wide and the height follows the same factor, 1080 / width. For
    // 720x1600 that is 1.5, giving a height of 2400 and turning 100, 100 into 150, 150. For
    // 1920x1080 it is 0.5625, giving 607.5. These factors are exact in binary, so the results can
    // be compared with plain equality.
    const Case cases[] = {
        {540, 960, {1080, 1920}, {100, 50}, {200, 100}},  // the default window: x2
        {1080, 1920, {1080, 1920}, {100, 50}, {100, 50}},
        {720, 1600, {1080, 2400}, {100, 100}, {150, 150}},           // a tall phone
        {1920, 1080, {1080, 607.5f}, {1920, 1080}, {1080, 607.5f}},  // landscape
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A new world and driver for each case keep the pointer and screen size of one case out of
        // the next.
        World world;
        HeadlessDriver driver(world);
        driver.SetScreen(c.width, c.height);
        // The press is given in real window pixels, and the world is read only after the Step that
        // delivers it.
        driver.PointerDown(c.real);
        driver.Step();
        EXPECT_EQ(world.screenSize(), c.logicalScreen);
        EXPECT_EQ(world.realScreenSize(), glm::ivec2(c.width, c.height));
        EXPECT_EQ(world.pointer().position, c.logical);
        EXPECT_TRUE(world.pointer().down);
    }
}

TEST(HeadlessDriver, StepsFramesOfExactlyOneSixtiethOfASecond) {
    World world;
    HeadlessDriver driver(world);
    driver.Step(60);
    EXPECT_EQ(world.frameCount(), 60u);
    // The double step must be exactly 1.0 / 60.0, and the float one is that value rounded once.
    EXPECT_EQ(world.deltaTimeExact(), 1.0 / 60.0);
    EXPECT_EQ(world.deltaTime(), static_cast<float>(1.0 / 60.0));
    // The tolerance admits rounding in double but not in float: 1/60 as a float is off by about
    // 9e-10, which over 60 frames would add up to about 5e-8 and fail here.
    EXPECT_NEAR(world.time(), 1.0, 1e-12);
    // 60 + 3540 frames make 3600, a full minute, held to the same absolute tolerance so that drift
    // would show.
    driver.Step(3540);
    EXPECT_NEAR(world.time(), 60.0, 1e-12);
}

TEST(PointerScript, ReadsTheDocumentedLines) {
    // The text mixes what the reader must accept: a blank line, members in another order, spaces
    // around tokens, a carriage return before the newline, an exponent, and a last line without a
    // newline. Frame 4 appears twice, since several events may share a frame.
    const std::string text =
        "{\"frame\":1,\"pointer\":\"down\",\"x\":540,\"y\":300}\n"
        "\n"
        "  { \"pointer\" : \"move\", \"y\": -2.5, \"x\": 700.25, \"frame\": 4 }\r\n"
        "{\"frame\":4,\"pointer\":\"up\",\"x\":1e3,\"y\":0}";
    const auto events = ParsePointerScript(text);
    // This must stop the test, because the lines after it read value().
    ASSERT_TRUE(events) << events.error();
    ASSERT_EQ(events.value().size(), 3u);
    const PointerScriptEvent& move = events.value()[1];
    EXPECT_EQ(move.frame, 4u);
    EXPECT_EQ(move.kind, Kind::Move);
    EXPECT_EQ(move.position, glm::vec2(700.25f, -2.5f));
    EXPECT_EQ(events.value()[0].kind, Kind::Down);
    EXPECT_EQ(events.value()[2].kind, Kind::Up);
    EXPECT_EQ(events.value()[2].position, glm::vec2(1000, 0));
}

TEST(PointerScript, WhatIsWrittenReadsBackTheSame) {
    // The numbers sit where a careless conversion would lose something. 16777217 is 2^24 + 1,
    // which a float would round to 16777216, and 123456789012 does not fit in 32 bits.
    // 3.4028235e38 is the largest float, while 0.1f and 1e-7f need enough digits written to read
    // back as the same float.
    const std::vector<PointerScriptEvent> events = {
        {1, Kind::Down, {540, 300}},
        {2, Kind::Move, {0.1f, 1e-7f}},
        {2, Kind::Move, {-12.75f, 3.4028235e38f}},
        {16777217, Kind::Move, {100, 1000}},  // a frame beyond a float's whole numbers
        {123456789012, Kind::Up, {1080, 1920}},
        PointerScriptEvent::KeyEvent(123456789012, " ", true),
        PointerScriptEvent::KeyEvent(123456789013, "Escape", false),
    };
    const std::string text = WritePointerScript(events);
    EXPECT_NE(text.find("{\"frame\":123456789012,\"key\":\" \",\"down\":true}\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "{\"frame\":1,\"pointer\":\"down\",\"x\":540,\"y\":300}");
    const auto back = ParsePointerScript(text);
    ASSERT_TRUE(back) << back.error() << "\n" << text;
    ASSERT_EQ(back.value().size(), events.size());
    // A key line holds no position and a pointer line no key, so the fields left out of the text
    // must also come back equal to those of the original event.
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(back.value()[i].frame, events[i].frame);
        EXPECT_EQ(back.value()[i].kind, events[i].kind);
        EXPECT_EQ(back.value()[i].position, events[i].position);
        EXPECT_EQ(back.value()[i].key, events[i].key);
        EXPECT_EQ(back.value()[i].keyDown, events[i].keyDown);
    }
}

TEST(PointerScript, KeyEventsReachTheWorldsKeyboardOnTheirFrames) {
    World world;
    HeadlessDriver driver(world);
    const auto script = ParsePointerScript(
        "{\"frame\":2,\"key\":\"Escape\",\"down\":true}\n"
        "{ \"down\" : false , \"frame\":4,\"key\":\"Escape\"}\n");
    ASSERT_TRUE(script) << script.error();
    driver.SetScript(script.value());
    std::string seen;
    for (int f = 1; f <= 5; ++f) {
        driver.Step();
        // The order of the tests matters: a key that went down this frame is also held, so asking
        // Held first would show H instead of D. With the press on frame 2 and the release on frame
        // 4, frame 3 is the only H.
        seen += world.keyboard().WentDown("Escape") ? 'D'
                : world.keyboard().WentUp("Escape") ? 'U'
                : world.keyboard().Held("Escape")   ? 'H'
                                                    : '-';
    }
    EXPECT_EQ(seen, "-DHU-");
}

TEST(PointerScript, RefusesABadLineNamingItsNumber) {
    // A valid line, reused below to place an error after correct input.
    const std::string good = "{\"frame\":1,\"pointer\":\"down\",\"x\":1,\"y\":2}";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"not json", "line 1: expected an object"},
        {"{\"frame\":1,\"pointer\":\"down\",\"x\":1}",
         "line 1: needs \"frame\", \"pointer\", \"x\" and \"y\""},
        {"{\"frame\":0,\"pointer\":\"down\",\"x\":1,\"y\":2}",
         "line 1: \"frame\" must be a whole number from 1"},
        {"{\"frame\":1.5,\"pointer\":\"down\",\"x\":1,\"y\":2}",
         "line 1: \"frame\" must be a whole number from 1"},
        {"{\"frame\":-2,\"pointer\":\"down\",\"x\":1,\"y\":2}",
         "line 1: \"frame\" must be a whole number from 1"},
        {"{\"frame\":1,\"pointer\":\"tap\",\"x\":1,\"y\":2}",
         "line 1: \"pointer\" must be \"down\", \"move\" or \"up\""},
        {"{\"frame\":1,\"pointer\":\"down\",\"x\":\"1\",\"y\":2}",
         "line 1: \"x\" must be a number"},
        {"{\"frame\":1,\"pointer\":\"down\",\"x\":NaN,\"y\":2}", "line 1: \"x\" must be a number"},
        {"{\"frame\":1,\"pointer\":\"down\",\"x\":1e39,\"y\":2}", "line 1: \"x\" must be a number"},
        {"{\"frame\":1,\"pointer\":\"down\",\"x\":1,\"y\":2,\"z\":3}",
         "line 1: unknown member \"z\""},
        {good + " extra", "line 1: unexpected text after the object"},
        {"{\"frame\":1,\"pointer\":\"down\",\"x\":1,\"y\":2", "line 1: expected ',' or '}'"},
        {"{\"fr\\\"ame\":1}", "line 1: expected a member name"},
        {good + "\n\n{\"frame\":1,\"pointer\":\"down\",\"x\":1,\"y\":2\n",
         "line 3: expected ',' or '}'"},
        {"{\"frame\":5,\"pointer\":\"down\",\"x\":1,\"y\":2}\n" + good,
         "line 2: frames must not go back"},
        {std::string("{\"frame\":\0\xff,", 13), "line 1: \"frame\" must be a number"},
        {"{\"frame\":1,\"key\":\"p\"}",
         "line 1: a key event needs \"frame\", \"key\" and \"down\" only"},
        {"{\"frame\":1,\"key\":\"p\",\"down\":true,\"x\":1}",
         "line 1: a key event needs \"frame\", \"key\" and \"down\" only"},
        {"{\"frame\":1,\"key\":\"p\",\"down\":1}", "line 1: \"down\" must be true or false"},
        {"{\"frame\":1,\"key\":\"\",\"down\":true}", "line 1: \"key\" must be a key name"},
        {"{\"frame\":1,\"key\":7,\"down\":true}", "line 1: \"key\" must be a key name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto events = ParsePointerScript(c.text);
        // error() is read next, so a line that parses by mistake must end the test here.
        ASSERT_FALSE(events);
        EXPECT_EQ(events.error(), c.error);
    }
}

}  // namespace
}  // namespace engine
