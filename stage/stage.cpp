/*
 * Runs the flow of a stage as a state machine: a phase number picks a handler from a table, and
 * each handler works through its own steps over many frames, then names the next phase. Load
 * builds the grids, enemies and camera before Enter fades in and either opens placement or settles
 * a finished fight. Party and enemy sides then alternate through EndPhase, with map events run at
 * fixed moments. An event that decides an outcome sets the phase itself, so a handler must return
 * at once when RunEvents gives non-zero. Leave carries out the switch to the next scene.
 */
#include "stage/stage.h"

#include <algorithm>

#include "data/database.h"
#include "data/progress.h"
#include "data/worldmapdata.h"
#include "platform/dddraw.h"
#include "platform/font.h"
#include "platform/ddeffect.h"
#include "platform/ddinit.h"
#include "platform/log.h"
#include "platform/window.h"

const char PlaceMenuNames[PLACE_MENU_COUNT][MENU_NAME_SIZE] = {
    "はいち", "いちこうかん", "とりけす", "マップをみる", "じょうけんをみる", "こうりゃくかいし", "ひきかえす"};
char UnitMenuNames[UNIT_MENU_COUNT][MENU_NAME_SIZE] = {"", "たたかう", "たいき", "スキル", "もちもの"};
const char MapMenuNames[MAP_MENU_COUNT][MENU_NAME_SIZE] = {"サーチ", "じょうけんをみる", "もちもの", "ターンエンド"};

// Rows follow the order of the LAYOUT_ values, which index this table, so a new window needs its
// row at the same place in both.
const StagePoint StageLayout[STAGE_LAYOUTS] = {{32, 192},  {208, 192}, {16, 460},  {208, 224},
                                               {264, 192}, {72, 72},   {16, 16},   {216, 216},
                                               {216, 216}, {216, 48},  {10000, 440}};

namespace {

// The surfaces the stage loads and releases.
const int StageSurfaces[] = {SURFACE_WINDOW,    SURFACE_SYMBOL,  SURFACE_ACCESSORY, SURFACE_CHARACTER,
                             SURFACE_MAPCHIP,   SURFACE_MAPCHARA, SURFACE_EVENT,    SURFACE_WORD};

// Groups run from 0 to 100, so the visibility list needs 101 entries.
constexpr int ENEMY_GROUPS = 101;

// The ids of the enabled entries of a menu's flag list, at most the menu's size; a list that
// enables nothing gives the single id 0.
int TakeEnabledIds(const Vector<CommandFlag>& flags, int32_t* pIds, int nMax) {
  // Ids are positions in the flag list, so flags 1, 0, 1 give ids 0 and 2. The result is at least
  // 1, which means a menu built from it has an entry to stand on.
  int n = 0;
  for (int i = 0; i < static_cast<int>(flags.size()) && n < nMax; i++)
    if (flags[i].m_nFlag) pIds[n++] = i;
  if (n == 0) pIds[n++] = 0;
  return n;
}

}  // namespace

