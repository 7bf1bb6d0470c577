// The stage's ranges and searches: small maps as tables, and the searches checked against the
// plain recursive walks they replace, on many random maps, down to their tie order.
#include <algorithm>
#include <climits>

#include "platform/random.h"
#include "stage_world.h"

namespace {

class RangesTest : public StageWorld {};

using Grid = std::vector<std::string>;

struct MoveCase {
  const char* name;
  Grid map;
  int nClass;
  Grid expected;
};

TEST_F(RangesTest, MoveRangeTable) {
  const MoveCase cases[] = {
      {"open plain", {".......", ".......", "...A...", ".......", "......."}, CLASS_WALKER,
       {".12321.", "1234321", "2345432", "1234321", ".12321."}},
      // Forest costs 2, the wall stops, an enemy blocks, a party member is passed.
      {"costs and units", {"..*..", ".#A.b", "..B..", "....."}, CLASS_WALKER,
       {"12332", "1#54.", "23432", "12321"}},
      // One point a cell over forest and hill; the wall still stops.
      {"uniform cost", {"^^^^^", "**A**", "##^##"}, CLASS_FLYER, {"23432", "34543", "##4##"}},
      {"one cell", {"A"}, CLASS_SLOW, {"2"}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Map(c.map);
    FriendData& a = Member(0);
    a.m_nClass = c.nClass;
    scene->CalcMoveRange(&a, a.m_nX, a.m_nY);
    Grid got = Rows(scene->m_vMoveGrid);
    // Walls are shown as such so the tables read as maps.
    for (size_t y = 0; y < c.map.size(); y++)
      for (size_t x = 0; x < c.map[y].size(); x++)
        if (c.map[y][x] == '#' && got[y][x] == '.') got[y][x] = '#';
    EXPECT_EQ(got, c.expected);
  }
  // A unit standing on impassable land has no range at all.
  Map({"A."});
  CurrentStage.m_vCell[MapIndex(0, 0)] = LAND_WALL;
  scene->CalcMoveRange(&Member(0), 0, 0);
  EXPECT_EQ(Rows(scene->m_vMoveGrid), (Grid{".."}));
}

TEST_F(RangesTest, OutsideTheMapLeavesTheGridAlone) {
  Map({"A.", ".."});
  scene->m_vMoveGrid.assign(scene->m_vMoveGrid.size(), 7);
  scene->CalcMoveRange(&Member(0), 2, 0);
  scene->CalcAttackRange(&Member(0), -1, 0, 1);
  EXPECT_EQ(Rows(scene->m_vMoveGrid), (Grid{"77", "77"}));
  EXPECT_EQ(Rows(scene->m_vAttackGrid), (Grid{"..", ".."}));
  EXPECT_EQ(scene->PathDistance(&Member(0), 5, 5, 0, 0, nullptr, nullptr), 0);
}

TEST_F(RangesTest, AttackAndReachRanges) {
  Map({".....", "..A..", "....."});
  scene->CalcAttackRange(&Member(0), 2, 1, 1);
  EXPECT_EQ(Rows(scene->m_vAttackGrid), (Grid{"..1..", ".121.", "..1.."}));
  scene->CalcAttackRange(&Member(0), 0, 0, 0);
  EXPECT_EQ(Rows(scene->m_vAttackGrid), (Grid{".1...", "1....", "....."}));

  // Reach counts steps through the range, and a cell another unit holds is passed but is no
  // place to strike from.
  Map({"A.**.", "B.*.a", "....."});
  FriendData& a = Member(0);
  a.m_nClass = CLASS_SLOW;
  scene->CalcMoveRange(&a, 0, 0);
  scene->CalcReachRange(&a, 0, 0);
  EXPECT_EQ(Rows(scene->m_vMoveGrid), (Grid{"21...", "1....", "....."}));
  EXPECT_EQ(Rows(scene->m_vReachGrid), (Grid{"111..", "11...", "....."}));
}

TEST_F(RangesTest, PathGridVariantsAndTheDetour) {
  // The mountain (6) costs more than the walker's 4 points: a wall for its default search, plain
  // land for the option and for a class that walks one point a cell.
  Map({"a.M.A", "..M..", "##M##"});
  EnemyData& e = Enemy(0);
  scene->CalcPathGrid(&e, 0, 0, 4, 0);
  EXPECT_EQ(scene->m_vPathGrid[MapIndex(3, 0)], 1);
  EXPECT_EQ(scene->m_vPathGrid[MapIndex(1, 0)], 1000000);
  EXPECT_EQ(scene->m_vPathGrid[MapIndex(0, 2)], 1000000);
  GameSystem.m_nAiPathOption = 1;
  scene->CalcPathGrid(&e, 0, 0, 4, 0);
  EXPECT_EQ(scene->m_vPathGrid[MapIndex(0, 0)], 1 + 6 + 1 + 1);
  EXPECT_EQ(scene->PathDistance(&e, 0, 0, 4, 0, nullptr, nullptr), 1 + 1 + 6 + 1 + 1);
  GameSystem.m_nAiPathOption = 0;
  e.m_nClass = CLASS_FLYER;
  EXPECT_EQ(scene->PathDistance(&e, 0, 0, 4, 0, nullptr, nullptr), 5);

  // The default search cannot cross: the walker heads for the cell of its side nearest the goal.
  e.m_nClass = CLASS_WALKER;
  int nx = 0, ny = 0;
  EXPECT_EQ(scene->PathDistance(&e, 0, 0, 4, 0, &nx, &ny), 100000 + 2);
  EXPECT_EQ(nx, 1);
  EXPECT_EQ(ny, 0);
  EXPECT_EQ(Rows(scene->m_vPathSeen), (Grid{".1111", "11111", "11111"}));

  // Walled in: the meeting search crosses any land, so the mover's own cell is the nearest.
  Map({"a#.A", "##.."});
  EXPECT_EQ(scene->PathDistance(&Enemy(0), 0, 0, 3, 0, &nx, &ny), 100000 + 1);
  EXPECT_EQ(nx, 0);
  // A mover on impassable land has no area: no next step, and the search ends.
  Map({"a.A"});
  CurrentStage.m_vCell[MapIndex(0, 0)] = LAND_WALL;
  EXPECT_EQ(scene->PathDistance(&Enemy(0), 0, 0, 2, 0, &nx, &ny), 99999);
  EXPECT_EQ(nx, -1);
  EXPECT_EQ(ny, -1);
}

TEST_F(RangesTest, DestinationCellScoresAndTies) {
  // Two cells next to the target score 1 with equal ties; the walk, going down first, meets
  // (2, 2) before (3, 1). The target's own cell is held and never chosen.
  Map({"a....", ".....", "...A.", "....."});
  EnemyData& e = Enemy(0);
  scene->CalcMoveRange(&e, 0, 0);
  scene->CalcPathGrid(&e, 0, 0, 3, 2);
  scene->ChooseAiCell(&e, 0, 0, 3, 2);
  EXPECT_EQ(e.m_nAiX, 2);
  EXPECT_EQ(e.m_nAiY, 2);
  // The cell above is met before the cell to the left; both are beside the goal, and the own
  // cell two steps away scores its path cost.
  Map({"...", ".a.", "..."});
  EnemyData& f = Enemy(0);
  f.m_nClass = CLASS_SLOW;
  scene->CalcMoveRange(&f, 1, 1);
  scene->CalcPathGrid(&f, 1, 1, 0, 0);
  scene->ChooseAiCell(&f, 1, 1, 0, 0);
  EXPECT_EQ(f.m_nAiX, 1);
  EXPECT_EQ(f.m_nAiY, 0);
  // No candidate at all: the destination keeps its earlier value.
  Map({"a"});
  scene->m_vMoveGrid.assign(scene->m_vMoveGrid.size(), 0);
  Enemy(0).m_nAiX = 9;
  scene->ChooseAiCell(&Enemy(0), 0, 0, 0, 0);
  EXPECT_EQ(Enemy(0).m_nAiX, 9);
}

TEST_F(RangesTest, UnitMoves) {
  Map({"AB.", "a..", "..."});
  FriendData& a = Member(0);
  scene->CalcMoveRange(&a, 0, 0);
  EXPECT_EQ(scene->MoveUnit(&a, 1, 0, &scene->m_vMoveGrid), 0) << "an own-side unit is passed, not stood on";
  EXPECT_EQ(scene->MoveUnit(&a, 2, 2, &scene->m_vMoveGrid), 1);
  EXPECT_EQ(scene->UnitAtCell(0, 0), nullptr);
  EXPECT_EQ(scene->UnitAtCell(2, 2), &a);
  EXPECT_EQ(scene->MoveUnit(&a, 3, 0, nullptr), 0);

  // Near a held cell: the nearest free cell, the first met in the search's order (up first).
  EXPECT_EQ(scene->PlaceUnitNear(&Member(2), 1, 0), 1);
  EXPECT_EQ(scene->UnitAtCell(1, 1), &Member(2)) << "below comes before left and right";
  // A knocked-out unit's stale entry counts as free and is overwritten.
  Enemy(0).m_nKnockedOut = 1;
  EXPECT_EQ(scene->PlaceUnitNear(&Member(3), 0, 1), 1);
  EXPECT_EQ(scene->UnitAtCell(0, 1), &Member(3));
  // A full map has no free cell.
  Map({"AB"});
  EXPECT_EQ(scene->PlaceUnitNear(&Member(2), 0, 0), 0);

  scene->RemoveUnitFromGrid(&Member(1));
  EXPECT_EQ(scene->UnitAtCell(1, 0), nullptr);
  EXPECT_EQ(Member(1).m_nOnMap, 1) << "the flags stay";
}

TEST_F(RangesTest, CursorClampsAndCentres) {
  Map({"....", "....", "...."});
  scene->SetCursorCell(1, 1);
  EXPECT_EQ(scene->m_nCameraX, 1 - 9);
  EXPECT_EQ(scene->m_nCameraY, 1 - 7);
  PadList.At(0).m_wDir = PAD_RIGHT | PAD_DOWN;
  PadList.At(0).m_wButton = 4;
  scene->MoveMapCursor();
  EXPECT_EQ(MenuCursor.m_pCur->nCol, 3);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 2);
  PadList.At(0).m_wDir = PAD_LEFT | PAD_RIGHT | PAD_UP;
  PadList.At(0).m_wButton = 0;
  scene->MoveMapCursor();
  EXPECT_EQ(MenuCursor.m_pCur->nCol, 2) << "left is taken before right";
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 1);
  EXPECT_EQ(scene->m_nCameraX, 2 - 9);
  PadList.At(0) = Pad();
}

