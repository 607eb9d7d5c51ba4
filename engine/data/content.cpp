/*
 * Turns JSON files into the scenes, templates and assets of one World. Content's public methods
 * hand the work to State, which parses a file, builds its objects from the root down, and fills
 * components and assets through their registered fields. A field that names another file comes
 * back through LoadContext into State::LoadTemplate or State::LoadAsset, so loads nest, bounded by
 * a chain of open templates and a depth count. References and response lists may point at objects
 * not built yet, so each file ends with RunDeferred once its roots are known. Problems inside a
 * file are gathered as diagnostics while the rest of it still loads.
 */
#include "engine/data/content.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/data/load_context.h"
#include "engine/data/registry.h"

namespace engine::data {

using nlohmann::json;

namespace {

// Objects nested deeper than this in one file are refused: designer data never needs it, and
// the loader walks the tree recursively.
constexpr int kMaxObjectDepth = 64;
// Templates and assets loading each other more deeply than this are refused, for the same
// reason (a chain of distinct files, which the cycle check does not catch).
constexpr int kMaxFileDepth = 32;

// Content paths carry no extension: "data/OnWin" is stored as "data/OnWin.json". The caches are
// keyed by the bare path, so add the extension just for reading and for messages.
std::string FileOf(const std::string& path) {
    return path + ".json";
}
// How messages name a content file: the folder as the source names it, and the file.
std::string Label(const FileSource& source, const std::string& path) {
    return source.Label(path + ".json");
}
// Built by appending: g++ 12 at -O2 warns falsely (-Wrestrict) about "\"" + text + "\"".
std::string Quote(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

// "templates/Bone" gives "Bone"; a path without a slash is returned whole.
std::string LastPart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// nlohmann's "[json.exception.parse_error.101] parse error at ..." without the bracket.
std::string ParseMessage(const char* what) {
    std::string text = what;
    if (!text.empty() && text[0] == '[') {
        const auto close = text.find("] ");
        if (close != std::string::npos) text = text.substr(close + 2);
    }
    return text;
}

// File-name order with runs of digits compared by value: "2" < "10".
bool NaturalLess(const std::string& a, const std::string& b) {
    // Walks both names together, i in a and j in b. The two indices can drift apart, because equal
    // numbers may be written with different numbers of digits.
    std::size_t i = 0, j = 0;
    // The cast matters: isdigit is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            // Skips leading zeros but keeps the last digit, so "000" is compared as "0" and no run
            // becomes empty.
            std::size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            // Without leading zeros the longer run is the larger number: "10" has two digits and
            // "2" has one, so "2" comes first. Nothing is converted to an integer, so a very long
            // run cannot overflow.
            if (ie - is != je - js) return ie - is < je - js;
            // Runs of the same length order by value when compared as text.
            const int c = a.compare(is, ie - is, b, js, je - js);
            if (c != 0) return c < 0;
            // Equal numbers: step over both runs whole, even when their lengths differ, as with
            // "007" and "7".
            i = ie;
            j = je;
        } else {
            // Also reached when one side is a digit and the other is not. Bytes are compared
            // unsigned, so non-ASCII names sort after ASCII ones.
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    // One name has run out; the one with less left goes first, so "level" comes before "level1".
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    // Names equal by value, such as "a01" and "a1", still need a fixed order, or the sort could
    // leave them either way round. Plain text order puts "a01" first, and identical names give
    // false, as std::sort requires.
    return a < b;
}

const char* KindName(ClassKind kind) {
    switch (kind) {
        case ClassKind::Component:
            return "a component type";
        case ClassKind::Asset:
            return "an asset type";
        case ClassKind::Object:
            return "the object type";
        case ClassKind::Struct:
            return "a struct type";
    }
    return "a type";
}

}  // namespace

// What one Content remembers between calls. The maps are keyed by content path without extension,
// and Reload empties them. Assets have no map of their own here: the World holds them and is asked
// by path.
struct Content::State {
    std::map<std::string, std::shared_ptr<const json>> scenes;  // parsed; null: unusable
    // A Ref in here can be null, so users test it before taking the object. An entry appears as
    // soon as the root exists, while its children and components are still being read.
    std::map<std::string, Ref<GameObject>> templates;
    // A failed path answers with its stored reason and the file is not read again until Reload.
    std::map<std::string, std::string> failedTemplates;  // path -> reason
    std::map<std::string, std::string> failedAssets;
    std::vector<std::string> loadingTemplates;  // the chain being loaded, for cycles
    // Counts both kinds together, since a template can load an asset and an asset a template;
    // loadingTemplates alone would not see such a mixed chain.
    int fileDepth = 0;                          // templates and assets being loaded
    // In order of first report, without repeats.
    std::vector<Diagnostic> diagnostics;
    // Governs the log alone; diagnostics are collected either way.
    bool logging = true;

    // A message with the same level and text is stored and logged once, so building a scene again
    // does not repeat its complaints. The same text at the other level counts as a new message.
    void Report(const Diagnostic& d) {
        for (const Diagnostic& seen : diagnostics) {
            if (seen.level == d.level && seen.text == d.text) return;
        }
        diagnostics.push_back(d);
        if (!logging) return;
        if (d.level == Diagnostic::Level::Error) {
            Log::Error("content", d.text);
        } else {
            Log::Warning("content", d.text);
        }
    }
    void ReportError(const std::string& text) {
        Report({Diagnostic::Level::Error, ValidUtf8(text)});
    }
    LoadContext::Reporter Reporter() {
        // The function holds a pointer to this State and must not outlive it. The contexts that
        // receive it in this code are locals of a single load.
        return [this](const Diagnostic& d) { Report(d); };
    }

