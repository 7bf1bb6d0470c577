// The fills of the stage's grids. Each keeps, per cell, the most points left on any way in (a
// search by points, best first), which is what a recursive walk that re-enters a cell only with
// more points ends with, at a cost that no longer grows with the number of ways. Where the walks
// decide by the order in which they meet cells (the detour's meeting cell, the destination and the
// free cell), a depth-first visit in the walk's order (up, down, left, right) gives the same answer.
#include <algorithm>
#include <cstdlib>
#include <queue>
#include <utility>

#include "data/database.h"
#include "platform/log.h"
#include "stage/stage.h"

namespace {

constexpr int FULL_POINTS = 999999;
constexpr int NO_PATH = 1000000;

// Up, down, left, right.
const int StepX[4] = {0, 0, -1, 1};
const int StepY[4] = {-1, 1, 0, 0};

// The searches read a cell's cost and wall flag for every step; they are taken once per search
// from the lands of the cells, inside the map only (a step never leaves it).
struct Terrain {
  std::vector<int32_t> vCost;
  std::vector<uint8_t> vWall;
  int nMaxCost = 1;

  Terrain() {
    const size_t n = CurrentStage.m_vCell.size();
    vCost.assign(n, 1);
    vWall.assign(n, 0);
    for (size_t i = 0; i < n; i++) {
      const LandData& land = LandList.At(CurrentStage.m_vCell[i]);
      vCost[i] = land.m_nMoveCost;
      vWall[i] = land.m_nImpassable != 0;
      nMaxCost = std::max(nMaxCost, vCost[i]);
    }
  }
};

// The index of a cell known to lie inside the map.
inline int CellIndex(int x, int y) { return x + (y << CurrentStage.m_nRowShift); }

int MovePointsOf(const CharaData* pUnit) { return ClassList.At(pUnit->m_nClass).m_nMove; }
bool UniformCost(const CharaData* pUnit) { return ClassList.At(pUnit->m_nClass).m_nMoveType != 0; }

struct Visit {
  int nPoints;
  int x;
  int y;
};

// The open visits by points, best first: the points only fall by the small step costs, so the
// visits wait in a ring of buckets, one per points value still to come.
class PointsQueue {
 public:
  PointsQueue(int nStart, int nMaxCost) : m_nTop(nStart), m_vBucket(std::max(nMaxCost, 0) + 1) {}
  void Push(const Visit& v) {
    m_vBucket[Slot(v.nPoints)].push_back(v);
    m_nCount++;
  }
  bool Pop(Visit& v) {
    if (m_nCount == 0) return false;
    while (m_vBucket[Slot(m_nTop)].empty()) m_nTop--;
    std::vector<Visit>& bucket = m_vBucket[Slot(m_nTop)];
    v = bucket.back();
    bucket.pop_back();
    m_nCount--;
    return true;
  }