// The walks as written: plain recursion over the four neighbours, up, down, left, right.
class RecursiveWalks {
 public:
  explicit RecursiveWalks(StageScene& s) : scene(s), w(CurrentStage.m_nWidth), h(CurrentStage.m_nHeight) {}

  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  static const LandData& Land(int x, int y) { return LandList.At(GetLandAt(x, y)); }
  int Cost(const CharaData* u, int x, int y) const {
    return ClassList.At(u->m_nClass).m_nMoveType ? 1 : Land(x, y).m_nMoveCost;
  }
  int Move(const CharaData* u) const { return ClassList.At(u->m_nClass).m_nMove; }
  bool Occupied(int x, int y, const CharaData* self) const {
    const CharaData* p = scene.UnitAtCell(x, y);
    return scene.IsPresent(p) && p != self;
  }

  void MoveVisit(std::vector<int>& g, const CharaData* u, int x, int y, int p) {
    const int c = MapIndex(x, y);
    if (p < 0 || p < g[c] || Land(x, y).m_nImpassable) return;
    const CharaData* o = scene.UnitAtCell(x, y);
    if (scene.IsPresent(o) && o->m_nSide != u->m_nSide) return;
    g[c] = p + 1;
    for (int d = 0; d < 4; d++)
      if (In(x + dx[d], y + dy[d])) MoveVisit(g, u, x + dx[d], y + dy[d], p - Cost(u, x + dx[d], y + dy[d]));
  }

