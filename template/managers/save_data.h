#pragma once
// The stored record: an ordered list of typed variables, stored whole on every change.

#include <vector>

#include "template/core/tvariable.h"

namespace Quorrin::Managers {

struct SaveData {
    /// The variables in insertion order.
    std::vector<TVariable> saves;
};

}  // namespace Quorrin::Managers
