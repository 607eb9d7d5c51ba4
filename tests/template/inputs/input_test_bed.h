#pragma once
// A bench for one input scheme: its own world, a headless driver with a scripted pointer,
// a host component that calls the scheme's Execute in its per-frame step (as the scheme's
// owner does in the game) and a recorder subscribed to OnInput that keeps every report with
// the frame it came in. The host is created before frame 1, so it runs from frame 1 on.
//
// Each case of a table builds its own bench, so no gesture state leaks between rows (the
// schemes are data assets and keep their state as long as they are loaded).

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/headless.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "template/inputs/input_base.h"

namespace template_utility_test {

/// One report of a scheme: the frame it came in and its text.
struct Report {
    std::uint64_t frame = 0;
    std::string text;
    friend bool operator==(const Report& a, const Report& b) {
        return a.frame == b.frame && a.text == b.text;
    }
    friend std::ostream& operator<<(std::ostream& os, const Report& r) {
        return os << "{frame " << r.frame << ", \"" << r.text << "\"}";
    }
};
using Reports = std::vector<Report>;

/// Keeps every text it hears with the frame it heard it in.
class ReportRecorder : public engine::Component {
public:
    ReportRecorder() { takesFrameSteps_ = false; }
    Reports heard;
    void Hear(const std::string& text) { heard.push_back({world().frameCount(), text}); }
};

/// Calls the scheme's Execute once per frame, in the update phase.
class SchemeHost : public engine::Component {
public:
    engine::Ref<Quorrin::Inputs::InputBase> scheme;

protected:
    void Update() override {
        if (Quorrin::Inputs::InputBase* s = scheme.Get()) s->Execute();
    }
};

/// Pointer script lines, in real pixels from the bottom-left.
inline engine::PointerScriptEvent Down(std::uint64_t frame, glm::vec2 at) {
    return {frame, engine::PointerScriptEvent::Kind::Down, at};
}
inline engine::PointerScriptEvent Move(std::uint64_t frame, glm::vec2 at) {
    return {frame, engine::PointerScriptEvent::Kind::Move, at};
}
inline engine::PointerScriptEvent Up(std::uint64_t frame, glm::vec2 at) {
    return {frame, engine::PointerScriptEvent::Kind::Up, at};
}
/// A slow straight drag: from frame `first` on, one move of `step` pixels per frame,
/// `frames` moves in all, starting from `from` (not included).
inline std::vector<engine::PointerScriptEvent> Drag(std::uint64_t first, glm::vec2 from,
                                                    glm::vec2 step, int frames) {
    std::vector<engine::PointerScriptEvent> out;
    for (int i = 1; i <= frames; ++i) {
        out.push_back(
            Move(first + static_cast<std::uint64_t>(i - 1), from + step * static_cast<float>(i)));
    }
    return out;
}
/// Concatenates script pieces.
inline std::vector<engine::PointerScriptEvent> Script(
    std::initializer_list<std::vector<engine::PointerScriptEvent>> pieces) {
    std::vector<engine::PointerScriptEvent> out;
    for (const auto& p : pieces) out.insert(out.end(), p.begin(), p.end());
    return out;
}

template <class Scheme>
class SchemeBench {
public:
    explicit SchemeBench(int screenWidth = 1080, int screenHeight = 1920)
        : scheme(world.CreateAsset<Scheme>("data/Scheme")) {
        driver.SetScreen(screenWidth, screenHeight);
        engine::GameObject& host = world.CreateObject("Input Host");
        host.AddComponent<SchemeHost>()->scheme = engine::Ref<Quorrin::Inputs::InputBase>(&scheme);
        recorder = host.AddComponent<ReportRecorder>();
        scheme.OnInput.template AddListener<&ReportRecorder::Hear>(recorder);
    }

    /// Runs the script through frame `lastFrame`, noting isPressed after every frame
    /// ('1' or '0', frame 1 first).
    void Run(std::vector<engine::PointerScriptEvent> script, std::uint64_t lastFrame) {
        driver.SetScript(std::move(script));
        while (world.frameCount() < lastFrame) {
            driver.Step();
            pressed += scheme.isPressed ? '1' : '0';
        }
    }

    [[nodiscard]] const Reports& reports() const { return recorder->heard; }

    engine::World world;
    engine::HeadlessDriver driver{world};
    Scheme& scheme;
    ReportRecorder* recorder = nullptr;
    /// isPressed after each frame run so far.
    std::string pressed;
};

}  // namespace template_utility_test
