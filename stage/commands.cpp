// The player's phase: selecting a unit, moving it, its unit menu (special command, attack, wait,
// skills, items), healing on the map, the map menu with search, conditions, party items and the
// turn end.
#include <algorithm>

#include "battle/formulas.h"
#include "battle/skills.h"
#include "data/database.h"
#include "data/progress.h"
#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/font.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "scene/partygrid.h"
#include "stage/stage.h"

namespace {

// Draws at the pixel position nX, nY and not at nCol, nRow, so code that changes the row by hand
// must also bring nY up to date, as StepConditions does.
void DrawMenuPointer(const CursorPos& cur) {
  DDBlt(&BackBuffer, cur.nX, cur.nY, 16, 16, &GameSurface[SURFACE_ACCESSORY], 64, 0, 1);
}

// The description's lines, 0 when it is empty.
int CountLines(const std::string& strText) {
  if (strText.empty()) return 0;
  // One more than the number of breaks: "a\nb" has one break and gives 2, and a break at the very
  // end counts as opening a further line.
  return 1 + static_cast<int>(std::count(strText.begin(), strText.end(), '\n'));
}

// Null for a missing unit or a slot outside its list, so callers can pass the cursor row
// unchecked. The result points into the shared SkillList, not into the unit.
const SkillData* SkillOfSlot(const CharaData* pUnit, int nSlot) {
  if (!pUnit || nSlot < 0 || nSlot >= static_cast<int>(pUnit->m_vSkill.size())) return nullptr;
  return &SkillList.At(pUnit->m_vSkill[nSlot].m_nSkill);
}

// Null when the index is outside the stock, which covers an empty stock. The pointer goes into
// Progress.m_vItem, so don't use it after the stock has changed.
const ItemSlot* StockEntry(int nStock) {
  if (nStock < 0 || nStock >= static_cast<int>(Progress.m_vItem.size())) return nullptr;
  return &Progress.m_vItem[nStock];
}

// Returns a reference so that the healing code can assign to the stat as well as read it.
int& Current(CharaData* p, int nStat) { return p->m_Stat[nStat].m_nCurrent; }
// The upper limit that healing compares and clamps against is the stat's m_nBase.
int Maximum(const CharaData* p, int nStat) { return p->m_Stat[nStat].m_nBase; }

}  // namespace

// ---- The unit-status view ----

void StageScene::ShowUnitStatusView(CharaData* pUnit) {
  if (!pUnit) return;
  Pad& pad = PadList.At(0);
  // The skill list starts below the description, 16 pixels per line: a text of two lines puts y0
  // at 216 + 32 = 248.
  const int y0 = 216 + CountLines(pUnit->m_strText) * 16;
  m_nListRows = 10;
  // The cursor is moved before anything is drawn, so the list, the description and the pointer of
  // this frame agree on the row and on m_nListTop.
  MenuCursor.MoveList(&pad.m_wDir, 1, &m_nListTop, y0 + 16, 16, 216, m_nListRows,
                      static_cast<int>(pUnit->m_vSkill.size()), 0, nullptr);
  DSPlayOnCursor(&pad.m_wDir, 3, SE_CURSOR);
  DrawUnitStatus(pUnit);
  pUnit->DrawSkillList(&BackBuffer, 216, y0, m_nListTop, m_nListRows);
  // A unit without skill slots has no entry under the cursor to describe.
  const int nRow = MenuCursor.m_pCur->nRow;
  if (nRow >= 0 && nRow < static_cast<int>(pUnit->m_vSkill.size()))
    pUnit->m_vSkill[nRow].DrawDescription(&BackBuffer, 16, y0 - 24);
  DrawMenuPointer(*MenuCursor.m_pCur);
}

// The unit-status view as a step of its own: cancel closes it and goes back to nBackStep.
void StageScene::StepStatusView(int nBackStep) {
  ShowUnitStatusView(m_pSelect);
  // Passing the current m_nPhase changes the step alone, which lets PhaseSelect (back to step 1)
  // and PhaseConditions (back to step 3) share this view.
  if (PadList.At(0).m_wButton & 2) CancelTo(m_nPhase, nBackStep);
}

// Opens the unit-status view of the unit under the cursor as step 2; on an empty cell only the
// decide sound plays.
void StageScene::OpenStatusView() {
  PlaySe(SE_DECIDE);
  if (IsPresent(m_pSelect)) {
    // The view gets a cursor entry of its own, so the map cursor below it is kept for the return.
    // Both phases that call this must treat step 2 as the status view.
    m_nListTop = 0;
    MenuCursor.Push(0);
    m_nStep = 2;
  }
}

