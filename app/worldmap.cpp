/*
 * Moves a walker over the world map in four phases: fade-in, walking, stage dialog and fade-out.
 * While walking, a step is tried, the point under the new cell is looked up, and the step is kept
 * or taken back. The entry found there decides whether the dialog opens, and the dialog reads that
 * same entry, so the lookup has to follow the cursor. The map is painted into a surface of its own
 * and copied to the back buffer when drawing. Progress carries the cell, the facing and the chosen
 * entry to the scenes that follow.
 */
#include "app/worldmap.h"

#include <algorithm>

#include "app/outerscene.h"
#include "data/friend.h"
#include "data/progress.h"
#include "data/stagedata.h"
#include "data/worldmapdata.h"
#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/textutil.h"
#include "scene/partygrid.h"

int32_t WorldMapLastCameraX = -1;
int32_t WorldMapLastCameraY = -1;
int32_t WorldMapAnimeCount = 0;

namespace {

// The order has to match m_pfnPhase in the header, where these values are the indexes.
enum { PHASE_ENTER, PHASE_WALK, PHASE_DIALOG, PHASE_LEAVE };

// Load and the destructor pass the length 6 by hand, so a surface added here must be counted in
// both places.
const int kWorldMapSurfaces[] = {SURFACE_WORLDBACK, SURFACE_WORLDMAPCHIP, SURFACE_WORLDEVENT, SURFACE_ACCESSORY,
                                 SURFACE_WINDOW, SURFACE_WORLDMAP};

constexpr int kCell = 32;
// 20 columns of 32 pixels fill the width of 640, and 15 rows fill the height of 480.
constexpr int kScreenColumns = 20;
constexpr int kScreenRows = 15;
// The walker stands still in the middle of the screen; the camera keeps its cell there.
constexpr int kWalkerX = 288;
constexpr int kWalkerY = 224;
// The walker's cell on the screen, 288 / 32 = 9 and 224 / 32 = 7; it must change together with the
// pixel position.
constexpr int kWalkerColumn = 9;
constexpr int kWalkerRow = 7;
constexpr int kDialogX = 80;
constexpr int kDialogY = 272;

// ChipAt clamps its cell, so the painting loop asks here first; otherwise the border chips would
// be repeated outside the map.
bool InMap(int x, int y) { return x >= 0 && y >= 0 && x < WorldMap.m_nWidth && y < WorldMap.m_nHeight; }

// The chip kind of a cell of the map, or none when the grid names no kind the map has.
const WorldMapEntry* ChipAt(int x, int y) {
  x = std::clamp(x, 0, std::max(WorldMap.m_nWidth - 1, 0));
  y = std::clamp(y, 0, std::max(WorldMap.m_nHeight - 1, 0));
  // Rows are a power of two apart: with a shift of 5, cell (3, 2) is 3 + 64 = 67. The size test
  // below also covers an empty map, whose cell is clamped to (0, 0).
  const size_t nCell = size_t(x) + (size_t(y) << WorldMap.m_nRowShift);
  if (nCell >= WorldMap.m_vCell.size()) return nullptr;
  const int nKind = WorldMap.m_vCell[nCell];
  if (nKind < 0 || static_cast<size_t>(nKind) >= WorldMap.m_vChip.size()) return nullptr;
  return &WorldMap.m_vChip[nKind];
}

bool StageCleared(int nStage) { return Progress.m_vCleared.At(nStage) != 0; }

}  // namespace

WorldMapScene::~WorldMapScene() { ReleaseSceneSurfaces(kWorldMapSurfaces, 6); }

void WorldMapScene::Load() {
  StartSceneMusic(MUSIC_WORLDMAP, Progress.m_strBgm[BGM_WORLDMAP].c_str());
  // The picture's name differs from map to map, so it has to be in the load table before the
  // surfaces are loaded.
  SurfaceLoadInfo& back = SurfaceLoadTable[SURFACE_WORLDBACK];
  FormatBounded(back.szFile, sizeof back.szFile, "%s", WorldMap.m_strBackPicture.c_str());
  LoadSceneSurfaces(kWorldMapSurfaces, 6);
  for (FriendData& chara : PartyPool) chara.ResetForMap();
  CursorPos& cur = *MenuCursor.Clear();
  // A cursor kept from another map, or a start cell outside this one, is brought onto it.
  cur.nCol = std::clamp(Progress.m_nMapX, 0, std::max(WorldMap.m_nWidth - 1, 0));
  cur.nRow = std::clamp(Progress.m_nMapY, 0, std::max(WorldMap.m_nHeight - 1, 0));
  cur.nX = kWalkerX;
  cur.nY = kWalkerY;
  SetCamera();
  m_nFacing = Progress.m_nFacing;
  // After a retreat the saved cell is left alone, because Enter may put the walker back on it.
  if (Progress.m_nRetreated == 0) {
    Progress.m_nSavedX = cur.nCol;
    Progress.m_nSavedY = cur.nRow;
  }
  LookUpPoint();
  // MoveCursor and BackToMap can restore this cursor before any step has been made, so it starts
  // as the current cell.
  m_SavedCursor = cur;
  RenderMapPicture();
  m_nStep = 0;
}

