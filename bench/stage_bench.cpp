// The stage's costs, each against one copy of a 640 x 480 x 32-bit frame in the same run (the
// text benchmark's BM_FrameCopy, in the same program): a move range of 20 points on a 64 x 64
// map (budget 0.1 ms), a whole enemy phase of 30 enemies deciding and moving on a 64 x 64 map
// (budget 20 ms), and the busiest stage frame (a 40 x 30 map scrolling, 40 units, a range shown
// and the unit menu open; budget 1 ms of one core) on both back ends at 32 bits, the present left
// out as in the graphics layer's own frame benchmark.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "control.h"
#include "data/database.h"
#include "data/progress.h"
#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/font.h"
#include "platform/random.h"
#include "stage/stage.h"

namespace {

// A map of plain land and forest (every fifth cell), with classes of 20 and 5 move points.
std::unique_ptr<StageScene> MakeStage(int w, int h) {
  SeedRandom(7);
  LandList.assign(2, LandData());
  LandList[1].m_nMoveCost = 2;
  LandList[1].m_nChip = 1;
  ClassList.assign(3, ClassData());
  ClassList[1].m_nMove = 20;
  ClassList[2].m_nMove = 5;
  SkillList.assign(1, SkillData());
  ItemList.assign(1, ItemData());
  GameSystem = SystemData();
  CurrentStage = StageData();
  CurrentStage.ResizeMap(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) CurrentStage.m_vCell[MapIndex(x, y)] = (x * 7 + y * 3) % 5 == 0 ? 1 : 0;
  auto scene = std::make_unique<StageScene>();
  const size_t cells = CurrentStage.m_vCell.size();
  for (Vector<int32_t>* grid : {&scene->m_vMoveGrid, &scene->m_vReachGrid, &scene->m_vAttackGrid, &scene->m_vPathGrid,
                                &scene->m_vPathSeen, &scene->m_vPathArea, &scene->m_vFreeGrid})
    grid->assign(cells, 0);
  scene->m_vCellUnit.assign(cells, nullptr);
  return scene;
}

void Stand(StageScene& scene, CharaData& unit, int side, int nClass, int x, int y) {
  unit.Reset();
  unit.m_nSide = side;
  unit.m_nClass = nClass;
  unit.m_strName = "ユニット";
  for (StatValue& stat : unit.m_Stat) stat.m_nBase = stat.m_nCurrent = 30;
  unit.m_nOnMap = 1;
  scene.PutUnit(&unit, x, y);
}

void BM_MoveRange20(benchmark::State& state) {
  auto scene = MakeStage(64, 64);
  FriendData unit;
  Stand(*scene, unit, 0, 1, 32, 32);
  for (auto _ : state) {
    scene->CalcMoveRange(&unit, 32, 32);
    benchmark::DoNotOptimize(scene->m_vMoveGrid.data());
  }
}
BENCHMARK(BM_MoveRange20)->Unit(benchmark::kMicrosecond);

// Each enemy takes its ranges, decides by the nearest-unit rule and walks; the walks are undone
// before the next phase so that every iteration plays the same phase.
void BM_EnemyPhase30(benchmark::State& state) {
  auto scene = MakeStage(64, 64);
  PartyPool.assign(PARTY_SLOTS, FreePartySlot());
  for (int i = 0; i < 10; i++) {
    Stand(*scene, PartyPool[i], 0, 2, 28 + i, 60);
    scene->m_vParty.push_back(&PartyPool[i]);
  }
  Vector<EnemyData> enemies(30);
  std::vector<CellPos> start;
  AiOrder rule;
  rule.m_nTarget = 0;
  rule.m_nAction = AI_BATTLE;
  for (int i = 0; i < 30; i++) {
    Stand(*scene, enemies[i], 1, 2, (i * 11) % 64, (i * 5) % 40);
    enemies[i].m_vAiOrder.assign(1, rule);
    scene->m_vEnemy.push_back(&enemies[i]);
    start.push_back({enemies[i].m_nX, enemies[i].m_nY});
  }
  scene->m_bPlayerPhase = 0;
  for (auto _ : state) {
    for (EnemyData* e : scene->m_vEnemy) {
      scene->CalcMoveRange(e, e->m_nX, e->m_nY);
      scene->CalcReachRange(e, e->m_nX, e->m_nY);
      scene->CalcAttackRange(e, e->m_nX, e->m_nY, 1);
      scene->ChooseAiTarget(e);
      scene->MoveUnit(e, e->m_nAiX, e->m_nAiY, &scene->m_vMoveGrid);
    }
    for (int i = 0; i < 30; i++) scene->MoveUnit(&enemies[i], start[i].x, start[i].y, nullptr);
  }
}
BENCHMARK(BM_EnemyPhase30)->Unit(benchmark::kMillisecond);

HWND StageWindow() {
  static HWND hWnd = [] {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "StageBench";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "StageBench", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  }();
  return hWnd;
}

void BM_BusiestStageFrame(benchmark::State& state) {
  const bool d3d = state.range(0) != 0;
  wincontrol::reset_graphics();
  wincontrol::set_headless(true);
  wincontrol::set_desktop_bpp(32);
  SurfaceLoadInfo table[GAME_SURFACES] = {};
  if (!DDInit(d3d, StageWindow(), 640, 480, 32, 0, 1, 1, 60, 0, GameSurface, table, GAME_SURFACES)) {
    state.SkipWithError("the graphics layer did not start");
    return;
  }
  for (int i = 0; i < 256; ++i) DDPalette[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
  const int sheets[][3] = {{SURFACE_WINDOW, 640, 480}, {SURFACE_ACCESSORY, 128, 128}, {SURFACE_MAPCHIP, 256, 256},
                           {SURFACE_MAPCHARA, 640, 480}, {SURFACE_MAPCHARA_ENEMY, 640, 480}, {SURFACE_EVENT, 128, 480}};
  for (const auto& s : sheets) {
    DDCreateSurface(&GameSurface[s[0]], s[1], s[2], 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    DDFillRect(&GameSurface[s[0]], 0, 0, s[1], s[2], DWORD(20 + s[0]));
  }
  static FontDesc descs[3];
  std::memcpy(descs, FontDescTable, sizeof descs);
  descs[0].nFastFont = descs[1].nFastFont = d3d ? 0 : 1;
  if (!CreateFonts(GameFont, descs, 3)) {
    state.SkipWithError("the fonts were not made");
    DDUnInit();
    return;
  }
  SceneMgr.SetFrameRate(60);
  auto scene = MakeStage(40, 30);
  PartyPool.assign(PARTY_SLOTS, FreePartySlot());
  Vector<EnemyData> enemies(20);
  for (int i = 0; i < 20; i++) {
    Stand(*scene, PartyPool[i], 0, 2, 8 + i % 10, 10 + i / 10);
    Stand(*scene, enemies[i], 1, 2, 8 + i % 10, 16 + i / 10);
  }
  scene->CalcMoveRange(&PartyPool[0], 8, 10);
  scene->m_vUnitCmd = {1, 2, 3, 4};
  MenuCursor.Clear();
  int frame = 0;
  for (auto _ : state) {
    // The camera sweeps across the map as the cursor scrolls it.
    scene->SetCursorCell(frame % 40, (frame / 2) % 30);
    scene->DrawMap();
    scene->DrawUnits();
    scene->DrawRange(scene->m_vMoveGrid);
    scene->DrawMapCursor();
    scene->DrawUnitMenu();
    DDEndScene();
    frame++;
  }
  scene.reset();
  for (Font& font : GameFont) font.Release();
  DDUnInit();
}
BENCHMARK(BM_BusiestStageFrame)->ArgNames({"d3d"})->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
