/*
 * Plays the shipped levels, or one chosen level, with a fixed list of simulated players and prints
 * the results as a Markdown table. The parent cuts the list into tasks and starts the same program
 * again, headless, as a worker for each one, with several threads keeping workers running side by
 * side. A worker plays its runs one after another, each in its own world, and prints one JSON
 * object per run. The parent stores those lines by player index under a mutex and builds the rows
 * once the threads have joined. Player indices and JSON keys tie the two sides together, so they
 * must change together.
 */
#include "app/playtest.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bot.h"
#include "app/options.h"
#include "app/round_watch.h"
#include "app/start.h"
#include "app/thumbs.h"
#include "app/trial_level.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/platform/folder_source.h"
#include "game/play_events.h"
#include "game/player/hand_behaviour.h"
#include "game/player/player_movement.h"
#include "sdk/analytics_queue.h"
#include "template/events/game_event.h"
#include "template/managers/game_manager.h"
#include "template/managers/level_manager.h"
#include "template/scriptable/level.h"

extern char** environ;

namespace dogrun {

namespace {

using json = nlohmann::json;

// The scene that PlayOne loads directly once StartGame has succeeded. Content without it makes the
// run end with an error and no frames stepped by the driver.
constexpr int kGameScene = 1;
constexpr std::uint64_t kRoundFrames = 6000;  // a round not ended by then counts as lost
// Seeds per skill for the casual and novice bots. With 20 runs in a group, each win is worth 5
// points of that group's win percentage.
constexpr int kSeeds = 20;

// One simulated player. The seed goes to the world's random generator for every kind; skill
// matters only to Bot, and period, width and rightFirst only to Sweep.
struct Player {
    enum class Kind { HandsOff, Bot, Sweep };
    Kind kind = Kind::HandsOff;
    Skill skill = kExpert;
    std::uint64_t seed = 1;
    float period = 0.0f, width = 0.0f;
    // Tells apart the two sweeps that share a period and width.
    bool rightFirst = true;
    // Row selects runs by comparing this text with "casual", "novice" and "sweep", so a group
    // renamed here without a change there would show 0 % wins.
    std::string group;  // the table's column group
};

// The players of every level, in the order the workers' indices count them.
const std::vector<Player>& Players() {
    // Built once and never changed, so an index means the same player in parent and worker. The
    // list holds 2 + 2 × 20 + 16 = 58 players. Indices 0 and 1 must stay hands-off and expert,
    // because Row reads those two by position.
    static const std::vector<Player> players = [] {
        std::vector<Player> list;
        list.push_back({Player::Kind::HandsOff, kExpert, 1, 0, 0, true, "hands-off"});
        list.push_back({Player::Kind::Bot, kExpert, 1, 0, 0, true, "expert"});
        // Casual takes indices 2 to 21 and novice 22 to 41. The group name comes from the skill
        // itself.
        for (const Skill& skill : {kCasual, kNovice}) {
            for (int seed = 1; seed <= kSeeds; ++seed) {
                list.push_back({Player::Kind::Bot, skill, static_cast<std::uint64_t>(seed), 0, 0,
                                true, skill.name});
            }
        }
        // Four periods, two widths and two starting directions give 16 sweeps, at indices 42 to
        // 57.
        for (float period : {0.5f, 1.0f, 2.0f, 4.0f}) {
            for (float width : {1.0f / 6.0f, 1.0f / 3.0f}) {
                for (bool right : {true, false}) {
                    list.push_back(
                        {Player::Kind::Sweep, kExpert, 1, period, width, right, "sweep"});
                }
            }
        }
        return list;
    }();
    return players;
}

// What the level holds, seen in the world when its round starts.
json Survey(engine::World& world) {
    std::map<std::string, int> tags;
    // An explicit stack walks the object tree, so deep nesting costs no recursion. Visiting order
    // does not matter, since only totals are kept.
    std::vector<engine::GameObject*> stack;
    for (const auto& root : world.activeScene().roots()) stack.push_back(root.get());
    while (!stack.empty()) {
        engine::GameObject* o = stack.back();
        stack.pop_back();
        // Skipping an inactive or destroyed object also skips everything below it, because its
        // children are never pushed.
        if (!o->activeInHierarchy() || o->IsDestroyed()) continue;
        ++tags[o->tag()];
        for (const auto& child : o->children()) stack.push_back(child.get());
    }
    json s;
    // Looking up a tag that was never counted inserts 0, so every key is present even when the
    // level has none of that object.
    s["bones"] = tags["Bone"];
    s["hydrants"] = tags["Hydrant"];
    s["pipes"] = tags["Pipe"];
    s["balls"] = tags["Ball Obstacle"];
    s["droppings"] = tags["Poop"];
    s["hands"] = tags["Hand"];
    s["tunnels"] = tags["DisableInput"];
    double seconds = 0.0;
    auto* dog = world.FindObjectOfType<PlayerMovement>();
    engine::GameObject* final = world.FindWithTag("Final");
    // The time is the distance along z divided by the dog's speed: 60 units at speed 5 give 12
    // seconds. It stays 0 when either object is absent or the speed is not positive, which also
    // avoids dividing by zero.
    if (dog && final && dog->_moveSpeed > 0.0f) {
        seconds =
            (final->transform().position().z - dog->transform().position().z) / dog->_moveSpeed;
    }
    s["seconds"] = seconds;
    return s;
}

// Plays one round in a fresh world and returns its outcome as JSON. Observers feed the watch and
// the simulated player while the driver steps frames, until the watch reports an ended round or
// the frame limit is reached. With survey set, the result also carries the level's contents and
// its introduces text.
json PlayOne(const std::string& contentDir, const std::string& label, int level,
             const Player& player, bool survey) {
    json out;
    int errors = 0;
    // The sink holds a reference to the local error count, so it has to be removed before this
    // function returns. That happens after the inner block closes, so errors logged while the
    // world is torn down are counted too.
    const int sink = engine::Log::AddSink([&](const engine::LogRecord& r) {
        if (r.level == engine::LogLevel::Error) ++errors;
    });
    {
        engine::World world;
        engine::World::Scope current(world);
        world.random().Seed(player.seed);
        // The preference stores are declared after the world and therefore destroyed before it,
        // which is why the world's pointer to them is cleared at the end of the block.
        engine::MemoryPrefStore memory;
        TrialLevel trial(level, memory);
        world.SetPrefs(&trial);

        RoundWatch watch(world);
        // Exactly one of bot and thumb is set, depending on the player's kind. The observers and
        // the frame loop test both pointers.
        std::unique_ptr<Autopilot> bot;
        std::unique_ptr<BlindThumb> thumb;
        if (player.kind == Player::Kind::Bot) {
            bot = std::make_unique<Autopilot>(world, player.skill, player.seed);
        } else if (player.kind == Player::Kind::Sweep) {
            thumb = std::make_unique<BlindThumb>(
                BlindThumb::Sweep(world, player.period, player.width, player.rightFirst));
        } else {
            thumb = std::make_unique<BlindThumb>(BlindThumb::HandsOff(world));
        }
        std::optional<RoundResult> result;
        GameEvent::SetRaiseObserver(world, [&](const GameEvent& channel, const TVariable*) {
            const std::string& name = channel.name();
            watch.Raise(name);
            if (bot) bot->Notice(name);
            if (thumb) thumb->Notice(name);
            if (name == "OnAwake") {
                auto* manager = Quorrin::Managers::GameManager::Instance();
                // The trial level is applied during the OnAwake event, and only if the manager and
                // its game data exist by then.
                if (manager && manager->gameData) trial.Apply(*manager->gameData);
            }
            if (name == "OnStart" && survey) out["level"] = Survey(world);
            // The first ended round is kept; a later ending cannot replace it. TakeEnded is still
            // called on each event.
            if (auto ended = watch.TakeEnded(); ended && !result) result = ended;
        });
        SetPlayObserver(world, [&](const PlayEvent& e) { watch.Play(e); });
        sdk::SetAnalyticsObserver(world, [&](const sdk::AnalyticsEvent& e) {
            watch.Analytics(e.name, e.level.value_or(0), e.attempt.value_or(0));
        });
        Quorrin::Managers::LevelManager::SetLevelObserver(world,
                                                          [&](const Quorrin::Scriptable::Level& l) {
                                                              // A level name that does not begin with a number
                                                              // makes stoi throw, and the number then stays 0.
                                                              int number = 0;
                                                              try {
                                                                  number = std::stoi(l.name());
                                                              } catch (const std::exception&) {
                                                              }
                                                              watch.Level(number);
                                                              if (bot) bot->SetLevel(number);
                                                              if (survey)
                                                                  out["introduces"] = l.introduces;
                                                          });

        GameStart start;
        start.content = std::make_shared<engine::FolderSource>(contentDir, label);
        // A failed start leaves result empty, so the run is reported as stuck with at least one
        // error instead of aborting the worker's remaining runs.
        if (engine::Result<void> started = StartGame(world, start);
            !started || !world.HasScene(kGameScene)) {
            ++errors;
        } else {
            world.LoadSceneNow(kGameScene);
            engine::HeadlessDriver driver(world);
            // The player acts before each step so that its input belongs to the frame about to
            // run. The result is set from inside Step by the observers, which ends the loop.
            while (!result && world.frameCount() < kRoundFrames) {
                if (bot) bot->BeforeFrame(driver);
                if (thumb) thumb->BeforeFrame(driver);
                driver.Step();
            }
        }
        // The observers go before what they hold does.
        GameEvent::SetRaiseObserver(world, nullptr);
        SetPlayObserver(world, nullptr);
        sdk::SetAnalyticsObserver(world, nullptr);
        Quorrin::Managers::LevelManager::SetLevelObserver(world, nullptr);
        world.SetPrefs(nullptr);
        if (result) {
            out["won"] = result->won;
            out["finished"] = result->finished;
            out["bones"] = result->bones;
            out["point"] = result->point;
            out["points"] = result->points;
            out["hits"] = result->hits;
        } else {
            // No round ended, either because of the frame limit or a failed start. The point,
            // points, bones and hits keys are left out, and Row falls back to defaults for those
            // it reads.
            out["won"] = false;
            out["finished"] = false;
            out["stuck"] = true;
        }
    }
    engine::Log::RemoveSink(sink);
    out["errors"] = errors;
    return out;
}

// --- The workers ------------------------------------------------------------------------

struct Child {
    // The exit code, -1 if the child could not be started, or 128 if it did not exit normally.
    int status = -1;
    std::string output;
};

// Runs the program with these arguments (no shell: nothing in them is interpreted) and
// collects its standard output.
Child RunChild(const std::vector<std::string>& args) {
    Child child;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they were added: the pipe must become standard output before
    // its original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the spawn call. The cast is needed
    // because posix_spawn takes non-const char pointers.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or read would never report end of file.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return child;
    }
    // The output is drained before waiting. The other way round, a child that filled the pipe
    // would block on writing while the parent blocked on its exit. A read interrupted by a signal
    // is retried.
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            child.output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return child;
}

// --- The table ----------------------------------------------------------------------------

std::string Fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// The introduces text in a table cell: no bar or line break may break the row.
std::string Cell(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '|') {
            out += "\\|";
        } else if (c == '\n' || c == '\r') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Everything known about one level, gathered from several workers. The survey and introduces text
// come from run 0, the only one played with survey set.
struct LevelRuns {
    json survey;
    std::string introduces;
    std::vector<json> runs;  // by player index
};

// Builds one table row whose 23 cells must match the header in RunPlaytest: 10 for the level, 3
// each for hands-off and expert, 3 each for casual and novice, and 1 for sweep.
std::string Row(int level, const LevelRuns& l) {
    const std::vector<Player>& players = Players();
    auto one = [&](const json& r, std::string& outcome, std::string& bones, std::string& marker) {
        outcome = r.value("won", false) ? "win" : "lose";
        const bool finished = r.value("finished", false);
        // The marker is shown out of points - 1, so a run with 5 points that reached point 3 reads
        // "3/4". The max keeps an absent or zero count from giving -1.
        const int top = std::max(0, r.value("points", 0) - 1);
        bones = finished ? std::to_string(r.value("bones", 0)) : "–";
        marker = finished ? std::to_string(r.value("point", 0)) + "/" + std::to_string(top) : "–";
    };
    // Win rate over all runs of a group, with bones and marker averaged over its wins alone. For
    // example, 13 wins in 20 runs print "65 %". A group without wins gets dashes, which avoids
    // dividing by zero.
    auto group = [&](const std::string& name, bool withMeans) {
        int runs = 0, wins = 0, top = 0;
        double bones = 0.0, marker = 0.0;
        for (std::size_t i = 0; i < players.size() && i < l.runs.size(); ++i) {
            if (players[i].group != name) continue;
            const json& r = l.runs[i];
            ++runs;
            top = std::max(top, r.value("points", 0) - 1);
            if (!r.value("won", false)) continue;
            ++wins;
            bones += r.value("bones", 0);
            marker += r.value("point", 0);
        }
        std::string cells = " " + Fixed(runs ? 100.0 * wins / runs : 0.0, 0) + " % |";
        if (withMeans) {
            cells += wins ? " " + Fixed(bones / wins, 1) + " | " + Fixed(marker / wins, 1) + "/" +
                                std::to_string(top) + " |"
                          : " – | – |";
        }
        return cells;
    };
    const json& s = l.survey;
    std::string row =
        "| " + std::to_string(level) + " | " + Fixed(s.value("seconds", 0.0), 1) + " | " +
        std::to_string(s.value("bones", 0)) + " | " + std::to_string(s.value("hydrants", 0)) +
        " | " + std::to_string(s.value("pipes", 0)) + " | " + std::to_string(s.value("balls", 0)) +
        " | " + std::to_string(s.value("droppings", 0)) + " | " +
        std::to_string(s.value("hands", 0)) + " | " + std::to_string(s.value("tunnels", 0)) +
        " | " + Cell(l.introduces) + " |";
    // Index 0 is the hands-off player and index 1 the expert bot; each is a single run, so its
    // outcome is shown rather than a rate.
    for (std::size_t i : {std::size_t{0}, std::size_t{1}}) {
        std::string outcome, bones, marker;
        one(i < l.runs.size() ? l.runs[i] : json::object(), outcome, bones, marker);
        row += " " + outcome + " | " + bones + " | " + marker + " |";
    }
    row += group("casual", true);
    row += group("novice", true);
    row += group("sweep", false);
    return row;
}

// The shipped levels: Levels/1.json, 2.json, ... up to the first missing number.
int LevelCount(const std::string& contentDir) {
    int n = 0;
    std::error_code ec;
    // With files 1, 2 and 4 the count is 2. The error_code overload returns false on a file system
    // error instead of throwing, which also ends the count.
    while (std::filesystem::exists(contentDir + "/Levels/" + std::to_string(n + 1) + ".json", ec))
        ++n;
    return n;
}

}  // namespace

