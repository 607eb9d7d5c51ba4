#pragma once
// InputTap: reports the pointer position once on press (default), once on release
// (initializeOnUp), or every held frame including the press frame (isHold; initializeOnUp
// is then ignored). In hold mode it sets isPressed and never clears it.

#include "template/inputs/input_base.h"

namespace Quorrin::Inputs {

class InputTap : public InputBase {
public:
    void Execute() override;

    // Designer-set.
    bool isHold = false;
    bool initializeOnUp = false;
};

}  // namespace Quorrin::Inputs
