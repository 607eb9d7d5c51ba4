/*
 * Turns what happens in the game into lines of JSON text on a stdio stream. Each public method
 * builds an object with Head, which reads frame and time from the world at that moment, adds
 * whatever fields belong to the event, and passes the text to Write. Nothing is held back or
 * tallied between calls, so the lines stand in the order of the calls. The stream is not closed
 * here, and both it and the world must stay valid for as long as the trace is used.
 */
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

// The one place that touches the stream. The newline is added here, so callers pass the text
// without one. Flushing after each line means that a line already written is not left in the stdio
// buffer if the program dies later.
void Trace::Write(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void Trace::Raise(const std::string& channel, const TVariable* payload) {
    JsonObjectText line = Head(world_, "raise");
    line.Add("channel", channel);
    // Without a payload the "payload" key is left out altogether, rather than written as null or
    // as an empty object.
    if (payload) {
        JsonObjectText p;
        // The bool, float, int and string fields are written whatever the type says; "type" is the
        // enum's number, so reordering VariableType changes the trace. An unset string is written
        // as "".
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

void Trace::Play(const PlayEvent& e) {
    // There is no default, so a kind without a case here writes no line. Cases that declare a line
    // need their own braces: a jump to a later label may not pass an initialised variable in the
    // same scope.
    switch (e.kind) {
        case PlayEvent::Kind::Pickup: {
            JsonObjectText line = Head(world_, "pickup");
            line.Add("kind", e.what == "DroppableBone" ? "thrown bone" : "bone")
                .Add("bones", e.bones);
            Write(line.Text());
            break;
        }
        case PlayEvent::Kind::Hit: {
            JsonObjectText line = Head(world_, "hit");
            // Known object names become the trace's own words, so "Ball Obstacle" is written as
            // "ball". Any other name goes out unchanged; that pointer refers to the event's own
            // string, which lives until the call returns.
            const char* kind = e.what == "Ball Obstacle" ? "ball"
                               : e.what == "Hydrant"     ? "hydrant"
                               : e.what == "Pipe"        ? "pipe"
                               : e.what == "Poop"        ? "dropping"
                                                         : e.what.c_str();
            line.Add("kind", kind).Add("bones", e.bones).Add("after", e.after);
            Write(line.Text());
            break;
        }
        case PlayEvent::Kind::HandEntered:
        case PlayEvent::Kind::HandLeft: {
            // Both hand events carry the same field, so they share this body and differ only in
            // the event name.
            JsonObjectText line =
                Head(world_, e.kind == PlayEvent::Kind::HandEntered ? "hand_entered" : "hand_left");
            line.Add("hearts", e.hearts);
            Write(line.Text());
            break;
        }
        case PlayEvent::Kind::TunnelEntered:
            Write(Head(world_, "tunnel_entered").Text());
            break;
        case PlayEvent::Kind::TunnelLeft:
            Write(Head(world_, "tunnel_left").Text());
            break;
        case PlayEvent::Kind::Finish: {
            JsonObjectText line = Head(world_, "finish");
            line.Add("bones", e.bones).Add("point", e.point).Add("points", e.points);
            Write(line.Text());
            break;
        }
    }
}

void Trace::Round(const RoundResult& r) {
    JsonObjectText line = Head(world_, "round");
    line.Add("level", r.level)
        .Add("attempt", r.attempt)
        .Add("outcome", r.won ? "win" : "lose")
        .Add("bones", r.bones)
        .Add("point", r.point)
        .Add("points", r.points)
        .Add("hits", r.hits)
        .Add("hearts", r.hearts)
        .Add("frames", r.frames);
    Write(line.Text());
}

void Trace::Paused(bool paused) {
    Write(Head(world_, paused ? "pause" : "resume").Text());
}

void Trace::Reload(const std::string& file) {
    JsonObjectText line = Head(world_, "reload");
    line.Add("file", file);
    Write(line.Text());
}

void Trace::Summary(int rounds, int won, int lost, std::uint64_t frames) {
    JsonObjectText line = Head(world_, "summary");
    // The totals are the caller's; the trace does not count the rounds it has written.
    line.Add("rounds", rounds).Add("won", won).Add("lost", lost).Add("frames", frames);
    Write(line.Text());
}

}  // namespace dogrun