// The map cursor picking m_pSelect, with its status and the terrain window.
void StageScene::StepUnitCursor() {
  // The cursor moves first, so that m_pSelect is the unit on the cell shown in this frame. It is
  // looked up anew on every call and must be checked with IsPresent before use.
  MoveMapCursor();
  m_pSelect = UnitAtCursor();
  DrawMapCursor();
  if (IsPresent(m_pSelect)) DrawUnitStatus(m_pSelect);
  DrawTerrainWindow(PadList.At(0));
}

// ---- Selection and movement ----

void StageScene::PhaseSelect() {
  // Step 0 sets the cursor up, 1 is the free map cursor, 2 the status view and 3 the move range of
  // a unit that is not on side 0.
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    MenuCursor.Clear();
    CursorToCenter();
    m_nStep = 1;
  }
  DrawMap();
  DrawUnits();
  if (m_nStep == 2) {
    StepStatusView(1);
    return;
  }
  // The range is for viewing: decide does nothing here, and cancel returns to the free cursor.
  if (m_nStep == 3) {
    MoveMapCursor();
    DrawRange(m_vMoveGrid);
    DrawTerrainWindow(pad);
    DrawMapCursor();
    if (pad.m_wButton & 2) {
      PlaySe(SE_CANCEL);
      MenuCursor.Pop(2);
      m_nStep = 1;
    }
    return;
  }
  StepUnitCursor();
  // Decide has four outcomes: an empty cell opens the map menu, a unit of another side shows its
  // range, a side 0 unit that can act goes on to PhaseMove, and one that cannot act gets the error
  // sound.
  if (pad.m_wButton & 1) {
    if (!IsPresent(m_pSelect)) {
      PlaySe(SE_DECIDE);
      MenuCursor.Push(0);
      m_nPhase = PHASE_MAP_MENU;
      m_nStep = 0;
    } else if (m_pSelect->m_nSide != 0 || CanAct(m_pSelect)) {
      PlaySe(SE_DECIDE);
      // Fills m_vMoveGrid from the unit's present cell. Step 3 draws that grid, and PhaseMove both
      // draws it and hands it to MoveUnit without calculating it again.
      CalcMoveRange(m_pSelect, m_pSelect->m_nX, m_pSelect->m_nY);
      MenuCursor.Push(1);
      if (m_pSelect->m_nSide != 0) {
        m_nStep = 3;
      } else {
        m_nPhase = PHASE_MOVE;
        m_nStep = 0;
      }
    } else {
      PlaySe(SE_ERROR);
    }
  } else if (pad.m_wButton & 2) {
    OpenStatusView();
  }
}

void StageScene::PhaseMove() {
  // Needs m_pSelect and m_vMoveGrid as PhaseSelect left them. Step 1 picks the destination, step 2
  // runs the unit menu at the new cell.
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    CursorToCenter();
    m_nStep = 1;
  }
  DrawMap();
  DrawUnits();
  if (m_nStep == 1) {
    MoveMapCursor();
    DrawRange(m_vMoveGrid);
    DrawTerrainWindow(pad);
    DrawMapCursor();
    if (pad.m_wButton & 1) {
      PlaySe(SE_DECIDE);
      // A refused move leaves the step at 1, so the player can pick another cell at once.
      if (!MoveUnit(m_pSelect, MenuCursor.m_pCur->nCol, MenuCursor.m_pCur->nRow, &m_vMoveGrid)) {
        PlaySe(SE_ERROR);
        return;
      }
      MenuCursor.Push(0);
      // Built after the move, because the attack and special commands depend on the cell the unit
      // now stands on.
      BuildUnitCommands(m_pSelect);
      m_nStep = 2;
    } else if (pad.m_wButton & 2) {
      CancelTo(PHASE_SELECT);
    }
    return;
  }
  const StagePoint& at = StageLayout[LAYOUT_UNIT_MENU];
  const int nCount = static_cast<int>(m_vUnitCmd.size());
  MenuCursor.MoveGrid(&pad.m_wDir, at.x, at.y, 0, 16, 1, nCount);
  DSPlayOnCursor(&pad.m_wDir, 2, SE_CURSOR);
  DrawUnitMenu();
  DrawMenuPointer(*MenuCursor.m_pCur);
  if (pad.m_wButton & 1) {
    // A unit with nothing to offer keeps its menu: there is no command to run.
    if (nCount == 0) {
      PlaySe(SE_ERROR);
      return;
    }
    PlaySe(SE_DECIDE);
    // The clamp keeps the row inside the built list, which may be shorter than the full one: with
    // 3 entries a row of 5 is read as 2. Commands from this menu go to OpenCommand as their number
    // plus 11, so command 1 becomes 12.
    OpenCommand(m_vUnitCmd[std::clamp(MenuCursor.m_pCur->nRow, 0, nCount - 1)] + 11);
  } else if (pad.m_wButton & 2) {
    PlaySe(SE_CANCEL);
    // Once the menu's cursor is popped, the map cursor is current and the entry before it still
    // holds the cell on which PhaseSelect picked the unit. The unit is moved back there and the
    // cursor follows it, which undoes the move.
    MenuCursor.Pop(1);
    if (MenuCursor.m_pPrev) {
      MoveUnit(m_pSelect, MenuCursor.m_pPrev->nCol, MenuCursor.m_pPrev->nRow, &m_vMoveGrid);
      *MenuCursor.m_pCur = *MenuCursor.m_pPrev;
    }
    CenterCamera();
    // Step 1 and not 0, because step 0 would call CursorToCenter and replace the cursor position
    // just restored.
    m_nStep = 1;
  }
}

