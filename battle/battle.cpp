/*
 * Runs a fight as a chain of phases, one handler per phase, with m_nStep for the steps inside a
 * handler. Intro asks whose turn it is and sets m_pActor and m_pTarget, which stay valid until the
 * action is over. The player's menus or the enemy's choice then fill in the action type and its
 * skill or item, Predict computes the result from them, and Animate plays the effect before the
 * action is executed. TurnEnd leads back to Intro, gives the same actor another action after a
 * quick one, or goes on to the results.
 */
#include "battle/battle.h"

#include <algorithm>

#include "battle/battledraw.h"
#include "data/progress.h"
#include "platform/dddraw.h"
#include "platform/ddeffect.h"
#include "platform/ddinit.h"
#include "platform/log.h"
#include "platform/window.h"

namespace {

// The sheets the battle loads for itself and releases when it ends.
const int kBattleSurfaces[] = {SURFACE_CHARACTER_MIRROR, SURFACE_TIME, SURFACE_EFFECT, SURFACE_EFFECT_WORK, SURFACE_NUMBER};
constexpr int kListRowsMax = 10;

// Bit 0 of the first pad's buttons confirms and bit 1 cancels.
bool Confirmed() { return PadList.At(0).m_wButton & 1; }
bool Cancelled() { return PadList.At(0).m_wButton & 2; }
const uint16_t* Directions() { return &PadList.At(0).m_wDir; }

}  // namespace

// The table is indexed by the BP_ values and has to keep their order. SkillMenu stands in it
// twice, for skills and for quick skills, and tells them apart by m_bQuick.
BattleScene::BattleScene()
    : m_pfnPhase{&BattleScene::Enter,        &BattleScene::Intro,       &BattleScene::CommandMenu,
                 &BattleScene::AttackConfirm, &BattleScene::SkillMenu,   &BattleScene::SkillMenu,
                 &BattleScene::ItemMenu,      &BattleScene::EnemyAction, &BattleScene::Animate,
                 &BattleScene::ShowDamage,    &BattleScene::ShowMessages, &BattleScene::CheckKo,
                 &BattleScene::TurnEnd,       &BattleScene::ShowResults, &BattleScene::Leave} {
  m_charaFriend.Reset();
  m_charaEnemy.Reset();
  m_messages.clear();
  m_resultMessages.clear();
}

BattleScene::~BattleScene() {
  // Surface 8 shares the plain sheet's texture with Direct3D; its release frees only its own part.
  for (int n : kBattleSurfaces) DDReleaseSurface(&GameSurface[n]);
  ReleaseActionSound();
}

void BattleScene::ReleaseActionSound() { DSReleaseBufferGrope(&m_ActionSound); }

void BattleScene::Update() { UpdateScene(*this, 3); }

// Handlers do their setup in step 0, so a phase entered without this reset would skip it.
void BattleScene::SetPhase(int nPhase) {
  m_nPhase = nPhase;
  m_nStep = 0;
}

void BattleScene::PlayCriticalSound() { PlaySe(SE_CRITICAL); }

void BattleScene::Load() {
  GameBgm.SetFile(MUSIC_BATTLE, Progress.m_strBgm[BGM_BATTLE].c_str(), 100);
  // SendMessage returns after the window procedure has handled the message, so Load waits for it
  // here.
  SendMessageA(hWndMain, WM_BGMPLAY, BGM_SLOT_BATTLE, MUSIC_BATTLE);

  if (!DDLoadSurfaces(GameSurface, kBattleSurfaces, static_cast<int>(std::size(kBattleSurfaces)))) {
    ErrBoxF("ビットマップの読み込みに失敗！");
    // The close request is only queued, so the rest of Load still runs after a failure.
    PostMessageA(hWndMain, WM_CLOSE, 0, 0);
  }

  BattleHandOver* pStage = SceneMgr.StageHandOver();
  m_nLand = pStage->m_nBattleLand;
  LoadBattleBack();

  m_nCmdCount = 0;
  const Vector<CommandFlag>& flags = GameSystem.m_vBattleMenu;
  // Packs the enabled commands together: flags 1, 0, 0, 1 give the ids 0 and 3, so menu row 1
  // means the item command.
  for (int i = 0; i < BATTLE_CMD_COUNT && static_cast<size_t>(i) < flags.size(); i++) {
    if (flags[i].m_nFlag) m_nCmdId[m_nCmdCount++] = i;
  }
  // With no command enabled the player could not act, and CommandMenu's clamp would get an upper
  // bound of -1, so attack is offered.
  if (m_nCmdCount == 0) {
    m_nCmdId[0] = BATTLE_CMD_ATTACK;
    m_nCmdCount = 1;
  }

  SetupBattle(*pStage->m_pBattleFriend, *pStage->m_pBattleEnemy, m_nLand, pStage->m_bPlayerPhase != 0);
  SetupBattlePanels(m_charaFriend, m_charaEnemy, m_effect);
  MenuCursor.Clear();
}

