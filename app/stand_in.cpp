/*
 * Registers StandInPlayer and its two settings under the names that content files use.
 */
#include "app/stand_in.h"

#include "engine/data/registry.h"

namespace dogrun {

void RegisterAppTypes(engine::data::TypeRegistry& r) {
    r.Component<StandInPlayer>("StandInPlayer")
        .Field("playFrames", &StandInPlayer::playFrames)
        .Field("wins", &StandInPlayer::wins);
}

}  // namespace dogrun
