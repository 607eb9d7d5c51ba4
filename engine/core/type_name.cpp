/*
 * Turns a type's mangled name into readable C++ text. TypeNameOf asks the library's demangler,
 * except in the Emscripten build, where MangledReader parses the name and the mangled text is
 * returned if it gives up. The reader is a recursive descent: Type picks a shape from the next
 * character and hands over to the other reads, which come back to Type for template arguments.
 * They share the position i_ and the list subs_ of components read so far. Back references are
 * indexes into that list, so entries must be added in exactly the order the mangling counts them.
 */
#include "engine/core/type_name.h"

#include <cstdlib>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <cxxabi.h>
#endif

namespace engine {

namespace detail {
namespace {

// A reader of the part of the Itanium C++ ABI's name mangling that type names use; see the
// header for the shapes. Every read returns nothing on a shape it does not know, and the
// whole name is then given up.
class MangledReader {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit MangledReader(std::string_view text) : s_(text) {}

    // Text left over after a complete type also fails the read: "i3" gives int, then stops at the
    // 3. Position and candidates are not reset, so a reader serves for one call.
    std::optional<std::string> ReadAll() {
        std::optional<std::string> name = Type();
        if (!name || i_ != s_.size()) return std::nullopt;
        return name;
    }

private:
    bool Eat(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // Past the end this gives '\0', which matches no shape, so callers need no bounds check of
    // their own.
    [[nodiscard]] char Peek(std::size_t ahead = 0) const {
        return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0';
    }

    std::optional<std::size_t> Number() {
        std::size_t n = 0;
        const std::size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            n = n * 10 + static_cast<std::size_t>(s_[i_] - '0');
            // No valid length exceeds the whole text, and stopping here also keeps a long run of
            // digits from overflowing n.
            if (n > s_.size()) return std::nullopt;
            ++i_;
        }
        if (i_ == start) return std::nullopt;
        return n;
    }

    // <length><identifier>; the compiler's name for an anonymous namespace reads as such.
    std::optional<std::string> SourceName() {
        const std::optional<std::size_t> length = Number();
        // Compared with what is left rather than by adding to i_, so the sum cannot overflow. In
        // "3Foo" the length is 3 and 3 characters remain, so it fits exactly.
        if (!length || *length == 0 || *length > s_.size() - i_) return std::nullopt;
        std::string name(s_.substr(i_, *length));
        i_ += *length;
        if (name.rfind("_GLOBAL__N", 0) == 0) return "(anonymous namespace)";
        return name;
    }

    // Null means the character is no builtin, and Type goes on to try the other shapes.
    static const char* Builtin(char c) {
        switch (c) {
            case 'v':
                return "void";
            case 'b':
                return "bool";
            case 'c':
                return "char";
            case 'a':
                return "signed char";
            case 'h':
                return "unsigned char";
            case 's':
                return "short";
            case 't':
                return "unsigned short";
            case 'i':
                return "int";
            case 'j':
                return "unsigned int";
            case 'l':
                return "long";
            case 'm':
                return "unsigned long";
            case 'x':
                return "long long";
            case 'y':
                return "unsigned long long";
            case 'f':
                return "float";
            case 'd':
                return "double";
            case 'e':
                return "long double";
            case 'w':
                return "wchar_t";
            default:
                return nullptr;
        }
    }

    // S_, S<base-36 number>_, or one of the standard abbreviations.
    std::optional<std::string> Substitution() {
        // These abbreviations are lower case while back references use digits and capitals, so the
        // two cannot be confused.
        if (Eat('a')) return "std::allocator";
        if (Eat('b')) return "std::basic_string";
        if (Eat('s')) return "std::string";
        std::size_t index = 0;
        if (!Eat('_')) {
            std::size_t n = 0;
            bool any = false;
            for (char c = Peek(); (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); c = Peek()) {
                n = n * 36 + static_cast<std::size_t>(c <= '9' ? c - '0' : c - 'A' + 10);
                if (n > s_.size()) return std::nullopt;
                any = true;
                ++i_;
            }
            if (!any || !Eat('_')) return std::nullopt;
            // The bare "S_" is entry 0, so numbered ones are shifted by one: "S0_" is entry 1,
            // "SA_" entry 11, and "S10_" has n = 36 and is entry 37.
            index = n + 1;
        }
        // A reference may only point at a component already read.
        if (index >= subs_.size()) return std::nullopt;
        return subs_[index];
    }

    // I <argument>+ E, after the I: "<int, Foo>".
    std::optional<std::string> TemplateArgs() {
        std::string out = "<";
        bool first = true;
        // If the text runs out before the E, Type fails on the '\0' and ends the loop.
        while (!Eat('E')) {
            std::optional<std::string> arg = Peek() == 'L' ? Literal() : Type();
            if (!arg) return std::nullopt;
            if (!first) out += ", ";
            out += *arg;
            first = false;
        }
        if (first) return std::nullopt;
        // Keeps two closing brackets apart: "3FooI3BarIiEE" reads "Foo<Bar<int> >".
        if (out.back() == '>') out += ' ';
        return out + ">";
    }

    // L <type> <value> E: an int, unsigned or bool constant, its digits as written.
    std::optional<std::string> Literal() {
        ++i_;  // L
        const char type = Peek();
        if (type != 'i' && type != 'j' && type != 'b') return std::nullopt;
        ++i_;
        // The minus sign is written as n: "Lin5E" gives "-5", "Lj3E" gives "3u" and "Lb1E" gives
        // "true".
        const bool negative = Eat('n');
        const std::size_t start = i_;
        while (Peek() >= '0' && Peek() <= '9') ++i_;
        const std::string digits(s_.substr(start, i_ - start));
        if (digits.empty() || !Eat('E')) return std::nullopt;
        if (type == 'b') {
            if (negative || (digits != "0" && digits != "1")) return std::nullopt;
            return digits == "1" ? "true" : "false";
        }
        if (negative && type == 'j') return std::nullopt;
        return (negative ? "-" : "") + digits + (type == 'j' ? "u" : "");
    }

