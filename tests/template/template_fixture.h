#pragma once
// Shared test bed of the template library.
//
// TemplateTest gives every test an in-memory preference store that keeps each write, a
// captured log, a journal of everything that happened with the frame and phase it happened
// in (every channel raise is noted there by the raise observer), a headless world and a
// script of actions to run in given frames. RoundTest adds the round's data assets and a
// scene built in code around a GameManager, with WinListener and LoseListener answering
// OnWin and OnLose through GameEventListener components, as a designer would wire them.
//
// Journal lines read "<frame> <phase>: <what>", e.g. "1 end of frame: raise OnLoad Level=1".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/text.h"
#include "engine/core/world.h"
#include "engine/engine.h"
#include "template/core/game_data.h"
#include "template/core/quor_mono.h"
#include "template/core/singleton.h"
#include "template/core/tvariable.h"
#include "template/events/game_event.h"
#include "template/events/game_event_listener.h"
#include "template/managers/game_manager.h"
#include "template/scriptable/editor_data.h"

/// Lets test failures show variables readably.
inline void PrintTo(const TVariable& v, std::ostream* os) {
    *os << "{\"" << v.name << "\", type " << static_cast<int>(v.type) << ", " << v.boolValue << ", "
        << v.floatValue << ", " << v.intValue << ", "
        << (v.stringValue ? "\"" + *v.stringValue + "\"" : std::string("absent")) << "}";
}