 private:
  size_t Slot(int nPoints) const {
    const long long n = static_cast<long long>(m_vBucket.size());
    return static_cast<size_t>(((nPoints % n) + n) % n);
  }
  int m_nTop;
  size_t m_nCount = 0;
  std::vector<std::vector<Visit>> m_vBucket;
};

// Fills the grid from (x, y) with p points: a cell takes the most points left on arriving + 1.
// Blocked(i) stops the fill at a cell; Steps(i, n) whether a step from cell i into the neighbour n
// is tried and Cost(i, n) what it costs; Ends(x, y) a cell that is taken but not left. Stops early once
// a taken end cell leaves no way to a better one (the points only fall from there).
template <class Blocked, class Steps, class Cost, class Ends>
int FillBestPoints(Vector<int32_t>& vGrid, int nMaxCost, int x0, int y0, int p0, Blocked blocked, Steps steps,
                   Cost cost, Ends ends) {
  const int w = CurrentStage.m_nWidth;
  const int h = CurrentStage.m_nHeight;
  int32_t* pGrid = vGrid.data();
  PointsQueue open(p0, nMaxCost);
  int nBestEnd = -1;
  if (p0 >= 0) open.Push({p0, x0, y0});
  Visit v;
  while (open.Pop(v)) {
    if (v.nPoints <= nBestEnd) break;
    const int i = CellIndex(v.x, v.y);
    if (v.nPoints < pGrid[i] || blocked(i)) continue;
    pGrid[i] = v.nPoints + 1;
    if (ends(v.x, v.y)) {
      nBestEnd = v.nPoints;
      continue;
    }
    for (int d = 0; d < 4; d++) {
      const int nx = v.x + StepX[d];
      const int ny = v.y + StepY[d];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      const int n = CellIndex(nx, ny);
      if (!steps(i, n)) continue;
      const int p = v.nPoints - cost(i, n);
      if (p >= 0 && p >= pGrid[n]) open.Push({p, nx, ny});
    }
  }
  return nBestEnd;
}

void ClearGrid(Vector<int32_t>& vGrid) { vGrid.assign(vGrid.size(), 0); }

// One cell of a depth-first visit and the next of its four neighbours to try.
struct WalkFrame {
  int x;
  int y;
  int nDir;
};

// A depth-first visit from (x0, y0) in the walk's order, each cell visited once. Enter(x, y, from)
// decides whether the visit goes into a cell (and does its work there); Leaves(x, y) whether the
// visit goes on from it.
template <class Enter, class Leaves>
void WalkInOrder(int x0, int y0, Enter enter, Leaves leaves, Vector<int32_t>& vSeen) {
  if (!enter(x0, y0, nullptr)) return;
  vSeen.At(MapIndex(x0, y0)) = 1;
  std::vector<WalkFrame> stack;
  if (leaves(x0, y0)) stack.push_back({x0, y0, 0});
  while (!stack.empty()) {
    WalkFrame& top = stack.back();
    if (top.nDir == 4) {
      stack.pop_back();
      continue;
    }
    const int d = top.nDir++;
    const int nx = top.x + StepX[d];
    const int ny = top.y + StepY[d];
    if (nx < 0 || ny < 0 || nx >= CurrentStage.m_nWidth || ny >= CurrentStage.m_nHeight) continue;
    int32_t& seen = vSeen.At(MapIndex(nx, ny));
    if (seen) continue;
    const WalkFrame from = top;
    if (!enter(nx, ny, &from)) continue;
    seen = 1;
    if (leaves(nx, ny)) stack.push_back({nx, ny, 0});
  }
}

}  // namespace

bool StageScene::InMap(int x, int y) const {
  return x >= 0 && y >= 0 && x < CurrentStage.m_nWidth && y < CurrentStage.m_nHeight;
}

void StageScene::CalcMoveRange(CharaData* pUnit, int x, int y) {
  if (!pUnit || !InMap(x, y)) return;
  ClearGrid(m_vMoveGrid);
  const Terrain terrain;
  const bool bUniform = UniformCost(pUnit);
  const int nSide = pUnit->m_nSide;
  FillBestPoints(
      m_vMoveGrid, bUniform ? 1 : terrain.nMaxCost, x, y, MovePointsOf(pUnit),
      [&](int i) {
        if (terrain.vWall[i]) return true;
        const CharaData* pOther = m_vCellUnit[i];
        return IsPresent(pOther) && pOther->m_nSide != nSide;
      },
      [](int, int) { return true; }, [&](int, int n) { return bUniform ? 1 : terrain.vCost[n]; },
      [](int, int) { return false; });
}

void StageScene::CalcAttackRange(CharaData*, int x, int y, int bKeepCenter) {
  if (!InMap(x, y)) return;
  ClearGrid(m_vAttackGrid);
  for (int d = 0; d < 4; d++)
    if (InMap(x + StepX[d], y + StepY[d])) m_vAttackGrid.At(MapIndex(x + StepX[d], y + StepY[d])) = 1;
  m_vAttackGrid.At(MapIndex(x, y)) = bKeepCenter ? 2 : 0;
}

void StageScene::CalcReachRange(CharaData* pUnit, int x, int y) {
  if (!pUnit || !InMap(x, y)) return;
  ClearGrid(m_vReachGrid);
  // The walk counts steps, not land costs: the cells of the range within the move points' steps.
  Vector<int32_t> vSteps(m_vReachGrid.size(), -1);
  std::queue<std::pair<int, int>> open;
  if (m_vMoveGrid.At(MapIndex(x, y)) < 1) return;
  vSteps.At(MapIndex(x, y)) = 0;
  open.push({x, y});
  const int nMove = MovePointsOf(pUnit);
  while (!open.empty()) {
    const auto [cx, cy] = open.front();
    open.pop();
    const int nSteps = vSteps.At(MapIndex(cx, cy));
    const CharaData* pOn = UnitAtCell(cx, cy);
    const bool bStandable = !IsPresent(pOn) || pOn == pUnit;
    for (int d = 0; d < 4; d++) {
      const int nx = cx + StepX[d];
      const int ny = cy + StepY[d];
      if (!InMap(nx, ny)) continue;
      if (bStandable) m_vReachGrid.At(MapIndex(nx, ny)) = 1;
      int32_t& steps = vSteps.At(MapIndex(nx, ny));
      if (steps >= 0 || nSteps + 1 > nMove || m_vMoveGrid.At(MapIndex(nx, ny)) < 1) continue;
      steps = nSteps + 1;
      open.push({nx, ny});
    }
  }
}