// The camera is the map cell in the screen's top left corner and may be negative: a cursor in
// column 3 gives 3 - 9 = -6, which leaves six empty columns on the left.
void WorldMapScene::SetCamera() {
  m_nCameraX = MenuCursor.m_pCur->nCol - kWalkerColumn;
  m_nCameraY = MenuCursor.m_pCur->nRow - kWalkerRow;
}

void WorldMapScene::LookUpPoint() {
  m_pPoint = WorldMap.FindPointAtCursor(MenuCursor);
  m_pEntry = m_pPoint ? DecidingEntry(*m_pPoint, Progress.m_vCleared, Progress.m_vVariable) : nullptr;
}

bool WorldMapScene::EntryCleared() const { return m_pEntry && StageCleared(m_pEntry->m_nStage); }

// True for a stage point that is not cleared and may not be passed freely; with no entry it is
// false.
bool WorldMapScene::EntryOpensByItself() const {
  return m_pEntry && m_pEntry->m_nKind == POINT_STAGE && m_pEntry->m_nPassFreely == 0 && !EntryCleared();
}

void WorldMapScene::Enter() {
  Draw();
  if (!SceneFadeInStep()) return;
  if (m_pEntry && m_pEntry->m_nKind == POINT_STAGE && Progress.m_nRetreated) {
    Progress.m_nRetreated = 0;
    // Left on an uncleared stage point, the walker could open its dialog again at once, so it
    // returns to the saved cell. The point is not looked up here because Walk does that before
    // using it.
    if (!EntryCleared()) {
      MenuCursor.m_pCur->nCol = Progress.m_nSavedX;
      MenuCursor.m_pCur->nRow = Progress.m_nSavedY;
      SetCamera();
      RenderMapPicture();
    }
  }
  m_nPhase = PHASE_WALK;
}

void WorldMapScene::Leave() {
  Draw();
  if (!SceneFadeOutStep()) return;
  MenuCursor.Clear();
  FinishSceneLeave(SCENE_WORLDMAP);
}

void WorldMapScene::MoveCursor() {
  CursorPos& cur = *MenuCursor.m_pCur;
  const uint16_t wDir = *PadDir();
  // The cell is saved before the step, both for taking back a blocked step and, in Progress, for a
  // later retreat. Without a direction the older cell stays saved.
  if (wDir & (PAD_LEFT | PAD_RIGHT | PAD_UP | PAD_DOWN)) {
    Progress.m_nSavedX = cur.nCol;
    Progress.m_nSavedY = cur.nRow;
    m_SavedCursor = cur;
  }
  // One direction is taken per call and left and right come first, so left and up together move
  // left.
  if (wDir & PAD_LEFT) {
    --cur.nCol;
    m_nFacing = FACING_LEFT;
  } else if (wDir & PAD_RIGHT) {
    ++cur.nCol;
    m_nFacing = FACING_RIGHT;
  } else if (wDir & PAD_UP) {
    --cur.nRow;
    m_nFacing = FACING_UP;
  } else if (wDir & PAD_DOWN) {
    ++cur.nRow;
    m_nFacing = FACING_DOWN;
  }
  cur.nCol = std::clamp(cur.nCol, 0, std::max(WorldMap.m_nWidth - 1, 0));
  cur.nRow = std::clamp(cur.nRow, 0, std::max(WorldMap.m_nHeight - 1, 0));
  LookUpPoint();
  const WorldMapEntry* pChip = ChipAt(cur.nCol, cur.nRow);
  // A point's entry outranks the chip: unless it is a wall, the cell can be entered even when its
  // chip is impassable.
  const bool bBlocked =
      m_pEntry ? m_pEntry->m_nKind == POINT_WALL : (pChip && pChip->m_nImpassable != 0);
  if (bBlocked) {
    // The step is taken back but m_nFacing keeps the new direction, so the walker turns towards
    // the obstacle.
    cur = m_SavedCursor;
  } else {
    SetCamera();
    Progress.m_nFacing = m_nFacing;
    if (m_nCameraX != WorldMapLastCameraX || m_nCameraY != WorldMapLastCameraY) RenderMapPicture();
    WorldMapLastCameraX = m_nCameraX;
    WorldMapLastCameraY = m_nCameraY;
  }
  cur.nX = kWalkerX;
  cur.nY = kWalkerY;
}