StageScene::StageScene() {
  // The order must match StagePhase, since phase numbers index this table. Slots 25 and 26 have no
  // phase name and are filled with the empty handler to keep the later ones in place. The
  // conditions view stands twice, once for each menu that opens it.
  static void (StageScene::*const Phases[STAGE_PHASES])() = {
      &StageScene::Enter,           &StageScene::PhasePlaceMenu,      &StageScene::PhasePlace,
      &StageScene::PhaseSwap,       &StageScene::PhaseRemove,         &StageScene::PhaseViewMap,
      &StageScene::PhaseConditions, &StageScene::PhaseStartAttack,    &StageScene::PhaseRetreat,
      &StageScene::PhaseSelect,     &StageScene::PhaseMove,           &StageScene::PhaseSpecialCommand,
      &StageScene::PhaseAttack,     &StageScene::PhaseWait,           &StageScene::PhaseSkill,
      &StageScene::PhaseItem,       &StageScene::PhaseMapMenu,        &StageScene::PhaseSearch,
      &StageScene::PhaseConditions, &StageScene::PhasePartyItems,     &StageScene::PhaseTurnEnd,
      &StageScene::PhaseBeforeBattle, &StageScene::PhaseEnemyTurn,    &StageScene::PhaseEnemyAction,
      &StageScene::RunEventScript,  &StageScene::PhaseNone,           &StageScene::PhaseNone,
      &StageScene::PhaseStageClear, &StageScene::PhaseGameOver,       &StageScene::Leave};
  static int (StageScene::*const Commands[EVENT_COMMAND_COUNT])() = {
      &StageScene::CmdNone,     &StageScene::CmdMessage,       &StageScene::CmdWait,
      &StageScene::CmdMoveCursor, &StageScene::CmdEnemyGroup,  &StageScene::CmdEventVariable,
      &StageScene::CmdVariable, &StageScene::CmdMapChip,       &StageScene::CmdEventGraphic,
      &StageScene::CmdBgm,      &StageScene::CmdStatus,        &StageScene::CmdMoney,
      &StageScene::CmdItem,     &StageScene::CmdShop,          &StageScene::CmdHireList,
      &StageScene::CmdParty,    &StageScene::CmdStageClear,    &StageScene::CmdGameOver};
  std::copy(std::begin(Phases), std::end(Phases), m_pfnPhase);
  std::copy(std::begin(Commands), std::end(Commands), m_pfnCommand);
  m_bPlayerPhase = 1;
  // Group 0 shows from the start; the other groups begin hidden.
  m_vGroupVisible.assign(ENEMY_GROUPS, 0);
  m_vGroupVisible[0] = 1;
  const int nStage = Progress.m_nStage;
  // Taken before the stage is won, because PhaseStageClear sets the cleared flag itself and a
  // first win must still count as one. Stage 0 counts as a replay even the first time.
  m_bReplay = nStage == 0 ? 1 : (Progress.m_vCleared.At(nStage) != 0);
}

StageScene::~StageScene() {
  // Gives back the same list of surfaces that Load took, so the two stay in step through
  // StageSurfaces.
  for (int n : StageSurfaces) DDReleaseSurface(&GameSurface[n]);
}

void StageScene::Update() { UpdateScene(*this, 11); }

void StageScene::PhaseNone() {}

// A menu's command opens its phase on a cursor record of its own; the conditions view, which two
// menus open, remembers the phase and step it goes back to.
void StageScene::OpenCommand(int nPhase) {
  if (nPhase == PHASE_PLACE_CONDITIONS || nPhase == PHASE_MAP_CONDITIONS) {
    m_nSavedPhase = m_nPhase;
    m_nSavedStep = m_nStep;
  }
  // The saved phase and step above must be taken before these two are overwritten.
  m_nPhase = nPhase;
  m_nStep = 0;
  MenuCursor.Push(0);
}

void StageScene::CancelTo(int nPhase, int nStep) {
  PlaySe(SE_CANCEL);
  // Drops the record that was pushed when the command opened, so the cursor returns to where the
  // menu had left it.
  MenuCursor.Pop(1);
  m_nPhase = nPhase;
  m_nStep = nStep;
}

bool StageScene::IsGroupVisible(int nGroup) const {
  // A group outside the list was reported at load; such an enemy never shows.
  if (nGroup < 0 || nGroup >= static_cast<int>(m_vGroupVisible.size())) return false;
  return m_vGroupVisible[nGroup] != 0;
}

bool StageScene::IsPresent(const CharaData* pUnit) const {
  // Null is accepted, so callers can pass a cell's content or a battle pointer unchecked.
  if (!pUnit || !pUnit->m_nOnMap || pUnit->m_nKnockedOut) return false;
  // Side 0 is the party, which has no groups; an enemy also needs its group to be visible.
  return pUnit->m_nSide == 0 || IsGroupVisible(pUnit->m_nEnemyGroup);
}

bool StageScene::CanAct(const CharaData* pUnit) const {
  // The side must match the running phase, so enemies fail this test during the player phase even
  // when they have not acted.
  return IsPresent(pUnit) && !pUnit->m_nActed && pUnit->m_nSide == (m_bPlayerPhase ? 0 : 1);
}

