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
#include <cstddef>
#include <cstdint>
#include <cstring>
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

/// A registered field: where it lies in its class and the plain functions (one per field type,
/// shared by every class) that read and visit a value of its type.
struct FieldInfo {
    std::string name;
    std::string kind;  ///< "float", "Ref<GameObject>", ... for messages and tools
    /// The field's byte offset in the registered class (a member of a member adds up).
    std::ptrdiff_t offset = 0;
    /// What designer data may give the field (no limit when default).
    FieldLimit limit;
    /// Reads the JSON value into the field at `field` (the member itself), within `limit`.
    bool (*readValue)(const nlohmann::json& value, void* field, const FieldLimit& limit,
                      LoadContext& context) = nullptr;
    /// Visits the handles in the field at `field`; null when the field's type holds none.
    void (*visitValue)(void* field, RefRemapper& remap) = nullptr;

    /// The field of `self` (a pointer to the registered class).
    [[nodiscard]] void* In(void* self) const { return static_cast<char*>(self) + offset; }
    /// Reads the JSON value into the field of `self`; false after reporting why.
    bool Read(const nlohmann::json& value, void* self, LoadContext& context) const {
        return readValue(value, In(self), limit, context);
    }
    /// Visits the handles in the field of `self`, if its type holds any.
    void VisitRefs(void* self, RefRemapper& remap) const {
        if (visitValue) visitValue(In(self), remap);
    }
};

/// How an operation is called: one plain function per signature and class, and the member
/// function it calls, kept as its bytes. Called like a function: `call(target, argument)`.
struct OperationCall {
    /// Calls the member function kept in `call` on `target`.
    void (*invoke)(const OperationCall& call, Handled& target, const void* argument) = nullptr;
    /// The member function pointer's bytes (two words in the ABIs we build for).
    unsigned char method[2 * sizeof(void*)] = {};

    void operator()(Handled& target, const void* argument) const {
        if (invoke) invoke(*this, target, argument);
    }
    explicit operator bool() const { return invoke != nullptr; }
};

struct OperationInfo {
    std::string name;  ///< "WinListener" (designer data writes "GameManager.WinListener")
    /// The parameter type, when the operation takes one.
    std::optional<std::type_index> parameter;
    std::string parameterKind;  ///< "bool", "TVariable", ... for messages
    /// Calls the operation on `target` with `argument` (a pointer to a value of the parameter
    /// type; null for an operation without one). Does nothing when `target` is not of the class.
    OperationCall call;
    /// Reads a fixed argument with the parameter type's codec; null after reporting an error.
    std::shared_ptr<void> (*readArgument)(const nlohmann::json& value,
                                          LoadContext& context) = nullptr;
};

/// A check of a whole value (ClassBuilder::Check), kept with the offset of the class it was
/// registered for within the class that runs it (a base's checks run in derived classes).
struct CheckInfo {
    std::function<void(const void* self, LoadContext& context)> check;
    std::ptrdiff_t offset = 0;

    void operator()(const void* self, LoadContext& context) const {
        check(static_cast<const char*>(self) + offset, context);
    }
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
    std::vector<CheckInfo> checks;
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
    ClassBuilder<T> Component(std::string_view name);
    /// Registers a data asset class (T derives from engine::Asset).
    template <class T>
    ClassBuilder<T> Asset(std::string_view name);
    /// Registers a value type read member by member from a JSON object.
    template <class T>
    ClassBuilder<T> Struct(std::string_view name);
    /// Registers the scene object class for its operations (the engine's GameObject).
    template <class T>
    ClassBuilder<T> Object(std::string_view name);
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
    ClassInfo& Begin(std::string_view name, ClassKind kind, std::type_index type);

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

namespace detail {
// The registration steps that do not depend on the class, kept out of the templates so each
// registered field or operation costs its call site a call.
void AddAlias(ClassInfo& info, std::string_view oldName, std::string_view name);
}  // namespace detail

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
    ClassBuilder& Field(std::string_view name, F C::*member);
    /// The same, with a limit on the values designer data may give it (see FieldLimit). A
    /// range applies to fields of numbers (numbers, vectors, lists of either), which hold no
    /// references.
    template <class F, class C>
    ClassBuilder& Field(std::string_view name, F C::*member, FieldLimit limit);
    /// A field that is a member of a member: the file's "mass" sets `body_.mass`, for classes
    /// that keep a lower layer's description struct whole:
    ///
    ///   .Field("mass", &Rigidbody::body_, &BodyDescription::mass, FieldLimit::Range(0, 1e6))
    template <class F, class S, class C, class SC>
    ClassBuilder& Field(std::string_view name, S C::*outer, F SC::*inner);
    template <class F, class S, class C, class SC>
    ClassBuilder& Field(std::string_view name, S C::*outer, F SC::*inner, FieldLimit limit);

