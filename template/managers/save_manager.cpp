#include "template/managers/save_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/text.h"
#include "engine/core/utc_stamp.h"
#include "engine/core/world.h"
#include "engine/data/json_text.h"
#include "template/core/game_data.h"
#include "template/managers/game_manager.h"

namespace Quorrin::Managers {

namespace {

using json = nlohmann::json;

// What the save manager remembers between calls, per world (its store is the world's).
struct StoreState {
    // A failed write is reported once until the store works again, so a full disk does not
    // flood the log while the game plays on from memory.
    bool writeFailureReported = false;
    // Keys whose last read failed. Whatever the game holds for such a key stands in for a
    // record it could not see, so nothing is written under it until a read succeeds. Load
    // sets or clears the state of its key.
    std::set<std::string> unread;
};

// The current world's; none outside every world (where the store refuses everything, and
// nothing is remembered).
StoreState* State() {
    engine::World* world = engine::World::Current();
    return world ? &world->Context<StoreState>() : nullptr;
}

// nlohmann keeps numbers as doubles; a float's own double (0.1f is 0.10000000149...) would
// be written with all its digits. Going through the float's shortest text writes "0.1".
// JSON has no form for NaN or the infinities (nlohmann would write null, which makes the whole
// record unreadable on the next run); store the nearest finite value instead, so one odd
// variable cannot cost the player the rest of the record.
double ShortestDouble(float value) {
    if (std::isnan(value)) return 0.0;
    if (std::isinf(value)) {
        value = value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    }
    return std::strtod(engine::FloatToText(value).c_str(), nullptr);
}

bool ReadVariable(const json& element, TVariable& out) {
    if (!element.is_object()) return false;
    auto name = element.find("name");
    auto type = element.find("type");
    auto b = element.find("bool");
    auto f = element.find("float");
    auto i = element.find("int");
    auto s = element.find("string");
    const auto end = element.end();
    if (name == end || type == end || b == end || f == end || i == end || s == end) return false;
    if (!name->is_string() || !type->is_number_integer() || !b->is_boolean() || !f->is_number() ||
        !i->is_number_integer() || !s->is_string()) {
        return false;
    }
    const auto fits = [](const json& n) {
        if (n.is_number_unsigned()) {
            return n.get<std::uint64_t>() <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        }
        const auto v = n.get<std::int64_t>();
        return v >= std::numeric_limits<std::int32_t>::min() &&
               v <= std::numeric_limits<std::int32_t>::max();
    };
    if (!fits(*type) || !fits(*i)) return false;
    out.name = name->get<std::string>();
    out.type = static_cast<VariableType>(type->get<std::int32_t>());
    out.boolValue = b->get<bool>();
    // A number beyond the float range reads as the nearest finite float, the value ToText
    // writes for an infinity, so the record reads back the same after the next save (and no
    // out-of-range double is narrowed, which C++ leaves undefined).
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    out.floatValue = static_cast<float>(std::clamp(f->get<double>(), -kFloatMax, kFloatMax));
    out.intValue = i->get<std::int32_t>();
    out.stringValue = s->get<std::string>();
    return true;
}

// A backup key's place in time: its stamp, then its number within the second (1 when none).
std::pair<std::string, long> BackupOrder(const std::string& key, std::size_t prefixSize) {
    const std::string rest = key.substr(prefixSize);
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos) return {rest, 1};
    return {rest.substr(0, dash), std::strtol(rest.c_str() + dash + 1, nullptr, 10)};
}

// Keeps an unreadable stored text under a new time-stamped backup key, removes all but the
// newest kKeptBackups backups, and logs it; the store's errors go into the message.
void KeepUnreadable(engine::PrefStore& prefs, const std::string& name, const std::string& text) {
    const std::string prefix = SaveManager::BackupPrefix(name);
    engine::Result<std::vector<std::string>> listed = prefs.Keys(prefix);
    std::vector<std::string> backups =
        listed ? std::move(listed).value() : std::vector<std::string>();
    // A later backup in the same second is numbered after the newest of that second (not in
    // the first free place, which pruning may have emptied at the old end).
    const std::string stamp = engine::UtcStampNow();
    long last = 0;
    for (const std::string& existing : backups) {
        const auto [when, n] = BackupOrder(existing, prefix.size());
        if (when == stamp) last = std::max(last, n);
    }
    const std::string key = prefix + stamp + (last == 0 ? "" : "-" + std::to_string(last + 1));
    engine::Result<void> kept = prefs.Set(key, text);
    if (kept) {
        backups.push_back(key);
        std::sort(backups.begin(), backups.end(), [&](const std::string& a, const std::string& b) {
            return BackupOrder(a, prefix.size()) < BackupOrder(b, prefix.size());
        });
        const std::size_t extra =
            backups.size() > static_cast<std::size_t>(SaveManager::kKeptBackups)
                ? backups.size() - SaveManager::kKeptBackups
                : 0;
        for (std::size_t i = 0; i < extra; ++i) (void)prefs.Remove(backups[i]);
    }
    engine::Log::Error("save", "The stored record \"" + name + "\" is unreadable; " +
                                   (kept ? "it is kept as \"" + key + "\""
                                         : "it could not be kept (" + kept.error() + ")") +
                                   " and the game starts afresh");
}

}  // namespace