    // Reads and parses a file; null when it is missing (`missing` set), refused by the source or
    // not JSON (both reported).
    std::shared_ptr<const json> ReadJson(const Content& c, const std::string& path, bool& missing) {
        missing = false;
        FileRead file = c.source_->Fetch(FileOf(path));
        if (!file.bytes) {
            // Must be tested before the file is called missing: a refused file has no bytes
            // either, and callers treat a missing file differently from a broken one.
            if (!file.refusal.empty()) {
                ReportError(Label(*c.source_, path) + " " + file.refusal);
                return nullptr;
            }
            missing = true;
            return nullptr;
        }
        try {
            return std::make_shared<const json>(json::parse(*file.bytes, nullptr, true, true));
        } catch (const json::exception& e) {
            ReportError(Label(*c.source_, path) + ": " + ParseMessage(e.what()));
            return nullptr;
        }
    }

    // --- Objects -----------------------------------------------------------------------

    // Builds one object of a scene or template file (and its children) under `parent`. In an
    // inert build everything goes into the template store, where nothing runs.
    // `templatePath`: the object is the root of that template file, which references may
    // meet from the moment it exists.
    GameObject* BuildObject(Content& c, const json& o, GameObject* parent, LoadContext& ctx,
                            bool inert, int depth, const std::string& defaultName,
                            const std::string* templatePath = nullptr) {
        // Null means that nothing was created. Callers then skip this entry and go on with its
        // siblings.
        if (!o.is_object()) {
            ctx.Expected("an object", o);
            return nullptr;
        }
        // Roots have depth 0, so depths 0 to 63 are built and a child at depth 64 is refused along
        // with everything below it.
        if (depth >= kMaxObjectDepth) {
            ctx.Error("objects nested more than " + std::to_string(kMaxObjectDepth) +
                      " deep are not loaded");
            return nullptr;
        }
        World& world = c.world_;
        GameObject* object = nullptr;
        // The name is settled in steps, later ones winning: the default, the last part of the
        // template path, the copy's own name, then the entry's "name".
        std::string name = defaultName;
        bool fromTemplate = false;
        if (auto t = o.find("template"); t != o.end()) {
            LoadContext::Enter at(ctx, "template");
            if (!t->is_string()) {
                ctx.Expected("a template path", *t);
            } else {
                name = LastPart(t->get<std::string>());
                // Passing true asks for a template to copy, so one that is still being built is
                // refused as a cycle; copying it now would give a half-finished object.
                if (GameObject* original = ctx.LoadTemplate(t->get<std::string>(), true)) {
                    object = inert ? &world.CreateTemplate(*original, parent)
                                   : &world.Instantiate(*original, parent);
                    fromTemplate = true;
                    name = object->name();
                }
            }
        }
        if (auto n = o.find("name"); n != o.end()) {
            LoadContext::Enter at(ctx, "name");
            FieldCodec<std::string>::Read(*n, name, ctx);
        }
        // A template that could not be loaded leaves an empty stand-in, so the rest of the
        // file (paths through it, its children) still loads.
        if (!object) {
            object =
                inert ? &world.CreateTemplate(name, parent) : &world.CreateObject(name, parent);
        } else {
            object->SetName(name);
        }
        // Has to happen before the fields are read: a component inside this template may refer to
        // the template itself, and LoadTemplate answers that from this entry.
        if (templatePath) templates[*templatePath] = Ref<GameObject>(object);
        ApplyObject(c, o, *object, ctx, inert, depth, fromTemplate);
        return object;
    }