namespace template_test {

using Quorrin::Managers::GameManager;
using Quorrin::Utility::GameEventListener;

inline constexpr const char* kSaveKey = "DogRunSave";
inline constexpr const char* kFirstRunText =
    R"({"saves":[{"name":"Level","type":2,"bool":false,"float":0.0,"int":1,"string":""}]})";

/// The stored text of a record holding only "Level" = n.
inline std::string LevelRecordText(int n) {
    return R"({"saves":[{"name":"Level","type":2,"bool":false,"float":0.0,"int":)" +
           std::to_string(n) + R"(,"string":""}]})";
}

/// A short text of a tagged value for journals and messages.
inline std::string ValueText(const TValue& value) {
    struct {
        std::string operator()(std::monostate) const { return "nothing"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(float f) const { return engine::FloatToText(f); }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    } visit;
    return std::visit(visit, value);
}

/// "Level=1" for a variable, "<empty>" for the empty variable.
inline std::string PayloadText(const TVariable& v) {
    if (v == TVariable()) return "<empty>";
    return v.name + "=" + ValueText(v.Value());
}

struct LogLine {
    engine::LogLevel level;
    std::string subsystem;
    std::string text;
};

/// A store that keeps every write it accepts, so a test can ask what was stored and when.
class RecordingPrefStore : public engine::MemoryPrefStore {
public:
    std::vector<std::pair<std::string, std::string>> writes;

    engine::Result<void> Set(const std::string& key, const std::string& value) override {
        writes.emplace_back(key, value);
        return MemoryPrefStore::Set(key, value);
    }
};

/// Runs the test's scripted actions for the current frame in its per-frame step. The
/// fixture puts it first in creation order, so its actions run before anyone else's Update.
class Script : public engine::Component {
public:
    std::multimap<std::uint64_t, std::function<void()>>* actions = nullptr;

protected:
    void Update() override {
        if (!actions) return;
        const auto [begin, end] = actions->equal_range(world().frameCount());
        for (auto it = begin; it != end; ++it) it->second();
    }
};

/// A QuorMono that notes every hook in the journal and keeps its per-frame hooks apart
/// (frame, "start" or "play"), and lets tests use its protected operations.
class ProbeMono : public QuorMono {
public:
    std::string label = "probe";
    std::function<void(const std::string&)> note;
    std::vector<std::pair<std::uint64_t, std::string>> perFrame;

    [[nodiscard]] std::int32_t Level() const { return LevelIndex(); }
    void CallWin() { Win(); }
    void CallLose() { Lose(); }
    [[nodiscard]] GameManager* Manager() const { return gameManager.Get(); }
    [[nodiscard]] GameData* Data() const { return gameData.Get(); }

protected:
    void OnVideo() override { Hook("OnVideo"); }
    void OnAwake() override { Hook("OnAwake"); }
    void OnLoad(TVariable v) override { Hook("OnLoad " + PayloadText(v)); }
    void OnLoadComplete(TVariable v) override { Hook("OnLoadComplete " + PayloadText(v)); }
    void OnStart() override { Hook("OnStart"); }
    void OnStartUpdate() override { perFrame.emplace_back(world().frameCount(), "start"); }
    void OnPlay() override { Hook("OnPlay"); }
    void OnPlayUpdate() override { perFrame.emplace_back(world().frameCount(), "play"); }
    void OnWin() override { Hook("OnWin"); }
    void OnLose() override { Hook("OnLose"); }
    void OnEnd() override { Hook("OnEnd"); }
    void OnReset() override { Hook("OnReset"); }

private:
    void Hook(const std::string& what) {
        if (note) note(label + "." + what);
    }
};

/// A manager that notes its creation step and its late hook.
class ProbeManager : public Quorrin::Utility::Singleton<ProbeManager> {
public:
    std::string label = "ProbeManager";
    std::function<void(const std::string&)> note;
    int lateAwakes = 0;

    void Awake() override {
        if (note) note(label + ".Awake");
        Singleton::Awake();
    }
    void LateAwake() override {
        ++lateAwakes;
        if (note) note(label + ".LateAwake");
    }
};

class TemplateTest : public ::testing::Test {
protected:
    TemplateTest() {
        engine::Log::SetConsoleEnabled(false);
        sink_ = engine::Log::AddSink([this](const engine::LogRecord& r) {
            log.push_back({r.level, std::string(r.subsystem), std::string(r.text)});
        });
        MakeWorld();
    }

    ~TemplateTest() override {
        // The world goes first: its unload still logs and raises into this fixture.
        EndWorld();
        engine::Log::RemoveSink(sink_);
        engine::Log::SetConsoleEnabled(true);
    }

    engine::World& world() { return *world_; }

    /// The store this world and the later ones of the test play on (the fixture's own,
    /// `prefs`, by default).
    void UseStore(engine::PrefStore& store) {
        store_ = &store;
        world_->SetPrefs(store_);
    }

    /// Ends this run of the game (the world and its assets go away) and starts a new one on
    /// the same store.
    void NewWorld() {
        EndWorld();
        MakeWorld();
        script_.clear();
    }

    /// Builds scene 1 with `build` and loads it at once, as at start-up.
    void LoadScene(engine::SceneBuilder build) {
        world().RegisterScene(1, "test scene", std::move(build));
        ASSERT_TRUE(world().LoadSceneNow(1));
    }

    /// Adds the Script object to the scene being built; call it first in a builder.
    void AddScript(engine::World& w) {
        w.CreateObject("Script").AddComponent<Script>()->actions = &script_;
    }
    /// Runs `action` in the update phase of frame `frame` (needs AddScript in the scene).
    void At(std::uint64_t frame, std::function<void()> action) {
        script_.emplace(frame, std::move(action));
    }

    void Step(int frames = 1) {
        engine::HeadlessDriver driver(world());
        driver.Step(frames);
    }

    /// Steps frames until `frame` has run.
    void StepThrough(std::uint64_t frame) {
        while (world().frameCount() < frame) Step();
    }

    void Note(const std::string& what) {
        journal.push_back(
            std::to_string(world_ ? world_->frameCount() : 0) + " " +
            engine::FramePhaseName(world_ ? world_->phase() : engine::FramePhase::SceneLoad) +
            ": " + what);
    }
    std::function<void(const std::string&)> Noter() {
        return [this](const std::string& what) { Note(what); };
    }

    /// Journal lines whose "what" begins with `prefix`.
    std::vector<std::string> JournalOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : journal) {
            const auto colon = line.find(": ");
            if (line.compare(colon + 2, prefix.size(), prefix) == 0) out.push_back(line);
        }
        return out;
    }
    /// The frames in which journal lines beginning with `prefix` were noted.
    std::vector<std::uint64_t> FramesOf(const std::string& prefix) const {
        std::vector<std::uint64_t> out;
        for (const std::string& line : JournalOf(prefix)) out.push_back(std::stoull(line));
        return out;
    }

