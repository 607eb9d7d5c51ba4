/*
 * Builds, reads and compares typed values, with the variable's type deciding which member counts.
 * The constructor checks the kind of the incoming TValue and fills that one member, and Value()
 * turns it back into a TValue. Kinds are matched exactly, and a mismatch ends in an exception
 * whose text comes from KindName.
 */
#include "template/core/tvariable.h"

#include "engine/core/errors.h"

namespace {

// The type indexes the table, so it must be 0 to 3; the constructor calls this only from its four
// known cases. An int offered to a Float reads "Cannot store an int in a Float variable".
[[noreturn]] void WrongKind(VariableType type, const TValue& value) {
    static const char* const names[] = {"Bool", "Float", "Int", "String"};
    throw engine::InvalidCastException(std::string("Cannot store ") + KindName(value) + " in a " +
                                       names[static_cast<int>(type)] + " variable");
}

}  // namespace

const char* KindName(const TValue& value) {
    // The case numbers are the positions of the alternatives in TValue, so reordering that variant
    // means changing them too.
    switch (value.index()) {
        case 1:
            return "a bool";
        case 2:
            return "a float";
        case 3:
            return "an int";
        case 4:
            return "a text";
        default:
            return "nothing";
    }
}

// The text starts as present but empty, as in the content file codec, and becomes absent only for
// a String given nothing. Equality sees the difference: an unnamed Bool false built here is not
// equal to a default TVariable.
TVariable::TVariable(std::string _name, VariableType _type, const TValue& _value)
    : name(std::move(_name)), type(_type), stringValue(std::string()) {
    switch (_type) {
        case VariableType::Bool:
            if (!std::holds_alternative<bool>(_value)) WrongKind(_type, _value);
            boolValue = std::get<bool>(_value);
            break;
        case VariableType::Float:
            // No widening takes place: an int 1 is refused for a Float and must be passed as 1.0f.
            if (!std::holds_alternative<float>(_value)) WrongKind(_type, _value);
            floatValue = std::get<float>(_value);
            break;
        case VariableType::Int:
            if (!std::holds_alternative<std::int32_t>(_value)) WrongKind(_type, _value);
            intValue = std::get<std::int32_t>(_value);
            break;
        case VariableType::String:
            if (std::holds_alternative<std::string>(_value)) {
                stringValue = std::get<std::string>(_value);
            } else if (std::holds_alternative<std::monostate>(_value)) {
                stringValue.reset();
            } else {
                WrongKind(_type, _value);
            }
            break;
        default:
            break;  // an unknown type keeps no value
    }
}

// Each member has exactly the type of one alternative, so the returned TValue has the kind the
// constructor accepts for this type, and the two round-trip.
TValue TVariable::Value() const {
    switch (type) {
        case VariableType::Bool:
            return boolValue;
        case VariableType::Float:
            return floatValue;
        case VariableType::Int:
            return intValue;
        case VariableType::String:
            if (stringValue) return *stringValue;
            return std::monostate{};
        default:
            return std::monostate{};
    }
}

// Members the type does not select count as well, and an absent text differs from an empty one.
// Floats compare by ==, so 0 equals -0 and a NaN makes a variable unequal even to itself.
bool operator==(const TVariable& a, const TVariable& b) {
    return a.name == b.name && a.type == b.type && a.boolValue == b.boolValue &&
           a.floatValue == b.floatValue && a.intValue == b.intValue &&
           a.stringValue == b.stringValue;
}

std::int32_t AsInt(const TValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    throw engine::InvalidCastException(std::string("Expected an int, got ") + KindName(value));
}