PlaytestSettings PlaytestSettingsFor(const Options& options, const std::string& contentDir) {
    PlaytestSettings s;
    std::error_code ec;
    // On Linux this link names the running executable, so the workers are the same program
    // whatever the current folder is.
    s.program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    s.contentDir = contentDir;
    // Passed on to the workers as --content when present, whereas contentDir is what the parent
    // uses to count the levels.
    s.content = options.content;
    s.level = options.level;
    s.machines = options.machines;
    // hardware_concurrency may return 0 when the number is unknown, hence the minimum of 1.
    s.jobs =
        options.jobs.value_or(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    return s;
}

// The worker side: plays an inclusive range of player indices on one level, so "3:0-5" means six
// runs of level 3. Returns 2 for a malformed or out-of-range argument.
int RunPlaytestWorker(const std::string& contentDir, const std::string& contentLabel,
                      const std::string& runs) {
    int level = 0, first = 0, last = -1;
    if (std::sscanf(runs.c_str(), "%d:%d-%d", &level, &first, &last) != 3 || level < 1 ||
        first < 0 || last < first || static_cast<std::size_t>(last) >= Players().size()) {
        std::fprintf(stderr, "dogrun: --playtest-runs expects LEVEL:FIRST-LAST, got \"%s\"\n",
                     runs.c_str());
        return 2;
    }
    engine::Log::SetConsoleEnabled(false);
    for (int i = first; i <= last; ++i) {
        // Only the run with index 0 surveys the level, so the parent receives the survey once per
        // level however the runs are divided.
        json line = PlayOne(contentDir, contentLabel, level, Players()[static_cast<std::size_t>(i)],
                            i == 0);
        line["run"] = i;
        // dump without indentation escapes line breaks inside strings, so each result takes
        // exactly one line, as the parent's getline expects. Flushing after each run lets finished
        // results reach the parent even if a later run crashes.
        std::printf("%s\n", line.dump().c_str());
        std::fflush(stdout);
    }
    return 0;
}

// The parent side: returns 0 when every worker delivered its runs, 1 when one failed or there are
// no levels, and 2 when the requested level is beyond the shipped ones. Rounds that got stuck or
// logged errors are reported on standard error but do not change the status.
int RunPlaytest(const PlaytestSettings& settings) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<int> levels;
    const int shipped = LevelCount(settings.contentDir);
    if (settings.level) {
        // Past the last level the game would play a random one: nothing to tabulate.
        if (*settings.level > shipped) {
            std::fprintf(stderr, "dogrun: there is no level %d in %s/Levels (it has %d)\n",
                         *settings.level, settings.contentDir.c_str(), shipped);
            return 2;
        }
        levels.push_back(*settings.level);
    } else {
        for (int n = 1; n <= shipped; ++n) levels.push_back(n);
    }
    if (levels.empty()) {
        std::fprintf(stderr, "dogrun: there are no levels in %s/Levels\n",
                     settings.contentDir.c_str());
        return 1;
    }
    // Tasks of a few runs each, the slow players first so that the last tasks are short.
    constexpr int kRunsPerTask = 6;
    struct Task {
        int level, first, last;
    };
    std::vector<Task> tasks;
    const int count = static_cast<int>(Players().size());
    // The 58 players make ten tasks per level: 0-5, 6-11 and so on, the last being 54-57. The
    // outer loop runs over players, so each block is queued for all levels before the next block
    // starts.
    for (int first = 0; first < count; first += kRunsPerTask) {
        for (int level : levels)
            tasks.push_back({level, first, std::min(count, first + kRunsPerTask) - 1});
    }
    std::map<int, LevelRuns> results;
    // Every slot starts as an empty object because value() works only on objects. A run that never
    // arrives therefore reads as a loss in the table.
    for (int level : levels) results[level].runs.assign(Players().size(), json::object());
    std::mutex mutex;
    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    auto work = [&] {
        for (;;) {
            // The atomic increment gives each task to exactly one thread.
            const std::size_t t = next++;
            if (t >= tasks.size()) return;
            const Task& task = tasks[t];
            std::vector<std::string> args{settings.program, "--headless", "--playtest-runs",
                                          std::to_string(task.level) + ":" +
                                              std::to_string(task.first) + "-" +
                                              std::to_string(task.last)};
            if (settings.content) {
                args.push_back("--content");
                args.push_back(*settings.content);
            }
            const Child child = RunChild(args);
            // Taken only after the child has finished, so workers run in parallel while storing
            // results and printing messages happen one thread at a time.
            std::lock_guard<std::mutex> lock(mutex);
            if (child.status != 0) ++failures;
            std::istringstream lines(child.output);
            std::string text;
            int seen = 0;
            while (std::getline(lines, text)) {
                // Parsing without exceptions yields a discarded value for text that is not JSON,
                // so stray output lines are skipped rather than ending the playtest.
                const json line = json::parse(text, nullptr, false);
                if (!line.is_object() || !line.contains("run")) continue;
                const int run = line["run"].get<int>();
                if (run < 0 || run >= count) continue;
                LevelRuns& l = results[task.level];
                l.runs[static_cast<std::size_t>(run)] = line;
                if (line.contains("level")) l.survey = line["level"];
                if (line.contains("introduces"))
                    l.introduces = line["introduces"].get<std::string>();
                if (line.value("errors", 0) > 0 || line.value("stuck", false)) {
                    std::fprintf(
                        stderr, "dogrun: level %d, run %d (%s): %s\n", task.level, run,
                        Players()[static_cast<std::size_t>(run)].group.c_str(),
                        line.value("stuck", false) ? "the round did not end" : "errors in the log");
                }
                ++seen;
            }
            // Catches a worker that stopped early. The same task may already have been counted for
            // its exit status; only whether failures is above zero matters.
            if (seen != task.last - task.first + 1) {
                ++failures;
                std::fprintf(stderr,
                             "dogrun: the playtest worker for level %d, runs %d-%d failed\n",
                             task.level, task.first, task.last);
            }
        }
    };
    // At least one thread, and no more than there are tasks. One level has 10 tasks, so 16 jobs
    // become 10.
    const int jobs = std::max(1, std::min<int>(settings.jobs, static_cast<int>(tasks.size())));
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
    // After the joins no other thread touches results, so the rows below are built without the
    // lock.
    for (std::thread& t : threads) t.join();

    if (settings.machines)
        std::printf("Playtesting machines: commit %s\n\n", settings.machines->c_str());
    std::printf(
        "| level | s | bones | hydrants | pipes | balls | droppings | hands | tunnels | introduces "
        "| hands-off | bones | marker | expert | bones | marker "
        "| casual win | bones | marker | novice win | bones | marker | sweep win |\n");
    std::printf("|");
    // Column 9, counting from 0, is the introduces text and keeps the default alignment; the
    // others are right-aligned. The 23 must follow the header's column count.
    for (int i = 0; i < 23; ++i) std::printf(i == 9 ? "---|" : "--:|");
    std::printf("\n");
    for (int level : levels) std::printf("%s\n", Row(level, results[level]).c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr,
                 "dogrun: playtest of %zu level%s, %zu rounds, in %.1f s (%d worker processes)\n",
                 levels.size(), levels.size() == 1 ? "" : "s", levels.size() * Players().size(),
                 seconds, jobs);
    return failures > 0 ? 1 : 0;
}

}  // namespace dogrun
