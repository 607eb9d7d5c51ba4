/*
 * Turns parsed JSON values into typed engine values: numbers, enums, colours, rotations,
 * gradients, registered structs, references and lists of responses. The readers return a bool for
 * success and report trouble through the LoadContext, whose Enter scopes track where in the file
 * the value sits. Plain values are settled at once, with wider checks built on narrower ones, so a
 * colour array passes through ReadFloats, ReadFloat and ReadReal. References to objects of the
 * same file work in two phases: the syntax and type names are checked while reading, and the path
 * lookup is handed to Defer, so a true result there does not yet mean that the target exists.
 */
#include "engine/data/codecs.h"

#include <cctype>
#include <cmath>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

namespace engine::data::detail {

using nlohmann::json;

namespace {

const TypeRegistry& Registry() {
    return TypeRegistry::Get();
}

// Serves the error messages, which must name types that are known only by their type_index.
std::string NameOf(std::type_index type) {
    return Registry().NameOf(type);
}

// Built by appending: g++ 12 at -O2 warns falsely (-Wrestrict) about "\"" + text + "\"".
std::string Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out.append(text);
    out += '"';
    return out;
}

// "a" or "an" before a class name, for messages.
std::string Article(const std::string& name) {
    // An empty name is treated as starting with a consonant. The choice goes by the first letter
    // alone, in either case.
    const char c = name.empty() ? 'x' : static_cast<char>(std::tolower(name[0]));
    return (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u') ? "an " + name : "a " + name;
}

// Warns about every member of `object` other than `known`.
void WarnUnknownMembers(const json& object, std::initializer_list<std::string_view> known,
                        const char* what, LoadContext& context) {
    // Callers must pass a JSON object, because it.key() throws for iterators over other kinds of
    // value. An unknown member produces a warning only, so the reader that called this still
    // succeeds.
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool isKnown = false;
        for (std::string_view k : known) isKnown = isKnown || it.key() == k;
        if (isKnown) continue;
        LoadContext::Enter at(context, it.key());
        context.Warning("unknown field \"" + it.key() + "\" of " + what);
    }
}

// Returns 0 to 15, or -1 for a character that is not a hex digit; ReadColor tests for the negative
// value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr const char* kColorForms = "\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";

// Narrows to float only after ReadReal has limited the size, so the cast can round but not
// overflow: 0.1 becomes the nearest float, while 1e39 is refused. On failure `out` is untouched.
bool ReadFloat(const json& j, float& out, LoadContext& context) {
    double d = 0.0;
    if (!ReadReal(j, static_cast<double>(std::numeric_limits<float>::max()), "a 32-bit float", d,
                  context)) {
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Both ends are allowed, so 0 and 1 are valid times. The range is tested after the write, so `out`
// may hold an out-of-range time when this fails; callers must go by the result.
bool ReadTime(const json& j, float& out, LoadContext& context) {
    if (!ReadFloat(j, out, context)) return false;
    if (out < 0.0f || out > 1.0f) return context.Expected("a time from 0 to 1", j);
    return true;
}

// The first component of `object` accepted by `match`, or null.
template <class Match>
Component* FirstComponent(const GameObject& object, Match&& match) {
    for (const auto& c : object.components()) {
        if (match(c.get())) return c.get();
    }
    return nullptr;
}

// "Player/Collider:BoxCollider" -> ("Player/Collider", "BoxCollider"); no ':' -> (path, "").
std::pair<std::string, std::string> SplitTarget(const std::string& text) {
    // The last colon splits, so "A:B:C" gives ("A:B", "C"). "Door:" and "Door" both give an empty
    // type name; callers that must tell them apart look at the last character of the text.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return {text, ""};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

}  // namespace

// --- Plain values ----------------------------------------------------------------------

bool ReadBool(const json& j, bool& out, LoadContext& context) {
    // Numbers and strings are not converted: 1 and "true" are both refused.
    if (!j.is_boolean()) return context.Expected("true or false", j);
    out = j.get<bool>();
    return true;
}

// Reads an integer of a narrower signed type, whose limits the caller gives as `min` and `max`.
// The two must be a two's complement pair such as -128 and 127, since the branch for
// floating-point numbers derives its upper bound from `min` alone. `out` is written only on
// success.
bool ReadSigned(const json& j, std::int64_t min, std::int64_t max, std::int64_t& out,
                LoadContext& context) {
    if (!j.is_number()) return context.Expected("an integer", j);
    const auto range = [&] {
        return context.Expected(
            "an integer from " + std::to_string(min) + " to " + std::to_string(max), j);
    };
    // This test must come before is_number_integer, which is also true for unsigned values. The
    // library parses a plain 5 as unsigned, and comparing as uint64 keeps values above the int64
    // maximum from wrapping to negative ones.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(max)) return range();
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const auto s = j.get<std::int64_t>();
        if (s < min || s > max) return range();
        out = s;
        return true;
    }
    // Numbers written with a fraction or exponent arrive here. 3.0 and 1e2 are accepted as 3 and
    // 100, 3.5 is not. NaN fails the floor test too, as it is unequal to itself.
    const double d = j.get<double>();
    if (std::floor(d) != d) return context.Expected("an integer", j);
    // The signed ranges are [-2^k, 2^k): both bounds are exact as doubles.
    const double low = static_cast<double>(min);
    // With min = -128 the test is d < -128 or d >= 128, so 127.0 passes and 128.0 does not. For 64
    // bits, `max` itself would round up to 2^63 as a double and let through a value that the cast
    // below cannot hold.
    if (d < low || d >= -low) return range();
    out = static_cast<std::int64_t>(d);
    return true;
}

// The unsigned counterpart of ReadSigned: `max` must be one less than a power of two, as in 255,
// for the floating-point branch to be exact.
bool ReadUnsigned(const json& j, std::uint64_t max, std::uint64_t& out, LoadContext& context) {
    if (!j.is_number()) return context.Expected("an integer", j);
    const auto range = [&] {
        return context.Expected("an integer from 0 to " + std::to_string(max), j);
    };
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > max) return range();
        out = u;
        return true;
    }
    if (j.is_number_integer()) return range();  // negative
    // Integer literals too large for 64 bits also come here, since the parser falls back to a
    // double. 18446744073709551616 is 2^64, which the range test below refuses even for the
    // largest `max`.
    const double d = j.get<double>();
    if (std::floor(d) != d) return context.Expected("an integer", j);
    // max + 1 is a power of two, exact as a double (2^64 included).
    if (d < 0.0 || d >= static_cast<double>(max) + 1.0) return range();
    out = static_cast<std::uint64_t>(d);
    return true;
}

