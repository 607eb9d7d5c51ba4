#include "app/trace.h"

#include "engine/data/json_text.h"

namespace dogrun {

namespace {

using engine::data::JsonObjectText;

// Every line starts with the frame, the game time and the event, in this order.
JsonObjectText Head(const engine::World& world, const char* event) {
    JsonObjectText line;
    line.Add("frame", world.frameCount()).Add("time", world.time()).Add("event", event);
    return line;
}

}  // namespace

void Trace::Write(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void Trace::Raise(const std::string& channel, const TVariable* payload) {
    JsonObjectText line = Head(world_, "raise");
    line.Add("channel", channel);
    if (payload) {
        JsonObjectText p;
        p.Add("name", payload->name)
            .Add("type", static_cast<int>(payload->type))
            .Add("bool", payload->boolValue)
            .Add("float", static_cast<double>(payload->floatValue))
            .Add("int", payload->intValue)
            .Add("string", payload->stringValue.value_or(std::string()));
        line.Add("payload", p);
    }
    Write(line.Text());
}

void Trace::LogRecord(const engine::LogRecord& record) {
    JsonObjectText line = Head(world_, "log");
    line.Add("level", engine::LogLevelName(record.level)).Add("text", std::string(record.text));
    Write(line.Text());
}

void Trace::Analytics(const std::string& name, int level, int attempt) {
    JsonObjectText line = Head(world_, "analytics");
    line.Add("name", name).Add("level", level).Add("attempt", attempt);
    Write(line.Text());
}

void Trace::Level(int number, const std::string& asset) {
    JsonObjectText line = Head(world_, "level");
    line.Add("number", number).Add("asset", asset);
    Write(line.Text());
}

void Trace::Summary(int rounds, int won, int lost, std::uint64_t frames) {
    JsonObjectText line = Head(world_, "summary");
    line.Add("rounds", rounds).Add("won", won).Add("lost", lost).Add("frames", frames);
    Write(line.Text());
}

}  // namespace dogrun
