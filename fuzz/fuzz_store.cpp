// The save manager's error paths through a store that fails on demand. The input is a script:
// how the store starts (nothing stored, a record of some level, or any text), then steps, one
// byte each: reads fail or work, writes fail or work, the next reads fail, a new run of the
// game (Load), a win (Level + 1, stored), a plain save, a new stored text between runs (a
// damaged file, an edit by hand), the record removed between runs. After every step:
//   - the game wrote its record only when its last read of it had succeeded (it never writes
//     over what it could not read);
//   - a readable record's progress never goes back through a write of the game's;
//   - at most kKeptBackups backups of unreadable records are kept;
// and nothing escapes but the invalid-cast error a record of odd types gives a win.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "template/core/game_data.h"
#include "template/managers/game_manager.h"
#include "template/managers/save_manager.h"

using Quorrin::Managers::GameManager;
using Quorrin::Managers::SaveData;
using Quorrin::Managers::SaveManager;

namespace {

constexpr char kKey[] = "DogRunSave";

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_store: %s\n  %s\n", what, detail.c_str());
    std::abort();
}

// The level a record's text holds as the game reads it (GetVariable: the first "Level", if it
// is an Int), or nothing.
std::optional<std::int32_t> LevelOf(const std::string& text) {
    const std::optional<SaveData> record = SaveManager::FromText(text);
    if (!record) return std::nullopt;
    for (const TVariable& v : record->saves) {
        if (v.name != "Level") continue;
        if (v.type != VariableType::Int) return std::nullopt;
        return v.intValue;
    }
    return std::nullopt;
}

// The failing store, watched: every write of the record is checked against the last read.
class WatchedStore : public engine::FailingPrefStore {
public:
    mutable bool lastReadFailed = false;
    mutable bool everRead = false;

    engine::Result<std::optional<std::string>> Read(const std::string& key) const override {
        auto read = FailingPrefStore::Read(key);
        if (key == kKey) {
            everRead = true;
            lastReadFailed = !read.ok();
        }
        return read;
    }
    engine::Result<void> Set(const std::string& key, const std::string& value) override {
        if (key == kKey) {
            if (!everRead || lastReadFailed)
                Fail("the record was written over an unread one", value);
            const auto now = LevelOf(value);
            if (storedLevel && now && *now < *storedLevel) {
                Fail("progress went back", std::to_string(*storedLevel) + "  ->  " + value);
            }
            auto stored = FailingPrefStore::Set(key, value);
            if (stored) storedLevel = now;
            return stored;
        }
        return FailingPrefStore::Set(key, value);
    }
    /// Changes the stored record behind the game's back (between runs), whatever fails.
    void Replace(const std::optional<std::string>& text) {
        if (text) {
            (void)MemoryPrefStore::Set(kKey, *text);
        } else {
            (void)MemoryPrefStore::Remove(kKey);
        }
        storedLevel = text ? LevelOf(*text) : std::nullopt;
    }

private:
    std::optional<std::int32_t> storedLevel;  // the stored record's level, when it has one
};

struct Game {
    engine::World world;
    GameData* data = nullptr;

    Game() {
        data = &world.CreateAsset<GameData>("data/GameData");
        data->fileName = kKey;
        world.RegisterScene(1, "store fuzz", [this](engine::World& w) {
            auto* manager = w.CreateObject("GameManager").AddComponent<GameManager>();
            manager->gameData = engine::Ref<GameData>(data);
        });
        world.LoadSceneNow(1);  // the manager registers itself; its first frame never comes
    }
};

Game& TheGame() {
    static Game* game = [] {
        engine::Log::SetConsoleEnabled(false);
        return new Game();
    }();
    return *game;
}

// Reads the input a byte at a time; zeros once it runs out.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool More() const { return at < size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    std::string Text() {
        const std::size_t n = std::min<std::size_t>(Byte(), size - at);
        std::string text(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return text;
    }
};

std::string LevelRecord(std::int32_t level) {
    return R"({"saves":[{"name":"Level","type":2,"bool":false,"float":0.0,"int":)" +
           std::to_string(level) + R"(,"string":""}]})";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Game& game = TheGame();
    Input in{bytes, size};
    WatchedStore store;
    store.failWrites = false;
    switch (in.Byte() % 3) {
        case 0:
            break;
        case 1:
            store.Replace(LevelRecord(static_cast<std::int32_t>(in.Byte()) - 20));
            break;
        default:
            store.Replace(in.Text());
            break;
    }
    engine::World::Scope current(game.world);  // the save manager's calls reach its world
    game.world.SetPrefs(&store);
    const auto newRun = [&] {
        game.data->saveData = std::make_shared<SaveData>();
        game.data->saveData->saves = {TVariable("Level", VariableType::Int, std::int32_t{1})};
        game.data->saveData = SaveManager::Load(kKey);
    };
    newRun();

    while (in.More()) {
        const std::uint8_t step = in.Byte();
        switch (step % 8) {
            case 0:
                store.failReads = !store.failReads;
                break;
            case 1:
                store.failWrites = !store.failWrites;
                break;
            case 2:
                store.failNextReads = 1 + in.Byte() % 3;
                break;
            case 3:
                newRun();
                break;
            case 4: {
                const TValue level = game.data->GetVariable("Level").Value();
                if (const auto* n = std::get_if<std::int32_t>(&level)) {
                    const std::int32_t next =
                        *n < std::numeric_limits<std::int32_t>::max() ? *n + 1 : *n;
                    try {
                        game.data->SetSave("Level", next);
                    } catch (const engine::InvalidCastException&) {
                        // an earlier "Level" of another type: the game's own rule
                    }
                }
                break;
            }
            case 5:
                SaveManager::Save(kKey, game.data->saveData.get());
                break;
            case 6:
                store.Replace(in.Text());
                newRun();
                break;
            default:
                store.Replace(std::nullopt);
                newRun();
                break;
        }
        std::size_t backups = 0;
        const std::string prefix = SaveManager::BackupPrefix(kKey);
        for (const auto& [key, value] : store.Values()) {
            backups += key.compare(0, prefix.size(), prefix) == 0;
        }
        if (backups > static_cast<std::size_t>(SaveManager::kKeptBackups)) {
            Fail("too many backups kept", std::to_string(backups));
        }
    }
    game.world.SetPrefs(nullptr);
    return 0;
}
