#pragma once
// The type registry: which component, asset and value classes designer data may name, their
// fields (set by name from content files) and their public operations (called by name from
// response lists).
//
// Each class registers itself in one registration function beside it; the program calls the
// registration functions from one place, in a fixed order: the engine's first
// (RegisterEngineTypes, below), then the template library's, then the game's. A base class
// is registered before the classes that inherit from it.
//
//   void RegisterGameManager(engine::data::TypeRegistry& r) {
//       r.Component<GameManager>("GameManager")
//           .Field("gameData", &GameManager::gameData)
//           .Field("OnWin", &GameManager::OnWin)
//           .Alias("winChannel", "OnWin")           // files written before the rename
//           .Operation("WinListener", &GameManager::WinListener);
//   }
//   r.Enum<GameState>("GameState", {{"Start", GameState::Start}, {"Play", GameState::Play}});
//   r.Struct<Swipe>("Swipe").Field("swipeName", &Swipe::swipeName);
//
// Registering a class again (tests do, once per test) replaces its earlier registration.
//
// Fields are read with FieldCodec<F> (engine/data/codecs.h, included below): the engine's
// codecs cover numbers, texts, enums, vectors, quaternions, colours, gradients, lists,
// arrays, references and response lists; a registered Struct is read member by member; a
// library adds its own value types by specialising FieldCodec. Registered reference fields
// also drive Instantiate: when a component is copied, the handles in its registered fields
// that point into the original are pointed into the copy (no VisitRefs override needed).
//
// An operation is a member function taking nothing or one argument by value (its result, if
// any, is ignored). Designer data names it "<Class>.<Operation>" ("GameManager.WinListener");
// a class registered with Inherits<Base>() also offers the base's fields and operations, and
// every component class offers the engine's "Component.*" operations under its own name too.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/load_context.h"

namespace engine::data {

/// How the loader reads one value of a field type F: `static bool Read(const nlohmann::json&,
/// F&, LoadContext&)` (false after reporting why), optionally `static void VisitRefs(F&,
/// RefRemapper&)` for types that hold handles and `static std::string Kind()` naming the kind
/// for messages and tools. The primary template reads registered Structs.
template <class F, class = void>
struct FieldCodec;

enum class ClassKind {
    Component,  ///< attached to objects; "type" in a scene's component list
    Asset,      ///< a data asset file's "type"
    Object,     ///< the scene object itself (GameObject), for its operations
    Struct,     ///< a value type read member by member (a list element, a field)
};

/// A limit on what designer data may give a field, checked as the field is read. A value
/// outside it is an error at the value's JSON path, and the field keeps its value, so a slip
/// such as a size of 1e7 or a count of two billion never reaches the engine:
///
///   .Field("size", &BoxCollider::size_, FieldLimit::Range(0, Collider::kMaxSize))
///   .Field("localPoints", &SplinePath::localPoints, FieldLimit::Count(SplinePath::kMaxPoints))
struct FieldLimit {
    /// Every number of the value — the value itself, each component of a vector, each number
    /// of a list of them — lies in [min, max].
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    /// A list holds at most this many elements (checked before any element is read).
    std::size_t maxCount = std::numeric_limits<std::size_t>::max();