    // N <prefix> <unqualified-name> [<template-args>] E, after the N. Each longer prefix, the
    // whole name included, can be referred back to.
    std::optional<std::string> Nested() {
        std::string soFar;  // a substitution or "std" at the front is no new candidate
        // Tested before the general S case, since Substitution does not know the t.
        if (Peek() == 'S' && Peek(1) == 't') {
            i_ += 2;
            soFar = "std";
        } else if (Peek() == 'S') {
            ++i_;
            std::optional<std::string> sub = Substitution();
            if (!sub) return std::nullopt;
            soFar = *sub;
        }
        bool any = false;
        while (!Eat('E')) {
            if (Peek() == 'I') {
                // Template arguments need a name in front of them.
                if (soFar.empty()) return std::nullopt;
                ++i_;
                std::optional<std::string> args = TemplateArgs();
                if (!args) return std::nullopt;
                soFar += *args;
            } else {
                std::optional<std::string> name = SourceName();
                if (!name) return std::nullopt;
                soFar = soFar.empty() ? *name : soFar + "::" + *name;
            }
            // Added only after the arguments were read, so their components come before the full
            // name. "N6engine6detail3FooE" adds engine, engine::detail and engine::detail::Foo,
            // which later text reaches as S_, S0_ and S1_.
            subs_.push_back(soFar);
            any = true;
        }
        // Without at least one name or argument list after the prefix, nothing new was named.
        if (!any) return std::nullopt;
        return soFar;
    }

    std::optional<std::string> Type() {
        // Bounds the recursion, so deeply nested text gives up instead of exhausting the stack.
        if (++depth_ > 64) return std::nullopt;
        // Lowers the depth again on every return path below.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};

        const char c = Peek();
        // Builtins return without an entry in subs_; adding one would shift the index of each
        // later back reference.
        if (const char* builtin = Builtin(c)) {
            ++i_;
            return std::string(builtin);
        }
        if (c == 'P' || c == 'R' || c == 'O' || c == 'K') {
            ++i_;
            // References to references collapse and const twice is once: shapes no type
            // name takes, left to the demangler.
            const char next = Peek();
            if ((c == 'K' && next == 'K') ||
                ((c == 'R' || c == 'O') && (next == 'R' || next == 'O'))) {
                return std::nullopt;
            }
            // The inner type is read, and recorded, before the outer one. "PKc" records "char
            // const" and then "char const*"; the qualifier is appended on the right, which keeps
            // it attached to the right level.
            std::optional<std::string> inner = Type();
            if (!inner) return std::nullopt;
            std::string out = *inner + (c == 'P'   ? "*"
                                        : c == 'R' ? "&"
                                        : c == 'O' ? "&&"
                                                   : " const");
            subs_.push_back(out);
            return out;
        }
        if (c == 'N') {
            ++i_;
            return Nested();  // its prefixes, the whole name included, are candidates already
        }
        std::string name;
        bool substitution = false;
        // "std" alone is not recorded, but the full name is: "St6vector" adds "std::vector"
        // through the common code below.
        if (c == 'S' && Peek(1) == 't') {
            i_ += 2;
            std::optional<std::string> inner = SourceName();
            if (!inner) return std::nullopt;
            name = "std::" + *inner;
        } else if (c == 'S') {
            ++i_;
            std::optional<std::string> sub = Substitution();
            if (!sub) return std::nullopt;
            name = *sub;
            // The name came from subs_ or is a standard abbreviation, so it must not be recorded a
            // second time; with arguments added it becomes a new component.
            substitution = true;
        } else if (c >= '1' && c <= '9') {
            std::optional<std::string> inner = SourceName();
            if (!inner) return std::nullopt;
            name = *inner;
        } else {
            // Everything else ends the read here, for example function types (F), arrays (A) and
            // local names (Z).
            return std::nullopt;
        }
        if (Eat('I')) {
            // Recorded before the arguments, which add entries of their own and may refer back to
            // it. "3FooI3BarE" gives Foo, Bar, Foo<Bar> in that order.
            if (!substitution) subs_.push_back(name);  // the template's name
            std::optional<std::string> args = TemplateArgs();
            if (!args) return std::nullopt;
            name += *args;
            subs_.push_back(name);
        } else if (!substitution) {
            subs_.push_back(name);
        }
        return name;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    int depth_ = 0;
    // Holds finished text rather than positions, so a back reference is a plain copy.
    std::vector<std::string> subs_;
};

}  // namespace

std::optional<std::string> ReadMangledTypeName(std::string_view mangled) {
    if (!mangled.empty() && mangled.front() == '*') mangled.remove_prefix(1);  // internal linkage
    if (mangled.empty()) return std::nullopt;
    return MangledReader(mangled).ReadAll();
}

}  // namespace detail

std::string TypeNameOf(std::type_index type) {
    const char* mangled = type.name();
#if defined(__EMSCRIPTEN__)
    std::optional<std::string> name = detail::ReadMangledTypeName(mangled);
    // A shape the reader does not know still yields a name, only in its mangled form.
    return name ? *name : std::string(mangled);
#else
    int status = 0;
    // With no buffer passed in, the demangler allocates the result with malloc, and the caller
    // must free it.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    // The text has been copied into `name` by now. On failure the pointer is null, which free
    // accepts.
    std::free(demangled);
    return name;
#endif
}

}  // namespace engine