// Starts from the stage's full command list and takes out what the unit cannot do on its present
// cell, so it has to run again after every move.
void StageScene::BuildUnitCommands(CharaData* pUnit) {
  m_vUnitCmd.assign(m_nUnitCmd, m_nUnitCmd + m_nUnitCmdCount);
  auto drop = [this](int nId) { m_vUnitCmd.erase(std::remove(m_vUnitCmd.begin(), m_vUnitCmd.end(), nId), m_vUnitCmd.end()); };
  // Command 0 stays when an event page offers a special command. The test has a side effect: on
  // success it writes that page's name into UnitMenuNames[0].
  if (!FindSpecialCommand(pUnit, UnitMenuNames[0])) drop(0);
  const int x = pUnit->m_nX;
  const int y = pUnit->m_nY;
  // The four orthogonal neighbours; diagonal cells do not count. Command 1, the attack, is dropped
  // unless a present unit of another side stands on one of them.
  const CharaData* pNear[4] = {m_vCellUnit.At(MapIndex(x - 1, y)), m_vCellUnit.At(MapIndex(x + 1, y)),
                               m_vCellUnit.At(MapIndex(x, y - 1)), m_vCellUnit.At(MapIndex(x, y + 1))};
  if (std::none_of(std::begin(pNear), std::end(pNear),
                   [&](const CharaData* p) { return IsPresent(p) && p->m_nSide != pUnit->m_nSide; }))
    drop(1);
}

// Not symmetric: a has to be present, while b need only be non-null. Pass the unit whose presence
// is in doubt as a.
bool StageScene::IsOpponent(const CharaData* a, const CharaData* b) const {
  return IsPresent(a) && b && a->m_nSide != b->m_nSide;
}

// ---- The unit menu's commands ----

void StageScene::PhaseSpecialCommand() {
  // The holder's events run only if the party's returned 0. A nonzero result leaves at once,
  // because RunEvents may have set the stage-clear or game-over phase, which PHASE_WAIT would
  // overwrite.
  if (RunEvents(m_pSelect, TIMING_PARTY_SPECIAL) || RunEvents(m_pSelect, TIMING_HOLDER_SPECIAL)) return;
  m_nPhase = PHASE_WAIT;
  m_nStep = 0;
}

void StageScene::OpenBattle() {
  // The hand-over always names the party side first, whoever attacks.
  CharaData* pFriend = m_pSelect->m_nSide == 0 ? m_pSelect : m_pTarget;
  CharaData* pEnemy = m_pSelect->m_nSide == 0 ? m_pTarget : m_pSelect;
  // These casts are not checked at run time. They need side 0 units to be FriendData and the
  // others EnemyData, and the two units to be on opposing sides, which PhaseAttack ensures through
  // IsOpponent.
  m_pBattleFriend = static_cast<FriendData*>(pFriend);
  m_pBattleEnemy = static_cast<EnemyData*>(pEnemy);
  // The battle's terrain is that of the target's cell, whichever side attacks.
  m_nBattleLand = GetLandAt(m_pTarget->m_nX, m_pTarget->m_nY);
  m_nPhase = PHASE_BEFORE_BATTLE;
  m_nStep = 0;
}

