#pragma once
// A JSON object's text written member by member, in the order the members are added. The
// program has one JSON type, nlohmann's plain json, which keeps an object's members sorted by
// name; texts that people read or compare line by line (the stored record, a trace line) keep
// their own order through this.
//
//   engine::data::JsonObjectText line;
//   line.Add("frame", 12).Add("event", "raise");
//   std::string text = line.Text();     // {"frame":12,"event":"raise"}
//
// Values are dumped compactly, invalid UTF-8 in texts replaced with U+FFFD.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::data {

class JsonObjectText {
public:
    /// Adds a member with a JSON value (a number, a text, a bool, an array...).
    JsonObjectText& Add(std::string_view key, const nlohmann::json& value);
    /// Adds a member whose value is another ordered object.
    JsonObjectText& Add(std::string_view key, const JsonObjectText& object);
    /// The object's text: "{}" with no members.
    [[nodiscard]] std::string Text() const { return text_ + "}"; }

private:
    JsonObjectText& AddRaw(std::string_view key, const std::string& valueText);

    std::string text_ = "{";
};

/// A JSON value's compact text, invalid UTF-8 in texts replaced with U+FFFD.
std::string DumpJson(const nlohmann::json& value);

}  // namespace engine::data