  void ReachWalk(std::vector<int>& r, const std::vector<int>& m, const CharaData* u, int x, int y, int p) {
    if (p < 0 || m[MapIndex(x, y)] < 1) return;
    if (!Occupied(x, y, u))
      for (int d = 0; d < 4; d++)
        if (In(x + dx[d], y + dy[d])) r[MapIndex(x + dx[d], y + dy[d])] = 1;
    for (int d = 0; d < 4; d++)
      if (In(x + dx[d], y + dy[d])) ReachWalk(r, m, u, x + dx[d], y + dy[d], p - 1);
  }

  // The path fill; capped: a neighbour dearer than the move points is never entered, except the
  // end cell; with an end cell the search stops there and prunes by the best found.
  void PathVisit(std::vector<int>& g, const CharaData* u, int x, int y, int p, bool capped, int ex, int ey,
                 bool uniform) {
    if (ex >= 0 && best >= p) return;
    const int c = MapIndex(x, y);
    if (p < 0 || p < g[c] || Land(x, y).m_nImpassable) return;
    g[c] = p + 1;
    if (x == ex && y == ey) {
      best = std::max(best, p);
      return;
    }
    for (int d = 0; d < 4; d++) {
      const int nx = x + dx[d], ny = y + dy[d];
      if (!In(nx, ny)) continue;
      if (capped && Land(nx, ny).m_nMoveCost > Move(u) && !(nx == ex && ny == ey)) continue;
      PathVisit(g, u, nx, ny, p - (uniform ? 1 : Land(nx, ny).m_nMoveCost), capped, ex, ey, uniform);
    }
  }

