#pragma once
// The engine's field codecs: how each kind of field is written in a content file.
//
//   bool                   true / false
//   integers               a JSON integer in the type's range (2.0 is taken as 2)
//   float, double          a JSON number in the type's range
//   std::string            a JSON string
//   enums                  a registered name ("Win") or its number (2)
//   glm::vec2/3/4          [x, y], [x, y, z], [x, y, z, w]
//   glm::quat              [x, y, z, w] (normalised), or {"euler": [x, y, z]} in degrees,
//                          applied z, then x, then y, as Transform::SetLocalEulerAngles
//   engine::Color          "#RRGGBB", "#RRGGBBAA", [r, g, b] or [r, g, b, a] (0..1)
//   engine::Gradient       {"colorKeys": [{"time": 0, "color": "#FF0000"}, ...],
//                           "alphaKeys": [{"time": 0, "alpha": 1}, ...]}, times 0..1
//   std::vector<X>         [x, ...]
//   std::array<X, N>       exactly N elements
//   a registered Struct    {"member": value, ...}
//   Ref<GameObject>        "Player/BackRig": an object of the same file, by path
//                          {"template": "templates/Bone"}: a template's root object
//   Ref<C>, C a component  "Player/Collider:BoxCollider": that object's first BoxCollider
//                          "Player": the object's first component that is a C
//                          {"template": "templates/Bone"}: the template root's first C
//   Ref<A>, A an asset     {"asset": "data/OnWin"}; always this form, so that a plain
//                          string in a content file always means an object of that file
//   ResponseList<...>      [{"target": T, "operation": "Class.Operation", "argument": V}, ...]
//   any reference          null: no reference
//
// Response-list entries: the target is an object path ("GameManager"), an object path with
// a component ("Hud/Label:Label"), or an asset ({"asset": "data/OnWin"}); an object target
// stands for its first component of the operation's class (or the object itself for
// "GameObject.*" operations). With "argument", the operation's parameter is read from it
// with the parameter type's codec and passed on every invocation; without it, an operation
// with a parameter gets the invocation's own argument, which must then be of the
// parameter's type. Anything else — an unknown operation, a target of the wrong class, an
// argument of the wrong kind, a missing or superfluous argument — is a load error that
// drops the entry. Entry targets follow Instantiate into a copy; a fixed argument is a value
// read once, so a reference given as one keeps pointing where the file said (into the
// template, for an entry of a template file).

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/response_list.h"
#include "engine/data/load_context.h"
#include "engine/data/registry.h"

