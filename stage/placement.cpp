// Placing the party on the start cells before the attack: place, swap, remove, view the map, start
// the attack once the leader stands on the map, or go back to the world map.
#include <algorithm>

#include "data/progress.h"
#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/font.h"
#include "platform/sound.h"
#include "scene/partygrid.h"
#include "stage/stage.h"

namespace {

// Draws a 16 by 16 image from the accessory surface at the cursor's pixel position. sx picks the
// image: 64 for the active cursor, 80 for the level beneath it.
void DrawPointer(const CursorPos& cur, int sx) {
  DDBlt(&BackBuffer, cur.nX, cur.nY, 16, 16, &GameSurface[SURFACE_ACCESSORY], sx, 0, 1);
}

bool InPlaceGroup(int x, int y) {
  // A stage without a start group has no start cell, so every placing and swapping is refused.
  return CurrentStage.m_pPlaceGroup && CellInList(x, y, CurrentStage.m_pPlaceGroup->m_vCell);
}

}  // namespace

int StageScene::TakeOffMap(CharaData* pUnit) {
  if (!pUnit) return 0;
  // Searches the grid for the pointer instead of trusting the unit's m_nX and m_nY. m_nOnMap is
  // cleared only when a cell is found, so flag and grid change together; a unit not in the grid
  // gives 0.
  for (CharaData*& pCell : m_vCellUnit) {
    if (pCell != pUnit) continue;
    pCell = nullptr;
    pUnit->m_nOnMap = 0;
    return 1;
  }
  return 0;
}

// Gives 1 when the cell was changed as asked, 0 when it is no start cell or a unit of another side
// holds it. A null unit is a valid request and just empties the cell, which PhaseSwap uses for
// empty cells.
int StageScene::PlaceOnStartCell(FriendData* pUnit, int x, int y) {
  if (!InMap(x, y) || !InPlaceGroup(x, y)) return 0;
  CharaData* pOn = m_vCellUnit.At(MapIndex(x, y));
  if (pOn && pOn->m_nSide != 0) return 0;
  if (pOn) TakeOffMap(pOn);
  if (!pUnit) return 1;
  // The unit's old cell is emptied first, otherwise the grid would hold it twice. If it already
  // stood on this cell, it was taken off above and is simply put back.
  if (pUnit->m_nOnMap) TakeOffMap(pUnit);
  pUnit->m_nOnMap = 1;
  pUnit->m_nX = x;
  pUnit->m_nY = y;
  m_vCellUnit.At(MapIndex(x, y)) = pUnit;
  return 1;
}

// Gives the cell index, where 0 is a valid cell, so callers must test for >= 0.
int StageScene::FindPlacedLeader() const {
  for (size_t i = 0; i < m_vCellUnit.size(); i++) {
    const CharaData* p = m_vCellUnit[i];
    if (p && p->m_nSide == 0 && p->m_nLeader) return static_cast<int>(i);
  }
  return -1;
}

// A two-row choice in a centred box, the cursor on its rows. Confirming row 0 returns true and
// leaves what it does to the caller; row 1 or cancel pops the cursor and goes back to nBackPhase.
bool StageScene::ConfirmBox(const char* lpText, int x, int y, int nBackPhase) {
  Pad& pad = PadList.At(0);
  MenuCursor.MoveGrid(&pad.m_wDir, x, y, 0, 16, 1, 2);
  DSPlayOnCursor(&pad.m_wDir, 2, SE_CURSOR);
  GameFont[0].DrawTextBox(&BackBuffer, 10000, 10000, 0, 0, lpText, 16);
  DrawPointer(*MenuCursor.m_pCur, 64);
  if (pad.m_wButton & 1) {
    PlaySe(SE_DECIDE);
    // The cursor level and the phase are left untouched here; the caller has to set the next phase
    // itself.
    if (MenuCursor.m_pCur->nRow == 0) return true;
    MenuCursor.Pop(1);
    m_nPhase = nBackPhase;
    m_nStep = 0;
  } else if (pad.m_wButton & 2) {
    CancelTo(nBackPhase);
  }
  return false;
}

// The map cursor of the placement screen picking m_pSelect.
void StageScene::StepPlaceCursor() {
  MoveMapCursor();
  // Looked up after the cursor has moved, so PhaseRemove acts on the unit under the cursor in this
  // very frame.
  m_pSelect = UnitAtCursor();
  DrawPlaceScreen();
}