    std::vector<std::string> LogTexts(engine::LogLevel level) const {
        std::vector<std::string> out;
        for (const LogLine& l : log) {
            if (l.level == level) out.push_back(l.text);
        }
        return out;
    }
    std::vector<std::string> Errors() const { return LogTexts(engine::LogLevel::Error); }

    /// The stored record's text under the game's key, or "" when nothing is stored.
    std::string Stored() const { return prefs.Get(kSaveKey).value_or(""); }

    /// A listener component on a new object that notes "<name>" (plain channel) or
    /// "<name> <payload>" (payload channel) in the journal and then runs `then`, if set.
    GameEventListener* AddNotingListener(engine::World& w, const std::string& name,
                                         GameEvent& channel, std::function<void()> then = nullptr) {
        auto* listener = w.CreateObject(name).AddComponent<GameEventListener>();
        listener->Event = engine::Ref<GameEvent>(&channel);
        listener->Response.AddEntry(listener, name, [this, name, then](engine::Handled&) {
            Note(name);
            if (then) then();
        });
        listener->ResponseGeneric.AddEntry(
            listener, name, [this, name, then](engine::Handled&, const TVariable& v) {
                Note(name + " " + PayloadText(v));
                if (then) then();
            });
        return listener;
    }

    /// A ProbeManager on a new object.
    ProbeManager* AddProbeManager(engine::World& w, const std::string& label = "ProbeManager") {
        auto* m = w.CreateObject(label).AddComponent<ProbeManager>();
        m->label = label;
        m->note = Noter();
        return m;
    }

    RecordingPrefStore prefs;
    std::vector<LogLine> log;
    std::vector<std::string> journal;

private:
    // A world on the fixture's store and journal, current for the test's own calls.
    void MakeWorld() {
        world_ = std::make_unique<engine::World>();
        current_.emplace(*world_);
        engine::InstallEngineSystems(*world_);
        world_->SetPrefs(store_);
        GameEvent::SetRaiseObserver(
            *world_, [this](const GameEvent& channel, const TVariable* payload) {
                Note("raise " + channel.name() + (payload ? " " + PayloadText(*payload) : ""));
            });
    }
    void EndWorld() {
        current_.reset();
        world_.reset();
    }

    std::unique_ptr<engine::World> world_;
    std::optional<engine::World::Scope> current_;
    engine::PrefStore* store_ = &prefs;
    std::multimap<std::uint64_t, std::function<void()>> script_;
    int sink_ = 0;
};

/// A round: the game's data assets and a scene with a GameManager wired as a designer would.
class RoundTest : public TemplateTest {
protected:
    RoundTest() { CreateAssets(); }

    /// A new run of the game on the same store: a new world with new assets.
    void NewRun() {
        NewWorld();
        CreateAssets();
    }

