#pragma once
// The dogrun program's command line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace dogrun {

struct Options {
    bool help = false;
    bool headless = false;
    bool bot = false;
    std::string botSkill = "expert";  ///< --bot=SKILL: expert, casual or novice
    bool checkContent = false;
    bool fullscreen = false;              ///< the window starts fullscreen
    std::optional<int> scene;             ///< build index to start at (default 0)
    std::optional<std::uint64_t> frames;  ///< stop after this many frames
    std::optional<int> levels;            ///< stop after this many rounds have ended
    std::optional<std::string> trace;     ///< a file, or "-" for standard output
    std::optional<std::string> dataDir;
    std::optional<std::string> input;   ///< pointer script to replay
    std::optional<std::string> record;  ///< where to write this run's pointer script
    std::optional<std::string> screenshot;
    std::optional<std::string> content;
    std::optional<std::uint64_t> seed;
    std::optional<int> level;                 ///< play this level as if it were the stored one
    std::optional<std::string> levelMap;      ///< --level-map N FILE: the map of level `level` here
    std::optional<int> mapScale;              ///< --map-scale PX: the map's pixels to the unit
    bool playtest = false;                    ///< play the playtest table (app/playtest.h)
    std::optional<std::string> playtestRuns;  ///< a playtest worker's runs, "LEVEL:FIRST-LAST"
    std::optional<std::string> machines;      ///< the playtesting machines' commit, for the table
    std::optional<int> jobs;                  ///< playtest worker processes at once
    std::optional<double> frameTime;          ///< headless: seconds per frame (default 1/60)
    int screenWidth = 1080, screenHeight = 1920;  ///< headless: the real screen simulated
    int windowWidth = 540, windowHeight = 960;
};

/// Reads the arguments (without the program name). Bad arguments give an error naming the
/// argument and what was expected.
engine::Result<Options> ParseOptions(const std::vector<std::string>& args);

/// The usage text that --help prints and bad arguments follow.
std::string UsageText();

/// Checks what the arguments name before anything runs, so a bad one stops the program before
/// its first frame (exit status 2) rather than after a whole run: flags that cannot go
/// together, a headless run that nothing would end, a --content folder that does not exist,
/// a --input that is not a readable file or pipe, and a --screenshot, --record or --trace
/// whose folder does not exist or which names a folder. Nothing is created.
engine::Result<void> CheckOptions(const Options& options);

/// Pointer scripts larger than this are refused: a script of an hour of frames is a few MB.
constexpr std::size_t kMaxPointerScriptBytes = 64u << 20;

/// The text of a pointer script file (a regular file or a pipe, at most
/// kMaxPointerScriptBytes), or why it cannot be read.
engine::Result<std::string> ReadPointerScriptFile(const std::string& path);

}  // namespace dogrun
