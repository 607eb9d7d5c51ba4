// dogrun: the game. It loads the designer data of the content folder and plays from the
// title scene (build index 0), in a window, or headless: fixed 1/60 s frames, a scripted
// pointer or the autopilot, the trace. This file reads the flags and opens the platform; the
// run itself is a Session (app/session.h), started as every program starts the game
// (app/start.h).

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/playtest.h"
#include "app/session.h"
#include "app/stand_in.h"
#include "app/start.h"
#include "engine/core/result.h"
#include "engine/data/check.h"
#include "engine/platform/folder_source.h"
#include "engine/platform/window.h"
#include "game/content_checks.h"

#ifndef DOGRUN_CONTENT_DIR
// Used when the build does not define the folder and no --content is given; being relative, it is
// looked up from the working directory.
#define DOGRUN_CONTENT_DIR "content"
#endif

namespace {

// Returns 2, so a caller can tell a bad command line from a run that failed with 1.
int Usage(const std::string& error) {
    std::fprintf(stderr, "dogrun: %s\n%s", error.c_str(), dogrun::UsageText().c_str());
    return 2;
}

int CheckContent(const std::string& folder, const std::string& label) {
    engine::FolderSource source(folder, label);
    std::vector<std::string> warnings;
    const std::vector<std::string> errors =
        engine::data::CheckContent(source, GameContentChecks(&warnings));
    for (const std::string& w : warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) {
        std::fprintf(stderr, "dogrun: %zu problem%s in %s\n", errors.size(),
                     errors.size() == 1 ? "" : "s", folder.c_str());
        return 1;
    }
    std::printf("dogrun: content in %s is sound\n", folder.c_str());
    return 0;
}

int Run(const dogrun::Options& options) {
    // Everything the arguments name is checked before anything runs or is written.
    if (engine::Result<void> checked = dogrun::CheckOptions(options); !checked) {
        return Usage(checked.error());
    }
    dogrun::RegisterTypesOnce(dogrun::RegisterAppTypes);
    if (options.checkContent) {
        // How messages name the content folder: as it was given, or "content" for the
        // shipped one.
        return CheckContent(options.content.value_or(DOGRUN_CONTENT_DIR),
                            options.content.value_or("content"));
    }
    const std::string contentDir = options.content.value_or(DOGRUN_CONTENT_DIR);
    if (options.playtestRuns) {
        return dogrun::RunPlaytestWorker(contentDir, options.content.value_or("content"),
                                         *options.playtestRuns);
    }
    if (options.playtest)
        return dogrun::RunPlaytest(dogrun::PlaytestSettingsFor(options, contentDir));
    if (!options.headless) {
        if (engine::Result<void> display = engine::Window::CheckDisplay(); !display) {
            std::fprintf(stderr,
                         "dogrun: no window can be opened: %s; play headless instead, for "
                         "example: dogrun --headless --bot --levels 3 (or make play)\n",
                         display.error().c_str());
            return 2;
        }
    }
    int status = 0;
    std::unique_ptr<dogrun::Session> session = dogrun::Session::Open(options, status);
    return session ? session->Play() : status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::Result<dogrun::Options> options = dogrun::ParseOptions(args);
    if (!options) return Usage(options.error());
    // Looked at only after all arguments have parsed, so --help next to a bad argument still gives
    // the usage error.
    if (options.value().help) {
        std::fputs(dogrun::UsageText().c_str(), stdout);
        return 0;
    }
    return Run(options.value());
}
