// A camp frame and a world-map frame on the small game of the outer scenes' tests, each against
// BM_FrameMemcpy (one memcpy of a 640 x 480 x 32-bit frame) in the same run. The scene's own
// work is measured alone (its Update, which draws the whole screen into the back buffer) and
// with the present of the frame; the world map walks one cell every frame, so its camera moves
// and the map picture is rendered again each time.
#include <benchmark/benchmark.h>

#include "app/outer_scenes.h"

namespace {

class BenchWorld : public OuterScenes {
 public:
  void TestBody() override {}
  void Start() { SetUp(); }
  void Stop() { TearDown(); }
  CampScene* Camp() { return Open(SCENE_CAMP, &SceneManager::m_pCamp); }
  WorldMapScene* Map() { return Open(SCENE_WORLDMAP, &SceneManager::m_pWorldMap); }
};

void FillParty() {
  for (int i = 0; i < 40; ++i) {
    PartyPool[i] = FriendList[1 + i % 3];
    PartyPool[i].m_nClass = 1;
  }
}

void BM_CampFrame(benchmark::State& state) {
  BenchWorld world;
  world.Start();
  FillParty();
  CampScene* pCamp = world.Camp();
  const bool bPresent = state.range(0) != 0;
  for (auto _ : state) {
    if (bPresent) {
      SceneMgr.Frame();
    } else {
      pCamp->Update();
    }
  }
  world.Stop();
}
BENCHMARK(BM_CampFrame)->Arg(0)->Arg(1)->ArgNames({"present"})->Unit(benchmark::kMicrosecond);

void BM_WorldMapWalkFrame(benchmark::State& state) {
  BenchWorld world;
  world.Start();
  FillParty();
  WorldMap.m_nBackPicture = 1;
  WorldMapScene* pMap = world.Map();
  const bool bPresent = state.range(0) != 0;
  uint16_t wStep = PAD_RIGHT;
  for (auto _ : state) {
    wStep = wStep == PAD_RIGHT ? PAD_LEFT : PAD_RIGHT;
    PadList.At(0).m_wDir = wStep;
    PadList.At(0).m_wButton = 0;
    pMap->Walk();
    if (bPresent) FlipScreen();
  }
  world.Stop();
}
BENCHMARK(BM_WorldMapWalkFrame)->Arg(0)->Arg(1)->ArgNames({"present"})->Unit(benchmark::kMicrosecond);

}  // namespace
