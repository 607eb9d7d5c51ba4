#pragma once
// The tests' world: a journal of lifecycle steps, the Probe component that writes every step
// it receives into the journal (and runs what a test attaches to a hook: the script
// component), scripted routines, and the TestWorld fixture (a world stepped by a headless
// driver at exactly 1/60 s per frame, with a captured log, tests/support/log_capture.h).
//
// Journal lines read "<frame> <label>.<Hook>", e.g. "3 Player.Update"; steps that run before
// the first frame (a scene loaded with LoadSceneNow) are frame 0. Tests compare whole
// sequences, so an extra, missing or reordered step shows up in the failure message.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "tests/support/log_capture.h"

namespace engine::test {

/// Lifecycle steps as "<frame> <label>.<Hook>" lines, in the order they happened.
class Journal {
public:
    void Add(std::uint64_t frame, std::string_view what) {
        lines_.push_back(std::to_string(frame) + " " + std::string(what));
    }
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    /// The lines that mention none of the per-frame hooks, for tests about the other steps.
    [[nodiscard]] std::vector<std::string> WithoutFrameSteps() const {
        return Without({".FixedUpdate", ".Update", ".LateUpdate"});
    }
    /// The lines containing none of the fragments.
    [[nodiscard]] std::vector<std::string> Without(
        std::initializer_list<std::string_view> fragments) const {
        std::vector<std::string> out;
        for (const std::string& line : lines_) {
            bool keep = true;
            for (std::string_view f : fragments) {
                // ".Update" must not match ".LateUpdate"; compare the hook as a whole word.
                const auto at = line.find(f);
                if (at != std::string::npos && (f.front() != '.' || at + f.size() == line.size())) {
                    keep = false;
                }
            }
            if (keep) out.push_back(line);
        }
        return out;
    }
    /// The lines containing `fragment`.
    [[nodiscard]] std::vector<std::string> With(std::string_view fragment) const {
        std::vector<std::string> out;
        for (const std::string& line : lines_) {
            if (line.find(fragment) != std::string::npos) out.push_back(line);
        }
        return out;
    }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

/// A component that writes every lifecycle step into a journal, then runs the action a test
/// attached to that hook (if any). Copies made by Instantiate share the journal and the
/// actions.
class Probe : public Component {
public:
    Probe(Journal* journal, std::string label) : journal_(journal), label_(std::move(label)) {}

    /// Runs `action` each time the hook ("Awake", "Update", ...) is received, after the step
    /// has been written down.
    void On(const std::string& hook, std::function<void(Probe&)> action) {
        actions_[hook] = std::move(action);
    }
    /// Makes the hook throw std::runtime_error("boom") (after writing it down).
    void ThrowIn(const std::string& hook) {
        On(hook, [](Probe&) { throw std::runtime_error("boom"); });
    }
    void SetLabel(std::string label) { label_ = std::move(label); }
    [[nodiscard]] const std::string& label() const { return label_; }
    [[nodiscard]] Journal& journal() const { return *journal_; }
    /// Writes "<frame> <label>.<what>" into the journal.
    void Note(std::string_view what) const {
        journal_->Add(world().frameCount(), label_ + "." + std::string(what));
    }

    int fixedUpdates = 0;

protected:
    void Awake() override { Step("Awake"); }
    void OnEnable() override { Step("OnEnable"); }
    void Start() override { Step("Start"); }
    void FixedUpdate() override {
        ++fixedUpdates;
        Step("FixedUpdate");
    }
    void Update() override { Step("Update"); }
    void LateUpdate() override { Step("LateUpdate"); }
    void OnDisable() override { Step("OnDisable"); }
    void OnDestroy() override { Step("OnDestroy"); }

private:
    void Step(const std::string& hook) {
        Note(hook);
        auto it = actions_.find(hook);
        if (it != actions_.end() && it->second) it->second(*this);
    }

    Journal* journal_;
    std::string label_;
    std::map<std::string, std::function<void(Probe&)>> actions_;
};

/// A world stepped at exactly 1/60 s per frame, with a journal and a captured log: the base of
/// the engine's fixtures (cameras, UI, rendering add their own pieces). Declared before the
/// world, the journal and the log outlive it, so the steps of the world's own shutdown land in
/// them too.
class TestWorld : public ::testing::Test {
protected:
    /// Adds a Probe labelled `label` (the object's name when empty).
    Probe* AddProbe(GameObject& object, std::string label = {}) {
        return object.AddComponent<Probe>(&journal, label.empty() ? object.name() : label);
    }
    /// Registers `build` as build index `index` and loads it before the first frame.
    void LoadNow(SceneBuilder build, int index = 0) {
        world.RegisterScene(index, "Scene" + std::to_string(index), std::move(build));
        ASSERT_TRUE(world.LoadSceneNow(index));
    }
    void Step(int frames = 1) { driver.Step(frames); }

    LogCapture log;
    Journal journal;
    World world;
    HeadlessDriver driver{world};
};

/// One wait of a scripted routine.
struct WaitFor {
    enum Kind { Next, End, Seconds };
    Kind kind = Next;
    double seconds = 0.0;

    // Awaitable, so a scripted routine can take its waits from a table.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        switch (kind) {
            case Next:
                NextFrame{}.await_suspend(h);
                break;
            case End:
                EndOfFrame{}.await_suspend(h);
                break;
            case Seconds:
                WaitSeconds{seconds}.await_suspend(h);
                break;
        }
    }
    void await_resume() const noexcept {}
};
inline WaitFor Next() {
    return {WaitFor::Next, 0.0};
}
inline WaitFor End() {
    return {WaitFor::End, 0.0};
}
inline WaitFor Seconds(double s) {
    return {WaitFor::Seconds, s};
}

/// A routine that notes "<name> begins" on its owner, then after each wait
/// "<name> resumed in <phase>", and "<name> ends" when it runs to its end.
inline Routine Script(Probe* owner, std::string name, std::vector<WaitFor> waits) {
    owner->Note(name + " begins");
    for (const WaitFor& w : waits) {
        co_await w;
        owner->Note(name + " resumed in " + FramePhaseName(owner->world().phase()));
    }
    owner->Note(name + " ends");
}

/// A routine that runs `then` after its waits.
inline Routine CallAfter(std::vector<WaitFor> waits, std::function<void()> then) {
    for (const WaitFor& w : waits) co_await w;
    then();
}

/// The lines as one readable block, for failure messages.
inline std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "  " + l + "\n";
    return out;
}

}  // namespace engine::test