void BattleScene::Enter() {
  Draw();
  if (DDFadeIn(DDBasePalette, 0, 255, 0, 0, 0, SceneMgr.m_nFadeStep, DDPalette, false)) SetPhase(BP_INTRO);
}

// Step 0 resets the wait, step 1 lets it run out, and step 2 asks for the next turn.
void BattleScene::Intro() {
  if (m_nStep == 0) {
    MenuCursor.Clear();
    m_nWait = 0;
    m_nStep = 1;
  } else if (m_nStep == 1) {
    // At a frame scale of 1 the thirteenth count ends the wait.
    if (++m_nWait > 12 * SceneMgr.m_dFrameScale) m_nStep = 2;
  } else {
    switch (AdvanceTurn()) {
      case TURN_NOBODY:
        // m_nWait is not reset, so step 1 passes at once and the turns are asked for again two
        // frames later, without a new pause.
        m_nStep = 1;
        break;
      case TURN_PLAYER:
        BeginAction(m_charaFriend);
        m_pActor = &m_charaFriend;
        m_pTarget = &m_charaEnemy;
        SetPhase(BP_COMMAND);
        break;
      case TURN_ENEMY:
        BeginAction(m_charaEnemy);
        m_pActor = &m_charaEnemy;
        m_pTarget = &m_charaFriend;
        SetPhase(BP_ENEMY);
        break;
      // Any other answer ends the fight.
      default:
        BattleResult(m_resultMessages);
        SetPhase(BP_RESULTS);
        break;
    }
    ScheduleTurns(0);
  }
  Draw();
}

void BattleScene::CommandMenu() {
  const RECT& at = BattleLayout[3];
  DSPlayOnCursor(Directions(), 2, SE_CURSOR);
  MenuCursor.MoveGrid(Directions(), at.left, at.top, 0, 16, 1, m_nCmdCount);
  if (!Confirmed()) {
    Draw();
    DrawCommands();
    DrawHandCursor();
    return;
  }
  PlaySe(SE_DECIDE);
  // The row is a place in the packed list, not a command id, so it is translated here.
  const int nCommand = m_nCmdId[std::clamp(MenuCursor.m_pCur->nRow, 0, m_nCmdCount - 1)];
  if (nCommand == BATTLE_CMD_QUICK) {
    // A second quick action is refused. The flag is set when the target is confirmed, so backing
    // out of the quick menu does not use it up.
    if (m_pActor->m_bQuickUsed) {
      PlaySe(SE_ERROR);
      Draw();
      DrawCommands();
      DrawHandCursor();
      return;
    }
    m_bQuick = 1;
  } else {
    m_bQuick = 0;
  }
  // The command ids follow the order of the phases from BP_ATTACK on: quick is 2, and 2 + 3 = 5 is
  // BP_QUICK.
  SetPhase(nCommand + BP_ATTACK);
  // The pushed cursor keeps the command row beneath it, and cancelling a menu pops back to that
  // row.
  MenuCursor.Push(0);
  Draw();
}

// CalcAction is handed nothing but the result, so the actor, the action type and the skill or item
// have to be set before this call.
void BattleScene::Predict() {
  m_result = ActionResult();
  CalcAction(m_result);
}

void BattleScene::BeginAnimation(int nId) {
  m_pActor->m_anim.Start(1);
  StartEffect(*m_pActor, m_nActionType, nId);
  SetPhase(BP_ANIMATE);
}

void BattleScene::AttackConfirm() {
  if (m_nStep == 0) {
    m_nActionType = ACTION_ATTACK;
    PlaceTargetCursor(*m_pActor, m_nActionType, 0);
    Predict();
    m_nStep = 2;
  } else if (Confirmed()) {
    PlaySe(SE_DECIDE);
    BeginAnimation(0);
  } else if (Cancelled()) {
    PlaySe(SE_CANCEL);
    MenuCursor.Pop(1);
    SetPhase(BP_COMMAND);
  }
  Draw();
  // Confirming or cancelling above has already changed the phase, and then the prediction must not
  // be drawn over the next one.
  if (m_nPhase == BP_ATTACK) {
    DrawPrediction();
    DrawTargetCursor();
  }
}