    // Sets what an object entry says on `object`: its transform, flags, components (on a
    // template copy an entry first overrides the copy's own component of that type), new
    // children, and, on a copy, "overrides" of the copy's own descendants.
    void ApplyObject(Content& c, const json& o, GameObject& object, LoadContext& ctx, bool inert,
                     int depth, bool fromTemplate, bool overriding = false) {
        // nlohmann::json keeps object keys sorted, so the fields are applied in alphabetical order
        // whatever the file's order: "active" before "overrides", "overrides" before "persistent"
        // and so on.
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string& key = it.key();
            const json& value = it.value();
            LoadContext::Enter at(ctx, key);
            if (overriding && (key == "name" || key == "template")) {
                ctx.Warning("an override cannot change \"" + key + "\"; ignored");
            } else if (key == "name" || key == "template" || key == "components" ||
                       key == "children" || (key == "path" && overriding)) {
                // Dealt with elsewhere: the name and template in BuildObject, the path in
                // ApplyOverrides, components and children after this loop. A "path" outside an
                // override is not skipped here and ends as an unknown field.
                continue;
            } else if (key == "tag") {
                std::string tag;
                // Here and below a setter runs just when its value was read, so a bad value leaves
                // the object, or the copy, as it was.
                if (FieldCodec<std::string>::Read(value, tag, ctx)) object.SetTag(tag);
            } else if (key == "active") {
                bool active = true;
                // Set before children and components exist, so nothing of an inactive object
                // is created active.
                if (FieldCodec<bool>::Read(value, active, ctx)) object.SetActive(active);
            } else if (key == "persistent") {
                bool persistent = false;
                if (FieldCodec<bool>::Read(value, persistent, ctx)) {
                    // Only true is turned down on an object with a parent; false is accepted
                    // anywhere. An override's target is a descendant, so it can never be made
                    // persistent.
                    if (persistent && object.transform().parent()) {
                        ctx.Warning("only top-level objects can be persistent; ignored");
                    } else {
                        object.SetPersistent(persistent);
                    }
                }
            } else if (key == "position") {
                glm::vec3 p(0.0f);
                if (FieldCodec<glm::vec3>::Read(value, p, ctx))
                    object.transform().SetLocalPosition(p);
            } else if (key == "rotation") {
                glm::quat r(1.0f, 0.0f, 0.0f, 0.0f);
                if (FieldCodec<glm::quat>::Read(value, r, ctx))
                    object.transform().SetLocalRotation(r);
            } else if (key == "scale") {
                glm::vec3 s(1.0f);
                if (FieldCodec<glm::vec3>::Read(value, s, ctx)) {
                    // Negative scales are allowed down to the same limit. A scale out of range is
                    // reported and the old one stays.
                    if (detail::Numbers<glm::vec3>::Within(s, -kMaxObjectScale, kMaxObjectScale)) {
                        object.transform().SetLocalScale(s);
                    } else {
                        ctx.Expected(
                            detail::LimitText(false, false, -kMaxObjectScale, kMaxObjectScale),
                            value);
                    }
                }
            } else if (key == "overrides") {
                if (!fromTemplate && o.contains("template")) {
                    // The stand-in of a template that could not be loaded: its error is
                    // reported already, and the overrides have nothing to reach into.
                    continue;
                } else if (!fromTemplate) {
                    ctx.Error(
                        "\"overrides\" changes the objects of a template copy, and this "
                        "object is none");
                } else {
                    // Runs before this entry's own "children" are added, so an override path
                    // cannot reach them; it finds what the copy brought along or an earlier
                    // override added.
                    ApplyOverrides(c, value, object, ctx, inert, depth);
                }
            } else {
                ctx.Warning("unknown field \"" + key + "\" of an object");
            }
        }

        if (auto list = o.find("components"); list != o.end()) {
            LoadContext::Enter at(ctx, "components");
            if (!list->is_array()) {
                ctx.Expected("an array of components", *list);
            } else {
                // Shared by the whole list, so that each entry takes a different component. With
                // two BoxColliders on the copy, two BoxCollider entries change the first and the
                // second; a third entry adds a new one.
                std::vector<Component*> overridden;
                for (std::size_t i = 0; i < list->size(); ++i) {
                    LoadContext::Enter entry(ctx, i);
                    BuildComponent((*list)[i], object, ctx, fromTemplate, overridden);
                }
            }
        }
        if (auto children = o.find("children"); children != o.end()) {
            LoadContext::Enter at(ctx, "children");
            if (!children->is_array()) {
                ctx.Expected("an array of objects", *children);
            } else {
                for (std::size_t i = 0; i < children->size(); ++i) {
                    LoadContext::Enter child(ctx, i);
                    // Children listed here are always new objects, even if the copy has a child of
                    // the same name; changing an existing one is the job of "overrides". A child
                    // without a name or template is called "GameObject".
                    BuildObject(c, (*children)[i], &object, ctx, inert, depth + 1, "GameObject");
                }
            }
        }
    }

    // "overrides": [{"path": "Body/RearPoint", "components": [...], ...}] on a template copy:
    // each entry names one of the copy's descendants by its path below the copy and changes
    // it as an object entry would, so a scene can point a copied rig's inner components at
    // the scene's own objects.
    void ApplyOverrides(Content& c, const json& list, GameObject& copy, LoadContext& ctx,
                        bool inert, int depth) {
        if (!list.is_array()) {
            ctx.Expected("an array of {\"path\": ...} entries", list);
            return;
        }
        // A bad entry is reported and skipped; the entries after it are still applied.
        for (std::size_t i = 0; i < list.size(); ++i) {
            LoadContext::Enter entry(ctx, i);
            const json& o = list[i];
            if (!o.is_object()) {
                ctx.Expected("an object {\"path\": ...}", o);
                continue;
            }
            auto path = o.find("path");
            // An empty path is refused with the wrong types, since it names no descendant.
            if (path == o.end() || !path->is_string() ||
                path->get_ref<const std::string&>().empty()) {
                LoadContext::Enter at(ctx, "path");
                if (path == o.end()) {
                    ctx.ExpectedMissing("the path of a descendant of the copy");
                } else {
                    ctx.Expected("the path of a descendant of the copy", *path);
                }
                continue;
            }
            GameObject* target = &copy;
            const std::string& text = path->get_ref<const std::string&>();
            std::size_t start = 0;
            // Walks down one name at a time and stops at the first that is not found.
            // "Body/RearPoint" has 14 characters: the first slash at 4 gives "Body" and start 5;
            // then no slash is left, so the end, 14, gives "RearPoint", and start 15 ends the
            // loop.
            while (target && start <= text.size()) {
                // The min turns "no more slashes" into the end of the text, so the last name is
                // cut out like the others.
                const std::size_t slash = std::min(text.find('/', start), text.size());
                target = target->FindChild(text.substr(start, slash - start));
                start = slash + 1;
            }
            if (!target) {
                LoadContext::Enter at(ctx, "path");
                ctx.Error("the copy " + Quote(copy.name()) + " has no object " + Quote(text));
                continue;
            }
            // The target counts as part of a template copy, so its component entries override
            // before they add, and the entry may hold "overrides" of its own with paths starting
            // below this target.
            ApplyObject(c, o, *target, ctx, inert, depth + 1, true, true);
        }
    }