void StageScene::PlayStageMusic() {
  const char* lpName;
  // A stage with music of its own also records that name in Progress; without one, the first
  // system track plays and the record stays as it was.
  if (!CurrentStage.m_strMusic.empty()) {
    Progress.SetBgmName(CurrentStage.m_strMusic.c_str(), BGM_STAGE);
    lpName = CurrentStage.m_strMusic.c_str();
  } else {
    lpName = GameSystem.m_strBgm[0].c_str();
  }
  GameBgm.SetFile(MUSIC_STAGE, lpName, 100);
  SendMessageA(hWndMain, WM_BGMPLAY, BGM_SLOT_SCENE, MUSIC_STAGE);
}

void StageScene::BuildMenus() {
  m_nPlaceCmdCount = TakeEnabledIds(GameSystem.m_vPlaceMenu, m_nPlaceCmd, PLACE_MENU_COUNT);
  m_nUnitCmdCount = TakeEnabledIds(GameSystem.m_vUnitMenu, m_nUnitCmd, UNIT_MENU_COUNT);
  m_nMapCmdCount = TakeEnabledIds(GameSystem.m_vMapMenu, m_nMapCmd, MAP_MENU_COUNT);
}

void StageScene::Load() {
  PlayStageMusic();
  if (!DDLoadSurfaces(GameSurface, StageSurfaces, static_cast<int>(std::size(StageSurfaces)))) MemoryErr();
  BuildMenus();

  // One entry per map cell, so a single MapIndex value addresses the same cell in all of these
  // grids.
  const size_t nCells = CurrentStage.m_vCell.size();
  for (Vector<int32_t>* pGrid : {&m_vMoveGrid, &m_vReachGrid, &m_vAttackGrid, &m_vPathGrid, &m_vPathSeen,
                                 &m_vPathArea, &m_vFreeGrid})
    pGrid->assign(nCells, 0);
  m_vCellUnit.assign(nCells, nullptr);

  // Links bound by an earlier stage must never be followed into this one.
  for (EventSet& event : CurrentStage.m_vEvent) event.m_pHolder = nullptr;
  m_pLeader = nullptr;
  for (FriendData& chara : PartyPool) {
    chara.ClearMapState();
    chara.HoldEvent(nullptr);
    // Class 0 marks an unused record in the pool. If several records carry the leader flag, the
    // last one wins.
    if (chara.m_nClass != 0 && chara.m_nLeader) m_pLeader = &chara;
  }

  CreateStageEnemies(m_vEnemyData, m_vEnemy, CurrentStage);
  // Stores pointers into m_vEnemyData, so it must follow the creation of the enemies, and that
  // list must not be rebuilt or grown afterwards without matching again.
  MatchPlacements();
  for (EnemyData* pEnemy : m_vEnemy) {
    pEnemy->HoldEvent(nullptr);
    if (pEnemy->m_nEnemyGroup < 0 || pEnemy->m_nEnemyGroup >= ENEMY_GROUPS)
      ReportLog("Stage : enemy group %d of %s is outside 0..100\n", pEnemy->m_nEnemyGroup,
                pEnemy->m_strName.c_str());
    // An enemy of a hidden group gets no cell, which leaves its square free until the group
    // appears.
    const bool bShown = InMap(pEnemy->m_nX, pEnemy->m_nY) && IsGroupVisible(pEnemy->m_nEnemyGroup);
    pEnemy->m_nOnMap = bShown;
    if (bShown) m_vCellUnit.At(MapIndex(pEnemy->m_nX, pEnemy->m_nY)) = pEnemy;
  }

  CurrentStage.m_pPlaceGroup = nullptr;
  const int nGroup = CurrentStage.m_nPlaceGroup;
  if (nGroup >= 0 && nGroup < static_cast<int>(CurrentStage.m_vPosGroup.size())) {
    const PosGroup& group = CurrentStage.m_vPosGroup[nGroup];
    CurrentStage.m_pPlaceGroup = &group;
    // The camera is the map cell in the view's top left corner. A focus of (12, 10) gives (3, 3),
    // which puts the focus at view cell (9, 7).
    m_nCameraX = group.m_nFocusX - VIEW_CENTER_X;
    m_nCameraY = group.m_nFocusY - VIEW_CENTER_Y;
  } else {
    ReportLog("Stage : placement group %d is outside the %d position groups\n", nGroup,
              static_cast<int>(CurrentStage.m_vPosGroup.size()));
    // Without a usable group, map cell (0, 0) takes the centre of the view.
    m_nCameraX = -VIEW_CENTER_X;
    m_nCameraY = -VIEW_CENTER_Y;
  }
  MenuCursor.Clear();
}

