#pragma once
// Content: the designer data of the game — scenes, templates and data assets — loaded at run
// time from JSON files in the content folder, through a FileSource.
//
// Every file is JSON (comments allowed) named by its content path plus ".json"; a path names
// it without the extension ("scenes/game", "templates/Bone", "data/OnWin", "Levels/3").
//
// content/build.json — the scene list; a scene's build index is its place in the list:
//   {"scenes": ["scenes/title", "scenes/game"]}
//
// A scene file — its top-level objects, in creation order:
//   {"objects": [
//     {"name": "GameManager", "components": [
//       {"type": "GameManager", "gameData": {"asset": "data/GameData"},
//        "OnWin": {"asset": "data/OnWin"}}]},
//     {"name": "Win Listener", "components": [
//       {"type": "GameEventListener", "Event": {"asset": "data/OnWin"},
//        "Response": [{"target": "GameManager", "operation": "GameManager.WinListener"}]}]},
//     {"name": "Analytics", "persistent": true, "components": [{"type": "AnalyticsHooks"}]},
//     {"template": "templates/Dog", "name": "Dog", "position": [0, 0, 2]}
//   ]}
//
// An object: "name" (default "GameObject"), "tag" (default "Untagged"), "active" (default
// true), "persistent" (top-level objects only: created on the scene's first load, kept across
// later loads), "position" [x, y, z], "rotation" (see codecs.h), "scale" [x, y, z] (local,
// relative to the parent; each from -kMaxObjectScale to kMaxObjectScale), "components" — each
// {"type": "<registered class>", "enabled":
// true, <field>: <value>, ...} — and "children", objects in the same form.
//
// An object with "template" is a copy of that template made when the file loads; its other
// members override the copy: name, tag, flags and transform replace the template's; a
// component entry whose type the copy's root already has sets fields of the first such
// component not yet overridden, any other entry adds a component; "children" adds children.
// "overrides" reaches the copy's own descendants, each entry by its path below the copy, and
// changes it in the same way (all but its name); references in it are the file's own:
//
//     {"template": "templates/Dog", "name": "Player", "overrides": [
//       {"path": "Collider", "components": [{"type": "Interactions", "_eb": "Finish"}]}]}
//
// A template file is one root object in the same form (its name defaults to the file's name):
//   {"name": "Bone", "components": [{"type": "Bone", "value": 1}],
//    "children": [{"template": "templates/BoneGlow"}]}
// Templates may nest other templates, also at their root (a variant of another template).
// Each template is loaded once and shared. A template that contains a copy of itself, directly
// or through others, is an error (a cycle); a reference back to a template from its own parts
// (a level asset naming the template whose component names the level) is fine.
//
// A data asset file names its registered type and sets its fields:
//   {"type": "GameData", "fileName": "DogRunSave", "endDelay": 1.2}
// An asset is loaded once and owned by the world (World::CreateAsset); every reference and
// every later load meets the same object. An asset file has no objects, so its response
// lists can only target assets.
//
// How each field's value is written — numbers, colours, references ("Player/BackRig",
// {"asset": "data/OnWin"}, {"template": "templates/Bone"}), response lists — is in codecs.h.
//
// Object paths in a file ("Player/BackRig") name a top-level object of that file, then
// children by name; they are resolved once every object of the file exists, so a reference
// may point forwards. References into a copied template reach its copied children
// ("Dog/Head"). A reference to a persistent object from the rest of its scene holds on the
// scene's first load only (later loads skip the object).
//
// Errors name the file, the JSON path and what was expected, and loading goes on around
// them (see load_context.h). The loader refuses objects nested more than 64 deep in a file
// and templates and assets that load each other more than 32 files deep, so no file can run
// it out of stack. They are kept in diagnostics() and logged (subsystem
// "content"); a failed Load returns the reason as its Result, for the caller to log.

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/result.h"
#include "engine/core/world.h"
#include "engine/data/diagnostic.h"
#include "engine/data/file_source.h"

namespace engine::data {

class LoadContext;

/// The largest scale an object's entry may give it along any axis: 10,000, some fifteen times
/// our longest stretched road. Larger ones are errors with the file and JSON path (a scale
/// of 1e7 would ask the physics for a collider of that size).
inline constexpr float kMaxObjectScale = 10000.0f;

class Content : public WorldSystem {
public:
    /// Adds a Content to `world` (which owns it) reading from `source`; the world's game code
    /// reaches it through Resources.
    static Content& Attach(World& world, std::shared_ptr<const FileSource> source);

    Content(World& world, std::shared_ptr<const FileSource> source);
    ~Content() override;
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    // --- Scenes -------------------------------------------------------------------------

    /// Reads build.json and registers each listed scene with the world under its build index
    /// (World::RegisterScene); the scene is built from its file at every load, during the
    /// world's scene load. A listed file that is missing or not JSON is reported and its
    /// index left unregistered. Fails when build.json is missing (nothing reported: the
    /// caller says so) or has no scene list, or an empty one (reported, with a summary as the
    /// error).
    Result<void> RegisterBuildScenes();
    /// The same, for the world this content belongs to (`world` must be it).
    Result<void> RegisterBuildScenes(World& world);
    /// The scene paths of build.json by build index ("" where an entry was unusable).
    [[nodiscard]] const std::vector<std::string>& buildScenes() const { return buildScenes_; }

    // --- Resources ----------------------------------------------------------------------