std::string SaveManager::ToText(const SaveData& data) {
    // Each variable's members in the order a reader expects them, name first.
    std::string saves = "[";
    for (const TVariable& v : data.saves) {
        engine::data::JsonObjectText element;
        element.Add("name", v.name)
            .Add("type", static_cast<std::int32_t>(v.type))
            .Add("bool", v.boolValue)
            .Add("float", ShortestDouble(v.floatValue))
            .Add("int", v.intValue)
            .Add("string", v.stringValue.value_or(std::string()));
        if (saves.size() > 1) saves += ',';
        saves += element.Text();
    }
    return "{\"saves\":" + saves + "]}";
}

std::optional<SaveData> SaveManager::FromText(const std::string& text) {
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    auto saves = parsed.find("saves");
    if (saves == parsed.end() || !saves->is_array()) return std::nullopt;
    SaveData data;
    data.saves.reserve(saves->size());
    for (const auto& element : *saves) {
        TVariable v;
        if (!ReadVariable(element, v)) return std::nullopt;
        data.saves.push_back(std::move(v));
    }
    return data;
}

void SaveManager::Save(const std::string& _name, SaveData* _data) {
    if (!_data) {
        GameManager* manager = GameManager::Instance();
        if (!manager || !manager->gameData) {
            engine::Log::Error("save", "Cannot store the record \"" + _name +
                                           "\": there is no game manager with game data");
            return;
        }
        _data = manager->gameData->saveData.get();
    }
    engine::PrefStore& prefs = engine::Prefs();
    StoreState* state = State();
    if (state && state->unread.count(_name) != 0) {
        engine::Result<std::optional<std::string>> read = prefs.Read(_name);
        if (!read) return;  // still unreadable: the record stays in memory (Load said so)
        state->unread.erase(_name);
        if (const std::optional<std::string>& text = read.value()) {
            if (std::optional<SaveData> stored = FromText(*text)) {
                _data->saves = std::move(stored->saves);
                engine::Log::Info("save", "The stored record \"" + _name +
                                              "\" can be read again; the game goes on from it");
                return;
            }
            KeepUnreadable(prefs, _name, *text);
        }
        engine::Log::Info("save", "The stored record \"" + _name +
                                      "\" can be read again; the game stores its record there");
    }
    engine::Result<void> stored = prefs.Set(_name, ToText(*_data));
    if (stored) {
        if (state) state->writeFailureReported = false;
    } else if (!state || !state->writeFailureReported) {
        if (state) state->writeFailureReported = true;
        engine::Log::Error("save", "Could not store the record \"" + _name + "\" (" +
                                       stored.error() +
                                       "); progress is kept for this session only");
    }
}

std::shared_ptr<SaveData> SaveManager::Load(const std::string& _name) {
    engine::PrefStore& prefs = engine::Prefs();
    engine::Result<std::optional<std::string>> read = prefs.Read(_name);
    if (!read) read = prefs.Read(_name);  // a one-off failure costs the player nothing
    if (!read) {
        if (StoreState* state = State()) state->unread.insert(_name);
        engine::Log::Error("save", "The stored record \"" + _name + "\" cannot be read (" +
                                       read.error() +
                                       "); the game plays from memory and stores nothing there "
                                       "until it can be read");
    } else {
        if (StoreState* state = State()) state->unread.erase(_name);
        if (const std::optional<std::string>& text = read.value()) {
            if (std::optional<SaveData> data = FromText(*text)) {
                return std::make_shared<SaveData>(std::move(*data));
            }
            // Never let an unreadable record stop the game from starting: keep it aside for a
            // person to look at, then start as on a first run.
            KeepUnreadable(prefs, _name, *text);
        }
    }

    GameManager* manager = GameManager::Instance();
    if (!manager || !manager->gameData) {
        engine::Log::Error("save", "Cannot create the record \"" + _name +
                                       "\": there is no game manager with game data");
        return std::make_shared<SaveData>();
    }
    GameData& gameData = *manager->gameData;
    if (!gameData.SetSave("Level", std::int32_t{1})) {
        gameData.AddSaveValue(TVariable("Level", VariableType::Int, std::int32_t{1}));
    }
    Save(_name, gameData.saveData.get());
    return gameData.saveData;
}

}  // namespace Quorrin::Managers
