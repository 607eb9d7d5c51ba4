// RandomNames: the two tables (sizes, exact entries, the four doubled animals) and draws
// with the shared random generator: always a listed entry, every entry reachable, and the
// doubled animals drawn twice as often.

#include "template/utility/random_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"

namespace template_utility_test {
namespace {

TEST(RandomNames, TablesHoldTheListedEntries) {
    ASSERT_EQ(RandomNames::animalNames.size(), 48u);
    ASSERT_EQ(RandomNames::personNames.size(), 137u);

    struct Entry {
        std::size_t index;
        const char* name;
    };
    for (const Entry& e :
         {Entry{0, "Dog"}, Entry{1, "Puppy"}, Entry{9, "Tropical fish"}, Entry{35, "Bald eagle"},
          Entry{42, "Black bird"}, Entry{47, "Woodpecker"}}) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(RandomNames::animalNames[e.index], e.name);
    }
    for (const Entry& e : {Entry{0, "Mila"}, Entry{3, "Aaliyah"}, Entry{50, "Asa"},
                           Entry{100, "Rayne"}, Entry{114, "Whatt"}, Entry{136, "Juliana"}}) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(RandomNames::personNames[e.index], e.name);
    }

    // Exactly four animals appear twice, at these places; every person name once.
    std::map<std::string, std::vector<std::size_t>> places;
    for (std::size_t i = 0; i < RandomNames::animalNames.size(); ++i) {
        places[RandomNames::animalNames[i]].push_back(i);
    }
    std::map<std::string, std::vector<std::size_t>> doubled;
    for (const auto& [name, at] : places) {
        if (at.size() > 1) doubled[name] = at;
    }
    const std::map<std::string, std::vector<std::size_t>> expected = {
        {"Rabbit", {3, 12}}, {"Parrot", {4, 37}}, {"Turkey", {22, 33}}, {"Dove", {23, 28}}};
    EXPECT_EQ(doubled, expected);
    const std::set<std::string> people(RandomNames::personNames.begin(),
                                       RandomNames::personNames.end());
    EXPECT_EQ(people.size(), 137u);
}

TEST(RandomNames, DrawsUseTheSharedGenerator) {
    auto draw = [] {
        std::vector<std::string> names;
        for (int i = 0; i < 16; ++i) {
            names.push_back(RandomNames::GetRandomAnimalName());
            names.push_back(RandomNames::GetRandomPersonName());
        }
        return names;
    };
    engine::Random::Shared().Seed(1234);
    const std::vector<std::string> first = draw();
    engine::Random::Shared().Seed(1234);
    EXPECT_EQ(draw(), first);
    engine::Random::Shared().Seed(4321);
    EXPECT_NE(draw(), first);
}

TEST(RandomNames, AnimalDrawsFollowTheTable) {
    engine::Random::Shared().Seed(20240601);
    const std::set<std::string> listed(RandomNames::animalNames.begin(),
                                       RandomNames::animalNames.end());
    constexpr int kDraws = 48 * 2000;  // 2000 per place in the table
    std::map<std::string, int> counts;
    for (int i = 0; i < kDraws; ++i) {
        const std::string name = RandomNames::GetRandomAnimalName();
        ASSERT_TRUE(listed.count(name)) << "\"" << name << "\" is not in the table";
        ++counts[name];
    }
    // Every name comes, a doubled one about twice as often (a standard deviation is about
    // 45 draws per place; the bounds allow more than ten).
    EXPECT_EQ(counts.size(), listed.size());
    for (const std::string& name : listed) {
        const auto places =
            std::count(RandomNames::animalNames.begin(), RandomNames::animalNames.end(), name);
        SCOPED_TRACE(name);
        EXPECT_NEAR(counts[name], 2000 * places, 500 * places);
    }
    const double ratio = static_cast<double>(counts["Rabbit"]) / counts["Dog"];
    EXPECT_GT(ratio, 1.6);
    EXPECT_LT(ratio, 2.4);
}

TEST(RandomNames, PersonDrawsAreUniform) {
    engine::Random::Shared().Seed(777);
    const std::set<std::string> listed(RandomNames::personNames.begin(),
                                       RandomNames::personNames.end());
    constexpr int kDraws = 137 * 1000;
    std::map<std::string, int> counts;
    for (int i = 0; i < kDraws; ++i) {
        const std::string name = RandomNames::GetRandomPersonName();
        ASSERT_TRUE(listed.count(name)) << "\"" << name << "\" is not in the table";
        ++counts[name];
    }
    EXPECT_EQ(counts.size(), listed.size());
    for (const auto& [name, n] : counts) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(n, 1000, 250);  // a standard deviation is about 31
    }
}

}  // namespace
}  // namespace template_utility_test