    void BuildComponent(const json& entry, GameObject& object, LoadContext& ctx, bool fromTemplate,
                        std::vector<Component*>& overridden) {
        static constexpr const char* kTypeName = "a component type name";
        if (!entry.is_object()) {
            ctx.Expected("a component {\"type\": ...}", entry);
            return;
        }
        // Set inside the block below, which ends before the fields are read so that messages about
        // them are not placed under "type".
        const ClassInfo* info = nullptr;
        {
            LoadContext::Enter at(ctx, "type");
            auto type = entry.find("type");
            if (type == entry.end()) {
                ctx.ExpectedMissing(kTypeName);
                return;
            }
            if (!type->is_string()) {
                ctx.Expected(kTypeName, *type);
                return;
            }
            const std::string& name = type->get_ref<const std::string&>();
            info = TypeRegistry::Get().FindClass(name);
            if (!info) {
                ctx.Error("unknown component type " + Quote(name));
                return;
            }
            // Components, assets, structs and the object type share one registry, so a known name
            // can still be of the wrong kind.
            if (info->kind != ClassKind::Component) {
                ctx.Error(Quote(name) + " is " + KindName(info->kind) + ", not a component type");
                return;
            }
        }
        // On a copy of a template, an entry first overrides the copy's own component.
        Component* component = nullptr;
        // On an ordinary object this search is skipped, and two entries of one type give two
        // components.
        if (fromTemplate) {
            for (const auto& existing : object.components()) {
                Component* e = existing.get();
                // Components added by earlier entries of this list are in object.components() too;
                // the check against `overridden` keeps them from being matched.
                if (info->cast(e) &&
                    std::find(overridden.begin(), overridden.end(), e) == overridden.end()) {
                    component = e;
                    break;
                }
            }
        }
        if (!component) {
            // Tested after the search, so an abstract type name can still override a component
            // that its cast accepts; it just cannot create one.
            if (!info->addComponent) {
                LoadContext::Enter at(ctx, "type");
                ctx.Error(Quote(info->name) + " cannot be added: it is abstract");
                return;
            }
            component = info->addComponent(object);
        }
        // Recorded whether it was found or newly added, so a later entry of the same type does not
        // change it again.
        overridden.push_back(component);
        // Without "enabled" the component keeps the state it has, which on a copy is the
        // template's.
        if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
            LoadContext::Enter at(ctx, "enabled");
            bool on = true;
            if (FieldCodec<bool>::Read(*enabled, on, ctx)) component->SetEnabled(on);
        }
        // The fields belong to the class in `info`, so they are read through the pointer its cast
        // gives and not through the Component pointer. The two listed keys were handled above and
        // are not fields.
        ReadFields(*info, entry, info->cast(component), ctx, {"type", "enabled"});
    }

    // --- Scenes ------------------------------------------------------------------------

    std::shared_ptr<const json> SceneDocument(const Content& c, const std::string& path,
                                              bool& missing) {
        missing = false;
        auto it = scenes.find(path);
        // The stored document may be null, for a file already found broken. `missing` stays false
        // then, which is how callers tell the two cases apart.
        if (it != scenes.end()) return it->second;
        auto doc = ReadJson(c, path, missing);
        // A missing file is not remembered, so it is looked for again at the next call.
        if (!missing) scenes[path] = doc;  // a broken file is reported once
        return doc;
    }

    Result<void> BuildScene(Content& c, const std::string& path, bool inert,
                            std::vector<GameObject*>* roots) {
        // An Error comes back when the path is bad or the file cannot be had. Problems within a
        // readable file go to the diagnostics and the call still succeeds, perhaps with few or no
        // objects built.
        if (Result<void> ok = CheckContentPath(path); !ok) return Error{ok.error()};
        bool missing = false;
        std::shared_ptr<const json> doc = SceneDocument(c, path, missing);
        if (missing) {
            return Error{"no scene " + Quote(path) + " (" + Label(*c.source_, path) +
                         " does not exist)"};
        }
        if (!doc)
            return Error{"scene " + Quote(path) + " could not be read (see " +
                         Label(*c.source_, path) + ")"};
        LoadContext ctx(FileOf(path), Reporter(), &c);
        ctx.SetHasObjects();
        if (!doc->is_object()) {
            ctx.Expected("an object {\"objects\": [...]}", *doc);
            return {};
        }
        for (auto it = doc->begin(); it != doc->end(); ++it) {
            if (it.key() == "objects") continue;
            LoadContext::Enter at(ctx, it.key());
            ctx.Warning("unknown field \"" + it.key() + "\" of a scene");
        }
        LoadContext::Enter at(ctx, "objects");
        auto objects = doc->find("objects");
        if (objects == doc->end()) {
            ctx.ExpectedMissing("an array of objects");
            return {};
        }
        if (!objects->is_array()) {
            ctx.Expected("an array of objects", *objects);
            return {};
        }
        for (std::size_t i = 0; i < objects->size(); ++i) {
            LoadContext::Enter entry(ctx, i);
            if (GameObject* o =
                    BuildObject(c, (*objects)[i], nullptr, ctx, inert, 0, "GameObject")) {
                // Roots are made known before RunDeferred, as object paths in references start
                // from them.
                ctx.AddRoot(*o);
                if (roots) roots->push_back(o);
            }
        }
        // After the loop and not inside it: the first object of a scene may refer to the last.
        ctx.RunDeferred();
        return {};
    }

