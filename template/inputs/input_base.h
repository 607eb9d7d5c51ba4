#pragma once
// Input schemes: data assets that turn the primary pointer into text messages on `OnInput`.
// A scheme does nothing by itself: its owner calls Execute() once per frame and subscribes
// to OnInput. Positions and deltas travel in QuorConverter's vector text form ("0.5+-3").
// The pointer is read from the current world, in logical pixels (1080 wide).

#include <string>

#include "engine/core/asset.h"
#include "engine/core/response_list.h"

namespace Quorrin::Inputs {

class InputBase : public engine::Asset {
public:
    /// Whether the scheme considers the pointer held (kept by each scheme as it documents).
    bool isPressed = false;
    /// Where the scheme reports.
    engine::ResponseList<std::string> OnInput;

    /// Reads the pointer for the current frame and reports; once per frame.
    virtual void Execute() = 0;
    /// Drops every entry and subscriber of OnInput; the gesture state stays.
    void OnReset() { OnInput.Clear(); }
};

}  // namespace Quorrin::Inputs