void StageScene::CalcPathGrid(CharaData* pMover, int, int, int nGoalX, int nGoalY) {
  if (!pMover || !InMap(nGoalX, nGoalY)) return;
  ClearGrid(m_vPathGrid);
  const Terrain terrain;
  const bool bUniform = UniformCost(pMover);
  const bool bCapped = !bUniform && !GameSystem.m_nAiPathOption;
  const int nMove = MovePointsOf(pMover);
  FillBestPoints(
      m_vPathGrid, bUniform ? 1 : terrain.nMaxCost, nGoalX, nGoalY, FULL_POINTS,
      [&](int i) { return terrain.vWall[i] != 0; },
      [&](int, int n) { return !bCapped || terrain.vCost[n] <= nMove; },
      [&](int, int n) { return bUniform ? 1 : terrain.vCost[n]; }, [](int, int) { return false; });
  for (int32_t& v : m_vPathGrid) v = NO_PATH - v;
}

int StageScene::PathDistance(CharaData* pMover, int nMoverX, int nMoverY, int nGoalX, int nGoalY, int* pNextX,
                             int* pNextY) {
  if (pNextX) *pNextX = -1;
  if (pNextY) *pNextY = -1;
  if (!pMover || !InMap(nMoverX, nMoverY)) return 0;
  if (!InMap(nGoalX, nGoalY)) return -1;
  const Terrain terrain;
  const bool bUniform = UniformCost(pMover);
  const int nMove = MovePointsOf(pMover);
  const int nMaxCost = bUniform ? 1 : terrain.nMaxCost;
  const int nMoverCell = CellIndex(nMoverX, nMoverY);
  auto impassable = [&](int i) { return terrain.vWall[i] != 0; };
  auto cost = [&](int, int n) { return bUniform ? 1 : terrain.vCost[n]; };
  auto search = [&](int nFromX, int nFromY, bool bCapped) {
    ClearGrid(m_vPathGrid);
    const int nBest = FillBestPoints(
        m_vPathGrid, nMaxCost, nFromX, nFromY, FULL_POINTS, impassable,
        [&](int, int n) { return !bCapped || terrain.vCost[n] <= nMove || n == nMoverCell; }, cost,
        [&](int cx, int cy) { return cx == nMoverX && cy == nMoverY; });
    return nBest < 0 ? -1 : NO_PATH - nBest;
  };
  if (bUniform || GameSystem.m_nAiPathOption) return search(nGoalX, nGoalY, false);
  const int nDistance = search(nGoalX, nGoalY, true);
  if (nDistance >= 0) return nDistance;

  // The goal lies beyond land this mover cannot cross: head for the cell of its own area that
  // comes nearest to the goal.
  ClearGrid(m_vPathArea);
  FillBestPoints(
      m_vPathArea, nMaxCost, nMoverX, nMoverY, FULL_POINTS, impassable,
      [&](int, int n) { return terrain.vCost[n] <= nMove; }, cost, [](int, int) { return false; });
  ClearGrid(m_vPathSeen);
  int nBestNear = 0x7fffffff;
  int nBestCost = 0x7fffffff;
  int nNextX = -1;
  int nNextY = -1;
  WalkInOrder(
      nGoalX, nGoalY,
      [&](int cx, int cy, const WalkFrame*) {
        const int nArea = m_vPathArea[CellIndex(cx, cy)];
        if (nArea > 0) {
          const int nNear = std::abs(cx - nGoalX) + std::abs(cy - nGoalY);
          const int nCost = NO_PATH - nArea;
          if (nNear < nBestNear || (nNear == nBestNear && nCost < nBestCost)) {
            nBestNear = nNear;
            nBestCost = nCost;
            nNextX = cx;
            nNextY = cy;
          }
        }
        return true;
      },
      [&](int cx, int cy) { return m_vPathArea[CellIndex(cx, cy)] == 0; }, m_vPathSeen);
  if (nNextX < 0) {
    DebugErrBox("ここには来ないはず…");
    return 99999;
  }
  if (pNextX) *pNextX = nNextX;
  if (pNextY) *pNextY = nNextY;
  const int nDetour = search(nNextX, nNextY, true);
  return nDetour < 0 ? 99999 : 100000 + nDetour;
}