// Step 3 of the attack, skill and item commands: the map cursor over the attack grid.
void StageScene::StepTargetCursor() {
  MoveMapCursor();
  // Looked up on each frame after the cursor has moved, so the target tested on a key press is the
  // one under the cursor now.
  m_pTarget = UnitAtCursor();
  DrawRange(m_vAttackGrid);
  DrawMapCursor();
  if (IsPresent(m_pTarget)) DrawUnitStatus(m_pTarget);
  DrawTerrainWindow(PadList.At(0));
}

// Tests the cell but not the side of the unit on it. PhaseAttack adds IsOpponent, and the healing
// functions check the side themselves.
bool StageScene::TargetInAttackGrid() const {
  return m_pTarget && m_vAttackGrid.At(MapIndex(MenuCursor.m_pCur->nCol, MenuCursor.m_pCur->nRow)) != 0;
}

void StageScene::PhaseAttack() {
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    *MenuCursor.m_pCur = CursorPos{};
    // Step 0 leads straight to step 3, as an attack has no list to choose from. The grid is
    // calculated for a reach of 1 from the cell the unit has moved to.
    CalcAttackRange(m_pSelect, m_pSelect->m_nX, m_pSelect->m_nY, 1);
    SetCursorCell(m_pSelect->m_nX, m_pSelect->m_nY);
    m_nStep = 3;
  }
  DrawMap();
  DrawUnits();
  StepTargetCursor();
  if (pad.m_wButton & 1) {
    if (!TargetInAttackGrid() || !IsOpponent(m_pTarget, m_pSelect)) {
      PlaySe(SE_ERROR);
      return;
    }
    PlaySe(SE_DECIDE);
    OpenBattle();
  } else if (pad.m_wButton & 2) {
    // Step 2 of PhaseMove is the unit menu, so cancelling keeps the move that was made; a second
    // cancel there takes the move back.
    CancelTo(PHASE_MOVE, 2);
  }
}

// The keys of the skill or item list: the row under the cursor, when it can be used, becomes
// nSlot and takes its target in the reach of one cell; cancel goes back to the moved unit's menu.
void StageScene::StepMapList(bool bUsable, int32_t& nSlot) {
  Pad& pad = PadList.At(0);
  if (pad.m_wButton & 1) {
    // bUsable must have been worked out for the row now under the cursor. When it is false, nSlot
    // and the step stay as they were.
    if (!bUsable) {
      PlaySe(SE_ERROR);
      return;
    }
    PlaySe(SE_DECIDE);
    nSlot = MenuCursor.m_pCur->nRow;
    CalcAttackRange(m_pSelect, m_pSelect->m_nX, m_pSelect->m_nY, 1);
    // The target cursor is pushed on top of the list's, starting on the acting unit, so that
    // cancelling the target choice finds the list row again.
    MenuCursor.PushAt(m_pSelect->m_nX, m_pSelect->m_nY);
    CenterCamera();
    m_nStep = 3;
  } else if (pad.m_wButton & 2) {
    CancelTo(PHASE_MOVE, 2);
  }
}

// pfnUse is UseMapSkill or UseMapItem. It does its own checking and returns nonzero once the skill
// or item has been spent, whether or not the effect then hits.
void StageScene::StepMapTarget(int (StageScene::*pfnUse)(CharaData*, CharaData*, int), int nSlot) {
  Pad& pad = PadList.At(0);
  StepTargetCursor();
  if (pad.m_wButton & 1) {
    // The grid is tested first, so a press outside the reach never calls pfnUse and costs nothing.
    if (TargetInAttackGrid() && (this->*pfnUse)(m_pTarget, m_pSelect, nSlot)) {
      PlaySe(SE_HEAL);
      m_nPhase = PHASE_WAIT;
      m_nStep = 0;
    } else {
      PlaySe(SE_ERROR);
    }
  } else if (pad.m_wButton & 2) {
    CancelTo(m_nPhase, 1);
  }
}

void StageScene::PhaseSkill() {
  if (m_nStep == 0) {
    *MenuCursor.m_pCur = CursorPos{};
    // The list opens on the row found for a healing skill, with that row also at the top. The row
    // is not checked here; ShowUnitStatusView and SkillOfSlot test its range before using it.
    MenuCursor.m_pCur->nRow = m_nListTop = m_pSelect->FindSkillByKind(SKILL_HEAL);
    m_nStep = 1;
  }
  DrawMap();
  DrawUnits();
  if (m_nStep == 1) {
    ShowUnitStatusView(m_pSelect);
    // A usable row is stored in m_nSkillSlot and moves the step to 3, where the next frame goes to
    // StepMapTarget.
    StepMapList(CanUseMapSkill(m_pSelect, MenuCursor.m_pCur->nRow), m_nSkillSlot);
    return;
  }
  StepMapTarget(&StageScene::UseMapSkill, m_nSkillSlot);
}

