#pragma once
// The headless driver: steps a world with a fixed frame time and feeds it a scripted
// primary pointer and a screen size. Tests, tools and the headless program use it.
//
//   HeadlessDriver driver(world);
//   driver.PointerDown({540, 300});   // real pixels from the bottom-left
//   driver.Step();                    // one frame of exactly 1/60 s
//   driver.PointerMove({700, 300});
//   driver.Step(10);
//   driver.PointerUp();
//   driver.Step();

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/result.h"
#include "engine/core/world.h"

namespace engine {

/// One line of a pointer script: at the start of frame `frame` (1-based) the pointer goes
/// down, moves or goes up at (x, y) real pixels from the bottom-left, or a key (named as
/// KeyboardEvent.key names it: "Escape", " ", "ArrowLeft") goes down or up.
struct PointerScriptEvent {
    enum class Kind { Down, Move, Up, Key };
    PointerScriptEvent() = default;
    /// A pointer event: {frame, Kind::Down, {x, y}}.
    PointerScriptEvent(std::uint64_t atFrame, Kind what, glm::vec2 at)
        : frame(atFrame), kind(what), position(at) {}
    /// A key event.
    static PointerScriptEvent KeyEvent(std::uint64_t atFrame, std::string name, bool down) {
        PointerScriptEvent e(atFrame, Kind::Key, glm::vec2(0.0f));
        e.key = std::move(name);
        e.keyDown = down;
        return e;
    }

    std::uint64_t frame = 1;
    Kind kind = Kind::Move;
    glm::vec2 position{0.0f};
    std::string key;       ///< Key events: the key
    bool keyDown = false;  ///< Key events: pressed (true) or released
};

/// Reads a pointer script: JSON lines {"frame":N,"pointer":"down"|"move"|"up","x":X,"y":Y}
/// and {"frame":N,"key":"Escape","down":true|false}. Blank lines are skipped; the first bad
/// line fails with its line number.
Result<std::vector<PointerScriptEvent>> ParsePointerScript(const std::string& text);
/// Writes events in the same form, one per line.
std::string WritePointerScript(const std::vector<PointerScriptEvent>& events);

class HeadlessDriver {
public:
    explicit HeadlessDriver(World& world, double frameTime = World::kHeadlessFrameTime)
        : world_(world), frameTime_(frameTime) {}

    /// The real screen size to simulate; the world still sees a 1080-wide logical screen.
    void SetScreen(int width, int height) { world_.SetScreenSize(width, height); }

    void PointerDown(glm::vec2 realPixels);
    void PointerMove(glm::vec2 realPixels);
    void PointerUp();
    /// A key goes down or up (see keyboard.h for the names).
    void Key(const std::string& key, bool down) { world_.FeedKey(key, down); }

    /// Events applied at the start of their frames, in order, while stepping.
    void SetScript(std::vector<PointerScriptEvent> events);

    /// Runs `frames` frames of the fixed frame time.
    void Step(int frames = 1);
    /// Feeds the world the script's events for the next frame without stepping it (for a
    /// loop that steps the world itself, such as a window's).
    void ApplyScriptForNextFrame();

    [[nodiscard]] World& world() { return world_; }

private:
    void Apply(const PointerScriptEvent& e);

    World& world_;
    double frameTime_;
    bool pressed_ = false;
    glm::vec2 position_{0.0f};
    std::vector<PointerScriptEvent> script_;
    std::size_t nextEvent_ = 0;
};

}  // namespace engine