void WorldMapScene::Walk() {
  MoveCursor();
  DSPlayOnCursor(PadDir(), 3, SE_CURSOR);
  // A blocked step leaves the point of the refused cell in m_pEntry, so it is looked up again for
  // the cell where the walker really stands.
  LookUpPoint();
  const CursorPos& cur = *MenuCursor.m_pCur;
  if (m_bAutoOpenHeld && (cur.nCol != m_nHeldX || cur.nRow != m_nHeldY)) m_bAutoOpenHeld = false;
  if (m_pEntry && m_pEntry->m_nKind == POINT_STAGE) {
    if (EntryOpensByItself() && !m_bAutoOpenHeld) {
      OpenDialog();
      return;
    }
    // Confirming opens any stage point, including one that is passed freely, except a cleared
    // stage that is not replayable.
    if (PadConfirm() && !(m_pEntry->m_nReplayable == 0 && EntryCleared())) {
      OpenDialog();
      return;
    }
  }
  if (PadCancel()) {
    PlaySe(SE_CANCEL);
    Progress.m_nMapX = cur.nCol;
    Progress.m_nMapY = cur.nRow;
    m_nStep = 0;
    SceneMgr.m_nNextScene = SCENE_CAMP;
    m_nPhase = PHASE_LEAVE;
    return;
  }
  Draw();
}

// Keeps the map cell in Progress, then pushes a second cursor for the two answers so that their
// rows do not move the walker.
void WorldMapScene::OpenDialog() {
  Progress.m_nMapX = MenuCursor.m_pCur->nCol;
  Progress.m_nMapY = MenuCursor.m_pCur->nRow;
  MenuCursor.Push(0);
  m_nStep = 0;
  m_nPhase = PHASE_DIALOG;
}

void WorldMapScene::BackToMap() {
  // A point that opens by itself would do so again on the next walking frame, so the walker goes
  // back to the cell saved before its last step.
  if (EntryOpensByItself()) {
    *MenuCursor.m_pCur = m_SavedCursor;
    // When the map was loaded with the walker already on the point, the saved cell is the point
    // itself, and going back does not leave it. The hold then keeps the dialog shut.
    if (m_pPoint && m_SavedCursor.nCol == m_pPoint->m_nX && m_SavedCursor.nRow == m_pPoint->m_nY) {
      m_bAutoOpenHeld = true;
      m_nHeldX = m_SavedCursor.nCol;
      m_nHeldY = m_SavedCursor.nRow;
    }
  } else {
    MenuCursor.Pop(1);
  }
  m_nStep = 0;
  m_nPhase = PHASE_WALK;
}

// Step 0 loads the stage, step 1 asks whether to play it, and step 2 reports that the party has no
// leader.
void WorldMapScene::StageDialog() {
  if (m_nStep == 0) {
    PlaySe(SE_DECIDE);
    const char* lpFile = m_pEntry ? m_pEntry->m_strStageFile.c_str() : "";
    m_bStageLoaded = CurrentStage.LoadNewestNumbered(lpFile, "stg", true) ? 1 : 0;
    if (!m_bStageLoaded) ErrBoxF("ステージファイル %s が読み込めません！", lpFile);
    // The cursor starts on the second answer, which declines, so confirming at once does not enter
    // the stage.
    MenuCursor.m_pCur->nRow = 1;
    m_nStep = 1;
  }
  if (m_nStep == 1) {
    // One column of two answers, 16 pixels apart; they begin 16 pixels below the box's top because
    // the stage name takes the first line.
    MenuCursor.MoveGrid(PadDir(), kDialogX, kDialogY + 16, 0, 16, 1, 2);
    DSPlayOnCursor(PadDir(), 2, SE_CURSOR);
    if (PadConfirm()) {
      PlaySe(SE_DECIDE);
      // A stage that failed to load leads back to the map whichever answer is chosen.
      if (MenuCursor.m_pCur->nRow != 0 || !m_bStageLoaded) {
        BackToMap();
        return;
      }
      if (FindLeader() < 0) {
        PlaySe(SE_ERROR);
        m_nStep = 2;
        return;
      }
      Progress.m_nFacing = m_nFacing;
      // A pointer is handed over, not a copy, so the entry has to outlive this scene.
      Progress.m_pChosenEntry = const_cast<WorldPointEntry*>(m_pEntry);
      Progress.m_nStage = m_pEntry->m_nStage;
      m_nStep = 0;
      SceneMgr.m_nNextScene = SCENE_STAGE;
      m_nPhase = PHASE_LEAVE;
      return;
    }
    if (PadCancel()) {
      PlaySe(SE_CANCEL);
      BackToMap();
      return;
    }
    Draw();
    Font::DrawTextBoxF(GameFont[0], &BackBuffer, kDialogX, kDialogY, 480, 48, "%s\n このステージにいどむ\n やっぱりやめる\n",
                       CurrentStage.m_strName.c_str());
    DrawPointer(MenuCursor.m_pCur->nX, MenuCursor.m_pCur->nY);
    return;
  }
  if (PadConfirm()) {
    PlaySe(SE_DECIDE);
    BackToMap();
    return;
  }
  Draw();
  GameFont[0].DrawTextBox(&BackBuffer, 10000, 10000, 0, 0, "リーダーがいません！", 0);
}