void StageScene::PathDistancesFrom(CharaData* pMover, int nMoverX, int nMoverY, Vector<int32_t>& vDistance) {
  vDistance.assign(CurrentStage.m_vCell.size(), 0);
  if (!pMover || !InMap(nMoverX, nMoverY)) return;
  const Terrain terrain;
  const bool bUniform = UniformCost(pMover);
  const bool bCapped = !bUniform && !GameSystem.m_nAiPathOption;
  const int nMove = MovePointsOf(pMover);
  const int nMoverCell = CellIndex(nMoverX, nMoverY);
  // Walked backward, a step costs the cell it leaves, which the search from the goal paid on
  // entering it; the mover's own cell may always be left, as it may always be entered.
  FillBestPoints(
      vDistance, bUniform ? 1 : terrain.nMaxCost, nMoverX, nMoverY, FULL_POINTS,
      [&](int i) { return terrain.vWall[i] != 0; },
      [&](int i, int) { return !bCapped || terrain.vCost[i] <= nMove || i == nMoverCell; },
      [&](int i, int) { return bUniform ? 1 : terrain.vCost[i]; }, [](int, int) { return false; });
  for (int32_t& v : vDistance) v = v == 0 ? -1 : NO_PATH - (v - 1);
}

void StageScene::ChooseAiCell(CharaData* pMover, int nMoverX, int nMoverY, int nGoalX, int nGoalY) {
  if (!pMover || !InMap(nMoverX, nMoverY)) return;
  const Terrain terrain;
  const bool bUniform = UniformCost(pMover);
  const int nMove = MovePointsOf(pMover);
  int nBestScore = FULL_POINTS;
  int nBestTie = FULL_POINTS;
  // Each cell of the walk is met with the points its best way leaves, so one visit per cell
  // meets the candidates in the walk's order.
  Vector<int32_t> vSeen(m_vMoveGrid.size(), 0);
  auto occupied = [&](int cx, int cy) {
    const CharaData* pOn = UnitAtCell(cx, cy);
    return IsPresent(pOn) && pOn != pMover;
  };
  auto pointsAt = [&](int cx, int cy) { return m_vMoveGrid.At(MapIndex(cx, cy)) - 1; };
  WalkInOrder(
      nMoverX, nMoverY,
      [&](int cx, int cy, const WalkFrame* pFrom) {
        const int nGrid = m_vMoveGrid.At(MapIndex(cx, cy));
        if (nGrid <= 0) return false;
        if (pFrom) {
          const int nCost = bUniform ? 1 : terrain.vCost[CellIndex(cx, cy)];
          if (!bUniform && nCost > nMove) return false;
          if (cx == nGoalX && cy == nGoalY && occupied(pFrom->x, pFrom->y)) return false;
          if (pointsAt(pFrom->x, pFrom->y) - nCost + 1 < nGrid) return false;
        } else if (nMove + 1 < nGrid) {
          return false;
        }
        if (occupied(cx, cy)) return true;
        const int dx = std::abs(nGoalX - cx);
        const int dy = std::abs(nGoalY - cy);
        const int nScore = dx + dy <= 1 ? 1 : m_vPathGrid.At(MapIndex(cx, cy));
        const int nTie = std::abs(dx - dy);
        if (nScore < nBestScore || (nScore == nBestScore && nTie < nBestTie)) {
          nBestScore = nScore;
          nBestTie = nTie;
          pMover->m_nAiX = cx;
          pMover->m_nAiY = cy;
        }
        return true;
      },
      [](int, int) { return true; }, vSeen);
}

CharaData* StageScene::UnitAtCell(int x, int y) const {
  if (!InMap(x, y)) return nullptr;
  return m_vCellUnit.At(MapIndex(x, y));
}

CharaData* StageScene::UnitAtCursor() const { return UnitAtCell(MenuCursor.m_pCur->nCol, MenuCursor.m_pCur->nRow); }

void StageScene::PutUnit(CharaData* pUnit, int x, int y) {
  if (!pUnit || !InMap(x, y)) return;
  pUnit->m_nX = x;
  pUnit->m_nY = y;
  pUnit->MoveHeldEvent();
  m_vCellUnit.At(MapIndex(x, y)) = pUnit;
}