    static FieldLimit Range(double min, double max) {
        FieldLimit l;
        l.min = min;
        l.max = max;
        return l;
    }
    static FieldLimit Count(std::size_t maxCount) {
        FieldLimit l;
        l.maxCount = maxCount;
        return l;
    }
    [[nodiscard]] bool HasRange() const {
        return min > -std::numeric_limits<double>::infinity() ||
               max < std::numeric_limits<double>::infinity();
    }
};

struct FieldInfo {
    std::string name;
    std::string kind;  ///< "float", "Ref<GameObject>", ... for messages and tools
    /// Reads the JSON value into the field of `self` (a pointer to the registered class).
    std::function<bool(const nlohmann::json& value, void* self, LoadContext& context)> read;
    /// Visits the handles in the field of `self`; empty when the field holds none.
    std::function<void(void* self, RefRemapper& remap)> visitRefs;
};

struct OperationInfo {
    std::string name;  ///< "WinListener" (designer data writes "GameManager.WinListener")
    /// The parameter type, when the operation takes one.
    std::optional<std::type_index> parameter;
    std::string parameterKind;  ///< "bool", "TVariable", ... for messages
    /// Calls the operation on `target` with `argument` (a pointer to a value of the parameter
    /// type; null for an operation without one). Does nothing when `target` is not of the class.
    std::function<void(Handled& target, const void* argument)> call;
    /// Reads a fixed argument with the parameter type's codec; null after reporting an error.
    std::function<std::shared_ptr<void>(const nlohmann::json& value, LoadContext& context)>
        readArgument;
};

struct ClassInfo {
    ClassInfo(std::string name_, ClassKind kind_, std::type_index type_)
        : name(std::move(name_)), kind(kind_), type(type_) {}

    std::string name;
    ClassKind kind;
    std::type_index type;
    std::vector<FieldInfo> fields;  ///< inherited ones first, then in registration order
    std::map<std::string, std::string, std::less<>> aliases;  ///< old name -> field name
    std::vector<OperationInfo> operations;
    /// Checks of the whole value once its fields are read (ClassBuilder::Check), base first.
    std::vector<std::function<void(const void* self, LoadContext& context)>> checks;
    bool holdsRefs = false;  ///< some field holds handles (Instantiate remaps them)

    /// The object as this class (the pointer fields work on), or null when it is not one.
    /// Null function for structs.
    void* (*cast)(Handled* object) = nullptr;
    /// Adds a new component of the class to an object; null for abstract classes.
    engine::Component* (*addComponent)(GameObject& object) = nullptr;
    /// Creates an asset of the class owned by the world under `path`; null for abstract ones.
    engine::Asset* (*createAsset)(World& world, const std::string& path) = nullptr;

    /// The field with this name, or the field an alias of this name stands for.
    [[nodiscard]] const FieldInfo* FindField(std::string_view fieldName) const;
    [[nodiscard]] const OperationInfo* FindOperation(std::string_view operationName) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, std::int64_t>> values;
};

template <class T>
class ClassBuilder;

class TypeRegistry {
public:
    /// The process-wide registry. It stays one for the process because what it holds is
    /// the program's own code (classes, their fields and operations), the same for every
    /// world: it is filled once at start-up, before any world loads, and only read after,
    /// so worlds on several threads may share it.
    static TypeRegistry& Get();

    /// Registers a component class (T derives from engine::Component).
    template <class T>
    ClassBuilder<T> Component(std::string name);
    /// Registers a data asset class (T derives from engine::Asset).
    template <class T>
    ClassBuilder<T> Asset(std::string name);
    /// Registers a value type read member by member from a JSON object.
    template <class T>
    ClassBuilder<T> Struct(std::string name);
    /// Registers the scene object class for its operations (the engine's GameObject).
    template <class T>
    ClassBuilder<T> Object(std::string name);
    /// Registers an enum's names; files give a value by name or by number.
    template <class E>
    void Enum(std::string name, std::vector<std::pair<std::string, E>> values);

    /// A class by its registered name, or null.
    [[nodiscard]] const ClassInfo* FindClass(std::string_view name) const;
    /// A class by its C++ type (the exact type, not a base), or null.
    [[nodiscard]] const ClassInfo* FindClass(std::type_index type) const;
    template <class T>
    [[nodiscard]] const ClassInfo* FindClass() const {
        return FindClass(std::type_index(typeid(T)));
    }
    [[nodiscard]] const EnumInfo* FindEnum(std::type_index type) const;
    /// Every registered class, sorted by name (for tools).
    [[nodiscard]] std::vector<const ClassInfo*> Classes() const;
    /// The registered name of a class or enum; else the C++ name without namespaces.
    [[nodiscard]] std::string NameOf(std::type_index type) const;

private:
    TypeRegistry();
    ClassInfo& Begin(std::string name, ClassKind kind, std::type_index type);