// `max` bounds the magnitude, so the accepted range is -max to max. `rangeName` only completes the
// error message.
bool ReadReal(const json& j, double max, const char* rangeName, double& out, LoadContext& context) {
    if (!j.is_number()) return context.Expected("a number", j);
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > max) {
        return context.Expected(std::string("a number within the range of ") + rangeName, j);
    }
    out = d;
    return true;
}

bool ReadString(const json& j, std::string& out, LoadContext& context) {
    if (!j.is_string()) return context.Expected("a string", j);
    out = j.get<std::string>();
    return true;
}

// Accepts a registered name, matched exactly, or a registered number. The value goes out as int64
// whatever the enum's underlying type. If several entries share a name or number, the first one
// registered decides.
bool ReadEnum(const json& j, std::type_index type, std::int64_t& out, LoadContext& context) {
    const EnumInfo* info = Registry().FindEnum(type);
    if (!info) {
        context.Error("the enum type " + NameOf(type) + " is not registered");
        return false;
    }
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        for (const auto& [name, value] : info->values) {
            if (name == text) {
                out = value;
                return true;
            }
        }
    } else if (j.is_number_integer()) {
        // Only the registered values; a number past them is as wrong as a misspelt name.
        const bool isUnsigned = j.is_number_unsigned();
        // Only the variable that fits the JSON number's signedness is filled; the other stays 0
        // and is not compared.
        const auto u = isUnsigned ? j.get<std::uint64_t>() : 0;
        const auto s = isUnsigned ? 0 : j.get<std::int64_t>();
        for (const auto& [name, value] : info->values) {
            // Signed and unsigned are compared separately so that no conversion can create a
            // match. Cast to int64, 18446744073709551615 would equal an enum value of -1; here a
            // negative enum value is ruled out before the cast.
            if (isUnsigned ? (value >= 0 && static_cast<std::uint64_t>(value) == u) : value == s) {
                out = value;
                return true;
            }
        }
    }
    // All failures end here: an unmatched name, an unmatched number or a value of another kind
    // such as 2.0. The message lists the registered choices in the form "Name" = number.
    std::string names;
    for (std::size_t i = 0; i < info->values.size(); ++i) {
        if (i > 0) names += ", ";
        names += Quote(info->values[i].first) + " = " + std::to_string(info->values[i].second);
    }
    return context.Expected(Article(info->name) + " (" + names + ")", j);
}

