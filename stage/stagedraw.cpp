// The stage's pictures: the map with its event signs, the units, the range and group overlays,
// the map cursor and the stage's menu and conditions windows. Each layer is one sprite batch.
#include <algorithm>

#include "data/database.h"
#include "data/progress.h"
#include "platform/dddraw.h"
#include "platform/ddeffect.h"
#include "platform/ddinit.h"
#include "platform/font.h"
#include "stage/stage.h"

namespace {

// The blink counters run for the whole program, so a sign keeps its beat across stages.
int nSignCount = 0;
// The two overlays count separately, so drawing both in one frame does not make either blink at
// double speed.
int nRangeCount = 0;
int nGroupCount = 0;

// The overlay frame of a blink counter, advanced by one frame.
int OverlayFrame(int& nCount) {
  // At a frame scale of 1 the count runs from 0 to 39: 0 to 20 give picture 0 and 21 to 39 give
  // picture 1. Each call advances it, so an overlay should be drawn once per frame.
  nCount++;
  if (nCount >= 40 * SceneMgr.m_dFrameScale) nCount = 0;
  return nCount > 20 * SceneMgr.m_dFrameScale ? 1 : 0;
}

void DrawOverlay(int x, int y, int nFrame) {
  // The two blink pictures lie side by side in the accessory sheet, 32 pixels apart in the row at
  // y 64.
  DDBlt(&BackBuffer, x, y, CELL_SIZE, CELL_SIZE, &GameSurface[SURFACE_ACCESSORY], nFrame * CELL_SIZE, 64, 1);
}

// A menu window of font-0 entries, 16 pixels apart and indented 16.
void DrawMenuWindow(int x, int y, int w, const char* const* lpNames, int nCount) {
  // The height follows the entry count, so the window shrinks with the menu when entries are
  // disabled.
  DDDrawWindow(&BackBuffer, x, y, w, 16 * nCount, &GameSurface[SURFACE_WINDOW], 1, 189);
  for (int i = 0; i < nCount; i++) GameFont[0].DrawText(&BackBuffer, x + 16, y + 16 * i, lpNames[i]);
}

}  // namespace

void StageScene::DrawMap() {
  // The camera may be negative or run past the far edge, so the visible range is cut to the map.
  // On a map 20 cells wide, a camera column of -9 leaves columns 0 to 10.
  const int nFirstCol = std::max(m_nCameraX, 0);
  const int nFirstRow = std::max(m_nCameraY, 0);
  const int nLastCol = std::min(m_nCameraX + VIEW_COLS, CurrentStage.m_nWidth);
  const int nLastRow = std::min(m_nCameraY + VIEW_ROWS, CurrentStage.m_nHeight);
  // The opaque chips cover the map's part of the view; only the space beside it is filled.
  if (nFirstCol >= nLastCol || nFirstRow >= nLastRow) {
    DDClearSurface(&BackBuffer, 16);
  } else {
    const int x0 = (nFirstCol - m_nCameraX) * CELL_SIZE;
    const int x1 = (nLastCol - m_nCameraX) * CELL_SIZE;
    const int y0 = (nFirstRow - m_nCameraY) * CELL_SIZE;
    const int y1 = (nLastRow - m_nCameraY) * CELL_SIZE;
    const int w = VIEW_COLS * CELL_SIZE;
    const int h = VIEW_ROWS * CELL_SIZE;
    // The top and bottom strips take the full width and the side strips only the rows between
    // them, so no pixel is filled twice. With the camera at (-9, -7) on a 20 x 15 map, y0 is 224
    // and x0 is 288, and only the top and left strips are drawn.
    if (y0 > 0) DDFillRect(&BackBuffer, 0, 0, w, y0, 16);
    if (y1 < h) DDFillRect(&BackBuffer, 0, y1, w, h - y1, 16);
    if (x0 > 0) DDFillRect(&BackBuffer, 0, y0, x0, y1 - y0, 16);
    if (x1 < w) DDFillRect(&BackBuffer, x1, y0, w - x1, y1 - y0, 16);
  }
  DDBeginSpriteBatch(0);
  for (int y = nFirstRow; y < nLastRow; y++) {
    for (int x = nFirstCol; x < nLastCol; x++) {
      // The chip sheet holds 8 chips in a row: chip 19 lies in column 3 of row 2, at (96, 64).
      const int n = LandList.At(GetLandAt(x, y)).m_nChip;
      DDBlt(&BackBuffer, (x - m_nCameraX) * CELL_SIZE, (y - m_nCameraY) * CELL_SIZE, CELL_SIZE, CELL_SIZE,
            &GameSurface[SURFACE_MAPCHIP], (n % 8) * CELL_SIZE, (n / 8) * CELL_SIZE, 0);
    }
  }
  DDEndSpriteBatch();

  nSignCount++;
  if (nSignCount >= 60 * SceneMgr.m_dFrameScale) nSignCount = 0;
  // At a frame scale of 1, counts 0 to 30 show the first picture and 31 to 59 the second. The
  // count moves with each DrawMap call, so all signs blink together.
  const int nFrame = nSignCount <= 30 * SceneMgr.m_dFrameScale ? 0 : 1;
  DDBeginSpriteBatch(0);
  for (EventSet& event : CurrentStage.m_vEvent) {
    if (event.m_nX < nFirstCol || event.m_nX >= nLastCol || event.m_nY < nFirstRow || event.m_nY >= nLastRow) continue;
    // The sign comes from the page active right now, so it changes or vanishes as conditions do;
    // an event without an active page shows nothing.
    const EventPage* pPage = FirstActivePage(event);
    if (!pPage) continue;
    const int g = pPage->m_nIcon;
    // Icons run downwards, 15 to a column, and each takes two 32-pixel pictures side by side,
    // hence the step of 64. Icon 17 lies in the second column at y 64, with its pictures at x 64
    // and 96.
    DDBlt(&BackBuffer, (event.m_nX - m_nCameraX) * CELL_SIZE, (event.m_nY - m_nCameraY) * CELL_SIZE, CELL_SIZE,
          CELL_SIZE, &GameSurface[SURFACE_EVENT], nFrame * CELL_SIZE + (g / 15) * 64, (g % 15) * CELL_SIZE, 1);
  }
  DDEndSpriteBatch();
}