    std::map<std::type_index, std::unique_ptr<ClassInfo>> byType_;
    std::map<std::string, ClassInfo*, std::less<>> byName_;
    std::map<std::type_index, EnumInfo> enums_;
};

/// Registers the engine's own classes and operations: "GameObject.SetActive" (bool) and
/// "Component.SetEnabled" (bool, on any component). Called first, before the libraries' own.
void RegisterEngineTypes(TypeRegistry& registry);

/// Reads a JSON object's members into the registered fields of `self` (a pointer to the
/// class): each registered field (or an alias of it) that is present, then a warning for
/// every member that is neither a field, an alias nor one of `reserved` ("type", ...), then
/// the class's checks. False when some field could not be read; the others are still set.
bool ReadFields(const ClassInfo& info, const nlohmann::json& object, void* self,
                LoadContext& context, std::initializer_list<std::string_view> reserved = {});

/// Visits every handle in the registered fields of `self` (a pointer to the class).
void VisitFieldRefs(const ClassInfo& info, void* self, RefRemapper& remap);

/// Whether FieldCodec<F> knows how to visit the handles inside an F.
template <class F>
concept HoldsRefs = requires(F& value, RefRemapper& remap) {
    FieldCodec<F>::VisitRefs(value, remap);
};

/// The kind of F for messages: its codec's Kind() if it has one, else the registered name
/// (or the C++ name) of F.
template <class F>
std::string KindOf() {
    if constexpr (requires { FieldCodec<F>::Kind(); }) {
        return FieldCodec<F>::Kind();
    } else {
        return TypeRegistry::Get().NameOf(std::type_index(typeid(F)));
    }
}

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(&info) {}

    /// Takes the base's fields, aliases and operations as registered so far (register the
    /// base first); the base's fields come first.
    template <class Base>
    ClassBuilder& Inherits();

    /// A field set from the file member of this name. The member may be declared in a base.
    template <class F, class C>
    ClassBuilder& Field(std::string name, F C::*member);
    /// The same, with a limit on the values designer data may give it (see FieldLimit). A
    /// range applies to fields of numbers (numbers, vectors, lists of either), which hold no
    /// references.
    template <class F, class C>
    ClassBuilder& Field(std::string name, F C::*member, FieldLimit limit);

    /// A check of the whole value, run once its fields are read: `check(const T&,
    /// LoadContext&)` reports what is wrong (at the value's own JSON path) — for limits that
    /// span fields, such as the vertices of a whole mesh.
    template <class F>
    ClassBuilder& Check(F check) {
        info_->checks.push_back([check](const void* self, LoadContext& context) {
            check(*static_cast<const T*>(self), context);
        });
        return *this;
    }

    /// An old name of a field: files that use it still load, silently.
    ClassBuilder& Alias(std::string oldName, std::string name) {
        info_->aliases[std::move(oldName)] = std::move(name);
        return *this;
    }

    /// An operation without an argument.
    template <class R, class C>
    ClassBuilder& Operation(std::string name, R (C::*op)());

    /// An operation with one argument, taken by value (or by const reference).
    template <class A, class R, class C>
    ClassBuilder& Operation(std::string name, R (C::*op)(A));

    [[nodiscard]] const ClassInfo& info() const { return *info_; }

private:
    void AddOperation(OperationInfo op);

    ClassInfo* info_;
};

// --- Implementation -------------------------------------------------------------------------

