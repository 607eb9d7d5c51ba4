#pragma once
// STAND-IN, to be completed by the hazards work: only what the dog's body reads today.
//
// DamageSettings holds the number of bones the dog carries and turns hits into their
// consequences (counting, shrinking, thrown bones, the lose sequence). DogParts reads
// `boneCount` when a growth starts; nothing else is here yet, and it is not registered
// for designer data yet.

#include <cstdint>

#include "template/core/quor_mono.h"

class DamageSettings : public QuorMono {
public:
    /// Bones carried now; the body's resting length is its start length plus this.
    std::int32_t boneCount = 0;
};
