#pragma once
// Play events: what happens to the dog in a run, told to whoever watches (the program's trace,
// the playtest). The game reports; nothing in it listens, and nothing changes when no one does.
//
//   SetPlayObserver(world, [](const PlayEvent& e) { ... });   // one per world; nullptr removes it
//
//   kind            reported by      fields
//   Pickup          Interactions     what ("Bone", or "DroppableBone" for a thrown one),
//                                    bones: the count after it
//   Hit             Interactions     what (the hazard's tag: "Ball Obstacle", "Hydrant", "Pipe",
//                                    "Poop"), bones: the count before, after: what the shrink
//                                    will leave (0 for an obstacle, one less for a dropping,
//                                    never below 0; the count itself changes when the shrink
//                                    ends). An obstacle met with no bone loses the run.
//   HandEntered,    ScoreSystem      hearts: the score so far (a hand gives hearts while the dog
//   HandLeft                         is in it)
//   TunnelEntered,  Interactions     the steering taken away by a tunnel's entry, and given back
//   TunnelLeft                       by its exit or a side wall
//   Finish          EndBehaviours    bones: the result taken at the tower, point: the marker the
//                                    figure rises to (0 when the result loses), points: markers

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class World;
}

struct PlayEvent {
    enum class Kind { Pickup, Hit, HandEntered, HandLeft, TunnelEntered, TunnelLeft, Finish };
    Kind kind = Kind::Pickup;
    std::string what;
    std::int32_t bones = 0;
    std::int32_t after = 0;
    std::int32_t hearts = 0;
    std::int32_t point = 0;
    std::int32_t points = 0;
};

using PlayObserver = std::function<void(const PlayEvent&)>;

/// Sets the one observer of `world`'s play events (nullptr: none); it belongs to the world
/// (its context) and goes with it.
void SetPlayObserver(engine::World& world, PlayObserver observer);
/// Tells the current world's observer, if there is one (game code runs with its world current).
void ReportPlay(const PlayEvent& event);
