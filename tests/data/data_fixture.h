#pragma once
// Shared pieces of the designer-data tests: small component, asset and value classes
// registered under test names, a journal their lifecycle steps and operations write into,
// and DataTest — a world with a Content reading from an in-memory source.
//
// Journal lines read "<what> <object name>", e.g. "Awake Player", "Say Player hi".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/file_source.h"
#include "engine/data/registry.h"
#include "tests/support/engine_world.h"

namespace data_test {

using engine::GameObject;
using engine::Ref;
using engine::ResponseList;
using engine::data::Content;
using engine::data::Diagnostic;
using engine::data::MemoryFileSource;
using engine::data::TypeRegistry;

/// Where the test classes write; the fixture points it at its own journal.
inline std::vector<std::string>*& JournalSink() {
    static std::vector<std::string>* sink = nullptr;
    return sink;
}
inline void Note(const std::string& line) {
    if (JournalSink()) JournalSink()->push_back(line);
}

enum class Mood : std::int32_t { Calm = 0, Happy = 1, Angry = 5 };

/// A value type with a reference inside, read member by member.
struct Tagged {
    std::string label;
    int count = 0;
    Ref<GameObject> who;
};

/// Every plain value kind the engine reads (registered as the struct "AllKinds").
struct AllKinds {
    bool flag = false;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    std::uint8_t u8 = 0;
    float f = 0.0f;
    double d = 0.0;
    std::string text;
    Mood mood = Mood::Calm;
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    glm::vec4 v4{0.0f};
    glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Color color;
    engine::Gradient gradient;
    std::vector<int> ints;
    std::vector<bool> flags;
    std::vector<std::string> names;
    std::vector<std::vector<int>> grid;
    std::array<float, 3> arr{};
    std::vector<Tagged> tags;
};

class Settings;

/// Writes its lifecycle steps and operations into the journal.
class Recorder : public engine::Component {
public:
    static std::string NameOf(const Ref<GameObject>& o) {
        const GameObject* p = o.Get();
        return p ? p->name() : "nothing";
    }

    int value = 0;
    float endDelay = 0.0f;
    Ref<GameObject> target;
    Ref<Recorder> peer;
    Ref<Settings> settings;
    std::vector<Tagged> tags;
    ResponseList<> onPing;
    ResponseList<std::string> onSay;
    ResponseList<int> onCount;

    void Ping() { Note("Ping " + gameObject().name()); }
    void Say(std::string text) { Note("Say " + gameObject().name() + " " + text); }
    void Count(int n) { Note("Count " + gameObject().name() + " " + std::to_string(n)); }
    void SetMood(Mood m) {
        Note("Mood " + gameObject().name() + " " + std::to_string(static_cast<int>(m)));
    }
    void Follow(Ref<GameObject> who) {
        std::string line = "Follow " + gameObject().name() + " ";
        line += NameOf(who);
        Note(line);
    }

protected:
    void Awake() override {
        std::string line =
            "Awake " + gameObject().name() + " value=" + std::to_string(value) + " target=";
        line += target ? NameOf(target) : "none";
        Note(line);
    }
    void OnEnable() override { Note("OnEnable " + gameObject().name()); }
    void OnDisable() override { Note("OnDisable " + gameObject().name()); }
    void OnDestroy() override { Note("OnDestroy " + gameObject().name()); }
};

/// A base that comes first in memory, so a Recorder inside a LoudRecorder is not at its start:
/// inherited fields must be reached through the right pointer.
struct Padding {
    virtual ~Padding() = default;
    std::int64_t pad[3] = {1, 2, 3};
};

class LoudRecorder : public Padding, public Recorder {
public:
    float volume = 1.0f;
};

/// A component with nothing to it, of a class unrelated to Recorder.
class Marker : public engine::Component {};

/// A component class that cannot be created.
class Abstract : public engine::Component {
public:
    virtual void Must() = 0;
};

/// A component no registration knows, holding a handle it remaps itself.
class Unregistered : public engine::Component {
public:
    Ref<GameObject> target;
    void VisitRefs(engine::RefRemapper& remap) override { remap(target); }
};

class Settings : public engine::Asset {
public:
    float speed = 0.0f;
    std::string title;
    int bumps = 0;
    Ref<Settings> next;
    Ref<GameObject> prefab;
    ResponseList<> onChange;

