/*
 * Turns the command line into an Options value and refuses what cannot work before the game
 * starts. ParseOptions judges each argument by itself, with the small parsers above it.
 * CheckOptions then judges the finished set: which options go together, and whether the files and
 * folders they name are usable. The caller runs them in that order and answers a help request in
 * between, so help needs no valid combination. ReadPointerScriptFile reads a script later, under
 * the same size limit that CheckOptions applies.
 */
#include "app/options.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/bot.h"
#include "app/level_map.h"
#include "engine/platform/files.h"

namespace dogrun {

namespace {

// Accepts plain decimal digits only: no sign, space or empty text. `out` is written only on
// success, so a caller's value survives a refusal.
bool ParseUnsigned(const std::string& text, std::uint64_t max, std::uint64_t& out) {
    // Nineteen digits make at most 9999999999999999999, which fits in 64 bits, so the sum below
    // cannot overflow. Leading zeros count towards the nineteen.
    if (text.empty() || text.size() > 19) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        // std::isdigit is undefined for negative values, which a plain char can hold for bytes
        // outside ASCII, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > max) return false;
    out = value;
    return true;
}

// Seconds per frame: a decimal ("0.0333") or one over a frame rate ("1/30"), above 0 and at
// most a quarter of a second.
bool ParseFrameTime(const std::string& text, double& out) {
    double value = 0.0;
    std::uint64_t rate = 0;
    // "1/30" is read as the rate 30 and gives about 0.0333. A rate of 0 is refused before the
    // division.
    if (text.rfind("1/", 0) == 0) {
        if (!ParseUnsigned(text.substr(2), 100000, rate) || rate == 0) return false;
        value = 1.0 / static_cast<double>(rate);
    } else {
        // std::strtod would also take signs, exponents, hexadecimal, "inf" and leading spaces.
        // Letting through only digits and dots rules these out first.
        if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
            return false;
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        // The whole text must have been used: in "1.2.3" the conversion stops at the second dot,
        // and for "." it never starts.
        if (end != text.c_str() + text.size()) return false;
    }
    // The limit holds for both forms: "1/4" is exactly 0.25 and passes, "1/3" does not.
    if (!(value > 0.0) || value > 0.25) return false;
    out = value;
    return true;
}

// Splits at the first lower-case x: "540x960" gives 540 and 960. In "1x2x3" the second part is
// "2x3", which is no number, so the whole is refused.
bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    std::uint64_t w = 0, h = 0;
    if (!ParseUnsigned(text.substr(0, x), 16384, w) ||
        !ParseUnsigned(text.substr(x + 1), 16384, h)) {
        return false;
    }
    // ParseUnsigned lets 0 through, but a picture or window needs both sides. The limit of 16384
    // keeps the casts to int below in range.
    if (w == 0 || h == 0) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// A file the program will write: its folder must exist (nothing is created), and the path
// must not name a folder.
engine::Result<void> CheckOutputPath(const std::string& flag, const std::string& path) {
    struct stat st {};
    // A failed stat is fine here, since the file need not exist yet. One that exists and is not a
    // folder is accepted too.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return engine::Error{flag + " " + path + ": that is a folder, not a file"};
    }
    // The folder is what stands before the last slash: "out/a.png" gives "out", "a.png" gives ".",
    // and "/a.png" gives "/", where cutting at the slash would leave an empty name.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return engine::Error{flag + " " + path + ": there is no folder " + folder};
    }
    return {};
}

}  // namespace