// `out` must have room for `count` floats. The array length must match exactly, and when an
// element fails, the others may already have been written.
bool ReadFloats(const json& j, float* out, int count, LoadContext& context) {
    if (!j.is_array() || j.size() != static_cast<std::size_t>(count)) {
        return context.Expected("an array of " + std::to_string(count) + " numbers", j);
    }
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        LoadContext::Enter at(context, static_cast<std::size_t>(i));
        // The read stands left of && so that it runs even after an earlier failure; one pass then
        // reports all the bad elements, each under its own index.
        ok = ReadFloat(j[static_cast<std::size_t>(i)], out[i], context) && ok;
    }
    return ok;
}

// Takes either four components or Euler angles in degrees, and writes `out` only once the whole
// value has been read.
bool ReadQuat(const json& j, glm::quat& out, LoadContext& context) {
    if (j.is_array() && j.size() == 4) {
        float v[4];
        if (!ReadFloats(j, v, 4, context)) return false;
        // The file order is x, y, z, w, but this glm constructor takes w first, hence v[3] in
        // front.
        const glm::quat q(v[3], v[0], v[1], v[2]);
        const float length = glm::length(q);
        // Tested before the division, which would otherwise turn a zero quaternion into NaNs.
        // Other lengths are normalised: [0, 0, 0, 2] becomes the identity with w = 1.
        if (!(length > 1e-6f)) return context.Expected("a non-zero quaternion", j);
        out = q / length;
        return true;
    }
    if (j.is_object() && j.contains("euler")) {
        WarnUnknownMembers(j, {"euler"}, "a rotation", context);
        LoadContext::Enter at(context, "euler");
        float e[3];
        if (!ReadFloats(j["euler"], e, 3, context)) return false;
        // Degrees become radians here, as angleAxis expects: {"euler": [0, 90, 0]} gives r.y of
        // about 1.571, a quarter turn about the y axis.
        const glm::vec3 r = glm::radians(glm::vec3(e[0], e[1], e[2]));
        // As Transform::SetLocalEulerAngles: z first, then x, then y.
        out = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
              glm::angleAxis(r.z, glm::vec3(0, 0, 1));
        return true;
    }
    return context.Expected("[x, y, z, w] or {\"euler\": [x, y, z]}", j);
}

// Hex text and number arrays end up on the same scale, with 1.0 as full intensity. `out` changes
// only on success.
bool ReadColor(const json& j, Color& out, LoadContext& context) {
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
            // Alpha starts at 1 and stays there for the seven-character form, whose three digit
            // pairs fill only the first three channels.
            float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            bool ok = true;
            for (std::size_t i = 1; i < text.size(); i += 2) {
                const int hi = HexDigit(text[i]);
                const int lo = HexDigit(text[i + 1]);
                if (hi < 0 || lo < 0) ok = false;
                // The character index 1, 3, 5, 7 maps to channel 0 to 3. "#FF8000" gives 1.0, 128
                // / 255 = 0.502 and 0.0. A bad digit leaves a meaningless number here, which is
                // dropped because `ok` is false.
                channels[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = Color(channels[0], channels[1], channels[2], channels[3]);
                return true;
            }
        }
        return context.Expected(kColorForms, j);
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // A three-element array keeps alpha at 1. The components are checked for float range only
        // and not clamped, so 2.0 passes through as it is.
        float v[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (!ReadFloats(j, v, static_cast<int>(j.size()), context)) return false;
        out = Color(v[0], v[1], v[2], v[3]);
        return true;
    }
    return context.Expected(kColorForms, j);
}