void StageScene::MatchPlacements() {
  // The enemies were made in placement order, one for each placement that names a known enemy.
  m_vPlaceEnemy.assign(CurrentStage.m_vEnemyPlace.size(), nullptr);
  // Moves on only when a placement finds its enemy, so an unknown one does not shift those after
  // it. Placements 5, 99, 7 with enemies 5 and 7 made give the first, none, the second.
  size_t nNext = 0;
  for (size_t i = 0; i < CurrentStage.m_vEnemyPlace.size(); i++) {
    const EnemyPlace& place = CurrentStage.m_vEnemyPlace[i];
    if (place.m_nEnemy == 0) continue;
    if (nNext < m_vEnemyData.size() && m_vEnemyData[nNext].m_nIndex == place.m_nEnemy) {
      m_vPlaceEnemy[i] = &m_vEnemyData[nNext++];
      continue;
    }
    ReportLog("Stage : placement %d names enemy %d, which Enemy.dat does not hold\n", static_cast<int>(i),
              place.m_nEnemy);
  }
}

void StageScene::Enter() {
  DrawMap();
  DrawUnits();
  // Until the fade has finished, each call ends here after redrawing the picture; the code below
  // runs once it is done.
  if (!DDFadeIn(DDBasePalette, 0, 255, 0, 0, 0, SceneMgr.m_nFadeStep, DDPalette, false)) return;

  // Any other previous scene is treated as the return from a fight.
  if (SceneMgr.m_nPrevScene == SCENE_WORLDMAP) {
    if (RunEvents(nullptr, TIMING_STAGE_START)) return;
    MenuCursor.Clear();
    m_nPhase = PHASE_PLACE_MENU;
    m_nStep = 0;
    return;
  }

  SendMessageA(hWndMain, WM_BGMPLAY, BGM_SLOT_SCENE, MUSIC_STAGE);
  MenuCursor.Clear();
  // The battle writes the results into the records only; the fallen leave the map here.
  for (CharaData* pUnit : {static_cast<CharaData*>(m_pBattleFriend), static_cast<CharaData*>(m_pBattleEnemy)})
    if (pUnit && pUnit->m_nKnockedOut) RemoveUnitFromGrid(pUnit);
  // The chain stops at the first timing that decides an outcome, so later events do not run on a
  // stage that is already settled. The same holds for the chains below.
  if (RunEvents(m_pSelect, TIMING_AFTER_BATTLE) || RunEvents(m_pSelect, TIMING_HOLDER_AFTER_BATTLE)) return;
  const bool bEnemyDown = m_pBattleEnemy && m_pBattleEnemy->m_nKnockedOut;
  const bool bFriendDown = m_pBattleFriend && m_pBattleFriend->m_nKnockedOut;
  // If both fighters fell, the fight counts as won, and neither the leader-lost nor the
  // battle-lost events run.
  if (!bEnemyDown && bFriendDown) {
    if (m_pBattleFriend->m_nLeader && RunEvents(m_pSelect, TIMING_LEADER_LOST)) return;
    if (RunEvents(m_pSelect, TIMING_BATTLE_LOST) || RunEvents(m_pSelect, TIMING_HOLDER_BATTLE_LOST)) return;
  }
  if (bEnemyDown) {
    if (RunEvents(m_pSelect, TIMING_BATTLE_WON) || RunEvents(m_pSelect, TIMING_HOLDER_BATTLE_WON)) return;
  }

  if (m_bPlayerPhase) {
    if (IsPresent(m_pBattleFriend)) SetCursorCell(m_pBattleFriend->m_nX, m_pBattleFriend->m_nY);
    // Only noted here; PhaseWait takes the acted mark back after the end-of-action events.
    if (GameSystem.m_nActAgain && bEnemyDown) m_bActAgain = 1;
    m_nPhase = PHASE_WAIT;
  } else {
    // For a player's fight PhaseWait runs the end-of-action events. An enemy's fight left
    // PhaseEnemyAction before they could run, so they come here.
    if (RunAfterActionEvents(m_pBattleEnemy)) return;
    MenuCursor.Reset();
    m_nPhase = PHASE_ENEMY_TURN;
  }
  m_nStep = 0;
}