    // --- Templates and assets ----------------------------------------------------------

    Result<GameObject*> LoadTemplate(Content& c, const std::string& path, bool toCopy) {
        if (Result<void> ok = CheckContentPath(path); !ok) return Error{ok.error()};
        // The chain is checked before the cache, because a template under construction is already
        // in `templates` and would otherwise pass for a finished one.
        auto loading = std::find(loadingTemplates.begin(), loadingTemplates.end(), path);
        if (loading != loadingTemplates.end()) {
            // Still being built: a reference may have its root already, a copy never.
            auto it = templates.find(path);
            if (!toCopy && it != templates.end() && it->second) return it->second.Get();
            std::string chain;
            // If A copies B and B copies A, the chain holds A and B, and the message reads
            // "template cycle: A -> B -> A".
            for (auto at = loading; at != loadingTemplates.end(); ++at) chain += *at + " -> ";
            // Not stored as a failure: the template is still being built and may well finish
            // without this copy.
            return Error{"template cycle: " + chain + path};
        }
        if (auto it = templates.find(path); it != templates.end()) {
            // A null Ref falls through, and the template is built afresh from its file.
            if (GameObject* t = it->second.Get()) return t;
        }
        if (auto it = failedTemplates.find(path); it != failedTemplates.end()) {
            return Error{it->second};
        }
        // With 32 files open the next one is refused. This is not stored in failedTemplates, since
        // the same file may load well from a shorter chain.
        if (fileDepth >= kMaxFileDepth) {
            return Error{"templates and assets nested more than " + std::to_string(kMaxFileDepth) +
                         " files deep (at template " + Quote(path) + ")"};
        }
        bool missing = false;
        std::shared_ptr<const json> doc = ReadJson(c, path, missing);
        if (!doc) {
            const std::string reason = missing ? "no template " + Quote(path) + " (" +
                                                     Label(*c.source_, path) + " does not exist)"
                                               : "template " + Quote(path) +
                                                     " could not be loaded (see " +
                                                     Label(*c.source_, path) + ")";
            failedTemplates[path] = reason;
            return Error{reason};
        }
        LoadContext ctx(FileOf(path), Reporter(), &c);
        ctx.SetHasObjects();
        if (!doc->is_object()) {
            ctx.Expected("an object", *doc);
            const std::string reason = "template " + Quote(path) + " could not be loaded (see " +
                                       Label(*c.source_, path) + ")";
            failedTemplates[path] = reason;
            return Error{reason};
        }
        // The chain and the count are undone below in reverse order. Any return added in between
        // must undo both, or this path would look like a cycle from then on.
        loadingTemplates.push_back(path);
        ++fileDepth;
        // Built inert with no parent, and named after the file unless the entry says otherwise.
        // Passing the path lets BuildObject register the root early.
        GameObject* root = BuildObject(c, *doc, nullptr, ctx, true, 0, LastPart(path), &path);
        if (root) ctx.AddRoot(*root);
        // Runs while the path is still on the chain and counted, so a load started by a deferred
        // step sees this template as unfinished.
        ctx.RunDeferred();
        --fileDepth;
        loadingTemplates.pop_back();
        templates[path] = Ref<GameObject>(root);
        return root;
    }