void WorldMapScene::RenderMapPicture() {
  SURFACEDATA* lpMap = &GameSurface[SURFACE_WORLDMAP];
  DDFillRect(lpMap, 0, 0, 640, 480, WorldMap.m_nBackColor);
  if (WorldMap.m_nBackPicture) {
    int sx = m_nCameraX * kCell, sy = m_nCameraY * kCell, dx = 0, dy = 0;
    // With the camera at column -6, sx is -192: the picture is then read from its left edge and
    // drawn 192 pixels to the right, in line with the chips.
    if (m_nCameraX < 0) {
      dx = -sx;
      sx = 0;
    }
    if (m_nCameraY < 0) {
      dy = -sy;
      sy = 0;
    }
    DDBlt(lpMap, dx, dy, 640, 480, &GameSurface[SURFACE_WORLDBACK], sx, sy, DDBLT_OPAQUE);
  }
  DDBeginSpriteBatch(0);
  for (int nRow = 0; nRow < kScreenRows; ++nRow) {
    for (int nColumn = 0; nColumn < kScreenColumns; ++nColumn) {
      const int x = m_nCameraX + nColumn, y = m_nCameraY + nRow;
      if (!InMap(x, y)) continue;
      const WorldMapEntry* pChip = ChipAt(x, y);
      if (!pChip) continue;
      // The chip sheet has five chips to a row: chip 7 is column 2, row 1, at pixel (64, 32).
      const int n = pChip->m_nChip;
      DDBlt(lpMap, nColumn * kCell, nRow * kCell, kCell, kCell, &GameSurface[SURFACE_WORLDMAPCHIP], n % 5 * kCell,
            n / 5 * kCell, DDBLT_COLORKEY);
    }
  }
  DDEndSpriteBatch();
  DDBeginSpriteBatch(0);
  // Points are drawn after the chips so that their icons lie on top. The icon number picks the
  // sheet's row and a cleared stage the second column.
  for (const WorldPoint& point : WorldMap.m_vPoint) {
    const WorldPointEntry* pEntry = DecidingEntry(point, Progress.m_vCleared, Progress.m_vVariable);
    if (!pEntry) continue;
    const int nColumn = StageCleared(pEntry->m_nStage) ? 1 : 0;
    DDBlt(lpMap, (point.m_nX - m_nCameraX) * kCell, (point.m_nY - m_nCameraY) * kCell, kCell, kCell,
          &GameSurface[SURFACE_WORLDEVENT], nColumn * kCell, pEntry->m_nIcon * kCell, DDBLT_COLORKEY);
  }
  DDEndSpriteBatch();
}

void WorldMapScene::Draw() {
  SURFACEDATA* lpMap = &GameSurface[SURFACE_WORLDMAP];
  // A lost surface has no picture left to copy, so it is painted again first.
  if (lpMap->bContentLost) {
    lpMap->bContentLost = 0;
    RenderMapPicture();
  }
  DDBlt(&BackBuffer, 0, 0, 640, 480, lpMap, 0, 0, DDBLT_OPAQUE);
  // Rows follow the FACING_ order: down, up, left, right.
  static const int kFacingCell[4][2] = {{0, 128}, {64, 128}, {0, 160}, {64, 160}};
  const int nFacing = std::clamp(m_nFacing, 0, 3);
  // The second walking picture lies one cell to the right. The counter runs from 0 to 79, and
  // values above 40 show that picture.
  const int sx = kFacingCell[nFacing][0] + (WorldMapAnimeCount > 40 ? kCell : 0);
  if (++WorldMapAnimeCount >= 80) WorldMapAnimeCount = 0;
  DDBlt(&BackBuffer, kWalkerX, kWalkerY, kCell, kCell, &GameSurface[SURFACE_ACCESSORY], sx, kFacingCell[nFacing][1],
        DDBLT_COLORKEY);
}