void StageScene::Leave() {
  if (!DDFadeOut(DDBasePalette, 0, 255, 0, 0, 0, SceneMgr.m_nFadeStep, DDPalette, false)) return;
  DDClearSurface(&BackBuffer, 16);
  if (SceneMgr.m_nNextScene == SCENE_WORLDMAP) {
    m_nPhase = -1;
  } else {
    SceneMgr.m_bKeepScenes = 1;
    // Coming back from a fight must start in Enter again, which removes the fallen and runs the
    // battle events.
    m_nPhase = PHASE_ENTER;
  }
  m_nStep = 0;
  SceneMgr.m_nPrevScene = SCENE_STAGE;
  SceneMgr.m_nScene = SceneMgr.m_nNextScene;
}

int StageScene::EndPhase(int nSide) {
  if (nSide == 0) {
    for (FriendData& chara : PartyPool)
      if (chara.m_nClass != 0) chara.m_nActed = 0;
    // The side changes before the events run, so CanAct already answers for the enemies while they
    // do.
    m_bPlayerPhase = 0;
    return RunEvents(nullptr, TIMING_PARTY_TURN_END) || RunEvents(nullptr, TIMING_ANY_TURN_END);
  }
  for (EnemyData* pEnemy : m_vEnemy) pEnemy->m_nActed = 0;
  m_bPlayerPhase = 1;
  if (RunEvents(nullptr, TIMING_ENEMY_TURN_END) || RunEvents(nullptr, TIMING_ANY_TURN_END)) return 1;
  // A turn is one party phase plus one enemy phase, so the count rises only here, and not when an
  // event has ended the stage.
  m_nTurn++;
  return 0;
}

int StageScene::RunTurnStartEvents(int nSide) {
  return RunEvents(nullptr, nSide == 0 ? TIMING_PARTY_TURN_START : TIMING_ENEMY_TURN_START) ||
         RunEvents(nullptr, TIMING_ANY_TURN_START);
}

int StageScene::RunAfterActionEvents(CharaData* pUnit) {
  if (!pUnit) return 0;
  // Marked before the events, so they already see the unit as done. This mark is also what lets
  // PhaseEnemyTurn move on to the next enemy.
  pUnit->m_nActed = 1;
  return RunEvents(pUnit, pUnit->m_nSide == 0 ? TIMING_PARTY_ACTION_END : TIMING_ENEMY_ACTION_END) ||
         RunEvents(pUnit, TIMING_ANY_ACTION_END) || RunEvents(pUnit, TIMING_HOLDER_ACTION_END);
}

void StageScene::PhaseWait() {
  if (RunAfterActionEvents(m_pSelect)) return;
  // Must follow the events, which set the mark, and come before the check below, which would
  // otherwise end the turn of a unit that may still act.
  if (m_bActAgain) {
    m_bActAgain = 0;
    if (m_pSelect) m_pSelect->m_nActed = 0;
  }
  // Units that are fallen or not on the map do not hold the turn open.
  const bool bAllActed = std::all_of(m_vParty.begin(), m_vParty.end(),
                                     [this](const FriendData* p) { return !IsPresent(p) || p->m_nActed; });
  if (GameSystem.m_nAutoTurnEnd && m_bPlayerPhase && bAllActed) {
    if (EndPhase(0) || RunTurnStartEvents(1)) return;
    // The finished field stays in view for a moment before the enemies move.
    DrawMap();
    DrawUnits();
    FlipScreen();
    Sleep(1000);
    DrawMap();
    DrawUnits();
    FlipScreen();
    m_nPhase = PHASE_ENEMY_TURN;
  } else {
    m_nPhase = PHASE_SELECT;
  }
  m_nStep = 0;
  MenuCursor.Reset();
}

