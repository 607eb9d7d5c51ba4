// Type names for messages: the browser build's reader of mangled names gives what the C++
// runtime's demangler gives, for every shape it reads, and gives up on the others.

#include "engine/core/type_name.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {
namespace {

struct Tagged {};
template <class T, int N>
struct Grid {};

}  // namespace

namespace sample {
struct Outer {
    struct Inner {};
};
template <class A, class B>
struct Pair {};
template <bool B, unsigned N>
struct Flags {};
}  // namespace sample

namespace {

std::string Demangled(const char* mangled) {
    int status = 0;
    char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && text ? text : "(not demangled)";
    std::free(text);
    return out;
}

TEST(TypeName, ReadsWhatTheDemanglerReads) {
    // This compiler's own names, and libc++'s (the browser build's standard library, in its
    // inline namespace std::__2), written out: back-references in both.
    const std::vector<std::string> names = {
        typeid(int).name(),
        typeid(unsigned long long).name(),
        typeid(bool).name(),
        typeid(float).name(),
        typeid(const char*).name(),
        typeid(int* const*).name(),
        typeid(Tagged).name(),
        typeid(sample::Outer::Inner).name(),
        typeid(Grid<float, 3>).name(),
        typeid(Grid<Tagged, -2>).name(),
        typeid(sample::Pair<sample::Outer, sample::Outer::Inner>).name(),
        typeid(sample::Pair<sample::Pair<int, int>, sample::Pair<int, int>>).name(),
        typeid(sample::Flags<true, 7u>).name(),
        typeid(std::string).name(),
        typeid(std::vector<std::string>).name(),
        typeid(std::map<std::string, sample::Outer>).name(),
        typeid(std::shared_ptr<const sample::Outer>).name(),
        "NSt3__212basic_stringIcNS_11char_traitsIcEENS_9allocatorIcEEEE",
        "NSt3__26vectorIN6engine10GameObjectENS_9allocatorIS2_EEEE",
        "N6engine3RefINS_10GameObjectEEE",
        "N6engine4data12ResponseListIJ9TVariableEEE",  // a pack: not read, see below
    };
    for (const std::string& mangled : names) {
        const std::optional<std::string> read = detail::ReadMangledTypeName(mangled);
        if (mangled.find('J') != std::string::npos) {
            EXPECT_FALSE(read) << mangled;
            continue;
        }
        ASSERT_TRUE(read) << mangled;
        EXPECT_EQ(*read, Demangled(mangled.c_str())) << mangled;
    }
}

TEST(TypeName, GivesUpOnShapesItDoesNotRead) {
    const auto lambda = [] {};
    for (const char* mangled :
         {"", "Z4mainEUlvE_", "FivE", "N6engine3FooE3Bar", "N6engine", "99Foo", "S5_", "N6engineIE",
          "Li3E", "3FooIE", "P", "KKi", "ROi", "N3FooILb2EEE"}) {
        EXPECT_FALSE(detail::ReadMangledTypeName(mangled)) << mangled;
    }
    EXPECT_FALSE(detail::ReadMangledTypeName(typeid(lambda).name()));
}

TEST(TypeName, TypeNameOfIsTheDemangledName) {
    EXPECT_EQ(TypeNameOf(typeid(sample::Outer::Inner)), "engine::sample::Outer::Inner");
    EXPECT_EQ(TypeNameOf(typeid(Tagged)), "engine::(anonymous namespace)::Tagged");
}

}  // namespace
}  // namespace engine