namespace detail {
void ReportRegistrationError(const std::string& message);

// The numbers of a field value, for FieldLimit ranges: numbers, float vectors and lists of
// them; kIntegral and kOne say how to word the limit ("an integer", "numbers").
template <class F>
struct Numbers {
    static constexpr bool kHas = false;
};
template <class F>
    requires(std::is_arithmetic_v<F> && !std::is_same_v<F, bool>)
struct Numbers<F> {
    static constexpr bool kHas = true;
    static constexpr bool kIntegral = std::is_integral_v<F>;
    static constexpr bool kOne = true;
    static bool Within(const F& v, double lo, double hi) {
        const auto d = static_cast<double>(v);
        return d >= lo && d <= hi;
    }
};
template <glm::length_t L, glm::qualifier Q>
struct Numbers<glm::vec<L, float, Q>> {
    static constexpr bool kHas = true;
    static constexpr bool kIntegral = false;
    static constexpr bool kOne = false;
    static bool Within(const glm::vec<L, float, Q>& v, double lo, double hi) {
        for (glm::length_t i = 0; i < L; ++i) {
            if (!Numbers<float>::Within(v[i], lo, hi)) return false;
        }
        return true;
    }
};
template <class X, class Alloc>
    requires Numbers<X>::kHas
struct Numbers<std::vector<X, Alloc>> {
    static constexpr bool kHas = true;
    static constexpr bool kIntegral = Numbers<X>::kIntegral;
    static constexpr bool kOne = false;
    static bool Within(const std::vector<X, Alloc>& v, double lo, double hi) {
        for (const X& x : v) {
            if (!Numbers<X>::Within(x, lo, hi)) return false;
        }
        return true;
    }
};

// "an integer from 1 to 1000", "numbers from 0 to 100000".
std::string LimitText(bool integral, bool one, double lo, double hi);
}  // namespace detail

template <class T>
ClassBuilder<T> TypeRegistry::Component(std::string name) {
    static_assert(std::is_base_of_v<engine::Component, T>,
                  "a component class derives from Component");
    ClassInfo& info = Begin(std::move(name), ClassKind::Component, std::type_index(typeid(T)));
    info.cast = [](Handled* h) -> void* { return dynamic_cast<T*>(h); };
    // The engine's Component base is registered for its operations only, never created.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> &&
                  !std::is_same_v<T, engine::Component>) {
        info.addComponent = [](GameObject& o) -> engine::Component* { return o.AddComponent<T>(); };
    }
    return ClassBuilder<T>(info);
}

template <class T>
ClassBuilder<T> TypeRegistry::Asset(std::string name) {
    static_assert(std::is_base_of_v<engine::Asset, T>, "an asset class derives from Asset");
    ClassInfo& info = Begin(std::move(name), ClassKind::Asset, std::type_index(typeid(T)));
    info.cast = [](Handled* h) -> void* { return dynamic_cast<T*>(h); };
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> &&
                  !std::is_same_v<T, engine::Asset>) {
        info.createAsset = [](World& w, const std::string& path) -> engine::Asset* {
            return &w.CreateAsset<T>(path);
        };
    }
    return ClassBuilder<T>(info);
}

template <class T>
ClassBuilder<T> TypeRegistry::Struct(std::string name) {
    static_assert(std::is_class_v<T> && std::is_default_constructible_v<T>,
                  "a struct is a default-constructible class");
    return ClassBuilder<T>(Begin(std::move(name), ClassKind::Struct, std::type_index(typeid(T))));
}

template <class T>
ClassBuilder<T> TypeRegistry::Object(std::string name) {
    static_assert(std::is_base_of_v<GameObject, T>, "the object class is GameObject");
    ClassInfo& info = Begin(std::move(name), ClassKind::Object, std::type_index(typeid(T)));
    info.cast = [](Handled* h) -> void* { return dynamic_cast<T*>(h); };
    return ClassBuilder<T>(info);
}

