#pragma once
// Type names for messages: the C++ name of a type as the compiler writes it ("int",
// "engine::Ref<engine::GameObject>", "(anonymous namespace)::Tagged").
//
// The desktop build asks the C++ runtime's demangler. The browser build leaves that
// demangler out (it is about 55 KB of the program) and reads the mangled names itself, for
// the shapes our types take: builtin types, names in namespaces and classes, template
// arguments of those kinds and small integer or bool constants, pointers, references and
// const, with the mangling's back-references. Any other name (a lambda, a function type)
// comes back as the compiler mangled it.

#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

/// The demangled C++ name of `type`; the mangled name when it cannot be read.
[[nodiscard]] std::string TypeNameOf(std::type_index type);

namespace detail {

/// The browser build's reader, built everywhere so tests can hold it against the real
/// demangler: the demangled text of an Itanium-mangled type name (as type_info::name() gives
/// it), or nothing for a shape it does not read.
[[nodiscard]] std::optional<std::string> ReadMangledTypeName(std::string_view mangled);

}  // namespace detail
}  // namespace engine