    // `preParsed` spares a second parse when the caller has the file already.
    Result<Asset*> LoadAsset(Content& c, const std::string& path, const json* preParsed,
                             bool* missingOut) {
        if (missingOut) *missingOut = false;
        if (Result<void> ok = CheckContentPath(path); !ok) return Error{ok.error()};
        // Finds an asset whose fields are still being read as well, so two assets that refer to
        // each other end here instead of loading without end.
        if (Asset* existing = c.world_.FindAsset<Asset>(path)) return existing;
        if (auto it = failedAssets.find(path); it != failedAssets.end()) {
            // A test for "starts with": the stored reason begins with "no asset" for a missing
            // file and with "asset" for a broken one. The wording chosen below and this check must
            // change together.
            if (missingOut) *missingOut = it->second.rfind("no asset", 0) == 0;
            return Error{it->second};
        }
        // Like the template limit, this is not remembered as a failure of the asset, because it
        // depends on how the load was reached.
        if (fileDepth >= kMaxFileDepth) {
            return Error{"templates and assets nested more than " + std::to_string(kMaxFileDepth) +
                         " files deep (at asset " + Quote(path) + ")"};
        }
        const std::string broken =
            "asset " + Quote(path) + " could not be loaded (see " + Label(*c.source_, path) + ")";
        // Keeps a document read here alive until the fields are done. A `preParsed` one belongs to
        // the caller and must last through this call.
        std::shared_ptr<const json> owned;
        const json* doc = preParsed;
        if (!doc) {
            bool missing = false;
            owned = ReadJson(c, path, missing);
            if (!owned) {
                if (missingOut) *missingOut = missing;
                const std::string reason = missing
                                               ? "no asset " + Quote(path) + " (" +
                                                     Label(*c.source_, path) + " does not exist)"
                                               : broken;
                failedAssets[path] = reason;
                return Error{reason};
            }
            doc = owned.get();
        }
        LoadContext ctx(FileOf(path), Reporter(), &c);
        const ClassInfo* info = nullptr;
        if (!doc->is_object()) {
            ctx.Expected("an object {\"type\": ...}", *doc);
        } else {
            static constexpr const char* kTypeName = "an asset type name";
            LoadContext::Enter at(ctx, "type");
            auto type = doc->find("type");
            if (type == doc->end()) {
                ctx.ExpectedMissing(kTypeName);
            } else if (!type->is_string()) {
                ctx.Expected(kTypeName, *type);
            } else {
                const std::string& name = type->get_ref<const std::string&>();
                const ClassInfo* found = TypeRegistry::Get().FindClass(name);
                if (!found) {
                    ctx.Error("unknown asset type " + Quote(name));
                } else if (found->kind != ClassKind::Asset) {
                    ctx.Error(Quote(name) + " is " + KindName(found->kind) + ", not an asset type");
                } else if (!found->createAsset) {
                    ctx.Error(Quote(name) + " cannot be created: it is abstract");
                } else {
                    info = found;
                }
            }
        }
        // The exact problem has been reported at its place in the file; the error that is returned
        // and remembered just points there.
        if (!info) {
            failedAssets[path] = broken;
            return Error{broken};
        }
        // Created before its fields are read, so a reference back to it meets this object.
        Asset* asset = info->createAsset(c.world_, path);
        ++fileDepth;
        // Bad fields do not make the load fail: they are reported, and the asset is returned with
        // what could be read.
        ReadFields(*info, *doc, info->cast(asset), ctx, {"type"});
        ctx.RunDeferred();
        --fileDepth;
        return asset;
    }
};

// --- LoadContext's ways into the content --------------------------------------------------

Asset* LoadContext::LoadAsset(std::string_view path) {
    // A context made without a Content can read plain values but cannot follow a path to another
    // file.
    if (!content_) {
        Error("asset \"" + std::string(path) + "\" cannot be loaded here");
        return nullptr;
    }
    Result<Asset*> asset =
        content_->state_->LoadAsset(*content_, std::string(path), nullptr, nullptr);
    if (!asset) {
        // Reported through this context, so the message is placed at the field that asked for the
        // asset, in addition to what was reported for the asset's own file.
        Error(asset.error());
        return nullptr;
    }
    return asset.value();
}

GameObject* LoadContext::LoadTemplate(std::string_view path, bool toCopy) {
    if (!content_) {
        Error("template \"" + std::string(path) + "\" cannot be loaded here");
        return nullptr;
    }
    Result<GameObject*> t = content_->state_->LoadTemplate(*content_, std::string(path), toCopy);
    if (!t) {
        Error(t.error());
        return nullptr;
    }
    return t.value();
}

// --- Content ------------------------------------------------------------------------------

Content& Content::Attach(World& world, std::shared_ptr<const FileSource> source) {
    // Added as a system of the world, which is how Resources::Current finds it again.
    return world.AddSystem<Content>(world, std::move(source));
}

Content::Content(World& world, std::shared_ptr<const FileSource> source)
    : world_(world), source_(std::move(source)), state_(std::make_unique<State>()) {}

// Defined here because State is complete only in this file, and unique_ptr needs the complete type
// to delete it.
Content::~Content() = default;

Result<void> Content::RegisterBuildScenes(World& world) {
    if (&world != &world_) {
        return Error{"RegisterBuildScenes: this content belongs to another world"};
    }
    return RegisterBuildScenes();
}

