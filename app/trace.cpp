#include "app/trace.h"

#include <nlohmann/json.hpp>

namespace dogrun {

namespace {

using ordered_json = nlohmann::ordered_json;

ordered_json Head(const engine::World& world, const char* event) {
    ordered_json line = ordered_json::object();
    line["frame"] = world.frameCount();
    line["time"] = world.time();
    line["event"] = event;
    return line;
}

std::string Dump(const ordered_json& line) {
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void Trace::Write(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void Trace::Raise(const std::string& channel, const TVariable* payload) {
    ordered_json line = Head(world_, "raise");
    line["channel"] = channel;
    if (payload) {
        ordered_json p = ordered_json::object();
        p["name"] = payload->name;
        p["type"] = static_cast<int>(payload->type);
        p["bool"] = payload->boolValue;
        p["float"] = static_cast<double>(payload->floatValue);
        p["int"] = payload->intValue;
        p["string"] = payload->stringValue.value_or(std::string());
        line["payload"] = std::move(p);
    }
    Write(Dump(line));
}

void Trace::LogRecord(const engine::LogRecord& record) {
    ordered_json line = Head(world_, "log");
    line["level"] = engine::LogLevelName(record.level);
    line["text"] = std::string(record.text);
    Write(Dump(line));
}

void Trace::Analytics(const std::string& name, int level, int attempt) {
    ordered_json line = Head(world_, "analytics");
    line["name"] = name;
    line["level"] = level;
    line["attempt"] = attempt;
    Write(Dump(line));
}

void Trace::Level(int number, const std::string& asset) {
    ordered_json line = Head(world_, "level");
    line["number"] = number;
    line["asset"] = asset;
    Write(Dump(line));
}

void Trace::Reload(const std::string& file) {
    ordered_json line = Head(world_, "reload");
    line["file"] = file;
    Write(Dump(line));
}

void Trace::Summary(int rounds, int won, int lost, std::uint64_t frames) {
    ordered_json line = Head(world_, "summary");
    line["rounds"] = rounds;
    line["won"] = won;
    line["lost"] = lost;
    line["frames"] = frames;
    Write(Dump(line));
}

}  // namespace dogrun
