#pragma once
// The level grammar: what every level template must follow so that a level plays fairly and
// the finish works. The content check runs it on every level a Level asset names
// (game/content_checks.h); tests run it on small fixtures.
//
// A level template is the track, then its sections (one child object each: a bone line, a
// gate, droppings, a tunnel, a hand), then an empty object named "Finish". The rules:
//
//   finish    the Finish marker is the last child, empty, on the centre line, beyond every piece
//   track     the road runs from behind the start to past the finish tower
//   spacing   8 to 15 units between sections (and before the finish), none overlapping
//   ghost     an obstacle leaves ghost time x run speed + 5 units before the next hand, tunnel
//             mouth, tunnel wall, tunnel exit or the finish (the dog's collider is off that long)
//   hand      the hand stands on the side where it holds the dog, its volume spans the track,
//             and the lane it snaps the dog into is clear of obstacles and droppings for as long
//             as the longest dog that can arrive there is in it (from its tail on arrival to its
//             head when the tail leaves the hand)
//   tunnel    mouth, pieces at the mouth's x, one wall trigger, side walls that match its exit,
//             exit, in that order; the mouth spans the track and its lane is clear like a hand's
//   inside    every piece stands inside the track's walkable half-width (5 units)
//   lane      every row of obstacles leaves an open lane the dog's centre has 1 unit of room in
//   bones     enough bones to climb the whole tower, and more bones than droppings
//   tower     a level's own tower (the Track's "Tower": "Steps" and "Confetti") has P >= 2
//             markers and at least P - 1 confetti bursts; the bones rule counts its markers
//
// and the two fairness rules, which say that no hit is unavoidable:
//
//   first     the first hazard (obstacle or dropping) comes no earlier than 4 s of running:
//             its near edge at least 4 s x run speed ahead of the dog's front at the start
//             (40 units at the shipped 10 units/s)
//   reach     every row of hazards leaves a gap of at least the dog's collider width + 0.2
//             units (1.1 with the shipped 0.9-wide dog), and one the dog's front can reach:
//             moving sideways at 10 units/s, starting 300 ms after the row comes into view.
//             A row comes into view when the dog's front is kLookAhead (20) units before it:
//             2 s at the run speed, about where the follow camera shows an obstacle big enough
//             to read its lane, well below the HUD. Where the dog is then: if it has not yet
//             passed the row before (that row was closer), anywhere it can have reached through
//             that row's gaps, and it sets off when its front leaves that row; otherwise
//             anywhere on the track (the worst place counts). At the start it stands at x 0.
//             Hands and tunnels are not followed: after them the dog counts as anywhere.
//
// Rows: hazards whose z extents come within 1 unit of each other. Footprints come from the
// pieces' own templates (their root's box or sphere collider, scaled; a copy's own collider
// entry replaces the template's), the run numbers (run speed, ghost time, start length, the
// collider's width) from templates/Dog and the tower's markers from templates/Finish.
//
// Each finding names the level's file and the JSON pointer of the piece or section at
// fault: "content/templates/levels/Level3.json: /children/4/children/1: lane: the row at
// Hydrant at z 32 leaves 0.40 units for the dog (want 1)".

#include <string>
#include <vector>

#include "engine/data/file_source.h"

/// The look-ahead of the reach rule: units before a row at which it comes into view.
inline constexpr double kLookAhead = 20.0;
/// The reach rule's player: seconds from seeing a row to moving, and sideways units/s.
inline constexpr double kReactionSeconds = 0.3;
inline constexpr double kSidewaysSpeed = 10.0;
/// Seconds of running before the first hazard.
inline constexpr double kFirstHazardSeconds = 4.0;
/// Units a gap must exceed the dog's collider width by.
inline constexpr double kGapMargin = 0.2;

struct LevelFinding {
    std::string rule;     ///< "lane", "reach", ...
    std::string message;  ///< file: JSON pointer: rule: what is wrong
    /// One of the fairness rules (first, reach).
    [[nodiscard]] bool fairness() const { return rule == "first" || rule == "reach"; }
};

/// The grammar's findings in the level template at `templatePath` (a content path without
/// ".json", as a Level names it), reading it and the templates it uses from `source`. A
/// template that cannot be read or parsed is one finding, of the rule "read"; empty when all
/// is well.
[[nodiscard]] std::vector<LevelFinding> CheckLevelTemplate(const engine::data::FileSource& source,
                                                           const std::string& templatePath);