    /// A check of the whole value, run once its fields are read: `check(const T&,
    /// LoadContext&)` reports what is wrong (at the value's own JSON path) — for limits that
    /// span fields, such as the vertices of a whole mesh.
    template <class F>
    ClassBuilder& Check(F check) {
        CheckInfo info;
        info.check = [check](const void* self, LoadContext& context) {
            check(*static_cast<const T*>(self), context);
        };
        info_->checks.push_back(std::move(info));
        return *this;
    }

    /// An old name of a field: files that use it still load, silently.
    ClassBuilder& Alias(std::string_view oldName, std::string_view name) {
        detail::AddAlias(*info_, oldName, name);
        return *this;
    }

    /// An operation without an argument.
    template <class R, class C>
    ClassBuilder& Operation(std::string_view name, R (C::*op)());

    /// An operation with one argument, taken by value (or by const reference).
    template <class A, class R, class C>
    ClassBuilder& Operation(std::string_view name, R (C::*op)(A));

    [[nodiscard]] const ClassInfo& info() const { return *info_; }

private:
    // Registers a field of type F at `offset` in T.
    template <class F>
    ClassBuilder& AddField(std::string_view name, std::ptrdiff_t offset, const FieldLimit* limit);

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
requires(std::is_arithmetic_v<F> && !std::is_same_v<F, bool>) struct Numbers<F> {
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
requires Numbers<X>::kHas struct Numbers<std::vector<X, Alloc>> {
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

// Where a data member lies in T, in bytes. A pointer to a data member is that offset in the
// Itanium C++ ABI (GCC and Clang, native and WebAssembly); a member of a non-virtual base
// converts to T's own member pointer, the base's place added.
template <class T, class F, class C>
std::ptrdiff_t MemberOffset(F C::*member) {
    F T::*own = member;
    static_assert(sizeof(own) == sizeof(std::ptrdiff_t),
                  "a pointer to a data member is its offset (the Itanium C++ ABI)");
    std::ptrdiff_t offset = 0;
    std::memcpy(&offset, &own, sizeof offset);
    return offset;
}

// Where the Base part of a T lies within it, in bytes. The conversion of a pointer to a
// non-virtual base is arithmetic on the address alone, so storage standing in for a T serves.
template <class Base, class T>
std::ptrdiff_t BaseOffset() {
    static_assert(
        requires(char Base::*m) { static_cast<char T::*>(m); },
        "a registered base is a non-virtual base");
    alignas(T) unsigned char storage[sizeof(T)];
    T* derived = reinterpret_cast<T*>(storage);
    return reinterpret_cast<const unsigned char*>(static_cast<Base*>(derived)) - storage;
}

// The plain functions a field of type F is read and visited with, one per type.
template <class F>
bool ReadValue(const nlohmann::json& j, void* field, const FieldLimit&, LoadContext& context) {
    return FieldCodec<F>::Read(j, *static_cast<F*>(field), context);
}

template <class F>
bool ReadLimitedValue(const nlohmann::json& j, void* field, const FieldLimit& limit,
                      LoadContext& context) {
    if (j.is_array() && j.size() > limit.maxCount) {
        return context.Expected("a list of at most " + std::to_string(limit.maxCount) + " elements",
                                j);
    }
    F& target = *static_cast<F*>(field);
    if constexpr (Numbers<F>::kHas && !HoldsRefs<F>) {
        if (limit.HasRange()) {
            // Read aside first, so a value out of range leaves the field as it was.
            F value = target;
            if (!FieldCodec<F>::Read(j, value, context)) return false;
            if (!Numbers<F>::Within(value, limit.min, limit.max)) {
                return context.Expected(
                    LimitText(Numbers<F>::kIntegral, Numbers<F>::kOne, limit.min, limit.max), j);
            }
            target = std::move(value);
            return true;
        }
    }
    return FieldCodec<F>::Read(j, target, context);
}

template <class F>
void VisitValue(void* field, RefRemapper& remap) {
    FieldCodec<F>::VisitRefs(*static_cast<F*>(field), remap);
}

// What the registry keeps of a field type: its kind and the functions that read and visit a
// value of it. One constant per type, shared by every field of that type.
struct FieldType {
    std::string (*kind)();
    bool (*read)(const nlohmann::json&, void*, const FieldLimit&, LoadContext&);
    bool (*readLimited)(const nlohmann::json&, void*, const FieldLimit&, LoadContext&);
    void (*visit)(void*, RefRemapper&);  // null when the type holds no handles
    bool numbers;                        // a range limit applies to it
};

template <class F>
constexpr void (*VisitOf())(void*, RefRemapper&) {
    if constexpr (HoldsRefs<F>) {
        return &VisitValue<F>;
    } else {
        return nullptr;
    }
}

template <class F>
inline constexpr FieldType kFieldType{&KindOf<F>, &ReadValue<F>, &ReadLimitedValue<F>, VisitOf<F>(),
                                      Numbers<F>::kHas && !HoldsRefs<F>};

// Adds the field (or replaces the one of the same name), checking its name and its limit.
void AddField(ClassInfo& info, std::string_view name, std::ptrdiff_t offset, const FieldType& type,
              const FieldLimit* limit);

// An OperationCall of the member function `method`, called through `invoke`.
template <class M>
OperationCall MakeCall(M method, void (*invoke)(const OperationCall&, Handled&, const void*)) {
    static_assert(sizeof(M) <= sizeof(OperationCall::method), "a member function pointer fits");
    OperationCall call;
    call.invoke = invoke;
    std::memcpy(call.method, &method, sizeof method);
    return call;
}

template <class M>
M MethodOf(const OperationCall& call) {
    M method;
    std::memcpy(&method, call.method, sizeof method);
    return method;
}

template <class T, class M>
void InvokeMethod(const OperationCall& call, Handled& target, const void*) {
    if (T* self = dynamic_cast<T*>(&target)) (self->*MethodOf<M>(call))();
}

template <class T, class Arg, class M>
void InvokeMethodWith(const OperationCall& call, Handled& target, const void* argument) {
    if (!argument) return;
    if (T* self = dynamic_cast<T*>(&target)) {
        (self->*MethodOf<M>(call))(*static_cast<const Arg*>(argument));
    }
}

template <class Arg>
std::shared_ptr<void> ReadArgument(const nlohmann::json& j, LoadContext& context) {
    auto value = std::make_shared<Arg>();
    if (!FieldCodec<Arg>::Read(j, *value, context)) return nullptr;
    return value;
}

template <class Arg>
std::type_index TypeOf() {
    return std::type_index(typeid(Arg));
}

// What the registry keeps of an operation's parameter type.
struct ArgumentType {
    std::type_index (*type)();
    std::string (*kind)();
    std::shared_ptr<void> (*read)(const nlohmann::json&, LoadContext&);
};

template <class Arg>
inline constexpr ArgumentType kArgumentType{&TypeOf<Arg>, &KindOf<Arg>, &ReadArgument<Arg>};

// Adds the operation (or replaces the one of the same name); `argument` is null for one
// without a parameter.
void AddOperation(ClassInfo& info, std::string_view name, const OperationCall& call,
                  const ArgumentType* argument);

// Takes the fields, aliases, checks and operations of the registered class `base`, which lies
// `at` bytes into the class of `info`.
void Inherit(ClassInfo& info, std::type_index base, std::ptrdiff_t at);
}  // namespace detail

template <class T>
ClassBuilder<T> TypeRegistry::Component(std::string_view name) {
    static_assert(std::is_base_of_v<engine::Component, T>,
                  "a component class derives from Component");
    ClassInfo& info = Begin(name, ClassKind::Component, std::type_index(typeid(T)));
    info.cast = [](Handled* h) -> void* { return dynamic_cast<T*>(h); };
    // The engine's Component base is registered for its operations only, never created.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> &&
                  !std::is_same_v<T, engine::Component>) {
        info.addComponent = [](GameObject& o) -> engine::Component* { return o.AddComponent<T>(); };
    }
    return ClassBuilder<T>(info);
}

template <class T>
ClassBuilder<T> TypeRegistry::Asset(std::string_view name) {
    static_assert(std::is_base_of_v<engine::Asset, T>, "an asset class derives from Asset");
    ClassInfo& info = Begin(name, ClassKind::Asset, std::type_index(typeid(T)));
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
ClassBuilder<T> TypeRegistry::Struct(std::string_view name) {
    static_assert(std::is_class_v<T> && std::is_default_constructible_v<T>,
                  "a struct is a default-constructible class");
    return ClassBuilder<T>(Begin(name, ClassKind::Struct, std::type_index(typeid(T))));
}

template <class T>
ClassBuilder<T> TypeRegistry::Object(std::string_view name) {
    static_assert(std::is_base_of_v<GameObject, T>, "the object class is GameObject");
    ClassInfo& info = Begin(name, ClassKind::Object, std::type_index(typeid(T)));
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
    detail::Inherit(*info_, std::type_index(typeid(Base)), detail::BaseOffset<Base, T>());
    return *this;
}

template <class T>
template <class F, class C>
ClassBuilder<T>& ClassBuilder<T>::Field(std::string_view name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field is a member of the class or a base");
    return AddField<F>(name, detail::MemberOffset<T>(member), nullptr);
}

template <class T>
template <class F, class C>
ClassBuilder<T>& ClassBuilder<T>::Field(std::string_view name, F C::*member, FieldLimit limit) {
    static_assert(std::is_base_of_v<C, T>, "the field is a member of the class or a base");
    return AddField<F>(name, detail::MemberOffset<T>(member), &limit);
}

template <class T>
template <class F, class S, class C, class SC>
ClassBuilder<T>& ClassBuilder<T>::Field(std::string_view name, S C::*outer, F SC::*inner) {
    static_assert(std::is_base_of_v<C, T>, "the outer field is a member of the class or a base");
    static_assert(std::is_base_of_v<SC, S>, "the inner field is a member of the outer one's type");
    return AddField<F>(name, detail::MemberOffset<T>(outer) + detail::MemberOffset<S>(inner),
                       nullptr);
}

template <class T>
template <class F, class S, class C, class SC>
ClassBuilder<T>& ClassBuilder<T>::Field(std::string_view name, S C::*outer, F SC::*inner,
                                        FieldLimit limit) {
    static_assert(std::is_base_of_v<C, T>, "the outer field is a member of the class or a base");
    static_assert(std::is_base_of_v<SC, S>, "the inner field is a member of the outer one's type");
    return AddField<F>(name, detail::MemberOffset<T>(outer) + detail::MemberOffset<S>(inner),
                       &limit);
}

template <class T>
template <class F>
ClassBuilder<T>& ClassBuilder<T>::AddField(std::string_view name, std::ptrdiff_t offset,
                                           const FieldLimit* limit) {
    detail::AddField(*info_, name, offset, detail::kFieldType<F>, limit);
    return *this;
}

template <class T>
template <class R, class C>
ClassBuilder<T>& ClassBuilder<T>::Operation(std::string_view name, R (C::*op)()) {
    static_assert(std::is_base_of_v<C, T>, "the operation is a member of the class or a base");
    static_assert(std::is_base_of_v<Handled, T>,
                  "only objects, components and assets have operations");
    detail::AddOperation(*info_, name, detail::MakeCall(op, &detail::InvokeMethod<T, R (C::*)()>),
                         nullptr);
    return *this;
}

template <class T>
template <class A, class R, class C>
ClassBuilder<T>& ClassBuilder<T>::Operation(std::string_view name, R (C::*op)(A)) {
    using Arg = std::remove_cv_t<std::remove_reference_t<A>>;
    static_assert(std::is_base_of_v<C, T>, "the operation is a member of the class or a base");
    static_assert(std::is_base_of_v<Handled, T>,
                  "only objects, components and assets have operations");
    static_assert(!std::is_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>,
                  "an operation takes its argument by value or by const reference");
    static_assert(std::is_default_constructible_v<Arg>,
                  "a fixed argument is read into a new value");
    detail::AddOperation(*info_, name,
                         detail::MakeCall(op, &detail::InvokeMethodWith<T, Arg, R (C::*)(A)>),
                         &detail::kArgumentType<Arg>);
    return *this;
}

}  // namespace engine::data

// The engine's field codecs; they need the registry above (enums, structs, operations).
#include "engine/data/codecs.h"
