/*
 * Ties each scene class to the SceneManager pointer that holds its object, and lets the test keys
 * reach a running battle or stage through those pointers.
 */
#include "app/scenetable.h"

#include "app/camp.h"
#include "app/title.h"
#include "app/worldmap.h"
#include "battle/battle.h"
#include "stage/stage.h"

// Entries are found by scene number, so their order must follow the scene constants.
const SceneOps GameSceneOps[SCENE_COUNT] = {
    SceneOpsOf<TitleScene, &SceneManager::m_pTitle>(),       SceneOpsOf<CampScene, &SceneManager::m_pCamp>(),
    SceneOpsOf<WorldMapScene, &SceneManager::m_pWorldMap>(), SceneOpsOf<StageScene, &SceneManager::m_pStage>(),
    SceneOpsOf<BattleScene, &SceneManager::m_pBattle>()};

void RestoreBattleFriend() {
  if (SceneMgr.m_pBattle) SceneMgr.m_pBattle->m_charaFriend.RestoreHpSp();
}

void SendStageToClear() {
  if (!SceneMgr.m_pStage) return;
  SceneMgr.m_pStage->m_nPhase = PHASE_STAGE_CLEAR;
  SceneMgr.m_pStage->m_nStep = 0;
}
