// The busiest battle frame: the background, both status windows, both faces acting, the turn
// gauge with both schedules and the land window, an effect cycling its palette ramps and digits
// falling with their colour steps, on the back ends the battle runs on (Direct3D at 32 bits,
// DirectDraw at 8 bits full screen). Measured against the budget of 1 ms on one core and against
// one copy of a 640 x 480 x 32-bit frame in the same run; the present belongs to the host.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "battle/battle.h"
#include "battle/battledraw.h"
#include "control.h"
#include "data/database.h"
#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/font.h"

namespace {

HWND BattleWindow() {
  static HWND hWnd = [] {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BattleBench";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "BattleBench", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  }();
  return hWnd;
}

// A sheet of the given size in bands of palette numbers, made in memory.
void MakeSheet(int n, int w, int h, int nFirstColor, int keyed) {
  SURFACEDATA* lpSD = &GameSurface[n];
  DDCreateSurface(lpSD, w, h, keyed, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  for (int x = 0; x < w; x += 16) DDFillRect(lpSD, x, 0, 16, h, DWORD(nFirstColor + x / 16 % 40));
  if (keyed) DDFillRect(lpSD, 0, 0, 4, 4, 0);
}

template <class Record>
void MakeUnit(Record& unit, int nSide, const char* lpName) {
  unit.Reset();
  unit.m_nSide = nSide;
  unit.m_strName = lpName;
  const int stats[STAT_COUNT] = {120, 40, 35, 20, 15, 12, 9, 11, 14};
  for (int s = 0; s < STAT_COUNT; s++) unit.m_Stat[s].m_nBase = unit.m_Stat[s].m_nCurrent = stats[s];
}

void BM_BusiestBattleFrame(benchmark::State& state) {
  const bool d3d = state.range(0) != 0;
  const int bpp = int(state.range(1));
  wincontrol::reset_graphics();
  wincontrol::set_headless(true);
  wincontrol::set_desktop_bpp(bpp == 8 ? 32 : bpp);
  if (!DDInit(d3d, BattleWindow(), 640, 480, bpp, 0, bpp == 8 ? 0 : 1, 1, 60, 0, GameSurface, SurfaceLoadTable, GAME_SURFACES)) {
    state.SkipWithError("the graphics layer did not start");
    return;
  }
  for (int i = 0; i < 256; ++i) DDPalette[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
  std::memcpy(DDBasePalette, DDPalette, sizeof DDBasePalette);
  MakeSheet(SURFACE_WINDOW, 640, 200, 5, 0);
  MakeSheet(SURFACE_SYMBOL, 416, 16, 20, 1);
  MakeSheet(SURFACE_ACCESSORY, 128, 128, 40, 1);
  MakeSheet(SURFACE_CHARACTER, 288, 720, 60, 1);
  MakeSheet(SURFACE_CHARACTER_MIRROR, 288, 720, 60, 1);
  MakeSheet(SURFACE_TIME, 560, 32, 100, 0);
  MakeSheet(SURFACE_EFFECT, 256, 960, 192, 1);
  MakeSheet(SURFACE_EFFECT_WORK, 128, 96, 0, 1);
  MakeSheet(SURFACE_NUMBER, 160, 128, 150, 1);
  MakeSheet(SURFACE_BATTLEBACK, 640, 320, 9, 0);
  static FontDesc descs[3];
  std::memcpy(descs, FontDescTable, sizeof descs);
  descs[0].nFastFont = descs[1].nFastFont = d3d ? 0 : 1;
  if (!CreateFonts(GameFont, descs, 3)) {
    state.SkipWithError("the fonts were not made");
    DDUnInit();
    return;
  }

  GameSystem = SystemData();
  ClassList.assign(2, ClassData());
  ClassList[1].m_nGraphic = 17;
  LandList.assign(2, LandData());
  LandList[1].m_strText = "草原：見通しの良い平地";
  ItemList.assign(2, ItemData());
  SkillList.assign(2, SkillData());
  SkillList[1].m_nIndex = 1;
  SkillList[1].m_nAnime = 23;
  SkillList[1].m_nColorAnime = 4;
  SkillList[1].m_strName = "ファイア";
  FriendData party;
  EnemyData enemy;
  MakeUnit(party, 0, "アレス");
  MakeUnit(enemy, 1, "ゴブリンロード");
  SceneMgr = SceneManager{};
  SceneMgr.SetFrameRate(60);
  ScaleBattleSequences(1.0);

  {
    BattleScene battle;
    battle.SetupBattle(party, enemy, 1, true);
    SetupBattlePanels(battle.m_charaFriend, battle.m_charaEnemy, battle.m_effect);
    battle.m_pActor = &battle.m_charaFriend;
    battle.m_nTurn = 6;
    battle.ScheduleTurns(0);
    battle.StartEffect(battle.m_charaFriend, ACTION_SKILL, 1);
    for (auto _ : state) {
      // Every frame shows the busiest moment: both faces acting, the effect midway, digits falling.
      battle.m_charaFriend.m_anim.Start(1);
      battle.m_charaEnemy.m_anim.Start(1);
      if (!battle.m_charaEnemy.m_damage.m_bActive) {
        battle.m_charaEnemy.m_damage.Show(123, 1);
        battle.m_charaEnemy.m_damage.Start();
      }
      battle.Draw();
      if (battle.DrawEffect()) battle.StartEffect(battle.m_charaFriend, ACTION_SKILL, 1);
      battle.DrawDamageNumbers();
      DDEndScene();
    }
  }
  for (Font& font : GameFont) font.Release();
  for (SURFACEDATA& sd : GameSurface) DDReleaseSurfaceObjects(&sd);
  DDUnInit();
}
BENCHMARK(BM_BusiestBattleFrame)->ArgNames({"d3d", "bpp"})->Args({1, 32})->Args({0, 8})->Unit(benchmark::kMillisecond);

// The yardstick: one copy of a 640 x 480 x 32-bit frame.
void BM_CopyOneFrame(benchmark::State& state) {
  std::vector<uint32_t> from(640 * 480, 0x123456), to(640 * 480);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof from[0]);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyOneFrame)->Unit(benchmark::kMillisecond);

}  // namespace