template <class E>
void TypeRegistry::Enum(std::string name, std::vector<std::pair<std::string, E>> values) {
    static_assert(std::is_enum_v<E>, "Enum registers an enum type");
    EnumInfo info;
    info.name = std::move(name);
    for (auto& [text, value] : values) {
        info.values.emplace_back(std::move(text), static_cast<std::int64_t>(value));
    }
    enums_[std::type_index(typeid(E))] = std::move(info);
}

template <class T>
template <class Base>
ClassBuilder<T>& ClassBuilder<T>::Inherits() {
    static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>,
                  "Inherits names a base class");
    const ClassInfo* base = TypeRegistry::Get().FindClass<Base>();
    if (!base) {
        detail::ReportRegistrationError(info_->name +
                                        " inherits from an unregistered class; "
                                        "register the base first");
        return *this;
    }
    // The base's functions work on a Base*: convert this class's pointer on the way in.
    std::vector<FieldInfo> fields;
    for (const FieldInfo& f : base->fields) {
        FieldInfo copy;
        copy.name = f.name;
        copy.kind = f.kind;
        copy.read = [read = f.read](const nlohmann::json& j, void* self, LoadContext& c) {
            return read(j, static_cast<Base*>(static_cast<T*>(self)), c);
        };
        if (f.visitRefs) {
            copy.visitRefs = [visit = f.visitRefs](void* self, RefRemapper& r) {
                visit(static_cast<Base*>(static_cast<T*>(self)), r);
            };
        }
        fields.push_back(std::move(copy));
    }
    // Inherited fields come first; a field of the same name registered here overrides.
    for (FieldInfo& own : info_->fields) {
        auto same = [&own](const FieldInfo& f) { return f.name == own.name; };
        fields.erase(std::remove_if(fields.begin(), fields.end(), same), fields.end());
        fields.push_back(std::move(own));
    }
    info_->fields = std::move(fields);
    info_->holdsRefs = info_->holdsRefs || base->holdsRefs;
    for (const auto& [oldName, name] : base->aliases) info_->aliases.emplace(oldName, name);
    std::vector<std::function<void(const void*, LoadContext&)>> checks;
    for (const auto& check : base->checks) {
        checks.push_back([check](const void* self, LoadContext& c) {
            check(static_cast<const Base*>(static_cast<const T*>(self)), c);
        });
    }
    checks.insert(checks.end(), info_->checks.begin(), info_->checks.end());
    info_->checks = std::move(checks);
    for (const OperationInfo& op : base->operations) {
        if (!info_->FindOperation(op.name)) info_->operations.push_back(op);
    }
    return *this;
}

template <class T>
template <class F, class C>
ClassBuilder<T>& ClassBuilder<T>::Field(std::string name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field is a member of the class or a base");
    // "type" names the class in component entries and asset files, "enabled" sets a
    // component's flag: a file cannot set a field of either name (the loader would read the
    // class name into it). Said loudly, once, at registration; the field stays registered so
    // code that reads it directly keeps working until it is renamed.
    const bool component = info_->kind == ClassKind::Component;
    if ((component || info_->kind == ClassKind::Asset) &&
        (name == "type" || (component && name == "enabled"))) {
        detail::ReportRegistrationError(info_->name + ": a field cannot be named \"" + name +
                                        "\" (files use that member themselves); rename it");
    }
    FieldInfo field;
    field.name = std::move(name);
    field.kind = KindOf<F>();
    field.read = [member](const nlohmann::json& j, void* self, LoadContext& context) {
        return FieldCodec<F>::Read(j, static_cast<T*>(self)->*member, context);
    };
    if constexpr (HoldsRefs<F>) {
        field.visitRefs = [member](void* self, RefRemapper& remap) {
            FieldCodec<F>::VisitRefs(static_cast<T*>(self)->*member, remap);
        };
        info_->holdsRefs = true;
    }
    for (FieldInfo& f : info_->fields) {
        if (f.name == field.name) {
            f = std::move(field);
            return *this;
        }
    }
    info_->fields.push_back(std::move(field));
    return *this;
}

