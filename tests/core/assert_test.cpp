// Engine assertions: the handler is told the condition, file and line and decides whether the
// program aborts; the entry points that assume an index die on a bad one in the builds that
// compile assertions in (the debug and sanitizer builds).

#include "engine/core/assert.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"

namespace engine {
namespace {

struct Told {
    std::string condition;
    std::string file;
    int line = 0;
    int count = 0;
};
Told told;

bool Record(const char* condition, const char* file, int line) {
    told = {condition, file, line, told.count + 1};
    return false;  // carry on: the test goes on past the failure
}

#if ENGINE_ASSERTS_ENABLED

TEST(EngineAssert, AReplacedHandlerIsToldTheConditionAndWhereAndMayLetTheProgramGoOn) {
    told = {};
    const AssertHandler before = SetAssertHandler(&Record);
    const int value = 3;
    ENGINE_ASSERT(value > 2);  // holds: nobody is told
    EXPECT_EQ(told.count, 0);
    const int line = __LINE__ + 1;
    ENGINE_ASSERT(value < 2);
    EXPECT_EQ(SetAssertHandler(before), &Record);
    EXPECT_EQ(told.count, 1);
    EXPECT_EQ(told.condition, "value < 2");
    EXPECT_NE(told.file.find("assert_test.cpp"), std::string::npos) << told.file;
    EXPECT_EQ(told.line, line);
}

TEST(EngineAssertDeathTest, TheDefaultHandlerSaysWhatFailedAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ENGINE_ASSERT(1 + 1 == 3), "assertion failed: 1 \\+ 1 == 3 \\(.*assert_test.cpp:");
    EXPECT_DEATH((void)FramePhaseName(static_cast<FramePhase>(kFramePhaseCount)),
                 "assertion failed: .*phase");
}

#else

TEST(EngineAssert, CompiledOutOfThisBuild) {
    GTEST_SKIP() << "assertions are compiled into the debug and sanitizer builds";
}

#endif

TEST(EngineAssert, ACompiledOutOrHoldingAssertionDoesNotEvaluateTwiceOrTellTheHandler) {
    told = {};
    const AssertHandler before = SetAssertHandler(&Record);
    int evaluated = 0;
    ENGINE_ASSERT(++evaluated > 0);
    SetAssertHandler(before);
    EXPECT_EQ(told.count, 0);
    EXPECT_LE(evaluated, 1);
}

}  // namespace
}  // namespace engine
