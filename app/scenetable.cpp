#include "app/scenetable.h"

#include <new>

#include "app/camp.h"
#include "app/title.h"
#include "app/worldmap.h"
#include "battle/battle.h"
#include "stage/stage.h"

namespace {

// The manager's typed pointer of each scene, made, deleted and found here where the classes are
// complete.
template <class S, S* SceneManager::*P>
SceneOps OpsOf() {
  return SceneOps{[](SceneManager& mgr) { return (mgr.*P = new (std::nothrow) S) != nullptr; },
                  [](SceneManager& mgr) {
                    delete (mgr.*P);
                    mgr.*P = nullptr;
                  },
                  [](const SceneManager& mgr) -> SceneBase* { return mgr.*P; }};
}

}  // namespace

const SceneOps GameSceneOps[SCENE_COUNT] = {
    OpsOf<TitleScene, &SceneManager::m_pTitle>(),       OpsOf<CampScene, &SceneManager::m_pCamp>(),
    OpsOf<WorldMapScene, &SceneManager::m_pWorldMap>(), OpsOf<StageScene, &SceneManager::m_pStage>(),
    OpsOf<BattleScene, &SceneManager::m_pBattle>()};

void RestoreBattleFriend() {
  if (SceneMgr.m_pBattle) SceneMgr.m_pBattle->m_charaFriend.RestoreHpSp();
}

void SendStageToClear() {
  if (!SceneMgr.m_pStage) return;
  SceneMgr.m_pStage->m_nPhase = PHASE_STAGE_CLEAR;
  SceneMgr.m_pStage->m_nStep = 0;
}