void StageScene::PhaseBeforeBattle() {
  // Runs while the map is still up, so an event can stop the fight by deciding the stage first.
  if (RunEvents(m_pSelect, TIMING_BEFORE_BATTLE) || RunEvents(m_pSelect, TIMING_HOLDER_BEFORE_BATTLE)) return;
  SceneMgr.m_nNextScene = SCENE_BATTLE;
  m_nPhase = PHASE_LEAVE;
  m_nStep = 0;
}

void StageScene::PhaseEnemyTurn() {
  // Takes the first enemy still able to act and comes back here after each action. The side ends
  // when the search finds nobody.
  for (EnemyData* pEnemy : m_vEnemy) {
    if (!CanAct(pEnemy)) continue;
    m_pSelect = m_pActEnemy = pEnemy;
    SetCursorCell(pEnemy->m_nX, pEnemy->m_nY);
    m_nPhase = PHASE_ENEMY_ACTION;
    m_nStep = 0;
    return;
  }
  if (EndPhase(1)) return;
  MenuCursor.Reset();
  // Placed before the turn-start events, so the view is already on the leader when they begin.
  if (IsPresent(m_pLeader)) SetCursorCell(m_pLeader->m_nX, m_pLeader->m_nY);
  if (RunTurnStartEvents(0)) return;
  m_nPhase = PHASE_SELECT;
  m_nStep = 0;
}

void StageScene::PhaseEnemyAction() {
  // Steps 1 to 4 each hold their picture for 12 frames at a frame scale of 1, then the switch
  // below does the step's work and moves on. That makes 48 drawn frames per enemy action.
  if (m_nStep == 0) {
    m_pTarget = nullptr;
    CursorToCenter();
    CalcMoveRange(m_pActEnemy, m_pActEnemy->m_nX, m_pActEnemy->m_nY);
    CalcReachRange(m_pActEnemy, m_pActEnemy->m_nX, m_pActEnemy->m_nY);
    CalcAttackRange(m_pActEnemy, m_pActEnemy->m_nX, m_pActEnemy->m_nY, 1);
    m_nFrameCount = 0;
    m_nStep = 1;
  }
  if (m_nFrameCount < 12 * SceneMgr.m_dFrameScale) {
    m_nFrameCount++;
    DrawMap();
    DrawUnits();
    if (m_nStep == 1) DrawRange(m_vMoveGrid);
    if (m_nStep == 3 && m_pTarget) DrawRange(m_vAttackGrid);
    DrawMapCursor();
    return;
  }
  m_nFrameCount = 0;
  switch (m_nStep) {
    case 1:
      // The destination is read only after the target has been chosen; a cell off the map means
      // that the enemy stays where it is.
      m_pTarget = ChooseAiTarget(m_pActEnemy);
      if (InMap(m_pActEnemy->m_nAiX, m_pActEnemy->m_nAiY))
        MoveUnit(m_pActEnemy, m_pActEnemy->m_nAiX, m_pActEnemy->m_nAiY, &m_vMoveGrid);
      SetCursorCell(m_pActEnemy->m_nX, m_pActEnemy->m_nY);
      m_nStep = 2;
      break;
    case 2:
      if (m_pTarget) {
        SetCursorCell(m_pTarget->m_nX, m_pTarget->m_nY);
        if (m_nAiAction == AI_BATTLE) CalcAttackRange(m_pTarget, m_pTarget->m_nX, m_pTarget->m_nY, 1);
        if (m_nAiAction == AI_HEAL) CalcAttackRange(m_pTarget, m_pTarget->m_nX, m_pTarget->m_nY, 0);
      }
      m_nStep = 3;
      break;
    case 3:
      m_nStep = 4;
      break;
    default:
      // Non-zero means a fight follows, and the end-of-action events then wait until Enter;
      // otherwise the action ends here.
      if (CommitAiAction(m_pActEnemy, m_pTarget)) {
        m_nPhase = PHASE_BEFORE_BATTLE;
        m_nStep = 0;
        return;
      }
      if (RunAfterActionEvents(m_pActEnemy)) return;
      MenuCursor.Reset();
      m_nPhase = PHASE_ENEMY_TURN;
      m_nStep = 0;
      break;
  }
}

