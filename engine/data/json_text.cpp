/*
 * Appends each member to an open brace; Text() closes a copy, so members can still be added
 * afterwards.
 */
#include "engine/data/json_text.h"

namespace engine::data {

std::string DumpJson(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

JsonObjectText& JsonObjectText::Add(std::string_view key, const nlohmann::json& value) {
    return AddRaw(key, DumpJson(value));
}

JsonObjectText& JsonObjectText::Add(std::string_view key, const JsonObjectText& object) {
    return AddRaw(key, object.Text());
}

JsonObjectText& JsonObjectText::AddRaw(std::string_view key, const std::string& valueText) {
    // The text starts as "{", so a size above 1 means a member already precedes this one.
    if (text_.size() > 1) text_ += ',';
    text_ += DumpJson(std::string(key));
    text_ += ':';
    text_ += valueText;
    return *this;
}

}  // namespace engine::data
