#pragma once
// The only two failures that abort an operation and reach its caller. Everything else is
// logged where it happens and the game carries on; see World's hook boundaries.

#include <stdexcept>
#include <string>

namespace engine {

/// A value of the wrong kind for a typed variable.
class InvalidCastException : public std::runtime_error {
public:
    explicit InvalidCastException(const std::string& what) : std::runtime_error(what) {}
};

/// A text that is not a number where a number was expected.
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace engine