void StageScene::PhaseStageClear() {
  Pad& pad = PadList.At(0);
  // Step 0 runs once, which keeps the reward from being paid again on each frame.
  if (m_nStep == 0) {
    PlaySe(SE_CLEAR);
    m_nClearOffset = 240;
    const int nReward = CurrentStage.m_nClearReward;
    // The product of the two integers is a 32-bit one, as the reward has always been figured.
    m_nClearReward = m_bReplay ? RoundHalfAway(static_cast<int32_t>(static_cast<uint32_t>(CurrentStage.m_nReplayRewardPercent) *
                                                                    static_cast<uint32_t>(nReward)) * 0.01)
                               : nReward;
    // Added in 64 bits, so the sum cannot overflow before it is limited to 0..MONEY_MAX.
    Progress.m_nMoney = static_cast<int>(std::clamp<int64_t>(int64_t{Progress.m_nMoney} + m_nClearReward, 0, MONEY_MAX));
    m_nStep = 1;
  }
  if (m_nStep == 1) {
    if (!(pad.m_wButton & 1) && m_nClearOffset > 0) {
      // From 240 the offset falls by 2 a frame at a step scale of 1, so the picture settles after
      // 120 frames unless the button is pressed.
      m_nClearOffset = static_cast<int>(m_nClearOffset - 2 * SceneMgr.m_dStepScale);
      DrawMap();
      DrawUnits();
      DDStripeBlt(&BackBuffer, 160, 176, 320, 128, 8, std::max(m_nClearOffset, 0), &GameSurface[SURFACE_WORD], 0, 0, 1,
                  1);
      return;
    }
    // The press that stopped the picture does not also leave it.
    m_nStep = 2;
    pad.m_wButton &= ~1;
  }
  DrawMap();
  DrawUnits();
  DDBlt(&BackBuffer, 160, 176, 320, 128, &GameSurface[SURFACE_WORD], 0, 0, 1);
  if (m_nClearReward >= 1) Font::DrawTextBoxF(GameFont[0], &BackBuffer, 10000, 320, 0, 0, "+%dS", m_nClearReward);
  if (!(pad.m_wButton & 1)) return;
  PlaySe(SE_DECIDE);
  Progress.m_vCleared.At(Progress.m_nStage) = 1;
  if (const WorldPointEntry* pEntry = Progress.m_pChosenEntry) {
    if (pEntry->m_nAfterClear == 1) Progress.StartNextCycle();
    // Posting returns at once, so the lines below still set up the way to the world map.
    if (pEntry->m_nAfterClear == 2) PostMessageA(hWndMain, WM_CLOSE, 0, 0);
  }
  SceneMgr.m_nNextScene = SCENE_WORLDMAP;
  m_nPhase = PHASE_LEAVE;
  m_nStep = 0;
}

void StageScene::PhaseGameOver() {
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    // Counts down as in PhaseStageClear, here 100 frames at a step scale of 1.
    m_nClearOffset = 200;
    m_nStep = 1;
  }
  if (m_nStep == 1) {
    if (!(pad.m_wButton & 1) && m_nClearOffset > 0) {
      m_nClearOffset = static_cast<int>(m_nClearOffset - 2 * SceneMgr.m_dStepScale);
      DrawMap();
      DrawUnits();
      DDWaveBlt(&BackBuffer, 160, 176, 320, 128, 5, std::max(m_nClearOffset, 0), 0, 1, &GameSurface[SURFACE_WORD], 0,
                128, 1, 0);
      return;
    }
    m_nStep = 2;
    pad.m_wButton &= ~1;
  }
  DrawMap();
  DrawUnits();
  DDBlt(&BackBuffer, 160, 176, 320, 128, &GameSurface[SURFACE_WORD], 0, 128, 1);
  if (m_nStep == 2 && (pad.m_wButton & 1)) {
    // Step 3 keeps the picture on screen while making sure the close message is posted only once.
    m_nStep = 3;
    PostMessageA(hWndMain, WM_CLOSE, 0, 0);
  }
}
