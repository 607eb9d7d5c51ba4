/*
 * Registers a scene meant to run rounds without input. Loading it finds or creates the data
 * assets, hands them to a fresh manager, then adds listeners that turn four of the manager's own
 * channels back into calls on it. A small component supplies the win after a set number of play
 * frames.
 */
#include "app/demo_scene.h"

#include <string>

#include "template/core/game_data.h"
#include "template/core/quor_mono.h"
#include "template/events/game_event_listener.h"
#include "template/managers/game_manager.h"
#include "template/scriptable/editor_data.h"

namespace dogrun {

namespace {

using Quorrin::Managers::GameManager;
using Quorrin::Utility::GameEventListener;

/// Plays a round on its own: counts frames of play and then announces a win.
class DemoRound : public QuorMono {
public:
    int playFrames = 90;

protected:
    void OnPlay() override { played_ = 0; }
    void OnPlayUpdate() override {
        // Counting up before an equality test makes Win fire once per play: with 90, on the 90th
        // update and not on the 91st. The count starts at 1, so playFrames must be at least 1 for
        // a win to come.
        if (++played_ == playFrames) Win();
    }

private:
    int played_ = 0;
};

template <class T>
T& Asset(engine::World& world, const std::string& path) {
    // Lookup is by type and path together, so creation happens only when no such asset exists yet.
    if (T* existing = world.FindAsset<T>(path)) return *existing;
    return world.CreateAsset<T>(path);
}

void Wire(engine::World& world, const std::string& name, GameEvent& channel,
          GameManager& manager, const char* operation, void (GameManager::*call)()) {
    auto& listener = *world.CreateObject(name).AddComponent<GameEventListener>();
    listener.Event = engine::Ref<GameEvent>(&channel);
    // The cast holds because the entry is registered with a GameManager as its target; the lambda
    // itself keeps only the member pointer.
    listener.Response.AddEntry(&manager, operation, [call](engine::Handled& target) {
        (static_cast<GameManager&>(target).*call)();
    });
}

}  // namespace

void RegisterDemoScene(engine::World& world, int buildIndex, int playFrames) {
    world.RegisterScene(buildIndex, "round demo", [playFrames](engine::World& w) {
        // Data assets outlive the scene: the same objects serve every load.
        auto& data = Asset<GameData>(w, "data/GameData");
        data.fileName = "DogRunSave";
        data.endDelay = 1.2f;
        // Seeded only when empty, so a reload keeps whatever Level has reached instead of setting
        // it back to 1.
        if (data.saveData->saves.empty()) {
            data.saveData->saves.emplace_back("Level", VariableType::Int, std::int32_t{1});
        }
        auto& editor = Asset<Quorrin::Scriptable::EditorData>(w, "data/EditorData");

        auto& manager = *w.CreateObject("GameManager").AddComponent<GameManager>();
        manager.gameData = engine::Ref<GameData>(&data);
        manager.editorData = engine::Ref<Quorrin::Scriptable::EditorData>(&editor);
        manager.OnVideo = &Asset<GameEvent>(w, "data/OnVideo");
        manager.OnAwake = &Asset<GameEvent>(w, "data/OnAwake");
        manager.OnLoad = &Asset<GameEventGeneric>(w, "data/OnLoad");
        manager.OnLoadComplete = &Asset<GameEventGeneric>(w, "data/OnLoadComplete");
        manager.OnStart = &Asset<GameEvent>(w, "data/OnStart");
        manager.OnPlay = &Asset<GameEvent>(w, "data/OnPlay");
        manager.OnWin = &Asset<GameEvent>(w, "data/OnWin");
        manager.OnLose = &Asset<GameEvent>(w, "data/OnLose");
        manager.OnEnd = &Asset<GameEvent>(w, "data/OnEnd");
        manager.OnReset = &Asset<GameEvent>(w, "data/OnReset");

        // Wire takes the channels by dereferencing the manager's fields, so they must be assigned
        // first.
        Wire(w, "Win Listener", *manager.OnWin, manager, "GameManager.WinListener",
             &GameManager::WinListener);
        Wire(w, "Lose Listener", *manager.OnLose, manager, "GameManager.LoseListener",
             &GameManager::LoseListener);
        // OnStart leads straight to PlayGame, in place of a player's press.
        Wire(w, "Start Control", *manager.OnStart, manager, "GameManager.PlayGame",
             &GameManager::PlayGame);
        Wire(w, "Next Round", *manager.OnEnd, manager, "GameManager.ResetGame",
             &GameManager::ResetGame);

        w.CreateObject("Demo Player").AddComponent<DemoRound>()->playFrames = playFrames;
    });
}

}  // namespace dogrun