void StageScene::PhasePlaceMenu() {
  Pad& pad = PadList.At(0);
  const StagePoint& at = StageLayout[LAYOUT_PLACE_MENU];
  MenuCursor.MoveGrid(&pad.m_wDir, at.x, at.y, 0, 16, 1, m_nPlaceCmdCount);
  DSPlayOnCursor(&pad.m_wDir, 2, SE_CURSOR);
  DrawMap();
  DrawUnits();
  DrawPartyGrid(&BackBuffer, StageLayout[LAYOUT_PARTY_GRID].x, StageLayout[LAYOUT_PARTY_GRID].y, true);
  DrawMoneyBox(&BackBuffer, StageLayout[LAYOUT_MONEY].x, StageLayout[LAYOUT_MONEY].y);
  DrawPlaceMenu();
  DrawPointer(*MenuCursor.m_pCur, 64);
  if (!(pad.m_wButton & 1)) return;
  PlaySe(SE_DECIDE);
  // The row is kept inside the command list before it is used as an index. The list needs at least
  // one entry, as std::clamp is undefined with an upper bound of -1.
  OpenCommand(m_nPlaceCmd[std::clamp(MenuCursor.m_pCur->nRow, 0, m_nPlaceCmdCount - 1)] + 2);
}

// Step 0 resets the cursor, step 1 picks a member in the party grid, and step 2 picks the cell for
// that member on the map.
void StageScene::PhasePlace() {
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    MenuCursor.m_pCur->nCol = MenuCursor.m_pCur->nRow = 0;
    m_nStep = 1;
  }
  if (m_nStep == 1) {
    const StagePoint& at = StageLayout[LAYOUT_PARTY_GRID];
    MenuCursor.MoveGrid(&pad.m_wDir, at.x, at.y, PARTY_GRID_CELL, PARTY_GRID_CELL, PARTY_GRID_COLUMNS, PARTY_GRID_ROWS);
    DSPlayOnCursor(&pad.m_wDir, 3, SE_CURSOR);
    m_pPlaceUnit = PartyMemberAt(MenuCursor.m_pCur->nCol, MenuCursor.m_pCur->nRow);
    DrawMap();
    DrawUnits();
    DrawPartyGrid(&BackBuffer, at.x, at.y, true);
    DrawMoneyBox(&BackBuffer, StageLayout[LAYOUT_MONEY].x, StageLayout[LAYOUT_MONEY].y);
    DrawPlaceMenu();
    DrawUnitStatus(m_pPlaceUnit);
    if (MenuCursor.m_pPrev) DrawPointer(*MenuCursor.m_pPrev, 80);
    DDBlt(&BackBuffer, MenuCursor.m_pCur->nX, MenuCursor.m_pCur->nY, CELL_SIZE, CELL_SIZE,
          &GameSurface[SURFACE_ACCESSORY], 0, 32, 1);
    if (pad.m_wButton & 1) {
      // An empty grid place must be refused here, because PlaceOnStartCell would take a null unit
      // as an order to clear the cell.
      if (!m_pPlaceUnit) {
        PlaySe(SE_ERROR);
        return;
      }
      PlaySe(SE_DECIDE);
      MenuCursor.Push(0);
      CursorToCenter();
      m_nStep = 2;
    } else if (pad.m_wButton & 2) {
      CancelTo(PHASE_PLACE_MENU);
    }
    return;
  }
  StepPlaceCursor();
  if (pad.m_wButton & 1) {
    // The step stays at 2 after placing, so confirming on another start cell moves the same unit
    // there until the player cancels.
    PlaySe(PlaceOnStartCell(m_pPlaceUnit, MenuCursor.m_pCur->nCol, MenuCursor.m_pCur->nRow) ? SE_DECIDE : SE_ERROR);
  } else if (pad.m_wButton & 2) {
    CancelTo(m_nPhase, 1);
  }
}