// Builds the result in a local Gradient and hands it over only if no key failed, so an error
// cannot leave a half-read gradient in `out`. Keys keep their file order; nothing is sorted here.
bool ReadGradient(const json& j, Gradient& out, LoadContext& context) {
    if (!j.is_object()) {
        return context.Expected("{\"colorKeys\": [...], \"alphaKeys\": [...]}", j);
    }
    WarnUnknownMembers(j, {"colorKeys", "alphaKeys"}, "a gradient", context);
    Gradient g;
    bool ok = true;
    // Each key: {"time": t, <value>: v}, both required.
    const auto readKeys = [&](const char* member, const char* valueName, const char* valueWhat,
                              auto&& readValue) {
        auto it = j.find(member);
        // Both lists are optional. A missing one is no error and leaves that list as a new
        // Gradient has it.
        if (it == j.end()) return;
        LoadContext::Enter keys(context, member);
        if (!it->is_array()) {
            ok = context.Expected("an array of keys", *it);
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            LoadContext::Enter at(context, i);
            const json& key = (*it)[i];
            if (!key.is_object()) {
                ok = context.Expected(
                    std::string("a key {\"time\": t, \"") + valueName + "\": ...}", key);
                // Goes on with the next key after a bad one, so that a single load reports the
                // problems of the whole list.
                continue;
            }
            WarnUnknownMembers(key, {"time", valueName}, "a gradient key", context);
            float time = 0.0f;
            bool keyOk = true;
            {
                // The inner braces end the "time" scope before the value's scope opens. Without
                // them an error in the value would be reported as lying inside "time".
                LoadContext::Enter t(context, "time");
                auto tv = key.find("time");
                keyOk = tv == key.end() ? context.ExpectedMissing("a time from 0 to 1")
                                        : ReadTime(*tv, time, context);
            }
            LoadContext::Enter v(context, valueName);
            auto vv = key.find(valueName);
            if (vv == key.end()) {
                keyOk = context.ExpectedMissing(valueWhat) && keyOk;
            } else {
                // The value is read even when the time was bad, to report both. A key may then be
                // stored with a wrong time, but `ok` turns false and the whole gradient is
                // discarded.
                keyOk = readValue(*vv, time) && keyOk;
            }
            ok = ok && keyOk;
        }
    };
    readKeys("colorKeys", "color", "a color", [&](const json& v, float time) {
        Color c;
        if (!ReadColor(v, c, context)) return false;
        g.colorKeys.push_back({time, c});
        return true;
    });
    readKeys("alphaKeys", "alpha", "a number", [&](const json& v, float time) {
        float a = 1.0f;
        if (!ReadFloat(v, a, context)) return false;
        g.alphaKeys.push_back({time, a});
        return true;
    });
    if (ok) out = std::move(g);
    return ok;
}

// `out` must point to an object of exactly the type that `type` names, since the type is erased
// here and ReadFields gets only the class description and the address.
bool ReadStruct(const json& j, std::type_index type, void* out, LoadContext& context) {
    const ClassInfo* info = Registry().FindClass(type);
    if (!info || info->kind != ClassKind::Struct) {
        context.Error(NameOf(type) + " is not a registered struct type");
        return false;
    }
    if (!j.is_object()) return context.Expected("an object", j);
    return ReadFields(*info, j, out, context);
}

void VisitStruct(std::type_index type, void* value, RefRemapper& remap) {
    const ClassInfo* info = Registry().FindClass(type);
    // The flag spares the walk over the fields for structs registered as holding no references; an
    // unregistered type is skipped silently.
    if (info && info->holdsRefs) VisitFieldRefs(*info, value, remap);
}

// --- References ------------------------------------------------------------------------

namespace {

// The string member `key` of a reference object such as {"template": "templates/Bone"}.
const std::string* ReferenceMember(const json& j, const char* key, LoadContext& context) {
    // Null means only that this is not such a reference. Nothing is reported, so the caller can
    // try another form or give its own error. The returned pointer refers into `j` and is valid
    // only as long as `j` is.
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return nullptr;
    WarnUnknownMembers(j, {key}, "a reference", context);
    return &it->get_ref<const std::string&>();
}

}  // namespace

// Null and template references are set at once. A path into the same file is set later, because
// the object it names may not have been built yet.
bool ReadObjectRef(const json& j, LoadContext& context, RefSetter<GameObject> set) {
    if (j.is_null()) {
        set(nullptr);
        return true;
    }
    if (j.is_string()) {
        const std::string path = j.get<std::string>();
        // A colon marks the "path:Type" form, which only component references take. It is refused
        // right away, without waiting for the deferred lookup.
        if (path.find(':') != std::string::npos) {
            context.Error(Quote(path) + " names a component; this field holds an object");
            return false;
        }
        // Path and setter are captured by value, as this call has returned by the time they are
        // used. What the setter writes to must still exist then.
        context.Defer([path, set](LoadContext& c) {
            if (GameObject* o = c.FindObject(path)) set(o);
        });
        return true;
    }
    if (const std::string* path = ReferenceMember(j, "template", context)) {
        GameObject* t = context.LoadTemplate(*path);
        if (!t) return false;
        set(t);
        return true;
    }
    return context.Expected("an object path or {\"template\": path}", j);
}