    void Bump() { ++bumps; }
};

class Other : public engine::Asset {};

/// Registers the engine's types and the test classes (again, harmlessly, in every test).
inline void RegisterTestTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    engine::data::RegisterEngineTypes(r);
    r.Enum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Happy", Mood::Happy}, {"Angry", Mood::Angry}});
    r.Struct<Tagged>("Tagged")
        .Field("label", &Tagged::label)
        .Field("count", &Tagged::count)
        .Field("who", &Tagged::who);
    r.Struct<AllKinds>("AllKinds")
        .Field("flag", &AllKinds::flag)
        .Field("i32", &AllKinds::i32)
        .Field("i64", &AllKinds::i64)
        .Field("u8", &AllKinds::u8)
        .Field("f", &AllKinds::f)
        .Field("d", &AllKinds::d)
        .Field("text", &AllKinds::text)
        .Alias("oldText", "text")
        .Field("mood", &AllKinds::mood)
        .Field("v2", &AllKinds::v2)
        .Field("v3", &AllKinds::v3)
        .Field("v4", &AllKinds::v4)
        .Field("q", &AllKinds::q)
        .Field("color", &AllKinds::color)
        .Field("gradient", &AllKinds::gradient)
        .Field("ints", &AllKinds::ints)
        .Field("flags", &AllKinds::flags)
        .Field("names", &AllKinds::names)
        .Field("grid", &AllKinds::grid)
        .Field("arr", &AllKinds::arr)
        .Field("tags", &AllKinds::tags);
    r.Component<Recorder>("Recorder")
        .Field("value", &Recorder::value)
        .Field("endDelay", &Recorder::endDelay)
        .Field("target", &Recorder::target)
        .Field("peer", &Recorder::peer)
        .Field("settings", &Recorder::settings)
        .Field("tags", &Recorder::tags)
        .Field("onPing", &Recorder::onPing)
        .Field("onSay", &Recorder::onSay)
        .Field("onCount", &Recorder::onCount)
        .Operation("Ping", &Recorder::Ping)
        .Operation("Say", &Recorder::Say)
        .Operation("Count", &Recorder::Count)
        .Operation("SetMood", &Recorder::SetMood)
        .Operation("Follow", &Recorder::Follow);
    r.Component<LoudRecorder>("LoudRecorder")
        .Inherits<Recorder>()
        .Field("volume", &LoudRecorder::volume)
        .Alias("loudness", "volume");
    r.Component<Abstract>("Abstract");
    r.Component<Marker>("Marker");
    r.Asset<Settings>("Settings")
        .Field("speed", &Settings::speed)
        .Field("title", &Settings::title)
        .Field("next", &Settings::next)
        .Field("prefab", &Settings::prefab)
        .Field("onChange", &Settings::onChange)
        .Operation("Bump", &Settings::Bump);
    r.Asset<Other>("Other");
}

/// Counts the reads of each path, to show what is loaded once.
class CountingSource : public engine::data::FileSource {
public:
    explicit CountingSource(std::shared_ptr<MemoryFileSource> files) : files_(std::move(files)) {}
    std::optional<std::string> Read(const std::string& path) const override {
        ++reads[path];
        return files_->Read(path);
    }
    std::vector<std::string> List(const std::string& folder) const override {
        return files_->List(folder);
    }
    mutable std::map<std::string, int> reads;

private:
    std::shared_ptr<MemoryFileSource> files_;
};

/// A world with a Content over in-memory files. The content does not log; tests read its
/// diagnostics, each prefixed "error: " or "warning: ".
class DataTest : public ::testing::Test {
protected:
    DataTest() {
        RegisterTestTypes();
        JournalSink() = &journal;
        engine::Log::SetConsoleEnabled(false);
        content->SetLogging(false);
    }
    ~DataTest() override {
        current_.reset();
        world.reset();  // its unload steps still write into the journal
        JournalSink() = nullptr;
        engine::Log::SetConsoleEnabled(true);
    }

    void File(const std::string& path, const std::string& text) { files->Add(path, text); }

    /// Writes `text` as scenes/game.json, build index 0, and loads it before the first frame.
    void LoadScene(const std::string& text) {
        File("build.json", R"({"scenes": ["scenes/game"]})");
        File("scenes/game.json", text);
        ASSERT_TRUE(content->RegisterBuildScenes().ok());
        ASSERT_TRUE(world->LoadSceneNow(0));
    }

    /// An object of the loaded scenes (or an active persistent one) by path of names from a
    /// top-level object.
    GameObject* Find(const std::string& path) const {
        std::vector<std::string> parts;
        std::size_t begin = 0;
        while (true) {
            const auto slash = path.find('/', begin);
            parts.push_back(path.substr(begin, slash == std::string::npos ? slash : slash - begin));
            if (slash == std::string::npos) break;
            begin = slash + 1;
        }
        GameObject* current = nullptr;
        for (const auto& scene : world->scenes()) {
            for (const auto& root : scene->roots()) {
                if (root->name() == parts[0]) {
                    current = root.get();
                    break;
                }
            }
            if (current) break;
        }
        if (!current) current = world->FindByName(parts[0]);  // persistent objects
        for (std::size_t i = 1; current && i < parts.size(); ++i)
            current = current->FindChild(parts[i]);
        return current;
    }
    template <class T>
    T* Get(const std::string& path) const {
        GameObject* o = Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    /// The same, for objects and components that must be there (the test fails otherwise).
    GameObject& Obj(const std::string& path) const {
        GameObject* o = Find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& Comp(const std::string& path) const {
        T* c = Get<T>(path);
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }

    /// Every diagnostic so far as "error: ..." or "warning: ...".
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const Diagnostic& d : content->diagnostics()) {
            out.push_back((d.level == Diagnostic::Level::Error ? "error: " : "warning: ") + d.text);
        }
        return out;
    }

    std::shared_ptr<MemoryFileSource> files = std::make_shared<MemoryFileSource>();
    std::vector<std::string> journal;
    std::unique_ptr<engine::World> world = engine::test::NewEngineWorld();
    Content* content = &Content::Attach(*world, files);
    // The test's own calls (Resources, Instantiate) reach this world.
    std::optional<engine::World::Scope> current_{std::in_place, *world};
};

}  // namespace data_test