void StageScene::PhaseItem() {
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    *MenuCursor.m_pCur = CursorPos{};
    // As with skills, the list opens with the row found for a medicine at its top; StockEntry
    // turns a row outside the stock into null.
    MenuCursor.m_pCur->nRow = m_nListTop = Progress.FindItemOfKind(ITEM_MEDICINE);
    m_nStep = 1;
  }
  DrawMap();
  DrawUnits();
  if (m_nStep == 1) {
    const StagePoint& at = StageLayout[LAYOUT_ITEM_LIST];
    m_nListRows = 10;
    MenuCursor.MoveList(&pad.m_wDir, 1, &m_nListTop, at.y + 16, 16, at.x, m_nListRows,
                        static_cast<int>(Progress.m_vItem.size()), 0, nullptr);
    DSPlayOnCursor(&pad.m_wDir, 3, SE_CURSOR);
    DrawItemList(&BackBuffer, at.x, at.y, Progress.m_vItem, m_nListTop, m_nListRows, true, 0, nullptr, nullptr);
    DrawUnitStatus(m_pSelect);
    const ItemSlot* pEntry = StockEntry(MenuCursor.m_pCur->nRow);
    if (pEntry) ItemList.At(pEntry->m_nItem).DrawDescription(&BackBuffer, 16, 192);
    DrawMenuPointer(*MenuCursor.m_pCur);
    // With no entry under the cursor the row counts as unusable, so decide gives the error sound
    // and CanUseItem is not reached.
    StepMapList(pEntry && CanUseItem(nullptr, *pEntry), m_nItemSlot);
    return;
  }
  StepMapTarget(&StageScene::UseMapItem, m_nItemSlot);
}

// ---- Healing on the map ----

int StageScene::CanUseMapSkill(const CharaData* pUser, int nSkillSlot) const {
  const SkillData* pSkill = SkillOfSlot(pUser, nSkillSlot);
  // Skill index 0 is refused, as is anything but a healing skill. SP equal to the cost is enough:
  // a cost of 8 can be paid with 8 SP but not with 7.
  return pSkill && pSkill->m_nIndex != 0 && pSkill->m_nEffect == SKILL_HEAL &&
         pUser->m_Stat[STAT_SP].m_nCurrent >= pSkill->m_nSp;
}

int StageScene::CanSkillTarget(const CharaData* pTarget, const CharaData* pUser, int nSkillSlot) const {
  const SkillData* pSkill = SkillOfSlot(pUser, nSkillSlot);
  // CanTarget turns the user's side into the side the skill may reach, and the target has to be on
  // exactly that side.
  if (!pSkill || !IsPresent(pTarget) || pSkill->CanTarget(pUser->m_nSide) != pTarget->m_nSide) return 0;
  if (pSkill->m_nEffect != SKILL_HEAL) return 1;
  // Healing is allowed if at least one of SP and HP would gain. A target whose HP is full is
  // refused when the skill restores no SP, so the cost is not spent for nothing.
  const bool bSpHeal = pSkill->m_nAmount[STAT_SP] > 0 && pTarget->m_Stat[STAT_SP].m_nCurrent < Maximum(pTarget, STAT_SP);
  const bool bHpHeal =
      CalcHeal(pUser->m_Stat[STAT_MAGIC].m_nCurrent, pSkill->m_nPower, pSkill->m_nAmount[STAT_HP]) > 0 &&
      pTarget->m_Stat[STAT_HP].m_nCurrent < Maximum(pTarget, STAT_HP);
  return bSpHeal || bHpHeal;
}

// Checks user and target again before anything changes, and returns 0 with nothing spent if either
// fails.
int StageScene::UseMapSkill(CharaData* pTarget, CharaData* pUser, int nSkillSlot) {
  if (!CanUseMapSkill(pUser, nSkillSlot) || !CanSkillTarget(pTarget, pUser, nSkillSlot)) return 0;
  const SkillData& skill = *SkillOfSlot(pUser, nSkillSlot);
  // The cost is paid before the hit is rolled, so a miss still costs SP, and a user healing itself
  // has its gain added to the reduced value.
  Current(pUser, STAT_SP) = std::clamp(Current(pUser, STAT_SP) - skill.m_nSp, 0, Maximum(pUser, STAT_SP));
  const int nHp = CalcHeal(Current(pUser, STAT_MAGIC), skill.m_nPower, skill.m_nAmount[STAT_HP]);
  // A skill hit rate of 0 means that the user's weapon hit rate is taken instead.
  const int nHit = skill.m_nHit != 0 ? skill.m_nHit : pUser->WeaponHit();
  ApplyMapHeal(pTarget, nHp, skill.m_nAmount[STAT_SP], nHit, skill.m_nCritical, skill.m_nAttribute);
  return 1;
}