template <class T>
template <class F, class C>
ClassBuilder<T>& ClassBuilder<T>::Field(std::string name, F C::*member, FieldLimit limit) {
    Field(name, member);
    if (limit.HasRange()) {
        if constexpr (!detail::Numbers<F>::kHas || HoldsRefs<F>) {
            detail::ReportRegistrationError(info_->name + "." + name +
                                            ": a range limit needs a field of numbers");
            return *this;
        }
    }
    FieldInfo& field = *std::find_if(info_->fields.begin(), info_->fields.end(),
                                     [&name](const FieldInfo& f) { return f.name == name; });
    field.read = [member, limit](const nlohmann::json& j, void* self, LoadContext& context) {
        if (j.is_array() && j.size() > limit.maxCount) {
            return context.Expected("a list of at most " + std::to_string(limit.maxCount) +
                                        " elements",
                                    j);
        }
        F& target = static_cast<T*>(self)->*member;
        if constexpr (detail::Numbers<F>::kHas && !HoldsRefs<F>) {
            if (limit.HasRange()) {
                // Read aside first, so a value out of range leaves the field as it was.
                F value = target;
                if (!FieldCodec<F>::Read(j, value, context)) return false;
                if (!detail::Numbers<F>::Within(value, limit.min, limit.max)) {
                    return context.Expected(detail::LimitText(detail::Numbers<F>::kIntegral,
                                                              detail::Numbers<F>::kOne,
                                                              limit.min, limit.max),
                                            j);
                }
                target = std::move(value);
                return true;
            }
        }
        return FieldCodec<F>::Read(j, target, context);
    };
    return *this;
}

template <class T>
template <class R, class C>
ClassBuilder<T>& ClassBuilder<T>::Operation(std::string name, R (C::*op)()) {
    static_assert(std::is_base_of_v<C, T>, "the operation is a member of the class or a base");
    static_assert(std::is_base_of_v<Handled, T>,
                  "only objects, components and assets have operations");
    OperationInfo info;
    info.name = std::move(name);
    info.call = [op](Handled& target, const void*) {
        if (T* self = dynamic_cast<T*>(&target)) (self->*op)();
    };
    AddOperation(std::move(info));
    return *this;
}

template <class T>
template <class A, class R, class C>
ClassBuilder<T>& ClassBuilder<T>::Operation(std::string name, R (C::*op)(A)) {
    using Arg = std::remove_cv_t<std::remove_reference_t<A>>;
    static_assert(std::is_base_of_v<C, T>, "the operation is a member of the class or a base");
    static_assert(std::is_base_of_v<Handled, T>,
                  "only objects, components and assets have operations");
    static_assert(!std::is_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>,
                  "an operation takes its argument by value or by const reference");
    static_assert(std::is_default_constructible_v<Arg>,
                  "a fixed argument is read into a new value");
    OperationInfo info;
    info.name = std::move(name);
    info.parameter = std::type_index(typeid(Arg));
    info.parameterKind = KindOf<Arg>();
    info.call = [op](Handled& target, const void* argument) {
        if (!argument) return;
        if (T* self = dynamic_cast<T*>(&target)) (self->*op)(*static_cast<const Arg*>(argument));
    };
    info.readArgument = [](const nlohmann::json& j, LoadContext& context) -> std::shared_ptr<void> {
        auto value = std::make_shared<Arg>();
        if (!FieldCodec<Arg>::Read(j, *value, context)) return nullptr;
        return value;
    };
    AddOperation(std::move(info));
    return *this;
}

template <class T>
void ClassBuilder<T>::AddOperation(OperationInfo op) {
    for (OperationInfo& existing : info_->operations) {
        if (existing.name == op.name) {
            existing = std::move(op);
            return;
        }
    }
    info_->operations.push_back(std::move(op));
}

}  // namespace engine::data

// The engine's field codecs; they need the registry above (enums, structs, operations).
#include "engine/data/codecs.h"