// The type test lies in `accept`, which takes the asset or returns false for one of the wrong
// class; `want` serves only the message.
bool ReadAssetRef(const json& j, LoadContext& context, std::type_index want,
                  RefSetter<Asset> accept) {
    if (j.is_null()) return accept(nullptr);
    const std::string* path = ReferenceMember(j, "asset", context);
    if (!path) return context.Expected("{\"asset\": path}", j);
    Asset* asset = context.LoadAsset(*path);
    if (!asset) return false;
    if (!accept(asset)) {
        // typeid on the dereferenced pointer gives the class of the loaded asset itself, so the
        // message names what was found as well as what was expected.
        context.Error("asset " + Quote(*path) + " is " + Article(NameOf(typeid(*asset))) +
                      ", expected " + Article(NameOf(want)));
        return false;
    }
    return true;
}

namespace {

// Sets a component reference from `object`: its first component of class `named` (when the
// file names one), else its first component of the field's type.
void PickComponent(const GameObject& object, const std::string& where, const std::string& text,
                   const ClassInfo* named, std::type_index want, RefSetter<Component> accept,
                   LoadContext& context) {
    // A named class settles the choice: the first component of that class is taken, and if the
    // field does not accept it, that is an error. Later components are not tried.
    if (named) {
        Component* c =
            FirstComponent(object, [&](Component* x) { return named->cast(x) != nullptr; });
        if (!c) {
            context.Error(where + " has no " + named->name);
        } else if (!accept(c)) {
            context.Error(text + " is " + Article(named->name) + ", expected " +
                          Article(NameOf(want)));
        }
        return;
    }
    // Here `accept` is both test and assignment. It is offered the components in order, and the
    // search stops at the first one it takes, so nothing overwrites that choice.
    if (!FirstComponent(object, [&](Component* x) { return accept(x); })) {
        context.Error(where + " has no " + NameOf(want));
    }
}

}  // namespace

// The type name is checked while reading, so a misspelt one fails here, whereas a missing object
// or component is reported only when the deferred part runs.
bool ReadComponentRef(const json& j, LoadContext& context, std::type_index want,
                      RefSetter<Component> accept) {
    if (j.is_null()) return accept(nullptr);
    if (j.is_string()) {
        const auto [path, typeName] = SplitTarget(j.get<std::string>());
        const ClassInfo* named = nullptr;
        // The trailing colon is tested as well because "Player:" also splits into an empty type
        // name. It has to go through the lookup as a named type and not pass for a plain path.
        if (!typeName.empty() || j.get_ref<const std::string&>().back() == ':') {
            named = Registry().FindClass(typeName);
            if (!named || named->kind != ClassKind::Component) {
                context.Error("unknown component type " + Quote(typeName));
                return false;
            }
        }
        context.Defer(
            [path = path, named, want, accept, text = Quote(j.get<std::string>())](LoadContext& c) {
                if (GameObject* o = c.FindObject(path))
                    PickComponent(*o, Quote(path), text, named, want, accept, c);
            });
        return true;
    }
    if (const std::string* path = ReferenceMember(j, "template", context)) {
        GameObject* t = context.LoadTemplate(*path);
        if (!t) return false;
        // PickComponent has no result and speaks only through the context, so comparing the error
        // count before and after shows whether it succeeded.
        const int before = context.errorCount();
        const std::string where = "template " + Quote(*path);
        PickComponent(*t, where, where, nullptr, want, accept, context);
        return context.errorCount() == before;
    }
    return context.Expected("an object path, \"path:Type\" or {\"template\": path}", j);
}

// --- Response lists --------------------------------------------------------------------

