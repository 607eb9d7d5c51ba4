#pragma once
// A small result type for operations that can fail with a message (loads, stores).
// Both of our compilers lack <expected>, so this is ours.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

/// An error message for a failed operation; the text is meant for the log as it is.
struct Error {
    std::string message;
};

/// Either a value or an error. `Result<void>` carries only success or the error.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    const std::string& error() const { return std::get<1>(data_).message; }

private:
    std::variant<T, Error> data_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return *error_; }

private:
    std::optional<std::string> error_;
};

}  // namespace engine