  int Search(const CharaData* u, int gx, int gy, int mx, int my, bool capped, bool uniform) {
    std::vector<int> g(CurrentStage.m_vCell.size(), 0);
    best = -1;
    PathVisit(g, u, gx, gy, 999999, capped, mx, my, uniform);
    return best < 0 ? -1 : 1000000 - best;
  }

  void SeenVisit(std::vector<int>& seen, const std::vector<int>& area, int x, int y, int gx, int gy) {
    if (!In(x, y) || seen[MapIndex(x, y)]) return;
    seen[MapIndex(x, y)] = 1;
    if (area[MapIndex(x, y)] > 0) {
      const int near = std::abs(x - gx) + std::abs(y - gy);
      const int cost = 1000000 - area[MapIndex(x, y)];
      if (near < bestNear || (near == bestNear && cost < bestCost)) {
        bestNear = near;
        bestCost = cost;
        nextX = x;
        nextY = y;
      }
      return;
    }
    for (int d = 0; d < 4; d++) SeenVisit(seen, area, x + dx[d], y + dy[d], gx, gy);
  }

  int PathDistance(const CharaData* u, int mx, int my, int gx, int gy, std::vector<int>& area,
                   std::vector<int>& seen) {
    nextX = nextY = -1;
    const bool uniform = ClassList.At(u->m_nClass).m_nMoveType != 0;
    if (uniform) return Search(u, gx, gy, mx, my, false, true);
    if (GameSystem.m_nAiPathOption) return Search(u, gx, gy, mx, my, false, false);
    const int d = Search(u, gx, gy, mx, my, true, false);
    if (d >= 0) return d;
    area.assign(CurrentStage.m_vCell.size(), 0);
    PathVisit(area, u, mx, my, 999999, true, -1, -1, false);
    seen.assign(CurrentStage.m_vCell.size(), 0);
    bestNear = bestCost = INT_MAX;
    SeenVisit(seen, area, gx, gy, gx, gy);
    if (nextX < 0) return 99999;
    const int d2 = Search(u, nextX, nextY, mx, my, true, false);
    return d2 < 0 ? 99999 : 100000 + d2;
  }

  void AiWalk(CharaData* u, int x, int y, int p, int gx, int gy) {
    const int v = scene.m_vMoveGrid[MapIndex(x, y)];
    if (v <= 0 || p + 1 < v) return;
    const bool occupied = Occupied(x, y, u);
    if (!occupied) {
      const int ddx = std::abs(gx - x), ddy = std::abs(gy - y);
      const int score = ddx + ddy <= 1 ? 1 : scene.m_vPathGrid[MapIndex(x, y)];
      const int tie = std::abs(ddx - ddy);
      if (score < bestScore || (score == bestScore && tie < bestTie)) {
        bestScore = score;
        bestTie = tie;
        aiX = x;
        aiY = y;
      }
    }
    const bool uniform = ClassList.At(u->m_nClass).m_nMoveType != 0;
    for (int d = 0; d < 4; d++) {
      const int nx = x + dx[d], ny = y + dy[d];
      if (!In(nx, ny)) continue;
      if (!uniform && Land(nx, ny).m_nMoveCost > Move(u)) continue;
      if (occupied && nx == gx && ny == gy) continue;
      AiWalk(u, nx, ny, p - Cost(u, nx, ny), gx, gy);
    }
  }

  void FreeVisit(std::vector<int>& g, int x, int y, int p) {
    const int c = MapIndex(x, y);
    if (p < g[c]) return;
    g[c] = p + 1;
    if (!scene.IsPresent(scene.UnitAtCell(x, y)) && p > bestFree) {
      bestFree = p;
      freeX = x;
      freeY = y;
    }
    for (int d = 0; d < 4; d++)
      if (In(x + dx[d], y + dy[d])) FreeVisit(g, x + dx[d], y + dy[d], p - 1);
  }

  StageScene& scene;
  int w, h;
  int best = -1, bestNear = 0, bestCost = 0, nextX = -1, nextY = -1;
  int bestScore = 999999, bestTie = 999999, aiX = -1, aiY = -1;
  int bestFree = -1, freeX = -1, freeY = -1;
  static constexpr int dx[4] = {0, 0, -1, 1};
  static constexpr int dy[4] = {-1, 1, 0, 0};
};

std::vector<int> Plain(const Vector<int32_t>& v) { return std::vector<int>(v.begin(), v.end()); }

