#pragma once
// `dogrun --headless --playtest [--level N]`: every shipped level (or level N) played by the
// playtesting players, summed up in a Markdown table on standard output, one row per level.
//
// The players of each level:
//   hands-off   presses at the screen's centre and holds still (seed 1)
//   expert      the autopilot with no human limit (seed 1)
//   casual      the autopilot's casual skill, seeds 1-20
//   novice      the novice skill, seeds 1-20
//   sweep       thumbs that never look: sideways sweeps about the centre, periods 0.5, 1, 2 and
//               4 s, a sixth and a third of the screen wide, first to the right and to the left
//               (16 runs, seed 1)
// Each run is a round of its own in a fresh world, from the game scene, over a store in
// memory (the player's record is never read or written), with frames of 1/60 s; a round that
// has not ended after 6,000 frames counts as lost. The rounds are spread over worker
// processes (the program itself with --playtest-runs; the game's managers and the shared
// random generator are one per process, so one world per process at a time), `jobs` at once.
//
// The row: the level's length in seconds of running (start to tower), bones placed, hazards
// by kind, hands, tunnels, what it introduces (the Level asset's "introduces", blank when
// absent); for hands-off and the expert the outcome, bones at the tower and the marker reached
// ("n/top", top = markers - 1); for casual and novice the win rate and, over the runs won, the
// mean bones and marker; for the sweeps the win rate.

#include <optional>
#include <string>

namespace dogrun {

struct PlaytestSettings {
    std::string program;                  ///< this program's path, to start the workers
    std::string contentDir;               ///< the content folder as given to the program
    std::optional<std::string> content;   ///< --content as given (passed on to the workers)
    std::optional<int> level;             ///< only this level
    std::optional<std::string> machines;  ///< the playtesting machines' commit, printed
    int jobs = 1;                         ///< worker processes at once
};

struct Options;
/// The settings for the program's options: this program (/proc/self/exe), the content, the
/// level, the commit and the jobs (default: the CPUs).
PlaytestSettings PlaytestSettingsFor(const Options& options, const std::string& contentDir);

/// Plays the table and prints it; the exit status (1 when a worker failed).
int RunPlaytest(const PlaytestSettings& settings);

/// The worker: plays the runs named by `runs` ("LEVEL:FIRST-LAST", indices into the level's list of
/// players above) and prints one JSON line per run. The exit status.
int RunPlaytestWorker(const std::string& contentDir, const std::string& contentLabel,
                      const std::string& runs);

}  // namespace dogrun
