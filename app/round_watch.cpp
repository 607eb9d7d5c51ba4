/*
 * Tallies the running round in current_ and, when it closes as won or lost, copies the tally to
 * ended_. OnAwake wipes the tally, so events count only if they arrive between it and OnEnd. The
 * caller takes ended_ before the next closing round overwrites it.
 */
#include "app/round_watch.h"

#include "engine/core/world.h"
#include "game/hazards/end_behaviours.h"
#include "game/ui/result_panels.h"
#include "template/core/game_data.h"
#include "template/managers/game_manager.h"

namespace dogrun {

void RoundWatch::Raise(std::string_view channel) {
    if (channel == "OnAwake") {
        current_ = RoundResult{};  // the round's level is instantiated after this, at OnLoad
        startFrame_ = world_.frameCount();
    } else if (channel == "OnStart") {
        // Replaces the frame noted at OnAwake: started at frame 120 and ended at 1020, a round
        // counts 900.
        startFrame_ = world_.frameCount();
    } else if (channel == "OnEnd") {
        auto* manager = Quorrin::Managers::GameManager::Instance();
        if (!manager || !manager->gameData) return;
        const GameState state = manager->gameData->gameState;
        if (state != GameState::Win && state != GameState::Lose) return;
        RoundResult r = current_;
        r.won = state == GameState::Win;
        r.frames = world_.frameCount() - startFrame_;
        const engine::World& world = world_;
        if (auto* panels = world.FindObjectOfType<ResultPanels>())
            r.hearts = panels->HeartsEarned();
        if (!r.finished) {
            r.bones = 0;
            r.point = 0;
            // Without a Finish event the marker count is still 0, so it is read from the scene.
            if (auto* end = world.FindObjectOfType<EndBehaviours>()) {
                r.points = static_cast<int>(end->pointPositions.size());
            }
        }
        ended_ = r;
    }
}

void RoundWatch::Play(const PlayEvent& event) {
    switch (event.kind) {
        case PlayEvent::Kind::Hit:
            ++current_.hits;
            break;
        case PlayEvent::Kind::Finish:
            current_.finished = true;
            current_.bones = event.bones;
            current_.point = event.point;
            current_.points = event.points;
            break;
        default:
            break;
    }
}

void RoundWatch::Analytics(std::string_view name, int level, int attempt) {
    if (name == "level_complete" || name == "level_fail") {
        current_.attempt = attempt;
        // The level observer's number wins; the event's fills in only a 0, as left by a
        // non-numeric level name.
        if (current_.level == 0) current_.level = level;
    }
}

std::optional<RoundResult> RoundWatch::TakeEnded() {
    std::optional<RoundResult> r = std::move(ended_);
    // A moved-from optional still holds a value, so without this the next call would return a
    // round again.
    ended_.reset();
    return r;
}

}  // namespace dogrun
