// TVariable: construction by type, the invalid-cast failures, Value and equality.

#include "template/core/tvariable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "template_fixture.h"

namespace template_test {
namespace {

// One row of the construction test: the type and value passed in, then what each member and
// Value() must give. The reason is printed when a check in its row fails.
struct Built {
    const char* reason;
    VariableType type;
    TValue value;
    // Expected members and Value().
    bool b;
    float f;
    std::int32_t i;
    // Unset means an absent text. Types other than String expect an empty text here, which is a
    // different value.
    std::optional<std::string> s;
    TValue expectedValue;
};

TEST(TVariable, ConstructionKeepsOnlyTheMemberOfItsType) {
    // The last two rows show that the value is checked only against a known type; 7 and -1 accept
    // anything and drop it.
    const Built cases[] = {
        {"a bool", VariableType::Bool, true, true, 0.0f, 0, "", true},
        {"a float", VariableType::Float, 2.5f, false, 2.5f, 0, "", 2.5f},
        {"a negative int", VariableType::Int, std::int32_t{-7}, false, 0.0f, -7, "",
         std::int32_t{-7}},
        {"a text", VariableType::String, std::string("Rex"), false, 0.0f, 0, "Rex",
         std::string("Rex")},
        {"an absent text stays absent and reads as nothing", VariableType::String, std::monostate{},
         false, 0.0f, 0, std::nullopt, std::monostate{}},
        {"an unknown type ignores its value and reads as nothing", static_cast<VariableType>(7),
         std::int32_t{5}, false, 0.0f, 0, "", std::monostate{}},
        {"an unknown type even ignores a value of no kind", static_cast<VariableType>(-1),
         std::monostate{}, false, 0.0f, 0, "", std::monostate{}},
    };
    for (const Built& c : cases) {
        SCOPED_TRACE(c.reason);
        const TVariable v("Name", c.type, c.value);
        EXPECT_EQ(v.name, "Name");
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.boolValue, c.b);
        // Exact comparison is fine, because 2.5 and 0 have exact float forms and the value is only
        // stored, not computed.
        EXPECT_EQ(v.floatValue, c.f);
        EXPECT_EQ(v.intValue, c.i);
        EXPECT_EQ(v.stringValue, c.s);
        // Value() reads the member that the type selects. For type 7 built with the int 5 there is
        // none, so it gives nothing, and the 5 is not kept in intValue either.
        EXPECT_EQ(v.Value(), c.expectedValue);
    }
}

TEST(TVariable, AValueOfAnotherKindIsAnInvalidCastWithNoConversion) {
    struct Wrong {
        const char* reason;
        VariableType type;
        TValue value;
    };
    // Even pairs that C++ would convert by itself, such as true to a float or 2.0f to an int, are
    // refused. Nothing given to a String is left out, because that is valid and makes an absent
    // text.
    const Wrong cases[] = {
        {"an int is not a float", VariableType::Float, std::int32_t{1}},
        {"a bool is not a float", VariableType::Float, true},
        {"nothing is not a float", VariableType::Float, std::monostate{}},
        {"a float is not an int, not even a whole one", VariableType::Int, 2.0f},
        {"nothing is not an int", VariableType::Int, std::monostate{}},
        {"a text of digits is not an int", VariableType::Int, std::string("3")},
        {"an int is not a bool", VariableType::Bool, std::int32_t{1}},
        {"nothing is not a bool", VariableType::Bool, std::monostate{}},
        {"a bool is not a text", VariableType::String, false},
        {"an int is not a text", VariableType::String, std::int32_t{0}},
    };
    for (const Wrong& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_THROW(TVariable("Level", c.type, c.value), engine::InvalidCastException);
    }
}

TEST(TVariable, TheEmptyVariableHasNoNameTypeBoolAndReadsAsFalse) {
    const TVariable empty;
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.type, VariableType::Bool);
    EXPECT_EQ(empty.Value(), TValue(false));
    // A Bool built with a value has an empty text here, not an absent one. The empty variable is
    // therefore not equal to TVariable("", VariableType::Bool, false), although both read as
    // false.
    EXPECT_EQ(empty.stringValue, std::nullopt);
}

TEST(TVariable, EqualOnlyWhenAllSixMembersAreEqual) {
    TVariable base("Level", VariableType::Int, std::int32_t{3});
    EXPECT_EQ(base, TVariable("Level", VariableType::Int, std::int32_t{3}));

    struct Change {
        const char* reason;
        // A plain function pointer is enough, since the lambdas below capture nothing and convert
        // to it.
        void (*apply)(TVariable&);
    };
    // Seven changes for six members: the string is tried twice, once with another text and once
    // absent.
    const Change changes[] = {
        {"name, compared case by case", [](TVariable& v) { v.name = "level"; }},
        {"type", [](TVariable& v) { v.type = VariableType::Float; }},
        {"bool, though an Int ignores it", [](TVariable& v) { v.boolValue = true; }},
        {"float, though an Int ignores it", [](TVariable& v) { v.floatValue = 0.5f; }},
        {"int", [](TVariable& v) { v.intValue = 4; }},
        {"string, though an Int ignores it", [](TVariable& v) { v.stringValue = "x"; }},
        {"an absent string is not the empty string", [](TVariable& v) { v.stringValue.reset(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.reason);
        // A fresh copy for each change, so that exactly one member differs from base.
        TVariable other = base;
        c.apply(other);
        EXPECT_NE(base, other);
        // Calls operator== directly, while the line above goes through operator!=, so both are
        // covered.
        EXPECT_FALSE(base == other);
    }
}

TEST(TVariable, AsIntAcceptsOnlyAnInt) {
    EXPECT_EQ(AsInt(std::int32_t{12}), 12);
    // The cast to void only discards the result. False must throw and not turn into 0, or a
    // variable that was not found would pass for a stored zero.
    EXPECT_THROW((void)AsInt(false), engine::InvalidCastException) << "the empty variable's value";
    // Refused although 12.0 is a whole number: the kind of the value decides, not whether it would
    // fit.
    EXPECT_THROW((void)AsInt(12.0f), engine::InvalidCastException);
    EXPECT_THROW((void)AsInt(std::monostate{}), engine::InvalidCastException);
}

}  // namespace
}  // namespace template_test
