/*
 * Turns direct calls or a text script into pointer and key input for a World, and steps that world
 * with a fixed frame time. ParsePointerScript turns text into events whose frames never go back,
 * SetScript stores them, and Step feeds those that are due before each world step. The driver
 * keeps the pressed state and last position between calls, because each pointer feed carries both.
 * The reading helpers share one index into the line and move it past what they accept.
 */
#include "engine/core/headless.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/text.h"

namespace engine {

void HeadlessDriver::PointerDown(glm::vec2 realPixels) {
    pressed_ = true;
    position_ = realPixels;
    world_.FeedPointer(pressed_, position_);
}

// Leaves pressed_ alone, so the same call is a drag after PointerDown and a plain move otherwise.
void HeadlessDriver::PointerMove(glm::vec2 realPixels) {
    position_ = realPixels;
    world_.FeedPointer(pressed_, position_);
}

void HeadlessDriver::PointerUp() {
    pressed_ = false;
    world_.FeedPointer(pressed_, position_);
}

void HeadlessDriver::SetScript(std::vector<PointerScriptEvent> events) {
    script_ = std::move(events);
    // Only the script position restarts, not the world's frame count, so events for frames already
    // past all fire before the next step.
    nextEvent_ = 0;
}

void HeadlessDriver::Apply(const PointerScriptEvent& e) {
    switch (e.kind) {
        case PointerScriptEvent::Kind::Down:
            PointerDown(e.position);
            break;
        case PointerScriptEvent::Kind::Move:
            PointerMove(e.position);
            break;
        case PointerScriptEvent::Kind::Up:
            // Set without feeding, so the world gets one report, the release at the new point, not
            // a move and then a release.
            position_ = e.position;
            PointerUp();
            break;
        case PointerScriptEvent::Kind::Key:
            Key(e.key, e.keyDown);
            break;
    }
}

void HeadlessDriver::ApplyScriptForNextFrame() {
    const std::uint64_t next = world_.frameCount() + 1;
    // The test is <= so that overdue events still fire. The loop stops at the first later event,
    // so a list built by hand must be in frame order too. Since nextEvent_ moves on, a second call
    // for the same frame feeds nothing twice.
    while (nextEvent_ < script_.size() && script_[nextEvent_].frame <= next) {
        Apply(script_[nextEvent_++]);
    }
}

void HeadlessDriver::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        ApplyScriptForNextFrame();
        world_.Step(frameTime_);
    }
}

// The script reader is deliberately small and strict: one flat object per line with the
// known members; it must take any bytes without crashing.
namespace {

// Accepting '\r' lets lines that end in "\r\n" parse, as getline only strips the '\n'.
void SkipSpaces(const std::string& s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
}

// On success i stands just past the closing quote. On failure i and out may be half changed, so
// the caller must give up on the line.
bool ReadString(const std::string& s, std::size_t& i, std::string& out) {
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    out.clear();
    while (i < s.size() && s[i] != '"') {
        if (s[i] == '\\') return false;  // no escapes in our keys and values
        out += s[i++];
    }
    if (i >= s.size()) return false;
    ++i;
    return true;
}

// Gathers the whole run of number characters before judging it, so "1-2" is one token rather than
// a 1 with something after it. The finite check keeps infinities out of positions.
bool ReadNumber(const std::string& s, std::size_t& i, double& out) {
    const std::size_t start = i;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' ||
                            s[i] == '+' || s[i] == '.' || s[i] == 'e' || s[i] == 'E')) {
        ++i;
    }
    const auto value = ParseFloat(std::string_view(s).substr(start, i - start));
    if (!value || !std::isfinite(*value)) return false;
    out = *value;
    return true;
}