// Shown for --help, and after the message when the arguments are refused. The numbers are typed by
// hand, so a change to a default or limit, such as kMapMaxScale or kMapPixelsPerUnit, has to be
// made here as well.
std::string UsageText() {
    return "usage: dogrun [options]\n"
           "  --headless          no window, fixed 1/60 s frames, as fast as the CPU goes\n"
           "  --scene N           start at build index N instead of 0\n"
           "  --window WxH        the window's size in real pixels (default 540x960)\n"
           "  --fullscreen        start the window fullscreen (F11 toggles it)\n"
           "  --bot[=SKILL]       an autopilot plays: expert (the default), casual or novice\n"
           "  --input FILE        replay a pointer script (JSON lines)\n"
           "  --record FILE       write the pointer script of this run\n"
           "  --levels N          stop after N rounds have ended\n"
           "  --frames N          stop after N frames\n"
           "  --trace FILE|-      write the trace, one JSON object per line\n"
           "  --data-dir DIR      folder of the preference store\n"
           "  --seed N            seed of the shared random generator\n"
           "  --screen WxH        headless: the real screen size to simulate (default 1080x1920)\n"
           "  --frame-time S      headless: seconds per frame, as 0.0333 or 1/30 (default 1/60)\n"
           "  --screenshot FILE   write a PNG of the last frame\n"
           "  --content DIR       folder of designer data\n"
           "  --level N           play level N as if it were stored (a win never lowers the record)\n"
           "  --level-map N FILE  draw the whole of level N from above into a PNG and exit\n"
           "  --map-scale PX      --level-map: pixels to the world unit, 1 to 32 (default 12)\n"
           "  --check-content     validate the content folder and exit\n"
           "  --playtest          play every level (or --level N) with the playtesting players\n"
           "                      and print the table (Markdown); the store is never touched\n"
           "  --machines REV      --playtest: the playtesting machines' commit, printed above it\n"
           "  --jobs N            --playtest: worker processes at once (default: the CPUs)\n"
           "  --playtest-runs L:I-J  a playtest worker: runs I to J of level L, JSON lines\n"
           "  --help              show this text\n";
}