    /// Builds and loads the round's scene. Objects made by `before` come first in creation
    /// order (after the Script object), those made by `after` last.
    void LoadRound(std::function<void(engine::World&)> before = nullptr,
                   std::function<void(engine::World&)> after = nullptr) {
        LoadScene([this, before, after](engine::World& w) {
            AddScript(w);
            if (before) before(w);
            auto* gm = w.CreateObject("GameManager").AddComponent<GameManager>();
            gm->gameData = engine::Ref<GameData>(data);
            gm->editorData = engine::Ref<Quorrin::Scriptable::EditorData>(editor);
            gm->OnVideo = OnVideo;
            gm->OnAwake = OnAwake;
            gm->OnLoad = OnLoad;
            gm->OnLoadComplete = OnLoadComplete;
            gm->OnStart = OnStart;
            gm->OnPlay = OnPlay;
            gm->OnWin = OnWin;
            gm->OnLose = OnLose;
            gm->OnEnd = OnEnd;
            gm->OnReset = OnReset;
            manager = engine::Ref<GameManager>(gm);
            Wire(w, "Win Listener", *OnWin, gm, "GameManager.WinListener",
                 &GameManager::WinListener);
            Wire(w, "Lose Listener", *OnLose, gm, "GameManager.LoseListener",
                 &GameManager::LoseListener);
            if (after) after(w);
        });
    }

    /// A QuorMono probe on a new object that notes its hooks in the journal.
    ProbeMono* AddProbe(engine::World& w, const std::string& label = "probe") {
        auto* probe = w.CreateObject(label).AddComponent<ProbeMono>();
        probe->label = label;
        probe->note = Noter();
        return probe;
    }

    /// The value of "Level" in the record in memory.
    TValue LevelInMemory() const { return data->GetVariable("Level").Value(); }

    GameData* data = nullptr;
    Quorrin::Scriptable::EditorData* editor = nullptr;
    GameEvent* OnVideo = nullptr;
    GameEvent* OnAwake = nullptr;
    GameEventGeneric* OnLoad = nullptr;
    GameEventGeneric* OnLoadComplete = nullptr;
    GameEvent* OnStart = nullptr;
    GameEvent* OnPlay = nullptr;
    GameEvent* OnWin = nullptr;
    GameEvent* OnLose = nullptr;
    GameEvent* OnEnd = nullptr;
    GameEvent* OnReset = nullptr;
    /// The ten channels in the game manager's field order.
    std::array<GameEvent*, 10> channels{};
    engine::Ref<GameManager> manager;

private:
    void CreateAssets() {
        engine::World& w = world();
        data = &w.CreateAsset<GameData>("data/GameData");
        data->fileName = kSaveKey;
        data->endDelay = 1.2f;
        // The designer's default record, as the shipped data asset holds it.
        data->saveData->saves = {TVariable("Level", VariableType::Int, std::int32_t{1})};
        editor = &w.CreateAsset<Quorrin::Scriptable::EditorData>("data/EditorData");
        OnVideo = &w.CreateAsset<GameEvent>("data/OnVideo");
        OnAwake = &w.CreateAsset<GameEvent>("data/OnAwake");
        OnLoad = &w.CreateAsset<GameEventGeneric>("data/OnLoad");
        OnLoadComplete = &w.CreateAsset<GameEventGeneric>("data/OnLoadComplete");
        OnStart = &w.CreateAsset<GameEvent>("data/OnStart");
        OnPlay = &w.CreateAsset<GameEvent>("data/OnPlay");
        OnWin = &w.CreateAsset<GameEvent>("data/OnWin");
        OnLose = &w.CreateAsset<GameEvent>("data/OnLose");
        OnEnd = &w.CreateAsset<GameEvent>("data/OnEnd");
        OnReset = &w.CreateAsset<GameEvent>("data/OnReset");
        channels = {OnVideo, OnAwake, OnLoad, OnLoadComplete, OnStart,
                    OnPlay,  OnWin,   OnLose, OnEnd,          OnReset};
    }

    static void Wire(engine::World& w, const std::string& name, GameEvent& channel, GameManager* gm,
                     const char* operation, void (GameManager::*call)()) {
        auto* listener = w.CreateObject(name).AddComponent<GameEventListener>();
        listener->Event = engine::Ref<GameEvent>(&channel);
        listener->Response.AddEntry(gm, operation, [call](engine::Handled& target) {
            (static_cast<GameManager&>(target).*call)();
        });
    }
};

}  // namespace template_test
