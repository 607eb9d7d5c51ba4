#pragma once
// The dogrun program's command line.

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
    bool checkContent = false;
    std::optional<int> scene;             ///< build index to start at (default 0)
    std::optional<std::uint64_t> frames;  ///< stop after this many frames
    std::optional<int> levels;            ///< stop after this many rounds have ended
    std::optional<std::string> trace;     ///< a file, or "-" for standard output
    std::optional<std::string> dataDir;
    std::optional<std::string> input;     ///< pointer script to replay
    std::optional<std::string> record;    ///< where to write this run's pointer script
    std::optional<std::string> screenshot;
    std::optional<std::string> content;
    std::optional<std::uint64_t> seed;
    int screenWidth = 1080, screenHeight = 1920;  ///< headless: the real screen simulated
    int windowWidth = 540, windowHeight = 960;
};

/// Reads the arguments (without the program name). Bad arguments give an error naming the
/// argument and what was expected.
engine::Result<Options> ParseOptions(const std::vector<std::string>& args);

/// The usage text that --help prints and bad arguments follow.
std::string UsageText();

}  // namespace dogrun