int StageScene::CanItemTarget(const CharaData* pTarget, const CharaData* pUser, int nStock) const {
  const ItemSlot* pEntry = StockEntry(nStock);
  // Items work within one side: the target must be present and on the user's side.
  if (!pEntry || !IsPresent(pTarget) || !pUser || pTarget->m_nSide != pUser->m_nSide) return 0;
  const ItemData& item = ItemList.At(pEntry->m_nItem);
  // The check for something to restore applies to medicine; other kinds pass here without it.
  if (item.m_nKind != ITEM_MEDICINE) return 1;
  return (item.m_nAmount[STAT_SP] > 0 && pTarget->m_Stat[STAT_SP].m_nCurrent < Maximum(pTarget, STAT_SP)) ||
         (item.m_nAmount[STAT_HP] > 0 && pTarget->m_Stat[STAT_HP].m_nCurrent < Maximum(pTarget, STAT_HP));
}

int StageScene::UseMapItem(CharaData* pTarget, CharaData* pUser, int nStock) {
  const ItemSlot* pEntry = StockEntry(nStock);
  if (!pEntry || !CanUseItem(nullptr, *pEntry) || !CanItemTarget(pTarget, pUser, nStock)) return 0;
  // Taken from ItemList before the stock is reduced, because pEntry may no longer be valid after
  // AddItem.
  const ItemData& item = ItemList.At(pEntry->m_nItem);
  // The medicine is spent before its effect is rolled, so a miss still uses it up.
  Progress.AddItem(item.m_nIndex, -1);
  int nHp = item.m_nAmount[STAT_HP];
  int nSp = item.m_nAmount[STAT_SP];
  // For a percentage item the amounts are shares of the target's maxima: an amount of 30 with a
  // maximum of 250 HP becomes 75.
  if (item.m_nPercent) {
    nHp = RoundHalfAway(nHp * static_cast<double>(Maximum(pTarget, STAT_HP)) * 0.01);
    nSp = RoundHalfAway(nSp * static_cast<double>(Maximum(pTarget, STAT_SP)) * 0.01);
  }
  ApplyMapHeal(pTarget, nHp, nSp, item.m_nHit, item.m_nCritical, item.m_nAttribute);
  return 1;
}

void StageScene::ApplyMapHeal(CharaData* pTarget, int nHp, int nSp, int nHit, int nCritical, int nAttribute) {
  // One roll decides for HP and SP together; on a miss neither changes.
  if (!RollPercent(nHit)) return;
  nHp = ClassAttributeRate(pTarget->m_nClass, nHp, nAttribute);
  nSp = ClassAttributeRate(pTarget->m_nClass, nSp, nAttribute);
  // A critical doubles the HP amount and leaves SP alone.
  if (RollPercent(nCritical)) nHp *= 2;
  // The sum is taken in 64 bits so that it cannot overflow before it is limited.
  int64_t nNewHp = int64_t{Current(pTarget, STAT_HP)} + nHp;
  // A negative amount cannot bring HP to zero: 10 - 50 = -40 is raised to 1. The maximum is
  // applied afterwards, so 90 + 40 with a maximum of 120 ends at 120.
  nNewHp = std::max<int64_t>(nNewHp, 1);
  nNewHp = std::min<int64_t>(nNewHp, Maximum(pTarget, STAT_HP));
  Current(pTarget, STAT_HP) = static_cast<int>(nNewHp);
  // SP may fall to 0, unlike HP. The inner max keeps the upper bound from going below the lower
  // one, which std::clamp requires.
  Current(pTarget, STAT_SP) = static_cast<int>(
      std::clamp<int64_t>(int64_t{Current(pTarget, STAT_SP)} + nSp, 0, std::max(Maximum(pTarget, STAT_SP), 0)));
}

// ---- The map menu ----