TEST_F(RangesTest, SearchesGiveTheRecursiveWalksAnswers) {
  const char lands[] = "....**^M#";
  for (int round = 0; round < 1000; round++) {
    SCOPED_TRACE(round);
    const int w = 1 + Random() % 7, h = 1 + Random() % 7;
    Grid map(h, std::string(w, '.'));
    for (auto& row : map)
      for (char& c : row) c = lands[Random() % 9];
    for (int i = 0; i < 5; i++) {
      const int x = Random() % w, y = Random() % h;
      if (map[y][x] == '#' || map[y][x] == '.') map[y][x] = static_cast<char>((i % 2 ? 'a' : 'A') + i / 2);
    }
    Map(map);
    std::string shown;
    for (const auto& row : map) shown += row + "/";
    SCOPED_TRACE(shown);
    for (int i = 0; i < 3; i++) {
      Member(i).m_nClass = 1 + Random() % 3;
      Enemy(i).m_nClass = 1 + Random() % 3;
      Enemy(i).m_nKnockedOut = Random() % 4 == 0;
    }
    GameSystem.m_nAiPathOption = Random() % 3 == 0;
    const bool moverIsEnemy = Random() % 2;
    CharaData& mover = moverIsEnemy ? static_cast<CharaData&>(Enemy(0)) : Member(0);
    if (!mover.m_nOnMap) Stand(mover, Random() % w, Random() % h);
    const int mx = mover.m_nX, my = mover.m_nY;
    SCOPED_TRACE(testing::Message() << "mover " << moverIsEnemy << " at " << mx << "," << my << " class "
                                    << mover.m_nClass);
    const int gx = Random() % w, gy = Random() % h;
    RecursiveWalks walks(*scene);

    std::vector<int> move(CurrentStage.m_vCell.size(), 0);
    walks.MoveVisit(move, &mover, mx, my, walks.Move(&mover));
    scene->CalcMoveRange(&mover, mx, my);
    ASSERT_EQ(Plain(scene->m_vMoveGrid), move);

    std::vector<int> reach(move.size(), 0);
    walks.ReachWalk(reach, move, &mover, mx, my, walks.Move(&mover));
    scene->CalcReachRange(&mover, mx, my);
    ASSERT_EQ(Plain(scene->m_vReachGrid), reach);

    std::vector<int> area, seen;
    const int distance = walks.PathDistance(&mover, mx, my, gx, gy, area, seen);
    int nx = 0, ny = 0;
    ASSERT_EQ(scene->PathDistance(&mover, mx, my, gx, gy, &nx, &ny), distance);
    ASSERT_EQ(nx, walks.nextX);
    ASSERT_EQ(ny, walks.nextY);
    if (!area.empty()) {
      ASSERT_EQ(Plain(scene->m_vPathArea), area);
      ASSERT_EQ(Plain(scene->m_vPathSeen), seen);
    }

    // One backward search gives every goal's distance where no detour is needed.
    Vector<int32_t> all;
    scene->PathDistancesFrom(&mover, mx, my, all);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const int d = walks.PathDistance(&mover, mx, my, x, y, area, seen);
        ASSERT_EQ(all[MapIndex(x, y)], d >= 99999 ? -1 : d) << x << "," << y;
      }

    std::vector<int> path(move.size(), 0);
    const bool uniform = ClassList.At(mover.m_nClass).m_nMoveType != 0;
    walks.best = -1;
    walks.PathVisit(path, &mover, gx, gy, 999999, !uniform && !GameSystem.m_nAiPathOption, -1, -1, uniform);
    for (int& v : path) v = 1000000 - v;
    scene->CalcPathGrid(&mover, mx, my, gx, gy);
    ASSERT_EQ(Plain(scene->m_vPathGrid), path);

    walks.AiWalk(&mover, mx, my, walks.Move(&mover), gx, gy);
    mover.m_nAiX = mover.m_nAiY = -1;
    scene->ChooseAiCell(&mover, mx, my, gx, gy);
    ASSERT_EQ(mover.m_nAiX, walks.aiX);
    ASSERT_EQ(mover.m_nAiY, walks.aiY);

    std::vector<int> free(move.size(), 0);
    walks.FreeVisit(free, gx, gy, 999999);
    if (scene->IsPresent(scene->UnitAtCell(gx, gy)) && scene->UnitAtCell(gx, gy) != &Member(5)) {
      FriendData& extra = Member(5);
      ASSERT_EQ(scene->PlaceUnitNear(&extra, gx, gy), walks.freeX >= 0 ? 1 : 0);
      ASSERT_EQ(Plain(scene->m_vFreeGrid), free);
      if (walks.freeX >= 0) {
        ASSERT_EQ(extra.m_nX, walks.freeX);
        ASSERT_EQ(extra.m_nY, walks.freeY);
      }
    }
  }
}

}  // namespace