namespace {

// Carries one entry from PlanEntry, which fills it while the file is read, to BindEntry, which
// uses it later. After a successful plan `cls` and `op` are set. `fixed` stays null if the entry
// has no argument of its own.
struct EntryPlan {
    std::string operation;  // as written
    const ClassInfo* cls = nullptr;
    const OperationInfo* op = nullptr;
    std::shared_ptr<void> fixed;
    std::string assetPath;   // set for an asset target
    std::string objectPath;  // else this, with
    std::string typeName;    // an optional component type
    std::string targetText;  // as written, for messages
};

// Resolves the entry's target and adds the entry; runs once the file's objects exist.
void BindEntry(const EntryPlan& plan, LoadContext& context, const AddEntry& add) {
    // Entered again because the scope that PlanEntry opened has ended by the time this runs.
    LoadContext::Enter at(context, "target");
    const ClassInfo& cls = *plan.cls;
    if (!plan.assetPath.empty()) {
        Asset* asset = context.LoadAsset(plan.assetPath);
        if (!asset) return;
        // A null cast means that the asset is not of the operation's class. It must be ruled out
        // before the entry is added, since the operation is meant for that class.
        if (!cls.cast(asset)) {
            context.Error("asset " + Quote(plan.assetPath) + " is " +
                          Article(NameOf(typeid(*asset))) + "; " + plan.operation + " needs " +
                          Article(cls.name));
            return;
        }
        add(*asset, plan.operation, *plan.op, plan.fixed);
        return;
    }
    GameObject* object = context.FindObject(plan.objectPath);
    if (!object) return;
    // Operations of kind Object act on the object itself, so a component type in the target
    // contradicts them.
    if (cls.kind == ClassKind::Object) {
        if (!plan.typeName.empty()) {
            context.Error(plan.operation + " needs an object, got the component " +
                          Quote(plan.targetText));
            return;
        }
        add(*object, plan.operation, *plan.op, plan.fixed);
        return;
    }
    const std::string where = Quote(plan.objectPath);
    if (!plan.typeName.empty()) {
        // Used without a null check because PlanEntry has already found this name in the registry
        // and verified that it is a component class.
        const ClassInfo* named = Registry().FindClass(plan.typeName);
        Component* c =
            FirstComponent(*object, [&](Component* x) { return named->cast(x) != nullptr; });
        if (!c) {
            context.Error(where + " has no " + named->name);
        } else if (!cls.cast(c)) {
            context.Error(plan.operation + " cannot be called on " + Quote(plan.targetText) + ", " +
                          Article(named->name));
        } else {
            add(*c, plan.operation, *plan.op, plan.fixed);
        }
        return;
    }
    // Without a type in the target, the operation's own class selects the component, and the first
    // that casts to it is used.
    Component* c = FirstComponent(*object, [&](Component* x) { return cls.cast(x) != nullptr; });
    if (!c) {
        context.Error(where + " has no " + cls.name);
        return;
    }
    add(*c, plan.operation, *plan.op, plan.fixed);
}

// Reads one entry up to its target; false (reported) when the entry cannot be bound.
bool PlanEntry(const json& e, LoadContext& context, const std::optional<std::type_index>& passed,
               const std::string& passedKind, EntryPlan& plan) {
    static constexpr const char* kEntry = "an entry {\"target\": ..., \"operation\": ...}";
    static constexpr const char* kOperation = "\"Class.Operation\"";
    static constexpr const char* kTarget = "an object path, \"path:Type\" or {\"asset\": path}";
    if (!e.is_object()) return context.Expected(kEntry, e);
    WarnUnknownMembers(e, {"target", "operation", "argument"}, "a response entry", context);

    // The operation.
    {
        LoadContext::Enter at(context, "operation");
        auto it = e.find("operation");
        if (it == e.end()) return context.ExpectedMissing(kOperation);
        if (!it->is_string()) return context.Expected(kOperation, *it);
        plan.operation = it->get<std::string>();
        // The last dot separates class and operation: "Door.Open" gives "Door" and "Open". A dot
        // at either end would leave one part empty, so ".Open" and "Door." are refused.
        const auto dot = plan.operation.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == plan.operation.size()) {
            return context.Expected(kOperation, *it);
        }
        const std::string className = plan.operation.substr(0, dot);
        const std::string opName = plan.operation.substr(dot + 1);
        plan.cls = Registry().FindClass(className);
        if (!plan.cls) {
            context.Error("unknown class " + Quote(className) + " in " + Quote(plan.operation));
            return false;
        }
        plan.op = plan.cls->FindOperation(opName);
        if (!plan.op && plan.cls->kind == ClassKind::Component) {
            // Every component offers the engine's Component operations.
            if (const ClassInfo* base = Registry().FindClass<Component>()) {
                // Only the operation comes from the base class; `plan.cls` remains the class that
                // was written, so the target must still have a component of that class.
                plan.op = base->FindOperation(opName);
            }
        }
        if (!plan.op) {
            context.Error(plan.cls->name + " has no operation " + Quote(opName));
            return false;
        }
        // BindEntry calls `cast` without a check, so a class without one must be turned away here.
        if (!plan.cls->cast) {
            context.Error(plan.cls->name + " has no operations");
            return false;
        }
    }