void StageScene::PhaseMapMenu() {
  Pad& pad = PadList.At(0);
  const StagePoint& at = StageLayout[LAYOUT_MAP_MENU];
  MenuCursor.MoveGrid(&pad.m_wDir, at.x, at.y, 0, 16, 1, m_nMapCmdCount);
  DSPlayOnCursor(&pad.m_wDir, 2, SE_CURSOR);
  DrawMap();
  DrawUnits();
  DrawMapMenu();
  DrawMenuPointer(*MenuCursor.m_pCur);
  if (pad.m_wButton & 1) {
    PlaySe(SE_DECIDE);
    // Map commands go to OpenCommand as their number plus 17, where the unit menu adds 11.
    OpenCommand(m_nMapCmd[std::clamp(MenuCursor.m_pCur->nRow, 0, m_nMapCmdCount - 1)] + 17);
  } else if (pad.m_wButton & 2) {
    CancelTo(PHASE_SELECT);
  }
}

void StageScene::PhaseSearch() {
  // Takes the first unit in party order that is present and has not acted; if there is none, the
  // cursor goes to the centre. This phase draws nothing and hands over to PhaseSelect in the same
  // call.
  const auto it = std::find_if(m_vParty.begin(), m_vParty.end(),
                               [this](const FriendData* p) { return IsPresent(p) && !p->m_nActed; });
  if (it != m_vParty.end())
    SetCursorCell((*it)->m_nX, (*it)->m_nY);
  else
    CursorToCenter();
  MenuCursor.Reset();
  m_nPhase = PHASE_SELECT;
  m_nStep = 0;
}

void StageScene::PhasePartyItems() {
  // A view of the stock: decide does nothing, and cancel returns to the map menu.
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    m_nListTop = 0;
    m_nStep = 1;
  }
  const StagePoint& at = StageLayout[LAYOUT_PARTY_ITEMS];
  m_nListRows = 20;
  MenuCursor.MoveList(&pad.m_wDir, 1, &m_nListTop, at.y + 16, 16, at.x, m_nListRows,
                      static_cast<int>(Progress.m_vItem.size()), 0, nullptr);
  DSPlayOnCursor(&pad.m_wDir, 3, SE_CURSOR);
  DrawMap();
  DrawUnits();
  DrawItemList(&BackBuffer, at.x, at.y, Progress.m_vItem, m_nListTop, m_nListRows, true, 0, nullptr, nullptr);
  DrawMoneyBox(&BackBuffer, StageLayout[LAYOUT_MONEY].x, StageLayout[LAYOUT_MONEY].y);
  if (const ItemSlot* pEntry = StockEntry(MenuCursor.m_pCur->nRow))
    ItemList.At(pEntry->m_nItem).DrawDescription(&BackBuffer, 16, 24);
  DrawMenuPointer(*MenuCursor.m_pCur);
  if (pad.m_wButton & 2) CancelTo(PHASE_MAP_MENU);
}

void StageScene::PhaseTurnEnd() {
  if (m_nStep == 0) {
    // The box opens on its second line, the one that calls the turn end off, so pressing decide
    // twice in a row does not end the turn.
    MenuCursor.m_pCur->nRow = 1;
    m_nStep = 1;
  }
  DrawMap();
  DrawUnits();
  if (!ConfirmBox("ターンエンド\nやっぱりやめる", 256, 224, PHASE_MAP_MENU)) return;
  // Ends side 0's phase, then runs side 1's turn-start events. If EndPhase returns true those
  // events are skipped, and after a true result from either the phase is not set to the enemy turn
  // here.
  if (EndPhase(0) || RunTurnStartEvents(1)) return;
  MenuCursor.Reset();
  m_nPhase = PHASE_ENEMY_TURN;
  m_nStep = 0;
}

// ---- The conditions view ----

void StageScene::PhaseConditions() {
  // Step 0 fills the rows, 1 is the list, 3 the map with the chosen condition's place, and 2 the
  // status view opened from step 3.
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    std::fill(std::begin(m_pConditionRow), std::end(m_pConditionRow), nullptr);
    // The rows keep pointers into these three lists, so the lists must not change while the view
    // is open.
    const Vector<PosSpec>* lists[3] = {&CurrentStage.m_vVictory, &CurrentStage.m_vDefeat, &CurrentStage.m_vOther};
    // Section s uses rows 1 + 6s to 4 + 6s, so at most four conditions of each list are shown: the
    // second defeat condition (s = 1, i = 1) lands in row 8. Rows left null cannot be selected.
    for (int s = 0; s < 3; s++)
      for (int i = 0; i < 4 && i < static_cast<int>(lists[s]->size()); i++) m_pConditionRow[1 + 6 * s + i] = &(*lists[s])[i];
    // StepConditions searches for a row that is not null and would never finish if there were
    // none; this flag makes it skip the search.
    m_bNoCondition = std::all_of(std::begin(lists), std::end(lists), [](const Vector<PosSpec>* l) { return l->empty(); });
    *MenuCursor.m_pCur = CursorPos{};
    m_nStep = 1;
  }
  if (m_nStep == 1) {
    StepConditions();
    return;
  }
  DrawMap();
  // Group 0 stands for no second group. The cells are drawn after the map and before the units, so
  // the units stay on top.
  if (m_pCondition && m_pCondition->m_nGroup2 != 0 &&
      m_pCondition->m_nGroup2 < static_cast<int>(CurrentStage.m_vPosGroup.size()))
    DrawCells(CurrentStage.m_vPosGroup[m_pCondition->m_nGroup2].m_vCell);
  DrawUnits();
  if (m_nStep == 2) {
    StepStatusView(3);
    return;
  }
  StepUnitCursor();
  if (pad.m_wButton & 1) {
    OpenStatusView();
  } else if (pad.m_wButton & 2) {
    CancelTo(m_nPhase, 1);
  }
}

