#pragma once
// Hot reload of the content folder while the game runs in a window: a designer saves a file
// and sees the change without restarting.
//
//   dogrun::HotReload reload(world, contentDir, "content", hooks);
//   ...after every frame:
//   reload.Poll(std::chrono::steady_clock::now());
//
// Once a second it looks at the folder's files (engine::FolderWatch: a new modification time
// is a change, even with the same bytes). When some changed, each changed JSON file (and each
// that failed before) is first loaded in a scratch world of its own, with everything it
// names:
// - all well: the problem panel goes, the world's Content reads its files again
//   (data::Content::Reload: materials and other assets change in place, so they show at
//   once) and the current scene is loaded again the usual way, so the level restarts at its
//   start (the trace gets a `level` line, and a `reload` line per changed file first). A
//   reload is not a round: analytics are held back from the request until the new scene has
//   started (no game start, no attempt).
// - a problem: the running game stays as it is, and a panel over the screen shows the
//   problems (file, JSON path, message) until a later save fixes them; the log gets each once.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/platform/folder_watch.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace dogrun {

class HotReload {
public:
    struct Hooks {
        /// A changed file is being reloaded ("Levels/3.json"), just before the scene load.
        std::function<void(const std::string& file)> reloading;
        /// True from the reload's request until the reloaded scene has started: analytics
        /// are to be held back meanwhile.
        std::function<void(bool hold)> holdAnalytics;
    };

    /// Watches `root` (the content folder the world's Content reads); `label` is how messages
    /// name it ("content").
    HotReload(engine::World& world, std::string root, std::string label, Hooks hooks = {});

    /// Looks at the folder if a second has passed since the last look; call after every frame.
    void Poll(std::chrono::steady_clock::time_point now);
    /// Looks now, whatever the time.
    void CheckNow();

    /// The problems the panel shows now; empty when the content loads.
    [[nodiscard]] const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<std::string> Validate(const std::vector<std::string>& files) const;
    void ShowProblems();
    void HideProblems();

    engine::World& world_;
    std::string root_;
    std::string label_;
    Hooks hooks_;
    engine::FolderWatch watch_;
    std::chrono::steady_clock::time_point lastLook_{};
    std::vector<std::string> failing_;  // files that failed the last check
    std::vector<std::string> problems_;
    engine::Ref<engine::GameObject> panel_;
    int framesHeld_ = -1;  // frames since a reload was requested; -1: none pending
};

}  // namespace dogrun