    // The argument.
    auto arg = e.find("argument");
    // An argument in the entry takes precedence: what the list passes is not compared in that
    // case. This is how an operation can be used in a list that passes another type or nothing.
    if (arg != e.end()) {
        LoadContext::Enter at(context, "argument");
        if (!plan.op->parameter) {
            context.Error(plan.operation + " takes no argument");
            return false;
        }
        plan.fixed = plan.op->readArgument(*arg, context);
        if (!plan.fixed) return false;
    } else if (plan.op->parameter) {
        if (!passed) {
            context.Error(plan.operation + " takes " + Article(plan.op->parameterKind) +
                          "; give the entry an \"argument\"");
            return false;
        }
        // The types must be identical; there is no conversion, for instance from an integer to a
        // float.
        if (*passed != *plan.op->parameter) {
            context.Error(plan.operation + " takes " + Article(plan.op->parameterKind) +
                          ", but this list passes " + Article(passedKind) +
                          "; give the entry an \"argument\"");
            return false;
        }
    }

    // The target.
    LoadContext::Enter at(context, "target");
    auto target = e.find("target");
    if (target == e.end()) return context.ExpectedMissing(kTarget);
    if (target->is_string()) {
        plan.targetText = target->get<std::string>();
        std::tie(plan.objectPath, plan.typeName) = SplitTarget(plan.targetText);
        // A string can only name something in this file, so it cannot serve an operation on an
        // asset. The opposite mismatch is caught below, where an asset is given to an operation of
        // another kind.
        if (plan.cls->kind == ClassKind::Asset) {
            context.Error(plan.operation + " needs an asset target {\"asset\": path}, got " +
                          DescribeJson(*target));
            return false;
        }
        if (!plan.typeName.empty() || plan.targetText.back() == ':') {
            const ClassInfo* named = Registry().FindClass(plan.typeName);
            if (!named || named->kind != ClassKind::Component) {
                context.Error("unknown component type " + Quote(plan.typeName));
                return false;
            }
        }
        return true;
    }
    if (const std::string* path = ReferenceMember(*target, "asset", context)) {
        plan.assetPath = *path;
        plan.targetText = *path;
        if (plan.cls->kind != ClassKind::Asset) {
            context.Error(plan.operation + " needs " +
                          (plan.cls->kind == ClassKind::Object ? std::string("an object")
                                                               : Article(plan.cls->name)) +
                          " of this file, got the asset " + Quote(*path));
            return false;
        }
        return true;
    }
    return context.Expected(kTarget, *target);
}

}  // namespace

// Returns false if an entry could not be planned. Problems found while binding appear only in the
// context, after this has returned. `passed` is the type of value the list hands to its
// operations, or empty if it hands over none.
bool ReadResponses(const json& j, LoadContext& context, std::optional<std::type_index> passed,
                   const std::string& passedKind, AddEntry add) {
    if (!j.is_array()) {
        return context.Expected("an array of entries {\"target\": ..., \"operation\": ...}", j);
    }
    bool ok = true;
    // The deferred calls outlive this function, so they share ownership of the one callable, which
    // lives until the last of them is gone.
    auto shared = std::make_shared<AddEntry>(std::move(add));
    for (std::size_t i = 0; i < j.size(); ++i) {
        LoadContext::Enter at(context, i);
        EntryPlan plan;
        // A bad entry is left out while the rest are still planned and deferred, so their errors
        // are reported as well.
        if (!PlanEntry(j[i], context, passed, passedKind, plan)) {
            ok = false;
            continue;
        }
        // Bound in list order once every object of the file exists.
        context.Defer(
            [plan = std::move(plan), shared](LoadContext& c) { BindEntry(plan, c, *shared); });
    }
    return ok;
}

}  // namespace engine::data::detail
