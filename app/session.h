#pragma once
// One run of the dogrun program on the desktop: the game's world (StartGame) with the
// desktop's services on it — the trace, the preference store in the data folder (behind
// --level's trial store), the analytics queue in the same file, the observers that count the
// rounds — and the headless or windowed loop that plays it until the flags say stop.
//
//   int status = 0;
//   std::unique_ptr<dogrun::Session> session = dogrun::Session::Open(options, status);
//   if (!session) return status;   // why is printed; nothing has run
//   return session->Play();
//
// Everything it opens closes with it, in order: what waits for the store is written while
// the log still reaches the trace, the observers leave the world, the trace file closes, and
// the world goes last.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/options.h"
#include "engine/core/world.h"

namespace engine {
class HeadlessDriver;
class OutputFile;
class PrefsFolder;
}  // namespace engine
namespace sdk {
class SqliteAnalyticsQueue;
}

namespace dogrun {

class Autopilot;
class RoundWatch;
class Trace;
class TrialLevel;

class Session {
public:
    /// Starts the game as the options say, up to its first scene, loaded. nullptr when it
    /// cannot, after printing why: `status` is 1 for bad content or a trace that cannot be
    /// written, 2 for a bad argument (with the usage).
    static std::unique_ptr<Session> Open(const Options& options, int& status);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Plays, headless or in a window, until the options' stop conditions; then writes the
    /// trace's summary. Returns the exit status: 0, or 1 for a stuck round, a window or a
    /// screenshot that failed.
    int Play();

    [[nodiscard]] engine::World& world() { return world_; }

private:
    explicit Session(const Options& options);
    int Start();
    void PutServicesOnWorld();
    bool KeepGoing();
    void CloseStore();
    void TakeServicesOff();

    Options options_;
    // Declared in the order they are made; they go in the opposite order, the world last.
    engine::World world_;
    engine::World::Scope current_{world_};  // the program's own calls reach the game's world
    std::unique_ptr<engine::OutputFile> traceFile_;  // none for the standard output
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<RoundWatch> watch_;  // each round's sum-up, for the trace
    int traceSink_ = 0;
    std::unique_ptr<engine::PrefsFolder> prefs_;
    std::unique_ptr<TrialLevel> trialLevel_;
    std::unique_ptr<sdk::SqliteAnalyticsQueue> analytics_;
    std::unique_ptr<Autopilot> bot_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    std::unique_ptr<engine::OutputFile> botRecord_;

    int status_ = 0;
    int rounds_ = 0, won_ = 0, lost_ = 0;
    std::uint64_t lastRoundEnd_ = 0;
    std::uint64_t stuckFrames_ = 0;
    bool wasPaused_ = false;
};

}  // namespace dogrun
