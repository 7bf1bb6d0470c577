// The chain of scenes: the scene interface every scene derives from, the scene manager that owns
// the scene objects and switches between them, and one frame of the game with its pacing and
// present.
#pragma once
#include <windows.h>

#include <cstdint>
#include <new>

#include "platform/pad.h"
#include "scene/globals.h"

class FriendData;
class EnemyData;

enum { SCENE_TITLE = 0, SCENE_CAMP = 1, SCENE_WORLDMAP = 2, SCENE_STAGE = 3, SCENE_BATTLE = 4, SCENE_COUNT = 5 };

// Window messages that the game threads send to the main thread and wait for.
enum : UINT { WM_BGMPLAY = WM_USER + 2, WM_DEVICELOST = WM_USER + 100 };

class SceneBase {
 public:
  virtual ~SceneBase() = default;
  virtual void Update() {}
  virtual void Load() {}
  virtual void Enter() {}
  virtual void Leave() {}
};

// What the stage hands to the battle it opens. The stage scene derives from it, so that the
// battle, which sits below the stage, reads the fight's units through the scene manager.
class BattleHandOver : public SceneBase {
 public:
  FriendData* m_pBattleFriend = nullptr;  // side A, always the party unit
  EnemyData* m_pBattleEnemy = nullptr;    // side B
  int32_t m_nBattleLand = 0;              // the land of the attacked cell
  int32_t m_bPlayerPhase = 0;             // side A has the initiative
  int32_t m_bReplay = 0;                  // the stage is played again after its clear
};

class TitleScene;
class CampScene;
class WorldMapScene;
class StageScene;
class BattleScene;
class SceneManager;

// How the program makes, finds and deletes the object of one scene number. The scene classes
// live above this room, so the program hands their table to the manager at start-up.
struct SceneOps {
  bool (*Create)(SceneManager& mgr);   // false when the allocation failed
  void (*Delete)(SceneManager& mgr);   // deletes the object and clears its pointer
  SceneBase* (*Get)(const SceneManager& mgr);
};

class SceneManager {
 public:
  TitleScene* m_pTitle;
  CampScene* m_pCamp;
  StageScene* m_pStage;
  BattleScene* m_pBattle;
  WorldMapScene* m_pWorldMap;
  int32_t m_nScene;
  int32_t m_nNextScene;
  int32_t m_nPrevScene;
  int32_t m_bKeepScenes;
  double m_dFrameScale;
  double m_dStepScale;
  int32_t m_nFrameRate;
  int32_t m_nFadeStep;

  bool Frame();
  void SwitchScene(int nScene);
  void DeleteScenes();

  // The frame-rate values for FrameRate frames per second.
  void SetFrameRate(int nFrameRate);
  // The scene object of a number, or null.
  SceneBase* Scene(int nScene) const;
  // The stage's side of a fight, or null when no stage exists.
  BattleHandOver* StageHandOver() const;

  const SceneOps* m_pOps;  // SCENE_COUNT rows, set by the program before the first frame
};

// The row of the scene kept in the manager's pointer P, for a table of complete scene classes:
// made (false when the allocation failed), deleted with the pointer cleared, found through P.
template <class S, S* SceneManager::*P>
SceneOps SceneOpsOf() {
  return SceneOps{[](SceneManager& mgr) { return (mgr.*P = new (std::nothrow) S) != nullptr; },
                  [](SceneManager& mgr) {
                    delete (mgr.*P);
                    mgr.*P = nullptr;
                  },
                  [](const SceneManager& mgr) -> SceneBase* { return mgr.*P; }};
}

// Every member is zero before start-up, so the title is the first scene.
extern SceneManager SceneMgr;

// DirectDraw presents by copying the back buffer instead of flipping.
extern int32_t bPresentByCopy;

void WaitNextFrame();
void FlipScreen();
// Reads pad 0 for the frame: through the key map while it is switched on, else the built-in keys.
void PollPads();

// Runs a scene's Load under the handler for a thrown text; false when it threw, and from then on
// the manager updates no scene while the close it asked for is on the way.
bool SceneLoadGuarded(SceneBase* pScene);

// One frame of a scene: pad 0's key repeat and button edges (confirm and cancel are buttons 1 and
// 2; the stage adds its terrain-window button), the set-up on its first frame, then the handler
// of the current phase. Scene classes expose m_nPhase and m_pfnPhase, their handler table.
template <class Scene>
void UpdateScene(Scene& scene, int nTriggerMask) {
  Pad& pad = PadList.At(0);
  pad.Repeat();
  pad.Trigger(nTriggerMask);
  if (scene.m_nPhase == -1) {
    bool bLoaded = SceneLoadGuarded(&scene);
    scene.m_nPhase = 0;
    if (!bLoaded) return;
  }
  // Read into a local first: g++ 12's bounds sanitizer misreads an index into an array of
  // member-function pointers used in place.
  auto pfnPhase = scene.m_pfnPhase[scene.m_nPhase];
  (scene.*pfnPhase)();
}
