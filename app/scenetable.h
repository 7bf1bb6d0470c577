// The table that makes, finds and deletes the scene object of each scene number, handed to the
// scene manager before the first frame, and what the test keys do to the running stage and battle.
#pragma once
#include "scene/scene.h"

extern const SceneOps GameSceneOps[SCENE_COUNT];

// F6 in a battle (SceneMgr.m_pBattle set): the battle's party-side unit gets its HP and SP back.
void RestoreBattleFriend();
// F7 on the stage (SceneMgr.m_pStage set, no battle): the stage goes to its stage-clear phase.
void SendStageToClear();