// Walks the arguments once and stops at the first error. Repeating an option that takes a value
// replaces the earlier one. An argument after --help is still parsed, so an unknown one there
// gives an error and not the help text.
engine::Result<Options> ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // This reference stays on the option while value() moves `i` on to what follows it, so
        // messages built from `a` name the option and not its value.
        const std::string& a = args[i];
        // Takes the next argument as it stands, which is how "-" reaches --trace. At the end of
        // the list it returns false and leaves both `i` and `out` alone.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        auto missing = [&] { return engine::Error{a + " needs a value"}; };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a.rfind("--bot=", 0) == 0) {
            // Only this option has a form with "="; "--trace=x" ends up as an unknown argument.
            // The skill name is looked up here, so a misspelt one is refused at once.
            const std::string skill = a.substr(6);
            if (!SkillNamed(skill)) {
                return engine::Error{"--bot= expects expert, casual or novice, got \"" + skill +
                                     "\""};
            }
            o.bot = true;
            o.botSkill = skill;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--check-content") {
            o.checkContent = true;
        } else if (a == "--playtest") {
            o.playtest = true;
        } else if (a == "--playtest-runs" || a == "--machines") {
            // An empty text counts as missing here. The number options pass it on to their parser,
            // which refuses it with the message about what is expected.
            if (!value(v) || v.empty()) return missing();
            (a == "--machines" ? o.machines : o.playtestRuns) = v;
        } else if (a == "--frame-time") {
            double seconds = 0.0;
            if (!value(v)) return missing();
            if (!ParseFrameTime(v, seconds)) {
                return engine::Error{
                    "--frame-time expects seconds per frame above 0 and at most 0.25 "
                    "(0.0333 or 1/30), got \"" +
                    v + "\""};
            }
            o.frameTime = seconds;
        } else if (a == "--jobs") {
            std::uint64_t n = 0;
            if (!value(v)) return missing();
            if (!ParseUnsigned(v, 1024, n) || n == 0) {
                return engine::Error{"--jobs expects a number of processes from 1, got \"" + v +
                                     "\""};
            }
            o.jobs = static_cast<int>(n);
        } else if (a == "--scene") {
            std::uint64_t n = 0;
            if (!value(v)) return missing();
            // 0 is a valid build index, so unlike the counts below there is no test against it.
            if (!ParseUnsigned(v, 1000, n))
                return engine::Error{"--scene expects a build index, got \"" + v + "\""};
            o.scene = static_cast<int>(n);
        } else if (a == "--frames") {
            std::uint64_t n = 0;
            if (!value(v)) return missing();
            // The limit is 4294967295 frames, and 0 is refused because the option asks for at
            // least one.
            if (!ParseUnsigned(v, std::numeric_limits<std::uint32_t>::max(), n) || n == 0) {
                return engine::Error{"--frames expects a number of frames from 1, got \"" + v +
                                     "\""};
            }
            o.frames = n;
        } else if (a == "--levels") {
            std::uint64_t n = 0;
            if (!value(v)) return missing();
            if (!ParseUnsigned(v, 1000000, n) || n == 0) {
                return engine::Error{"--levels expects a number of rounds from 1, got \"" + v +
                                     "\""};
            }
            o.levels = static_cast<int>(n);
        } else if (a == "--level") {
            std::uint64_t n = 0;
            if (!value(v)) return missing();
            // The limit is the largest 32-bit signed number, so the cast to int below keeps the
            // value.
            if (!ParseUnsigned(v, std::numeric_limits<std::int32_t>::max(), n) || n == 0) {
                return engine::Error{"--level expects a level number from 1, got \"" + v + "\""};
            }
            o.level = static_cast<int>(n);
        } else if (a == "--level-map") {
            std::uint64_t n = 0;
            std::string file;
            // The two values are read in order, the level and then the file, as || evaluates its
            // left side first.
            if (!value(v) || !value(file) || file.empty()) {
                return engine::Error{"--level-map needs a level number and a picture file"};
            }
            if (!ParseUnsigned(v, std::numeric_limits<std::int32_t>::max(), n) || n == 0) {
                return engine::Error{"--level-map expects a level number from 1, got \"" + v +
                                     "\""};
            }
            // The level goes into the same field as --level, so whichever of the two comes later
            // decides it. Setting headless keeps the run from opening a window and makes the
            // headless rules of CheckOptions apply to it.
            o.level = static_cast<int>(n);
            o.levelMap = file;
            o.headless = true;
        } else if (a == "--map-scale") {
            std::uint64_t n = 0;
            if (!value(v)) return missing();
            // Both ends are allowed: 1 and 32 pass, 0 and 33 are refused. The message builds its
            // range from the same constants.
            if (!ParseUnsigned(v, kMapMaxScale, n) || n < kMapMinScale) {
                return engine::Error{"--map-scale expects pixels to the unit from " +
                                     std::to_string(kMapMinScale) + " to " +
                                     std::to_string(kMapMaxScale) + ", got \"" + v + "\""};
            }
            o.mapScale = static_cast<int>(n);
        } else if (a == "--seed") {
            std::uint64_t n = 0;
            if (!value(v)) return missing();
            if (!ParseUnsigned(v, std::numeric_limits<std::uint64_t>::max(), n)) {
                return engine::Error{"--seed expects a whole number, got \"" + v + "\""};
            }
            o.seed = n;
        } else if (a == "--screen" || a == "--window") {
            if (!value(v)) return missing();
            int w = 0, h = 0;
            if (!ParseSize(v, w, h))
                return engine::Error{a + " expects WIDTHxHEIGHT, got \"" + v + "\""};
            if (a == "--screen") {
                o.screenWidth = w;
                o.screenHeight = h;
            } else {
                o.windowWidth = w;
                o.windowHeight = h;
            }
        } else if (a == "--trace" || a == "--data-dir" || a == "--input" || a == "--record" ||
                   a == "--screenshot" || a == "--content") {
            // These options share one test for a missing or empty value. Whether a path can be
            // used is left to CheckOptions, so the order of arguments does not matter.
            if (!value(v) || v.empty()) return missing();
            if (a == "--trace") o.trace = v;
            if (a == "--data-dir") o.dataDir = v;
            if (a == "--input") o.input = v;
            if (a == "--record") o.record = v;
            if (a == "--screenshot") o.screenshot = v;
            if (a == "--content") o.content = v;
        } else {
            return engine::Error{"unknown argument \"" + a + "\""};
        }
    }
    return o;
}