void StageScene::DrawUnits() {
  const int nFirstCol = std::max(m_nCameraX, 0);
  const int nFirstRow = std::max(m_nCameraY, 0);
  const int nLastCol = std::min(m_nCameraX + VIEW_COLS, CurrentStage.m_nWidth);
  const int nLastRow = std::min(m_nCameraY + VIEW_ROWS, CurrentStage.m_nHeight);
  DDBeginSpriteBatch(0);
  for (int y = nFirstRow; y < nLastRow; y++) {
    for (int x = nFirstCol; x < nLastCol; x++) {
      // Units are found through the cell table and not through their own coordinates, so a unit
      // missing from the table is not drawn even if its position is in view.
      CharaData* pUnit = m_vCellUnit.At(MapIndex(x, y));
      // Turns away empty cells as well as units that are fallen or belong to a hidden group.
      if (IsPresent(pUnit))
        pUnit->DrawMapChip(&BackBuffer, (x - m_nCameraX) * CELL_SIZE, (y - m_nCameraY) * CELL_SIZE, false);
    }
  }
  DDEndSpriteBatch();
}

void StageScene::DrawRange(const Vector<int32_t>& vGrid) {
  const int nFrame = OverlayFrame(nRangeCount);
  DDBeginSpriteBatch(0);
  for (int r = 0; r < VIEW_ROWS; r++) {
    for (int c = 0; c < VIEW_COLS; c++) {
      const int x = m_nCameraX + c;
      const int y = m_nCameraY + r;
      // The map test must come first: the view can reach past the edge, where there is no grid
      // entry to read.
      if (InMap(x, y) && vGrid.At(MapIndex(x, y)) != 0) DrawOverlay(c * CELL_SIZE, r * CELL_SIZE, nFrame);
    }
  }
  DDEndSpriteBatch();
}

void StageScene::DrawCells(const Vector<CellPos>& vCell) {
  const int nFrame = OverlayFrame(nGroupCount);
  DDBeginSpriteBatch(0);
  // The cells are map positions, so the camera is subtracted to get the place in the view.
  for (const CellPos& pos : vCell) DrawOverlay((pos.x - m_nCameraX) * CELL_SIZE, (pos.y - m_nCameraY) * CELL_SIZE, nFrame);
  DDEndSpriteBatch();
}

void StageScene::DrawMapCursor() {
  // While the map is in use, the current cursor record holds a map cell and not a menu row.
  const CursorPos& cur = *MenuCursor.m_pCur;
  DDBlt(&BackBuffer, (cur.nCol - m_nCameraX) * CELL_SIZE, (cur.nRow - m_nCameraY) * CELL_SIZE, CELL_SIZE, CELL_SIZE,
        &GameSurface[SURFACE_ACCESSORY], 0, 32, 1);
}

