#pragma once
// LoadContext: what a field codec sees while one content file is read — where in the file it
// is (the JSON path of the value), where to report a problem, and how to reach the objects,
// templates and assets a reference names.
//
// Every message names the file, the JSON path and what was expected:
//   content/scenes/game.json: /objects/3/components/1/endDelay: expected a number, got "two"
// The path of the whole file is written "/". A problem with a value is reported once, where
// it is found, and loading goes on: a codec that cannot read its value reports why and
// returns false, leaving the field as it was.
//
// References to objects are resolved after every object of the file exists: a codec defers
// the lookup with Defer(), and the loader runs the deferred lookups (in the order they were
// deferred, each reporting at the JSON path it was deferred from) once the file is built.
// Templates and assets named by a reference are loaded on the spot (once; later references
// share them).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/diagnostic.h"

namespace engine {
class Asset;
class GameObject;
class World;
}  // namespace engine

namespace engine::data {

class Content;

class LoadContext {
public:
    using Reporter = std::function<void(const Diagnostic&)>;

    /// A context for reading `file` (a content path, "scenes/game.json"); problems go to
    /// `report`. Without a Content, references to templates and assets cannot be followed
    /// (they are reported as errors) — enough for tests of plain values.
    LoadContext(std::string file, Reporter report, Content* content = nullptr);
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    // --- Where we are -------------------------------------------------------------------

    /// Enters a member or an element of the current value for as long as it lives.
    class Enter {
    public:
        Enter(LoadContext& context, std::string_view member);
        Enter(LoadContext& context, std::size_t index);
        ~Enter();
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;

    private:
        LoadContext& context_;
        std::size_t length_;  // of the pointer before this part
    };

    /// The JSON pointer of the current value ("/objects/3/name"); "/" for the whole file.
    [[nodiscard]] std::string Pointer() const;
    /// The content path of the file, e.g. "scenes/game.json".
    [[nodiscard]] const std::string& file() const { return file_; }

    // --- Reporting ----------------------------------------------------------------------

    /// Reports an error at the current path.
    void Error(std::string_view message);
    /// Reports a warning at the current path (an unknown field, a flag that has no effect).
    void Warning(std::string_view message);
    /// Reports "expected <what>, got <value>" at the current path and returns false, so a
    /// codec can end with `return context.Expected("a number", json);`.
    bool Expected(std::string_view what, const nlohmann::json& got);
    /// The same for a required member that is absent: "expected <what>, got nothing".
    bool ExpectedMissing(std::string_view what);
    /// Number of errors reported through this context so far.
    [[nodiscard]] int errorCount() const { return errors_; }

    // --- References ---------------------------------------------------------------------

    /// Runs `resolve` once every object of the file exists, at the current JSON path.
    void Defer(std::function<void(LoadContext&)> resolve);
    /// The object at `path` in this file: a top-level object's name, then child names, '/'
    /// between ("Player/BackRig"); the first match in file order. Null (and an error
    /// reported) when there is none. Only valid in a deferred call.
    GameObject* FindObject(std::string_view path);
    /// Whether this file has objects of its own (scenes and templates do, assets do not).
    [[nodiscard]] bool hasObjects() const { return hasObjects_; }
    /// The asset at a content path (without ".json"), loaded once; null and reported on failure.
    Asset* LoadAsset(std::string_view path);
    /// The template at a content path (without ".json"), loaded once; null and reported on
    /// failure (a missing file, a broken file, a cycle of templates). `toCopy`: the caller
    /// copies it (an object of the file is an instance of it). A reference may meet a
    /// template still being built (its own parts refer back to it, say through an asset); a
    /// copy may not, since that copy would be part of itself: a cycle.
    GameObject* LoadTemplate(std::string_view path, bool toCopy = false);
    /// The content being loaded, if any.
    [[nodiscard]] Content* content() const { return content_; }

    // --- For the loader -----------------------------------------------------------------

    /// Marks the file as one with objects of its own (a scene or a template).
    void SetHasObjects() { hasObjects_ = true; }
    /// Adds a top-level object of the file for FindObject.
    void AddRoot(GameObject& root);
    /// Runs the deferred calls, including those deferred while running them.
    void RunDeferred();

private:
    struct Deferred {
        std::string pointer;
        std::function<void(LoadContext&)> resolve;
    };

    void Report(Diagnostic::Level level, std::string_view message);

    std::string file_;
    Reporter report_;
    Content* content_;
    std::string pointer_;  // the JSON pointer, escaped; empty for the whole file
    std::vector<GameObject*> roots_;
    std::vector<Deferred> deferred_;
    bool hasObjects_ = false;
    int errors_ = 0;
};

/// A short, valid UTF-8 description of a JSON value for messages: `"two"`, `1.5`, `[1,2]`,
/// `an object`, `an array of 40 elements`. Long texts are cut.
[[nodiscard]] std::string DescribeJson(const nlohmann::json& value);

}  // namespace engine::data