// Returns the first conflict or unusable path it finds, so the order of the tests decides which
// message the user sees. It opens and writes nothing; files and folders are only looked up with
// stat.
engine::Result<void> CheckOptions(const Options& o) {
    struct stat st {};
    // Tested before the early returns below, because checking content and playtesting read this
    // folder too.
    if (o.content && (stat(o.content->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        return engine::Error{"--content " + *o.content + ": there is no such folder"};
    }
    if (o.mapScale && !o.levelMap) return engine::Error{"--map-scale goes with --level-map"};
    // A content check ends the program before a round is played, so the rules about playing are
    // skipped.
    if (o.checkContent) return {};
    if (o.playtest || o.playtestRuns) {
        // The first option given, in the order of this table, is the one named: with both --trace
        // and --bot the message is about --bot. A new option that playtesting cannot honour needs
        // a row here.
        const std::pair<const char*, bool> others[] = {{"--bot", o.bot},
                                                       {"--input", o.input.has_value()},
                                                       {"--record", o.record.has_value()},
                                                       {"--screenshot", o.screenshot.has_value()},
                                                       {"--trace", o.trace.has_value()},
                                                       {"--frames", o.frames.has_value()},
                                                       {"--levels", o.levels.has_value()},
                                                       {"--scene", o.scene.has_value()},
                                                       {"--data-dir", o.dataDir.has_value()}};
        for (const auto& [flag, given] : others) {
            if (given)
                return engine::Error{std::string("--playtest plays its own rounds: it takes no ") +
                                     flag};
        }
        if (o.playtest && o.playtestRuns) {
            return engine::Error{"--playtest and --playtest-runs cannot be used together"};
        }
        return {};
    }
    // Reached only when neither form of playtesting was asked for, since that branch has returned.
    if (o.machines || o.jobs) return engine::Error{"--machines and --jobs go with --playtest"};
    if (o.frameTime && !o.headless) {
        return engine::Error{
            "--frame-time is for headless runs: a window's frames come from the display"};
    }
    if (o.bot && o.input) return engine::Error{"--bot and --input cannot be used together"};
    // --level-map has set headless during parsing, so it is refused together with --fullscreen
    // here as well.
    if (o.headless && o.fullscreen)
        return engine::Error{"--fullscreen needs a window, not --headless"};
    if (o.levelMap && (o.bot || o.input || o.scene)) {
        return engine::Error{
            "--level-map draws a level before it is played: it takes no --bot, --input or --scene"};
    }
    // Without a window to close, the run must be given something that can end it. A level map
    // passes because it draws one picture and is done.
    if (o.headless && !o.frames && !o.levels && !o.bot && !o.input && !o.levelMap) {
        return engine::Error{
            "a headless run has no window to close: give it --frames, --levels, --bot or --input"};
    }
    if (o.input) {
        if (stat(o.input->c_str(), &st) != 0) {
            return engine::Error{"--input " + *o.input + ": " + std::strerror(errno)};
        }
        // A named pipe is accepted beside a regular file, so another program can feed the script
        // in.
        if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
            return engine::Error{"--input " + *o.input + ": not a pointer script file"};
        }
        // Only a regular file has a size that tells its length. For a pipe the limit is applied
        // while reading, in ReadPointerScriptFile.
        if (S_ISREG(st.st_mode) &&
            static_cast<std::uint64_t>(st.st_size) > kMaxPointerScriptBytes) {
            return engine::Error{"--input " + *o.input + ": larger than a pointer script can be (" +
                                 std::to_string(kMaxPointerScriptBytes >> 20) + " MB)"};
        }
    }
    // The table holds pointers, so no optional is copied. In the loop `*path` is the optional and
    // `**path` the text in it.
    const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
        {"--screenshot", &o.screenshot},
        {"--record", &o.record},
        {"--trace", &o.trace},
        {"--level-map", &o.levelMap}};
    for (const auto& [flag, path] : outputs) {
        // "-" is a valid target for the trace alone and is no path to look up. For --screenshot it
        // would be checked as a file of that name in the current folder.
        if (!*path || (std::strcmp(flag, "--trace") == 0 && **path == "-")) continue;
        if (engine::Result<void> ok = CheckOutputPath(flag, **path); !ok) return ok;
    }
    return {};
}

// The limit is passed to the read itself, so it also holds for a pipe or for a file that has grown
// since CheckOptions looked at it.
engine::Result<std::string> ReadPointerScriptFile(const std::string& path) {
    engine::FileText text = engine::ReadWholeFile(path, kMaxPointerScriptBytes);
    switch (text.error) {
        case engine::FileError::None:
            // A member is not moved out on return by itself; std::move spares copying a script
            // that may be large.
            return std::move(text.bytes);
        case engine::FileError::CannotOpen:
            return engine::Error{"cannot read " + path + ": " + text.reason};
        case engine::FileError::TooLarge:
            return engine::Error{path + ": larger than a pointer script can be (" +
                                 std::to_string(kMaxPointerScriptBytes >> 20) + " MB)"};
        case engine::FileError::ReadFailed:
            // Leaves the switch for the general message below, which gives no reason. As there is
            // no default case, a compiler can warn when a new FileError value is not handled.
            break;
    }
    return engine::Error{"cannot read " + path};
}

}  // namespace dogrun