namespace engine::data {

namespace detail {
bool ReadBool(const nlohmann::json& j, bool& out, LoadContext& context);
bool ReadSigned(const nlohmann::json& j, std::int64_t min, std::int64_t max, std::int64_t& out,
                LoadContext& context);
bool ReadUnsigned(const nlohmann::json& j, std::uint64_t max, std::uint64_t& out,
                  LoadContext& context);
bool ReadReal(const nlohmann::json& j, double max, const char* rangeName, double& out,
              LoadContext& context);
bool ReadString(const nlohmann::json& j, std::string& out, LoadContext& context);
bool ReadEnum(const nlohmann::json& j, std::type_index type, std::int64_t& out,
              LoadContext& context);
bool ReadFloats(const nlohmann::json& j, float* out, int count, LoadContext& context);
bool ReadQuat(const nlohmann::json& j, glm::quat& out, LoadContext& context);
bool ReadColor(const nlohmann::json& j, Color& out, LoadContext& context);
bool ReadGradient(const nlohmann::json& j, Gradient& out, LoadContext& context);
bool ReadStruct(const nlohmann::json& j, std::type_index type, void* out, LoadContext& context);
void VisitStruct(std::type_index type, void* value, RefRemapper& remap);

/// A reference field being read: `set(ref, x)` points the Ref at `ref` to x (null clears it)
/// when x is of the field's type, and says whether it was. Called like a function.
template <class X>
struct RefSetter {
    void* ref = nullptr;
    bool (*set)(void* ref, X* x) = nullptr;
    bool operator()(X* x) const { return set(ref, x); }
};

/// The setter of a Ref<T> from an X (T is X or derives from it).
template <class T, class X>
bool SetRef(void* ref, X* x) {
    Ref<T>& out = *static_cast<Ref<T>*>(ref);
    if (!x) {
        out.Reset();
        return true;
    }
    T* t = nullptr;
    if constexpr (std::is_same_v<T, X>) {
        t = x;
    } else {
        t = dynamic_cast<T*>(x);
    }
    if (t) out = Ref<T>(t);
    return t != nullptr;
}

bool ReadObjectRef(const nlohmann::json& j, LoadContext& context, RefSetter<GameObject> set);
/// `accept` sets the reference when the asset is of the field's type and says whether it was.
bool ReadAssetRef(const nlohmann::json& j, LoadContext& context, std::type_index want,
                  RefSetter<Asset> accept);
/// `accept` sets the reference when the component is of the field's type and says whether it was.
bool ReadComponentRef(const nlohmann::json& j, LoadContext& context, std::type_index want,
                      RefSetter<Component> accept);

/// Adds one bound entry to the response list at `list` (`fixed` is the fixed argument, if
/// any). Called like a function: `add(target, operation, op, fixed)`.
struct AddEntry {
    void* list = nullptr;
    void (*add)(void* list, Handled& target, const std::string& operation, const OperationInfo& op,
                std::shared_ptr<void> fixed) = nullptr;
    void operator()(Handled& target, const std::string& operation, const OperationInfo& op,
                    std::shared_ptr<void> fixed) const {
        add(list, target, operation, op, std::move(fixed));
    }
};

/// The AddEntry function of a ResponseList<Args...>.
template <class... Args>
void AddBoundEntry(void* list, Handled& target, const std::string& operation,
                   const OperationInfo& op, std::shared_ptr<void> fixed) {
    ResponseList<Args...>& out = *static_cast<ResponseList<Args...>*>(list);
    const OperationCall call = op.call;
    if (fixed) {
        out.AddEntry(&target, operation,
                     [call, fixed](Handled& t, const Args&...) { call(t, fixed.get()); });
    } else if (!op.parameter) {
        out.AddEntry(&target, operation, [call](Handled& t, const Args&...) { call(t, nullptr); });
    } else {
        // The loader checked that the list passes the parameter's type.
        if constexpr (sizeof...(Args) == 1) {
            out.AddEntry(&target, operation, [call](Handled& t, const Args&... a) {
                call(t, static_cast<const void*>(&a)...);
            });
        }
    }
}
/// Reads the entries of a response list whose invocations pass a `passed` (nothing for a list
/// without an argument); binds each once every object of the file exists.
bool ReadResponses(const nlohmann::json& j, LoadContext& context,
                   std::optional<std::type_index> passed, const std::string& passedKind,
                   AddEntry add);
}  // namespace detail

/// Registered Structs, member by member.
template <class F, class>
struct FieldCodec {
    static_assert(std::is_class_v<F>,
                  "no FieldCodec for this field type: register it as a Struct or specialise "
                  "engine::data::FieldCodec");
    static bool Read(const nlohmann::json& j, F& out, LoadContext& context) {
        return detail::ReadStruct(j, std::type_index(typeid(F)), &out, context);
    }
    static void VisitRefs(F& value, RefRemapper& remap) {
        detail::VisitStruct(std::type_index(typeid(F)), &value, remap);
    }
};

template <>
struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& j, bool& out, LoadContext& context) {
        return detail::ReadBool(j, out, context);
    }
    static std::string Kind() { return "bool"; }
};

template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static bool Read(const nlohmann::json& j, I& out, LoadContext& context) {
        if constexpr (std::is_signed_v<I>) {
            std::int64_t v = 0;
            if (!detail::ReadSigned(j, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(),
                                    v, context)) {
                return false;
            }
            out = static_cast<I>(v);
        } else {
            std::uint64_t v = 0;
            if (!detail::ReadUnsigned(j, std::numeric_limits<I>::max(), v, context)) return false;
            out = static_cast<I>(v);
        }
        return true;
    }
    static std::string Kind() { return "int"; }
};

template <class R>
struct FieldCodec<R, std::enable_if_t<std::is_floating_point_v<R>>> {
    static bool Read(const nlohmann::json& j, R& out, LoadContext& context) {
        double v = 0.0;
        if (!detail::ReadReal(j, static_cast<double>(std::numeric_limits<R>::max()),
                              sizeof(R) == 4 ? "a 32-bit float" : "a 64-bit float", v, context)) {
            return false;
        }
        out = static_cast<R>(v);
        return true;
    }
    static std::string Kind() { return sizeof(R) == 4 ? "float" : "double"; }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& j, std::string& out, LoadContext& context) {
        return detail::ReadString(j, out, context);
    }
    static std::string Kind() { return "string"; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const nlohmann::json& j, E& out, LoadContext& context) {
        std::int64_t v = 0;
        if (!detail::ReadEnum(j, std::type_index(typeid(E)), v, context)) return false;
        out = static_cast<E>(v);
        return true;
    }
};

template <glm::length_t L, glm::qualifier Q>
struct FieldCodec<glm::vec<L, float, Q>> {
    static bool Read(const nlohmann::json& j, glm::vec<L, float, Q>& out, LoadContext& context) {
        float v[L];
        if (!detail::ReadFloats(j, v, static_cast<int>(L), context)) return false;
        for (glm::length_t i = 0; i < L; ++i) out[i] = v[i];
        return true;
    }
    static std::string Kind() { return "vec" + std::to_string(L); }
};