Result<void> Content::RegisterBuildScenes() {
    static const std::string kBuild = "build";
    // Cleared first, so a call that fails leaves an empty list and not the previous one.
    buildScenes_.clear();
    bool missing = false;
    // The list itself is not cached: each call reads "build.json" again.
    std::shared_ptr<const json> doc = state_->ReadJson(*this, kBuild, missing);
    if (missing) return Error{Label(*source_, kBuild) + ": no such file"};
    if (!doc) return Error{Label(*source_, kBuild) + " has no usable scene list"};
    LoadContext ctx(FileOf(kBuild), state_->Reporter(), this);
    static constexpr const char* kList = "an array of scene paths";
    if (!doc->is_object()) {
        ctx.Expected("an object {\"scenes\": [...]}", *doc);
        return Error{Label(*source_, kBuild) + " has no usable scene list"};
    }
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        if (it.key() == "scenes") continue;
        LoadContext::Enter at(ctx, it.key());
        ctx.Warning("unknown field \"" + it.key() + "\" of the scene list");
    }
    LoadContext::Enter at(ctx, "scenes");
    auto scenes = doc->find("scenes");
    if (scenes == doc->end() || !scenes->is_array()) {
        if (scenes == doc->end()) {
            ctx.ExpectedMissing(kList);
        } else {
            ctx.Expected(kList, *scenes);
        }
        return Error{Label(*source_, kBuild) + " has no usable scene list"};
    }
    if (scenes->empty()) {
        // Nothing to start: the game begins at build index 0.
        ctx.Error("the scene list is empty; the game starts at its first scene");
        return Error{Label(*source_, kBuild) + " has no usable scene list"};
    }
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        LoadContext::Enter entry(ctx, i);
        // Every entry takes a slot, even a bad one, which stays an empty string. Positions are
        // build indices: in ["A", 5, "B"], A is registered as 0 and B as 2, and 1 is left
        // unregistered.
        buildScenes_.emplace_back();
        const json& s = (*scenes)[i];
        if (!s.is_string()) {
            ctx.Expected("a scene path", s);
            continue;
        }
        const std::string path = s.get<std::string>();
        if (Result<void> ok = CheckContentPath(path); !ok) {
            ctx.Error(ok.error());
            continue;
        }
        bool sceneMissing = false;
        // Parsing each scene now reports broken files at registration instead of when the game
        // reaches them, and leaves the document in the cache for the build.
        std::shared_ptr<const json> scene = state_->SceneDocument(*this, path, sceneMissing);
        if (sceneMissing) {
            ctx.Error("no scene " + Quote(path) + " (" + Label(*source_, path) +
                      " does not exist)");
            continue;
        }
        if (!scene) continue;  // reported with the file's name
        buildScenes_.back() = path;
        // The function runs later, whenever the world loads this scene, so it takes its own copy
        // of the path and needs this Content to be alive still. After a Reload it reads the file
        // anew.
        world_.RegisterScene(static_cast<int>(i), LastPart(path), [this, path](World&) {
            Result<void> built = state_->BuildScene(*this, path, false, nullptr);
            // There is no caller to return the error to here, so it is reported.
            if (!built) state_->ReportError(built.error());
        });
    }
    return {};
}

Result<GameObject*> Content::LoadTemplate(const std::string& path) {
    // Gives the shared original and not a copy: changes to it show in every copy made afterwards.
    return state_->LoadTemplate(*this, path, false);
}

Result<Asset*> Content::LoadAsset(const std::string& path) {
    return state_->LoadAsset(*this, path, nullptr, nullptr);
}

Asset* Content::FindAssetQuietly(const std::string& path) {
    bool missing = false;
    Result<Asset*> asset = state_->LoadAsset(*this, path, nullptr, &missing);
    if (asset) return asset.value();
    // Quiet about a missing file alone. A broken file or a bad path leaves `missing` false and is
    // logged.
    if (!missing) LogError(asset.error());
    return nullptr;
}

std::vector<Asset*> Content::LoadFolder(const std::string& folderPath) {
    std::vector<Asset*> out;
    Result<std::string> folder = CheckContentFolder(folderPath);
    if (!folder) {
        state_->ReportError(folder.error());
        return out;
    }
    std::vector<std::string> stems;
    for (const std::string& entry : source_->List(folder.value())) {
        const std::string ext = ".json";
        // The strict comparison leaves out a file named just ".json", whose stem would be empty.
        if (entry.size() > ext.size() &&
            entry.compare(entry.size() - ext.size(), ext.size(), ext) == 0) {
            stems.push_back(entry.substr(0, entry.size() - ext.size()));
        }
    }
    // Gives the caller a fixed order that does not depend on how the source lists files, with
    // "Level2" before "Level10".
    std::sort(stems.begin(), stems.end(), NaturalLess);
    for (const std::string& stem : stems) {
        // The root folder is the empty string; joining it with a slash would give a path that
        // starts with one.
        const std::string path = folder.value().empty() ? stem : folder.value() + "/" + stem;
        if (!CheckContentPath(path)) continue;
        // Asked before reading, so assets already loaded cost no file access.
        if (Asset* existing = world_.FindAsset<Asset>(path)) {
            out.push_back(existing);
            continue;
        }
        bool missing = false;
        std::shared_ptr<const json> doc = state_->ReadJson(*this, path, missing);
        // Only asset files: templates and scenes may share the folder.
        if (!doc || !doc->is_object() || !doc->contains("type")) continue;
        // Hands over the parsed document to save a second read. An asset that fails is left out of
        // the result, with its problems in the diagnostics.
        Result<Asset*> asset = state_->LoadAsset(*this, path, doc.get(), nullptr);
        if (asset) out.push_back(asset.value());
    }
    return out;
}

Result<std::vector<GameObject*>> Content::InspectScene(const std::string& path) {
    std::vector<GameObject*> roots;
    // An inert build: the objects go into the template store, where nothing runs, so a scene can
    // be examined without starting it. Each call builds a new set.
    Result<void> built = state_->BuildScene(*this, path, true, &roots);
    if (!built) return Error{built.error()};
    return roots;
}

