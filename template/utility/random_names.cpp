/*
 * Picks random display names by drawing one index into a table of strings. Both public getters go
 * through the same helper and differ only in the table they pass. The tables are public and can be
 * changed at run time, so the helper reads the size afresh on each draw.
 */
#include "template/utility/random_names.h"

#include "engine/core/random.h"

// There are 48 entries, of which Rabbit, Parrot, Turkey and Dove each fill two, so Rabbit comes up
// 2 times in 48 and Dog once.
std::vector<std::string> RandomNames::animalNames = {
    "Dog",        "Puppy",   "Turtle",        "Rabbit",   "Parrot",  "Cat",       "Kitten",
    "Goldfish",   "Mouse",   "Tropical fish", "Hamster",  "Cow",     "Rabbit",    "Ducks",
    "Shrimp",     "Pig",     "Goat",          "Crab",     "Deer",    "Bee",       "Sheep",
    "Fish",       "Turkey",  "Dove",          "Chicken",  "Horse",   "Crow",      "Peacock",
    "Dove",       "Sparrow", "Goose",         "Stork",    "Pigeon",  "Turkey",    "Hawk",
    "Bald eagle", "Raven",   "Parrot",        "Flamingo", "Seagull", "Ostrich",   "Swallow",
    "Black bird", "Penguin", "Robin",         "Swan",     "Owl",     "Woodpecker"};

std::vector<std::string> RandomNames::personNames = {
    "Mila",     "Nova",      "Kai",      "Aaliyah",  "Braxton", "Zion",     "Maeve",     "Mia",
    "Ivy",      "Luca",      "Urban",    "Aria",     "Aurora",  "Kayden",   "Eliana",    "Hunter",
    "Amelia",   "Amara",     "Lyla",     "Quinn",    "Atlas",   "Elliot",   "Lucas",     "Alice",
    "Parker",   "Avery",     "River",    "Noelle",   "Skylar",  "Hayden",   "Alaina",    "Zoey",
    "Millie",   "Liam",      "Remi",     "Logan",    "Shia",    "Molly",    "Riley",     "Ezra",
    "Reese",    "Asher",     "Jude",     "Isla",     "Olivia",  "Ava",      "Malia",     "Jalen",
    "Luna",     "Isabella",  "Asa",      "Rowan",    "Mya",     "Evan",     "Arlo",      "Zane",
    "Arabella", "Grayson",   "Savannah", "Thea",     "Leilani", "Milo",     "Harper",    "Sloan",
    "Oliver",   "Rhea",      "Hudson",   "Arden",    "Axel",    "Evie",     "Maverick",  "Kian",
    "Leo",      "Charlotte", "Alyssa",   "Louise",   "Mateo",   "Amaya",    "Landon",    "Zayne",
    "Sahil",    "Alani",     "Noah",     "Ariella",  "Xavier",  "Willow",   "Gigi",      "Alina",
    "Finn",     "Miles",     "Levi",     "Nora",     "Lennox",  "Dior",     "Remington", "Zara",
    "Maya",     "Josie",     "Alana",    "Ayla",     "Rayne",   "Adeline",  "Delilah",   "Chloe",
    "Ximena",   "Owen",      "Ethan",    "Bailey",   "Aliyah",  "Rohan",    "Adonis",    "Hadley",
    "Elias",    "Emma",      "Whatt",    "Tiana",    "Austin",  "Sydney",   "Sophia",    "Ace",
    "Addison",  "Adriel",    "Everett",  "Elijah",   "Madison", "Penelope", "Wren",      "Zia",
    "Xyla",     "Nia",       "Brielle",  "Theodore", "Octavia", "Hannah",   "Layla",     "Penny",
    "Juliana"};

namespace {
// Returns a copy, so a name already handed out is unaffected by later changes to the table.
std::string Draw(const std::vector<std::string>& table) {
    // An emptied table yields an empty name; without this check the index below would have no
    // valid value.
    if (table.empty()) return std::string();
    // Relies on Range leaving out its upper bound: for 48 names the arguments are 0 and 48, and
    // the last valid index is 47.
    return table[static_cast<std::size_t>(
        engine::Random::Shared().Range(0, static_cast<int>(table.size())))];
}
}  // namespace

// Draws keep no memory of earlier ones, so two characters can get the same name.
std::string RandomNames::GetRandomAnimalName() {
    return Draw(animalNames);
}

std::string RandomNames::GetRandomPersonName() {
    return Draw(personNames);
}