void StageScene::PhaseSwap() {
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    CursorToCenter();
    m_nStep = 1;
  }
  StepPlaceCursor();
  const int x = MenuCursor.m_pCur->nCol;
  const int y = MenuCursor.m_pCur->nRow;
  const CharaData* pOn = UnitAtCell(x, y);
  // An empty start cell counts too, so swapping a unit with it just moves the unit.
  const bool bSwappable = InPlaceGroup(x, y) && (!pOn || pOn->m_nSide == 0);
  if (m_nStep == 2) {
    const CursorPos& first = *MenuCursor.m_pPrev;
    // The first pick is kept as a map cell in the cursor level beneath. Subtracting the camera
    // gives its place on screen: column 12 with the camera at 5 is drawn 7 cells from the left,
    // and the mark follows the scrolling.
    DDBlt(&BackBuffer, (first.nCol - m_nCameraX) * CELL_SIZE, (first.nRow - m_nCameraY) * CELL_SIZE, CELL_SIZE,
          CELL_SIZE, &GameSurface[SURFACE_ACCESSORY], 32, 32, 1);
  }
  if (pad.m_wButton & 1) {
    if (!bSwappable) {
      PlaySe(SE_ERROR);
      return;
    }
    PlaySe(SE_DECIDE);
    if (m_nStep == 1) {
      MenuCursor.Push(1);
      m_nStep = 2;
      return;
    }
    const int fx = MenuCursor.m_pPrev->nCol;
    const int fy = MenuCursor.m_pPrev->nRow;
    // Party-side units only stand on these cells, so both are party records or none.
    auto* a = static_cast<FriendData*>(UnitAtCell(fx, fy));
    auto* b = static_cast<FriendData*>(UnitAtCell(x, y));
    PlaceOnStartCell(b, fx, fy);
    PlaceOnStartCell(a, x, y);
    MenuCursor.Pop(2);
    m_nStep = 1;
  } else if (pad.m_wButton & 2) {
    if (m_nStep == 1) {
      CancelTo(PHASE_PLACE_MENU);
    } else {
      // Cancelling here drops only the first pick; a second cancel, at step 1, leaves for the
      // menu.
      PlaySe(SE_CANCEL);
      MenuCursor.Pop(2);
      m_nStep = 1;
    }
  }
}

void StageScene::PhaseRemove() {
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    CursorToCenter();
    m_nStep = 1;
  }
  StepPlaceCursor();
  if (pad.m_wButton & 1) {
    if (m_pSelect && m_pSelect->m_nSide == 0) {
      PlaySe(SE_DECIDE);
      // The step does not change, so several units can be taken off in a row. The leader may go as
      // well; PhaseStartAttack checks for one.
      TakeOffMap(m_pSelect);
    } else {
      PlaySe(SE_ERROR);
    }
  } else if (pad.m_wButton & 2) {
    CancelTo(PHASE_PLACE_MENU);
  }
}

void StageScene::PhaseViewMap() {
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    CursorToCenter();
    m_nStep = 1;
  }
  // Handled before StepPlaceCursor, so the map cursor does not move while the status view is open.
  if (m_nStep == 2) {
    // The view draws only its windows; the field beneath is drawn afresh, as every frame is.
    DrawMap();
    DrawUnits();
    StepStatusView(1);
    return;
  }
  StepPlaceCursor();
  if (pad.m_wButton & 1) {
    OpenStatusView();
  } else if (pad.m_wButton & 2) {
    CancelTo(PHASE_PLACE_MENU);
  }
}

void StageScene::PhaseStartAttack() {
  Pad& pad = PadList.At(0);
  if (m_nStep == 0) {
    if (FindPlacedLeader() >= 0) {
      // The cursor starts on the row that backs out, so a hurried second confirm does not start
      // the attack. It is set only in step 0; set every frame, it would pin the cursor there.
      MenuCursor.m_pCur->nRow = 1;
      m_nStep = 2;
    } else {
      PlaySe(SE_ERROR);
      m_nStep = 1;
    }
  }
  DrawMap();
  DrawUnits();
  if (m_nStep == 1) {
    GameFont[0].DrawTextBox(&BackBuffer, 10000, 10000, 0, 0, "リーダーをはいちしてください！", 0);
    if (!(pad.m_wButton & 1)) return;
    PlaySe(SE_DECIDE);
    MenuCursor.Pop(1);
    m_nPhase = PHASE_PLACE_MENU;
    m_nStep = 0;
    return;
  }
  if (!ConfirmBox("こうりゃくかいし\nやっぱりやめる", 248, 224, PHASE_PLACE_MENU)) return;
  // The attack's party is rebuilt in pool order from the units on the map, before the event calls
  // that follow. The entries point into PartyPool, so the pool must not be reallocated while they
  // are in use.
  m_vParty.clear();
  for (FriendData& chara : PartyPool)
    if (chara.m_nOnMap) m_vParty.push_back(&chara);
  BindEventHolders();
  // On true the phase is left as it stands, and the select phase below must not overwrite it.
  if (RunTurnStartEvents(0)) return;
  m_nPhase = PHASE_SELECT;
  m_nStep = 0;
}

void StageScene::PhaseRetreat() {
  if (m_nStep == 0) {
    // As in PhaseStartAttack, the cursor starts on the row that changes nothing.
    MenuCursor.m_pCur->nRow = 1;
    m_nStep = 1;
  }
  DrawMap();
  DrawUnits();
  if (!ConfirmBox("ひきかえす\nやっぱりやめる", 256, 224, PHASE_PLACE_MENU)) return;
  Progress.m_nRetreated = 1;
  SceneMgr.m_nNextScene = SCENE_WORLDMAP;
  m_nPhase = PHASE_LEAVE;
  m_nStep = 0;
}
