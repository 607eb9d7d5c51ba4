#pragma once
// A stand-in player for lifecycle runs of content that has no gameplay in it: it ends every
// round on its own a set number of frames after play starts. End-to-end tests put it into a
// copy of the game scene; the shipped content never uses it.

#include "template/core/quor_mono.h"

namespace engine::data {
class TypeRegistry;
}

namespace dogrun {

class StandInPlayer : public QuorMono {
public:
    int playFrames = 90;  ///< frames of play before the round ends
    bool wins = true;     ///< win, or lose, at the end of those frames

protected:
    void OnPlay() override { played_ = 0; }
    void OnPlayUpdate() override {
        if (++played_ != playFrames) return;
        if (wins) {
            Win();
        } else {
            Lose();
        }
    }

private:
    int played_ = 0;
};

/// Registers the program's own component types.
void RegisterAppTypes(engine::data::TypeRegistry& registry);

}  // namespace dogrun