int StageScene::MoveUnit(CharaData* pUnit, int x, int y, const Vector<int32_t>* pGrid) {
  if (!pUnit || !InMap(x, y)) return 0;
  if (pGrid && pGrid->At(MapIndex(x, y)) < 1) return 0;
  const CharaData* pOn = m_vCellUnit.At(MapIndex(x, y));
  if (pOn && pOn != pUnit) return 0;
  if (InMap(pUnit->m_nX, pUnit->m_nY) && m_vCellUnit.At(MapIndex(pUnit->m_nX, pUnit->m_nY)) == pUnit)
    m_vCellUnit.At(MapIndex(pUnit->m_nX, pUnit->m_nY)) = nullptr;
  PutUnit(pUnit, x, y);
  return 1;
}

int StageScene::PlaceUnitNear(CharaData* pUnit, int x, int y) {
  if (!pUnit || !InMap(x, y)) return 0;
  const CharaData* pOn = m_vCellUnit.At(MapIndex(x, y));
  if (pOn == pUnit) return 1;
  if (!IsPresent(pOn)) {
    PutUnit(pUnit, x, y);
    return 1;
  }
  // Every cell lies at its step count from the start; the first free cell met at the least count,
  // along shortest ways in the search's order, is the one taken.
  ClearGrid(m_vFreeGrid);
  FillBestPoints(
      m_vFreeGrid, 1, x, y, FULL_POINTS, [](int) { return false; }, [](int, int) { return true; },
      [](int, int) { return 1; }, [](int, int) { return false; });
  int nBestPoints = -1;
  int nBestX = -1;
  int nBestY = -1;
  Vector<int32_t> vSeen(m_vFreeGrid.size(), 0);
  WalkInOrder(
      x, y,
      [&](int cx, int cy, const WalkFrame* pFrom) {
        const int nPoints = m_vFreeGrid.At(MapIndex(cx, cy));
        if (pFrom && nPoints != m_vFreeGrid.At(MapIndex(pFrom->x, pFrom->y)) - 1) return false;
        if (!IsPresent(m_vCellUnit.At(MapIndex(cx, cy))) && nPoints > nBestPoints) {
          nBestPoints = nPoints;
          nBestX = cx;
          nBestY = cy;
        }
        return true;
      },
      [](int, int) { return true; }, vSeen);
  if (nBestPoints < 0) return 0;
  PutUnit(pUnit, nBestX, nBestY);
  return 1;
}

void StageScene::RemoveUnitFromGrid(CharaData* pUnit) {
  if (!pUnit) return;
  for (CharaData*& pCell : m_vCellUnit)
    if (pCell == pUnit) pCell = nullptr;
}

void StageScene::CenterCamera() {
  m_nCameraX = MenuCursor.m_pCur->nCol - VIEW_CENTER_X;
  m_nCameraY = MenuCursor.m_pCur->nRow - VIEW_CENTER_Y;
  MenuCursor.m_pCur->nX = VIEW_CENTER_X * CELL_SIZE;
  MenuCursor.m_pCur->nY = VIEW_CENTER_Y * CELL_SIZE;
}

void StageScene::CursorToCenter() {
  MenuCursor.m_pCur->nCol = m_nCameraX + VIEW_CENTER_X;
  MenuCursor.m_pCur->nRow = m_nCameraY + VIEW_CENTER_Y;
  MenuCursor.m_pCur->nX = VIEW_CENTER_X * CELL_SIZE;
  MenuCursor.m_pCur->nY = VIEW_CENTER_Y * CELL_SIZE;
}

void StageScene::SetCursorCell(int x, int y) {
  MenuCursor.m_pCur->nCol = x;
  MenuCursor.m_pCur->nRow = y;
  CenterCamera();
}

void StageScene::MoveMapCursor() {
  const Pad& pad = PadList.At(0);
  const int nStep = (pad.m_wButton & 4) ? 3 : 1;
  CursorPos& cur = *MenuCursor.m_pCur;
  if (pad.m_wDir & PAD_LEFT)
    cur.nCol -= nStep;
  else if (pad.m_wDir & PAD_RIGHT)
    cur.nCol += nStep;
  if (pad.m_wDir & PAD_UP)
    cur.nRow -= nStep;
  else if (pad.m_wDir & PAD_DOWN)
    cur.nRow += nStep;
  cur.nCol = std::clamp(cur.nCol, 0, std::max(CurrentStage.m_nWidth - 1, 0));
  cur.nRow = std::clamp(cur.nRow, 0, std::max(CurrentStage.m_nHeight - 1, 0));
  DSPlayOnCursor(&pad.m_wDir, 3, SE_CURSOR);
  CenterCamera();
}
