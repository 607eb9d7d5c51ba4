#pragma once
// GameManager: owns the round lifecycle and announces every phase of a round on its ten
// channels.
//
// Its first-frame step loads the stored record and starts the initialisation sequence:
//   frame 1 (first-frame step)   state Start, OnAwake
//   end of frame 1               OnLoad with the stored "Level" (after the managers'
//                                LateAwake, whose waits began earlier)
//   end of frame 2               OnLoadComplete with "Level" read again
//   end of frame 3               OnStart
// PlayGame, WinListener, LoseListener and ResetGame are entry points for scene wiring; no
// code calls them. Without gameData (an error at Start) they do nothing.

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "template/core/game_data.h"
#include "template/core/singleton.h"
#include "template/events/game_event.h"
#include "template/scriptable/editor_data.h"

namespace Quorrin::Managers {

class GameManager : public Quorrin::Utility::Singleton<GameManager> {
public:
    GameManager() { takesFrameSteps_ = false; }

    engine::Ref<GameData> gameData;
    engine::Ref<Quorrin::Scriptable::EditorData> editorData;
    engine::Ref<GameEvent> OnVideo;
    engine::Ref<GameEvent> OnAwake;
    engine::Ref<GameEventGeneric> OnLoad;
    engine::Ref<GameEventGeneric> OnLoadComplete;
    engine::Ref<GameEvent> OnStart;
    engine::Ref<GameEvent> OnPlay;
    engine::Ref<GameEvent> OnWin;
    engine::Ref<GameEvent> OnLose;
    engine::Ref<GameEvent> OnEnd;
    engine::Ref<GameEvent> OnReset;
    /// The running end routine; set when one starts, cleared when it finishes.
    engine::RoutineHandle endRoutine;

    /// State Play, then OnPlay. No guard: a second call raises OnPlay again.
    void PlayGame();
    /// Ends the round as won: state Win, "Level" advanced and stored, OnEnd after endDelay.
    /// Ignored while the state is already Win.
    void WinListener();
    /// Ends the round as lost: state Lose, OnEnd after endDelay. Ignored while already Lose.
    void LoseListener();
    /// OnReset, then the initialisation sequence again (its first step at once).
    void ResetGame();

protected:
    void Start() override;

private:
    engine::Routine InitializeGame();
    engine::Routine EndRoutine();
};

}  // namespace Quorrin::Managers
