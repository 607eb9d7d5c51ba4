#pragma once
// RandomNames: random display names for characters and pets, drawn uniformly from two
// fixed tables with the shared random generator. Four animal names appear twice and so come
// twice as often.

#include <string>
#include <vector>

class RandomNames {
public:
    static std::vector<std::string> animalNames;
    static std::vector<std::string> personNames;

    static std::string GetRandomAnimalName();
    static std::string GetRandomPersonName();
};