Result<void> Content::LoadFile(const std::string& path) {
    // An Error means a bad path or no such file. Problems found in the file are left to the
    // diagnostics, and the result is still a success.
    if (Result<void> ok = CheckContentPath(path); !ok) return ok;
    if (auto it = state_->scenes.find(path); it != state_->scenes.end()) {
        // A scene read before: built again if usable, its problems already reported if not.
        if (it->second) (void)InspectScene(path);
        return {};
    }
    // A template or asset loaded before (through a reference) has been reported already.
    if (state_->templates.count(path) || state_->failedTemplates.count(path) ||
        state_->failedAssets.count(path) || world_.FindAsset<Asset>(path)) {
        return {};
    }
    bool missing = false;
    std::shared_ptr<const json> doc = state_->ReadJson(*this, path, missing);
    if (missing) return Error{"no file " + Label(*source_, path)};
    if (!doc) return {};  // reported
    // The file's kind is judged by its keys, in this order: "type" makes it an asset, "objects" a
    // scene, anything else a template.
    if (doc->is_object() && doc->contains("type")) {
        (void)state_->LoadAsset(*this, path, doc.get(), nullptr);
    } else if (doc->is_object() && doc->contains("objects")) {
        // Stored first, so that InspectScene finds the document in the cache and does not read the
        // file again.
        state_->scenes.emplace(path, doc);
        (void)InspectScene(path);
    } else {
        (void)state_->LoadTemplate(*this, path, false);
    }
    return {};
}

void Content::Reload() {
    // Forgets the templates without destroying anything here: the next use of a path builds a new
    // original, and copies made earlier stay as they are.
    state_->templates.clear();
    state_->failedTemplates.clear();
    state_->failedAssets.clear();
    state_->scenes.clear();
    state_->diagnostics.clear();
    // By index and up to the count of now: reading one asset may load others, which are read
    // fresh anyway.
    const std::size_t count = world_.assets().size();
    // Assets are read again in place, so references to them keep pointing at the same objects and
    // see the new values.
    for (std::size_t i = 0; i < count; ++i) {
        Asset* asset = world_.assets()[i].get();
        // An asset without a path has no file to be read from.
        if (asset->path().empty()) continue;
        // The class is taken from the live object, since an existing object cannot turn into
        // another type; the "type" in its file is not looked at.
        const ClassInfo* info = TypeRegistry::Get().FindClass(std::type_index(typeid(*asset)));
        if (!info) continue;
        bool missing = false;
        std::shared_ptr<const json> doc = state_->ReadJson(*this, asset->path(), missing);
        if (!doc || !doc->is_object()) continue;  // a vanished or broken file: as it was
        LoadContext ctx(FileOf(asset->path()), state_->Reporter(), this);
        // Counts this file as open, as LoadAsset does, so files loaded through its fields meet the
        // same depth limit.
        ++state_->fileDepth;
        ReadFields(*info, *doc, info->cast(asset), ctx, {"type"});
        ctx.RunDeferred();
        --state_->fileDepth;
    }
}

std::string Content::TemplatePath(const GameObject* root) const {
    // Without this check null would match an entry whose Ref is null and return that entry's path.
    if (!root) return {};
    for (const auto& [path, object] : state_->templates) {
        if (object.Get() == root) return path;
    }
    return {};
}

std::vector<std::string> Content::TemplatePaths() const {
    std::vector<std::string> paths;
    for (const auto& [path, object] : state_->templates) {
        // Leaves out entries whose object is gone. The paths come out sorted, as the map is.
        if (object) paths.push_back(path);
    }
    return paths;
}

const std::vector<Diagnostic>& Content::diagnostics() const {
    // The live list, not a copy: later loads append to it and Reload empties it, so copy it to
    // keep it.
    return state_->diagnostics;
}

std::vector<std::string> Content::errors() const {
    std::vector<std::string> out;
    for (const Diagnostic& d : state_->diagnostics) {
        if (d.level == Diagnostic::Level::Error) out.push_back(d.text);
    }
    return out;
}

std::vector<std::string> Content::warnings() const {
    std::vector<std::string> out;
    for (const Diagnostic& d : state_->diagnostics) {
        if (d.level == Diagnostic::Level::Warning) out.push_back(d.text);
    }
    return out;
}

void Content::SetLogging(bool enabled) {
    state_->logging = enabled;
}

std::string Content::WrongTypeMessage(const std::string& path, const Asset& asset,
                                      const std::type_info& wanted) const {
    // typeid on the reference gives the asset's actual class, so the message names the type that
    // was loaded and not just Asset.
    const TypeRegistry& registry = TypeRegistry::Get();
    return "asset " + Quote(path) + " is a " + registry.NameOf(typeid(asset)) + ", not a " +
           registry.NameOf(wanted);
}

void Content::LogError(const std::string& message) const {
    // Goes to the log alone and is not added to the diagnostics, so errors() does not show it.
    if (state_->logging) Log::Error("content", ValidUtf8(message));
}

}  // namespace engine::data

namespace engine {

data::Content* Resources::Current() {
    World* world = World::Current();
    // No current world and a world without a Content end in the same message and a null result,
    // which callers must check.
    data::Content* content = world ? world->GetSystem<data::Content>() : nullptr;
    if (!content) Log::Error("content", "Resources: the current world has no content attached");
    return content;
}

GameObject* Resources::LoadTemplate(const std::string& path) {
    data::Content* content = Current();
    if (!content) return nullptr;
    Result<GameObject*> t = content->LoadTemplate(path);
    if (!t) {
        // Logged directly, so SetLogging(false) on the content does not silence it.
        Log::Error("content", data::ValidUtf8(t.error()));
        return nullptr;
    }
    return t.value();
}

}  // namespace engine