template <glm::qualifier Q>
struct FieldCodec<glm::qua<float, Q>> {
    static bool Read(const nlohmann::json& j, glm::qua<float, Q>& out, LoadContext& context) {
        glm::quat q;
        if (!detail::ReadQuat(j, q, context)) return false;
        out = glm::qua<float, Q>(q.w, q.x, q.y, q.z);
        return true;
    }
    static std::string Kind() { return "quat"; }
};

template <>
struct FieldCodec<Color> {
    static bool Read(const nlohmann::json& j, Color& out, LoadContext& context) {
        return detail::ReadColor(j, out, context);
    }
    static std::string Kind() { return "color"; }
};

template <>
struct FieldCodec<Gradient> {
    static bool Read(const nlohmann::json& j, Gradient& out, LoadContext& context) {
        return detail::ReadGradient(j, out, context);
    }
    static std::string Kind() { return "gradient"; }
};

template <class X, class Alloc>
struct FieldCodec<std::vector<X, Alloc>> {
    // Elements are read in place: a reference inside one is resolved later through its address.
    static bool Read(const nlohmann::json& j, std::vector<X, Alloc>& out, LoadContext& context) {
        if (!j.is_array()) return context.Expected("an array", j);
        out.clear();
        out.resize(j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            LoadContext::Enter at(context, i);
            if constexpr (std::is_same_v<X, bool>) {
                bool b = false;
                if (FieldCodec<bool>::Read(j[i], b, context)) {
                    out[i] = b;
                } else {
                    ok = false;
                }
            } else {
                ok = FieldCodec<X>::Read(j[i], out[i], context) && ok;
            }
        }
        return ok;
    }
    static void VisitRefs(std::vector<X, Alloc>& values, RefRemapper& remap) requires HoldsRefs<X> {
        for (X& v : values) FieldCodec<X>::VisitRefs(v, remap);
    }
    static std::string Kind() { return "list of " + KindOf<X>(); }
};

template <class X, std::size_t N>
struct FieldCodec<std::array<X, N>> {
    static bool Read(const nlohmann::json& j, std::array<X, N>& out, LoadContext& context) {
        if (!j.is_array() || j.size() != N) {
            return context.Expected("an array of " + std::to_string(N) + " elements", j);
        }
        bool ok = true;
        for (std::size_t i = 0; i < N; ++i) {
            LoadContext::Enter at(context, i);
            ok = FieldCodec<X>::Read(j[i], out[i], context) && ok;
        }
        return ok;
    }
    static void VisitRefs(std::array<X, N>& values, RefRemapper& remap) requires HoldsRefs<X> {
        for (X& v : values) FieldCodec<X>::VisitRefs(v, remap);
    }
    static std::string Kind() { return "array of " + std::to_string(N) + " " + KindOf<X>(); }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static bool Read(const nlohmann::json& j, Ref<T>& out, LoadContext& context) {
        if constexpr (std::is_same_v<T, GameObject>) {
            return detail::ReadObjectRef(j, context, {&out, &detail::SetRef<T, GameObject>});
        } else if constexpr (std::is_base_of_v<Asset, T>) {
            return detail::ReadAssetRef(j, context, std::type_index(typeid(T)),
                                        {&out, &detail::SetRef<T, Asset>});
        } else {
            static_assert(std::is_base_of_v<Component, T>,
                          "a reference field points at an object, a component or an asset");
            return detail::ReadComponentRef(j, context, std::type_index(typeid(T)),
                                            {&out, &detail::SetRef<T, Component>});
        }
    }
    static void VisitRefs(Ref<T>& ref, RefRemapper& remap) { remap(ref); }
    static std::string Kind() {
        return "Ref<" + TypeRegistry::Get().NameOf(std::type_index(typeid(T))) + ">";
    }
};

template <class... Args>
struct FieldCodec<ResponseList<Args...>> {
    static_assert(sizeof...(Args) <= 1, "designer data binds lists of at most one argument");

    static bool Read(const nlohmann::json& j, ResponseList<Args...>& out, LoadContext& context) {
        std::optional<std::type_index> passed;
        std::string passedKind;
        if constexpr (sizeof...(Args) == 1) {
            using Passed = std::tuple_element_t<0, std::tuple<Args...>>;
            passed = std::type_index(typeid(Passed));
            passedKind = KindOf<Passed>();
        }
        out.Clear();
        return detail::ReadResponses(j, context, passed, passedKind,
                                     {&out, &detail::AddBoundEntry<Args...>});
    }
    static void VisitRefs(ResponseList<Args...>& list, RefRemapper& remap) { remap(list); }
    static std::string Kind() { return "response list"; }
};

}  // namespace engine::data