void StageScene::StepConditions() {
  Pad& pad = PadList.At(0);
  const StagePoint& at = StageLayout[LAYOUT_CONDITIONS];
  MenuCursor.MoveGrid(&pad.m_wDir, at.x, at.y + 32, 0, 16, 1, CONDITION_ROWS);
  DSPlayOnCursor(&pad.m_wDir, 2, SE_CURSOR);
  CursorPos& cur = *MenuCursor.m_pCur;
  if (!m_bNoCondition) {
    // MoveGrid can stop on a null row, so the cursor goes on in the direction pressed, or
    // downwards without a press, as on opening at row 0. Adding CONDITION_ROWS before the
    // remainder wraps upward steps: row 0 goes to the last row and not to -1.
    const int nDir = (pad.m_wDir & PAD_UP) ? -1 : 1;
    while (!m_pConditionRow[cur.nRow]) cur.nRow = (cur.nRow + nDir + CONDITION_ROWS) % CONDITION_ROWS;
    // The row may have changed after MoveGrid, so the pointer's pixel position is worked out
    // again.
    cur.nY = at.y + 32 + 16 * cur.nRow;
  }
  DrawMap();
  DrawUnits();
  DrawConditions();
  DrawMenuPointer(cur);
  if ((pad.m_wButton & 1) && !m_bNoCondition) {
    const PosSpec* pCondition = m_pConditionRow[cur.nRow];
    // A row can hold a condition that is not set; it can be selected but has nothing to show on
    // the map.
    if (!pCondition || !pCondition->IsSet()) {
      PlaySe(SE_ERROR);
      return;
    }
    PlaySe(SE_DECIDE);
    m_pCondition = pCondition;
    // Pushed before ShowConditionTarget moves the cursor, so that the list's own row is kept for
    // when cancel returns to step 1.
    MenuCursor.Push(0);
    ShowConditionTarget();
    m_nStep = 3;
  } else if (pad.m_wButton & 2) {
    // Goes back to the phase and step that were saved, so the view does not depend on where it was
    // opened from.
    CancelTo(m_nSavedPhase, m_nSavedStep);
  }
}

void StageScene::ShowConditionTarget() {
  // Stays null when the enemy number is outside m_vPlaceEnemy; the end of the function then
  // centres the cursor, as it does for a unit that is no longer present.
  const CharaData* pUnit = nullptr;
  switch (m_pCondition->m_nKind) {
    case POSSPEC_LEADER:
      pUnit = m_pLeader;
      break;
    case POSSPEC_ENEMY:
      if (m_pCondition->m_nEnemy >= 0 && m_pCondition->m_nEnemy < static_cast<int>(m_vPlaceEnemy.size()))
        pUnit = m_vPlaceEnemy[m_pCondition->m_nEnemy];
      break;
    case POSSPEC_POS_GROUP: {
      // Groups and cells have a fixed place, so they set the cursor and return without the
      // presence test meant for units.
      const PosGroup& group = CurrentStage.m_vPosGroup.At(m_pCondition->m_nGroup);
      SetCursorCell(group.m_nFocusX, group.m_nFocusY);
      return;
    }
    case POSSPEC_CELL:
      SetCursorCell(m_pCondition->m_nX, m_pCondition->m_nY);
      return;
    // Other kinds have no place to show and leave the cursor where it is.
    default:
      return;
  }
  if (IsPresent(pUnit))
    SetCursorCell(pUnit->m_nX, pUnit->m_nY);
  else
    CursorToCenter();
}
