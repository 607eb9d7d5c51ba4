#pragma once
// Typed, named values: the elements of the stored record and the payload of the two load
// channels. A TVariable is a value type; copying it copies everything.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

/// Which value member of a TVariable holds the value. Values outside 0..3 can come from a
/// stored record; they are kept as they are and select no value.
enum class VariableType : std::int32_t { Bool = 0, Float = 1, Int = 2, String = 3 };

/// A tagged value: nothing, a bool, a 32-bit float, a 32-bit int or a text. "Nothing" also
/// stands for an absent text.
using TValue = std::variant<std::monostate, bool, float, std::int32_t, std::string>;

/// A named value of one of four types. The value members are named after the stored form's
/// members "bool", "float", "int" and "string" (C++ keeps those words for itself).
struct TVariable {
    std::string name;
    VariableType type = VariableType::Bool;
    bool boolValue = false;
    float floatValue = 0.0f;
    std::int32_t intValue = 0;
    std::optional<std::string> stringValue;  ///< absent in the empty variable

    /// The empty variable: no name, type Bool, every value zero, no string.
    TVariable() = default;
    /// A variable of the given type holding `_value`, whose kind must match the type (a bool
    /// for Bool, a float for Float, an int for Int, a text or nothing for String); otherwise
    /// throws engine::InvalidCastException. No conversion between kinds. A type outside 0..3
    /// ignores the value.
    TVariable(std::string _name, VariableType _type, const TValue& _value);

    /// The value member selected by the type; nothing for an absent text or an unknown type.
    [[nodiscard]] TValue Value() const;

    /// Equal in all six members, texts compared exactly.
    friend bool operator==(const TVariable& a, const TVariable& b);
    friend bool operator!=(const TVariable& a, const TVariable& b) { return !(a == b); }
};

/// The value as an int; throws engine::InvalidCastException when it holds anything else.
std::int32_t AsInt(const TValue& value);
/// A short description of a tagged value's kind for messages ("an int", "nothing").
const char* KindName(const TValue& value);