void StageScene::DrawPlaceMenu() {
  const char* lpNames[PLACE_MENU_COUNT];
  // Rows on screen count the enabled commands only, and m_nPlaceCmd turns each row back into the
  // index of its name.
  for (int i = 0; i < m_nPlaceCmdCount; i++) lpNames[i] = PlaceMenuNames[m_nPlaceCmd[i]];
  DrawMenuWindow(StageLayout[LAYOUT_PLACE_MENU].x, StageLayout[LAYOUT_PLACE_MENU].y, 144, lpNames, m_nPlaceCmdCount);
}

void StageScene::DrawUnitMenu() {
  const char* lpNames[UNIT_MENU_COUNT];
  // The command list is built per unit, so its length is limited to what the local name array can
  // hold.
  const int nCount = std::min(static_cast<int>(m_vUnitCmd.size()), UNIT_MENU_COUNT);
  for (int i = 0; i < nCount; i++) lpNames[i] = UnitMenuNames[m_vUnitCmd[i]];
  DrawMenuWindow(StageLayout[LAYOUT_UNIT_MENU].x, StageLayout[LAYOUT_UNIT_MENU].y, 80, lpNames, nCount);
}

void StageScene::DrawMapMenu() {
  const char* lpNames[MAP_MENU_COUNT];
  for (int i = 0; i < m_nMapCmdCount; i++) lpNames[i] = MapMenuNames[m_nMapCmd[i]];
  DrawMenuWindow(StageLayout[LAYOUT_MAP_MENU].x, StageLayout[LAYOUT_MAP_MENU].y, 144, lpNames, m_nMapCmdCount);
}

void StageScene::DrawConditions() {
  Font& font = GameFont[0];
  DDDrawWindow(&BackBuffer, 72, 72, 496, 336, &GameSurface[SURFACE_WINDOW], 1, 189);
  Font::DrawTextF(font, &BackBuffer, 72, 72, "げんざい　%dターンめ", m_nTurn);
  struct Section {
    const char* lpTitle;
    const Vector<PosSpec>& list;
    int y;
  };
  const Section sections[] = {{"＜しょうりじょうけん＞", CurrentStage.m_vVictory, 104},
                              {"＜はいぼくじょうけん＞", CurrentStage.m_vDefeat, 200},
                              {"＜そのた＞", CurrentStage.m_vOther, 296}};
  for (const Section& s : sections) {
    font.DrawText(&BackBuffer, 88, s.y, s.lpTitle);
    // Shows at most four rows per section. An empty text leaves its row blank, and the rows after
    // it keep their places.
    for (int i = 0; i < 4 && i < static_cast<int>(s.list.size()); i++)
      if (!s.list[i].m_strText.empty()) font.DrawText(&BackBuffer, 88, s.y + 16 + 16 * i, s.list[i].m_strText.c_str());
  }
  font.DrawText(&BackBuffer, 72, 392, "※Ｚキーでターゲットやもくてきちをひょうじ");
}

void StageScene::DrawTerrainWindow(Pad& pad) {
  // The key is read during drawing, so it works on the screens that draw this window, and a press
  // takes effect in the same frame. The setting is kept in Progress and so outlasts the stage.
  if (pad.m_wButton & 8) {
    PlaySe(SE_DECIDE);
    Progress.m_nShowLand = !Progress.m_nShowLand;
  }
  if (!Progress.m_nShowLand) return;
  DrawLandMove(LandList.At(GetLandAtCursor(MenuCursor)), &BackBuffer, StageLayout[LAYOUT_TERRAIN].x,
               StageLayout[LAYOUT_TERRAIN].y, true);
}

void StageScene::DrawUnitStatus(CharaData* pUnit) {
  if (pUnit) pUnit->DrawStatus(&BackBuffer, StageLayout[LAYOUT_STATUS].x, StageLayout[LAYOUT_STATUS].y, false);
}

void StageScene::DrawPlaceScreen() {
  DrawMap();
  // The start cells go under the units, and the cursor over both. Load leaves the group null when
  // the stage names none that exists.
  if (CurrentStage.m_pPlaceGroup) DrawCells(CurrentStage.m_pPlaceGroup->m_vCell);
  DrawUnits();
  DrawMapCursor();
  if (IsPresent(m_pSelect)) DrawUnitStatus(m_pSelect);
  DrawTerrainWindow(PadList.At(0));
}