void BattleScene::SkillMenu() {
  if (m_nStep == 0) {
    *MenuCursor.m_pCur = CursorPos{};
    m_nListTop = 0;
    m_nActionType = m_bQuick ? ACTION_QUICK : ACTION_SKILL;
    m_nStep = 1;
  }
  ListOrTarget();
}

void BattleScene::ItemMenu() {
  if (m_nStep == 0) {
    *MenuCursor.m_pCur = CursorPos{};
    const int nFirst = Progress.FindItemOfKind(ITEM_MEDICINE);
    // Cursor and list top get the same index, so the list opens scrolled to the first medicine:
    // with that at index 12, entry 12 is the top row.
    MenuCursor.m_pCur->nRow = nFirst;
    m_nListTop = nFirst;
    m_nActionType = ACTION_ITEM;
    m_nStep = 1;
  }
  ListOrTarget();
}

// The skill and item lists share their steps: 1 chooses from the list, 2 confirms the target.
void BattleScene::ListOrTarget() {
  if (m_nStep == 1) {
    ListStep();
  } else {
    ConfirmTarget();
  }
}

void BattleScene::ListStep() {
  const bool bItems = m_nActionType == ACTION_ITEM;
  const RECT& at = BattleLayout[bItems ? 5 : 4];
  const int nTotal = static_cast<int>(bItems ? Progress.m_vItem.size() : m_pActor->m_skills.size());
  // Fourteen entries show ten rows and scroll; three entries show three.
  m_nListRows = std::min(nTotal, kListRowsMax);
  DSPlayOnCursor(Directions(), 3, SE_CURSOR);
  MenuCursor.MoveList(Directions(), 1, &m_nListTop, at.top + 16, 16, at.left, m_nListRows, nTotal, 1, nullptr);
  const int nRow = MenuCursor.m_pCur->nRow;
  // Guards the indexing below: in an empty list, or with a negative row, nothing can be used or
  // described.
  const bool bOnEntry = nRow >= 0 && nRow < nTotal;
  if (Confirmed()) {
    bool bUsable = false;
    if (bOnEntry && bItems) bUsable = CanUseItem(m_pActor, Progress.m_vItem[nRow]);
    if (bOnEntry && !bItems) bUsable = SkillUsable(*m_pActor, m_pActor->m_skills[nRow], m_bQuick);
    if (!bUsable) {
      PlaySe(SE_ERROR);
    } else {
      PlaySe(SE_DECIDE);
      if (bItems) {
        m_nItem = Progress.m_vItem[nRow].m_nItem;
      } else {
        m_nSkill = m_pActor->m_skills[nRow].m_nSkill;
      }
      // The id has been stored by now, which the prediction needs. The push that follows leaves
      // the list's cursor in place for a cancelled target.
      Predict();
      MenuCursor.Push(0);
      PlaceTargetCursor(*m_pActor, m_nActionType, bItems ? m_nItem : m_nSkill);
      m_nStep = 2;
    }
  } else if (Cancelled()) {
    PlaySe(SE_CANCEL);
    MenuCursor.Pop(1);
    SetPhase(BP_COMMAND);
  }
  Draw();
  // A choice or a cancel has just left the list, so it is not drawn in this frame.
  if (m_nStep != 1 || m_nPhase == BP_COMMAND) return;
  if (bItems) {
    DrawItemList(&BackBuffer, at.left, at.top, Progress.m_vItem, m_nListTop, m_nListRows, true, 0, nullptr, nullptr);
    if (bOnEntry) Progress.m_vItem[nRow].DrawDescription(&BackBuffer, 16, at.top - 24);
  } else {
    m_pActor->DrawSkillList(&BackBuffer, at.left, at.top, m_nListTop, m_nListRows, m_bQuick);
    if (bOnEntry) m_pActor->m_skills[nRow].DrawDescription(&BackBuffer, 16, at.top - 24);
  }
  DrawHandCursor();
}

void BattleScene::ConfirmTarget() {
  if (Confirmed()) {
    PlaySe(SE_DECIDE);
    // Spent here, at the confirmation, so that a cancelled target costs nothing. The enemy's quick
    // action is marked in ChooseEnemyAction instead.
    if (m_nActionType == ACTION_QUICK) m_pActor->m_bQuickUsed = 1;
    BeginAnimation(m_nActionType == ACTION_ITEM ? m_nItem : m_nSkill);
  } else if (Cancelled()) {
    PlaySe(SE_CANCEL);
    MenuCursor.Pop(1);
    // Back to step 1 and not 0, which would reset the list's cursor and scroll position.
    m_nStep = 1;
  }
  Draw();
  if (m_nStep == 2 && m_nPhase != BP_ANIMATE) {
    DrawPrediction();
    DrawTargetCursor();
  }
}

