#include "app/options.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/platform/files.h"

namespace dogrun {

namespace {

bool ParseUnsigned(const std::string& text, std::uint64_t max, std::uint64_t& out) {
    if (text.empty() || text.size() > 19) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > max) return false;
    out = value;
    return true;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    std::uint64_t w = 0, h = 0;
    if (!ParseUnsigned(text.substr(0, x), 16384, w) || !ParseUnsigned(text.substr(x + 1), 16384, h)) {
        return false;
    }
    if (w == 0 || h == 0) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// A file the program will write: its folder must exist (nothing is created), and the path
// must not name a folder.
engine::Result<void> CheckOutputPath(const std::string& flag, const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return engine::Error{flag + " " + path + ": that is a folder, not a file"};
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return engine::Error{flag + " " + path + ": there is no folder " + folder};
    }
    return {};
}

}  // namespace

std::string UsageText() {
    return "usage: dogrun [options]\n"
           "  --headless          no window, fixed 1/60 s frames, as fast as the CPU goes\n"
           "  --scene N           start at build index N instead of 0\n"
           "  --window WxH        the window's size in real pixels (default 540x960)\n"
           "  --bot               an autopilot plays\n"
           "  --input FILE        replay a pointer script (JSON lines)\n"
           "  --record FILE       write the pointer script of this run\n"
           "  --levels N          stop after N rounds have ended\n"
           "  --frames N          stop after N frames\n"
           "  --trace FILE|-      write the trace, one JSON object per line\n"
           "  --data-dir DIR      folder of the preference store\n"
           "  --seed N            seed of the shared random generator\n"
           "  --screen WxH        headless: the real screen size to simulate (default 1080x1920)\n"
           "  --screenshot FILE   write a PNG of the last frame\n"
           "  --content DIR       folder of designer data\n"
           "  --level N           play level N as if it were stored (a win never lowers the record)\n"
           "  --check-content     validate the content folder and exit\n"
           "  --help              show this text\n";
}

engine::Result<Options> ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
        } else if (a == "--check-content") {
            o.checkContent = true;
        } else if (a == "--scene") {
            std::uint64_t n = 0;
            if (!value(v)) return missing();
            if (!ParseUnsigned(v, 1000, n)) return engine::Error{"--scene expects a build index, got \"" + v + "\""};
            o.scene = static_cast<int>(n);
        } else if (a == "--frames") {
            std::uint64_t n = 0;
            if (!value(v)) return missing();
            if (!ParseUnsigned(v, std::numeric_limits<std::uint32_t>::max(), n) || n == 0) {
                return engine::Error{"--frames expects a number of frames from 1, got \"" + v + "\""};
            }
            o.frames = n;
        } else if (a == "--levels") {
            std::uint64_t n = 0;
            if (!value(v)) return missing();
            if (!ParseUnsigned(v, 1000000, n) || n == 0) {
                return engine::Error{"--levels expects a number of rounds from 1, got \"" + v + "\""};
            }
            o.levels = static_cast<int>(n);
        } else if (a == "--level") {
            std::uint64_t n = 0;
            if (!value(v)) return missing();
            if (!ParseUnsigned(v, std::numeric_limits<std::int32_t>::max(), n) || n == 0) {
                return engine::Error{"--level expects a level number from 1, got \"" + v + "\""};
            }
            o.level = static_cast<int>(n);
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
            if (!ParseSize(v, w, h)) return engine::Error{a + " expects WIDTHxHEIGHT, got \"" + v + "\""};
            if (a == "--screen") {
                o.screenWidth = w;
                o.screenHeight = h;
            } else {
                o.windowWidth = w;
                o.windowHeight = h;
            }
        } else if (a == "--trace" || a == "--data-dir" || a == "--input" || a == "--record" ||
                   a == "--screenshot" || a == "--content") {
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

engine::Result<void> CheckOptions(const Options& o) {
    struct stat st {};
    if (o.content && (stat(o.content->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        return engine::Error{"--content " + *o.content + ": there is no such folder"};
    }
    if (o.checkContent) return {};
    if (o.bot && o.input) return engine::Error{"--bot and --input cannot be used together"};
    if (o.headless && !o.frames && !o.levels && !o.bot && !o.input) {
        return engine::Error{
            "a headless run has no window to close: give it --frames, --levels, --bot or --input"};
    }
    if (o.input) {
        if (stat(o.input->c_str(), &st) != 0) {
            return engine::Error{"--input " + *o.input + ": " + std::strerror(errno)};
        }
        if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
            return engine::Error{"--input " + *o.input + ": not a pointer script file"};
        }
        if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxPointerScriptBytes) {
            return engine::Error{"--input " + *o.input + ": larger than a pointer script can be (" +
                                 std::to_string(kMaxPointerScriptBytes >> 20) + " MB)"};
        }
    }
    const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
        {"--screenshot", &o.screenshot}, {"--record", &o.record}, {"--trace", &o.trace}};
    for (const auto& [flag, path] : outputs) {
        if (!*path || (std::strcmp(flag, "--trace") == 0 && **path == "-")) continue;
        if (engine::Result<void> ok = CheckOutputPath(flag, **path); !ok) return ok;
    }
    return {};
}

engine::Result<std::string> ReadPointerScriptFile(const std::string& path) {
    engine::FileText text = engine::ReadWholeFile(path, kMaxPointerScriptBytes);
    switch (text.error) {
        case engine::FileError::None:
            return std::move(text.bytes);
        case engine::FileError::CannotOpen:
            return engine::Error{"cannot read " + path + ": " + text.reason};
        case engine::FileError::TooLarge:
            return engine::Error{path + ": larger than a pointer script can be (" +
                                 std::to_string(kMaxPointerScriptBytes >> 20) + " MB)"};
        case engine::FileError::ReadFailed:
            break;
    }
    return engine::Error{"cannot read " + path};
}

}  // namespace dogrun