// Members may come in any order, and a repeated one overwrites the earlier value. The has flags
// record what was seen, and the checks after the loop decide whether the set makes a pointer or a
// key event. An empty object or a trailing comma fails, because each pass must start with a name.
Result<PointerScriptEvent> ParseLine(const std::string& line) {
    PointerScriptEvent e;
    bool hasFrame = false, hasKind = false, hasX = false, hasY = false;
    bool hasKey = false, hasDown = false;
    std::size_t i = 0;
    SkipSpaces(line, i);
    if (i >= line.size() || line[i] != '{') return Error{"expected an object"};
    ++i;
    for (;;) {
        SkipSpaces(line, i);
        std::string key;
        if (!ReadString(line, i, key)) return Error{"expected a member name"};
        SkipSpaces(line, i);
        if (i >= line.size() || line[i] != ':') return Error{"expected ':'"};
        ++i;
        SkipSpaces(line, i);
        if (key == "pointer") {
            std::string kind;
            if (!ReadString(line, i, kind)) return Error{"\"pointer\" must be a string"};
            if (kind == "down") {
                e.kind = PointerScriptEvent::Kind::Down;
            } else if (kind == "move") {
                e.kind = PointerScriptEvent::Kind::Move;
            } else if (kind == "up") {
                e.kind = PointerScriptEvent::Kind::Up;
            } else {
                return Error{"\"pointer\" must be \"down\", \"move\" or \"up\""};
            }
            hasKind = true;
        } else if (key == "key") {
            if (!ReadString(line, i, e.key) || e.key.empty() || e.key.size() > 32) {
                return Error{"\"key\" must be a key name"};
            }
            hasKey = true;
        } else if (key == "down") {
            // i is at most line.size() here, so compare cannot throw, and a line that ends early
            // just compares unequal. Text such as "truex" passes here but fails at the ',' or '}'
            // check below.
            if (line.compare(i, 4, "true") == 0) {
                e.keyDown = true;
                i += 4;
            } else if (line.compare(i, 5, "false") == 0) {
                e.keyDown = false;
                i += 5;
            } else {
                return Error{"\"down\" must be true or false"};
            }
            hasDown = true;
        } else {
            double value = 0;
            const std::size_t start = i;
            if (!ReadNumber(line, i, value)) return Error{"\"" + key + "\" must be a number"};
            if (key == "frame") {
                // A float holds whole numbers exactly only up to 2^24; read digits exactly.
                std::uint64_t whole = 0;
                const char* last = line.data() + i;
                const auto read = std::from_chars(line.data() + start, last, whole);
                // Reaching last means the token was digits only: "16777217" keeps its exact value,
                // where a float would give 16777216. "1e3" stops at the 'e' and keeps the value
                // ReadNumber gave.
                if (read.ec == std::errc() && read.ptr == last && whole <= 1000000000000ULL) {
                    value = static_cast<double>(whole);
                }
                // The range must be checked before the cast, since converting a negative or too
                // large double to an unsigned integer is undefined. 0 fails the first test and 2.5
                // the last.
                if (value < 1 || value > 1e12 || value != std::floor(value)) {
                    return Error{"\"frame\" must be a whole number from 1"};
                }
                e.frame = static_cast<std::uint64_t>(value);
                hasFrame = true;
            } else if (key == "x") {
                e.position.x = static_cast<float>(value);
                hasX = true;
            } else if (key == "y") {
                e.position.y = static_cast<float>(value);
                hasY = true;
            } else {
                return Error{"unknown member \"" + key + "\""};
            }
        }
        SkipSpaces(line, i);
        if (i < line.size() && line[i] == ',') {
            ++i;
            continue;
        }
        if (i < line.size() && line[i] == '}') {
            ++i;
            break;
        }
        return Error{"expected ',' or '}'"};
    }
    SkipSpaces(line, i);
    if (i != line.size()) return Error{"unexpected text after the object"};
    // Either key member makes this a key event, and any pointer member beside it is then an error.
    // The kind is set here because no member names it.
    if (hasKey || hasDown) {
        if (!hasFrame || !hasKey || !hasDown || hasKind || hasX || hasY) {
            return Error{"a key event needs \"frame\", \"key\" and \"down\" only"};
        }
        e.kind = PointerScriptEvent::Kind::Key;
        return e;
    }
    if (!hasFrame || !hasKind || !hasX || !hasY) {
        return Error{"needs \"frame\", \"pointer\", \"x\" and \"y\""};
    }
    return e;
}

}  // namespace

Result<std::vector<PointerScriptEvent>> ParsePointerScript(const std::string& text) {
    std::vector<PointerScriptEvent> events;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::uint64_t lastFrame = 0;
    while (std::getline(in, line)) {
        // Counted before the blank-line test, so error messages give the line's real place in the
        // text.
        ++number;
        std::size_t i = 0;
        SkipSpaces(line, i);
        if (i == line.size()) continue;
        Result<PointerScriptEvent> e = ParseLine(line);
        if (!e) return Error{"line " + std::to_string(number) + ": " + e.error()};
        // Equal frames pass, so several events can share one: 3, 3, 5 is accepted and 5, 3 is not.
        if (e.value().frame < lastFrame) {
            return Error{"line " + std::to_string(number) + ": frames must not go back"};
        }
        lastFrame = e.value().frame;
        events.push_back(e.value());
    }
    return events;
}

std::string WritePointerScript(const std::vector<PointerScriptEvent>& events) {
    std::string out;
    for (const PointerScriptEvent& e : events) {
        // Key events are written without x and y, which ParseLine would refuse beside "key".
        if (e.kind == PointerScriptEvent::Kind::Key) {
            out += "{\"frame\":" + std::to_string(e.frame) + ",\"key\":\"" + e.key +
                   "\",\"down\":" + (e.keyDown ? "true" : "false") + "}\n";
            continue;
        }
        const char* kind = e.kind == PointerScriptEvent::Kind::Down ? "down"
                           : e.kind == PointerScriptEvent::Kind::Up ? "up"
                                                                    : "move";
        out += "{\"frame\":" + std::to_string(e.frame) + ",\"pointer\":\"" + kind +
               "\",\"x\":" + FloatToText(e.position.x) + ",\"y\":" + FloatToText(e.position.y) +
               "}\n";
    }
    return out;
}

}  // namespace engine