    /// The asset of type T at `path`, loaded on first use.
    template <class T>
    Result<T*> Load(const std::string& path);
    /// The same, but a missing file gives null without a message; other failures are
    /// logged (a broken file, an asset of another type).
    template <class T>
    T* Find(const std::string& path);
    /// Every asset of type T in the folder (not its subfolders), ordered by file name with
    /// numbers compared by value ("Levels/2" before "Levels/10"). Other asset files of the
    /// folder are loaded too; non-asset files are skipped. Problems are logged.
    template <class T>
    std::vector<T*> LoadAll(const std::string& folder);
    /// The template object at `path` (never runs; World::Instantiate copies it).
    Result<GameObject*> LoadTemplate(const std::string& path);
    /// The asset at `path`, of whatever type.
    Result<Asset*> LoadAsset(const std::string& path);

    // --- Tools --------------------------------------------------------------------------

    /// Builds a scene file's objects into the template store, where they never run (content
    /// checks, tools); returns its top-level objects. They stay until the world goes.
    Result<std::vector<GameObject*>> InspectScene(const std::string& path);
    /// Loads one file whatever it holds: a data asset (it has "type"), a scene (it has
    /// "objects"; inspected), or else a template. Fails when the file is missing.
    Result<void> LoadFile(const std::string& path);
    /// Makes the files count again after they changed on disk (a designer's hot reload):
    /// every template is built afresh from its file on its next use, scene files are read
    /// again at their next load, and every data asset loaded so far is read again in place —
    /// the same object, so whatever refers to it (a renderer's material, the level manager's
    /// levels) sees the new values at once; a field the file no longer sets keeps its value.
    /// The problems found so far are forgotten. Instances already made keep what they were
    /// made from until they are made again (reload the scene); the old templates stay in the
    /// template store, unused, until the world goes.
    void Reload();
    /// The path of a loaded template's root object ("templates/levels/Level3"); "" for any
    /// other object.
    [[nodiscard]] std::string TemplatePath(const GameObject* root) const;
    /// The paths of every template loaded so far, in path order.
    [[nodiscard]] std::vector<std::string> TemplatePaths() const;

    // --- Diagnostics --------------------------------------------------------------------

    /// Every problem reported so far, in the order found; a problem found again (the same
    /// file read twice) is kept once.
    [[nodiscard]] const std::vector<Diagnostic>& diagnostics() const;
    [[nodiscard]] std::vector<std::string> errors() const;
    [[nodiscard]] std::vector<std::string> warnings() const;
    /// Whether problems also go to the log as they are found (on by default).
    void SetLogging(bool enabled);

    [[nodiscard]] World& world() const { return world_; }
    [[nodiscard]] const FileSource& source() const { return *source_; }

private:
    friend class LoadContext;
    struct State;

    Asset* FindAssetQuietly(const std::string& path);
    std::vector<Asset*> LoadFolder(const std::string& folder);
    std::string WrongTypeMessage(const std::string& path, const Asset& asset,
                                 const std::type_info& wanted) const;
    void LogError(const std::string& message) const;

    World& world_;
    std::shared_ptr<const FileSource> source_;
    std::vector<std::string> buildScenes_;
    std::unique_ptr<State> state_;
};

template <class T>
Result<T*> Content::Load(const std::string& path) {
    Result<Asset*> asset = LoadAsset(path);
    if (!asset) return Error{asset.error()};
    if (T* t = dynamic_cast<T*>(asset.value())) return t;
    return Error{WrongTypeMessage(path, *asset.value(), typeid(T))};
}

template <class T>
T* Content::Find(const std::string& path) {
    Asset* asset = FindAssetQuietly(path);
    if (!asset) return nullptr;
    if (T* t = dynamic_cast<T*>(asset)) return t;
    LogError(WrongTypeMessage(path, *asset, typeid(T)));
    return nullptr;
}

template <class T>
std::vector<T*> Content::LoadAll(const std::string& folder) {
    std::vector<T*> out;
    for (Asset* asset : LoadFolder(folder)) {
        if (T* t = dynamic_cast<T*>(asset)) out.push_back(t);
    }
    return out;
}

}  // namespace engine::data

namespace engine {

/// Game code's door to the designer data of the current world (World::Current() and its
/// Content). Every call logs what went wrong (subsystem "content") and returns null or an
/// empty list; without a current world or Content it logs that and returns nothing.
class Resources {
public:
    /// The asset of type T at `path` ("data/GameData"), loaded on first use; null if missing.
    template <class T>
    static T* Load(const std::string& path) {
        data::Content* content = Current();
        if (!content) return nullptr;
        Result<T*> result = content->Load<T>(path);
        if (!result) {
            Log::Error("content", data::ValidUtf8(result.error()));
            return nullptr;
        }
        return result.value();
    }
    /// Like Load, but a missing file gives null without a message (the caller reports it).
    template <class T>
    static T* Find(const std::string& path) {
        data::Content* content = Current();
        return content ? content->Find<T>(path) : nullptr;
    }
    /// Every asset of type T in the folder ("Levels"), in file-name order (2 before 10).
    template <class T>
    static std::vector<T*> LoadAll(const std::string& folder) {
        data::Content* content = Current();
        return content ? content->LoadAll<T>(folder) : std::vector<T*>{};
    }
    /// The template at `path`, for World::Instantiate; null if missing.
    static GameObject* LoadTemplate(const std::string& path);

    /// The current world's Content, or null (logged).
    static data::Content* Current();
};

}  // namespace engine