// The enemy decides and starts its animation in a single frame, with no menu. The effect's id is
// the skill, the item, or 0 for a plain attack.
void BattleScene::EnemyAction() {
  ChooseEnemyAction(*m_pActor, *m_pTarget);
  Predict();
  const bool bSkill = m_nActionType == ACTION_SKILL || m_nActionType == ACTION_QUICK;
  BeginAnimation(bSkill ? m_nSkill : m_nActionType == ACTION_ITEM ? m_nItem : 0);
  Draw();
}

void BattleScene::Animate() {
  if (m_nStep == 0) {
    m_bSoundPlayed = 0;
    m_nAnimFrame = 0;
    m_nStep = 1;
  }
  Draw();
  const RECT& box = BattleLayout[9];
  if (m_nActionType == ACTION_SKILL || m_nActionType == ACTION_QUICK) SkillList.At(m_nSkill).DrawNameBox(&BackBuffer, box.left, box.top);
  if (m_nActionType == ACTION_ITEM) ItemList.At(m_nItem).DrawNameBox(&BackBuffer, box.left, box.top);
  // At a frame scale of 1, frames 0 to 13 show the actor and the name box alone, and the effect
  // starts at frame 14.
  if (m_nAnimFrame >= 14 * SceneMgr.m_dFrameScale) {
    // This branch is entered again for each frame of the effect, so the flag keeps the sound to
    // its first one.
    if (!m_bSoundPlayed) {
      PlayActionSound();
      m_bSoundPlayed = 1;
    }
    // The action is executed when the effect has finished, and the phase change keeps it from
    // being executed twice.
    if (DrawEffect()) {
      ExecAction();
      SetPhase(BP_DAMAGE);
    }
  }
  m_nAnimFrame++;
}

void BattleScene::CheckKo() {
  Draw();
  for (BattleChara* pUnit : {&m_charaFriend, &m_charaEnemy}) {
    // TurnEnd tests for any value but 0, so a unit moved from 1 to 2 still ends the fight.
    if (pUnit->m_nKo == 1) pUnit->m_nKo = 2;
  }
  SetPhase(BP_TURNEND);
}

void BattleScene::TurnEnd() {
  Draw();
  if (m_charaEnemy.m_nKo || m_charaFriend.m_nKo) {
    BattleResult(m_resultMessages);
    SetPhase(BP_RESULTS);
    return;
  }
  m_messages.clear();
  m_nMessageIndex = 0;
  MenuCursor.Clear();
  if (m_nActionType != ACTION_QUICK) {
    SetPhase(BP_INTRO);
    return;
  }
  // A quick action does not pass through Intro, so the turns are scheduled and the turn limit is
  // checked here.
  ScheduleTurns(0);
  if (m_nTurn >= m_nTurnMax) {
    BattleResult(m_resultMessages);
    SetPhase(BP_RESULTS);
  } else {
    // The actor stays the same after a quick action and chooses again, by AI or by menu.
    SetPhase(m_pActor->m_bAI ? BP_ENEMY : BP_COMMAND);
  }
}

void BattleScene::ShowResults() {
  Draw();
  DrawResult(m_resultMessages, m_nResultIndex);
  if (!Confirmed()) return;
  PlaySe(SE_DECIDE);
  // One press shows the next message: with three messages the third press goes on. An empty list
  // goes on at the first press.
  if (++m_nResultIndex < m_resultMessages.size()) return;
  m_nResultIndex = 0;
  // Both units are written back before the stage scene is chosen, since it resumes with their new
  // state.
  m_charaFriend.WriteBack();
  m_charaEnemy.WriteBack();
  SceneMgr.m_nNextScene = SCENE_STAGE;
  SetPhase(BP_LEAVE);
}

void BattleScene::Leave() {
  if (!DDFadeOut(DDBasePalette, 0, 255, 0, 0, 0, SceneMgr.m_nFadeStep, DDPalette, false)) return;
  DDClearSurface(&BackBuffer, 16);
  SceneMgr.m_bKeepScenes = 0;
  // Restores the value the phase has in a new scene object; the scene number is switched last,
  // after the fade has ended.
  m_nPhase = -1;
  SceneMgr.m_nPrevScene = SCENE_BATTLE;
  SceneMgr.m_nScene = SceneMgr.m_nNextScene;
}
