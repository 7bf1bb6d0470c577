// The scene chain through the real manager, with small scenes of the test's own that record
// what ran; the graphics layer is not started, so frames neither wait nor present.
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Puts small logging scenes behind the real SceneManager and steps it frame by frame, comparing
// the order of load, enter, leave and delete in g_Log. The manager creates and deletes the scenes
// through kOps. To trigger a change, a test sets m_nLeaveTo on a running scene; Main passes it on
// as the next scene, Leave decides what is kept and switches m_nScene, and the manager acts on
// that in the following frame. The last test checks the frame-rate values on a manager of its own.
std::vector<std::string> g_Log;

// A scene that leaves for a chosen scene once it has run its first phase once.
template <int N>
class LoggingScene : public SceneBase {
 public:
  // Index into m_pfnPhase, with -1 for a scene still to be loaded: its first frame runs Load and
  // then Enter. A scene set back to 0 goes through Enter again without loading.
  int m_nPhase = -1;
  int m_nStep = 0;
  void (LoggingScene::*m_pfnPhase[3])() = {&LoggingScene::Enter, &LoggingScene::Main, &LoggingScene::Leave};
  int m_nLeaveTo = -1;

  ~LoggingScene() override { g_Log.push_back("delete " + std::to_string(N)); }
  void Update() override { UpdateScene(*this, 3); }
  void Load() override { g_Log.push_back("load " + std::to_string(N)); }
  void Enter() override {
    g_Log.push_back("enter " + std::to_string(N));
    m_nPhase = 1;
  }
  void Main() {
    if (m_nLeaveTo < 0) return;
    SceneMgr.m_nNextScene = m_nLeaveTo;
    m_nPhase = 2;
  }
  void Leave() override {
    g_Log.push_back("leave " + std::to_string(N));
    if (N == SCENE_STAGE && SceneMgr.m_nNextScene == SCENE_BATTLE) {
      SceneMgr.m_bKeepScenes = 1;
      // A stage left for battle stays in memory, so it resumes at Enter. Other exits set -1, which
      // would load the scene again.
      m_nPhase = 0;
    } else if (N == SCENE_BATTLE) {
      SceneMgr.m_bKeepScenes = 0;
      m_nPhase = -1;
    } else {
      m_nPhase = -1;
    }
    // Without this reset a kept stage would leave again as soon as it came back to Main.
    m_nLeaveTo = -1;
    SceneMgr.m_nPrevScene = N;
    SceneMgr.m_nScene = SceneMgr.m_nNextScene;
  }
};

// These classes carry the type names of the manager's own scene pointers, which lets SceneOpsOf
// pair each with its member.
class TitleScene : public LoggingScene<SCENE_TITLE> {};
class CampScene : public LoggingScene<SCENE_CAMP> {};
class WorldMapScene : public LoggingScene<SCENE_WORLDMAP> {};
class StageScene : public LoggingScene<SCENE_STAGE> {};
class BattleScene : public LoggingScene<SCENE_BATTLE> {};

// Indexed by scene number, so the order must follow the SCENE_ constants: title 0, camp 1, world
// map 2, stage 3, battle 4.
const SceneOps kOps[SCENE_COUNT] = {
    SceneOpsOf<TitleScene, &SceneManager::m_pTitle>(), SceneOpsOf<CampScene, &SceneManager::m_pCamp>(),
    SceneOpsOf<WorldMapScene, &SceneManager::m_pWorldMap>(), SceneOpsOf<StageScene, &SceneManager::m_pStage>(),
    SceneOpsOf<BattleScene, &SceneManager::m_pBattle>()};

class SceneChain : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneMgr = SceneManager{};
    // Set after the assignment above, which replaces the whole manager, this pointer included.
    SceneMgr.m_pOps = kOps;
    SceneMgr.SetFrameRate(60);
    IniSettings[INI_TESTMODE] = 0;
    // Also drops the delete lines that the previous test's TearDown wrote.
    g_Log.clear();
  }
  void TearDown() override { SceneMgr.DeleteScenes(); }
  void Frames(int n) {
    // A failed ASSERT_TRUE returns from this helper only; the calling test carries on.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(SceneMgr.Frame());
  }
};

TEST_F(SceneChain, FirstFrameMakesTheTitleAndLoadsItBeforeItsFirstEnter) {
  Frames(1);
  ASSERT_NE(SceneMgr.m_pTitle, nullptr);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"load 0", "enter 0"}));
  EXPECT_EQ(SceneMgr.m_pTitle->m_nPhase, 1);
}

TEST_F(SceneChain, StageSurvivesItsBattleAndResumesInEnter) {
  SceneMgr.m_nScene = SCENE_STAGE;
  // The first frame loads and enters, the second runs Main once with nowhere to go.
  Frames(2);
  StageScene* pStage = SceneMgr.m_pStage;
  pStage->m_nLeaveTo = SCENE_BATTLE;
  Frames(3);  // decides, leaves, then the battle is made beside the kept stage
  EXPECT_EQ(SceneMgr.m_pStage, pStage);
  ASSERT_NE(SceneMgr.m_pBattle, nullptr);
  SceneMgr.m_pBattle->m_nLeaveTo = SCENE_STAGE;
  g_Log.clear();
  // Main decides, Leave runs, then the third frame deletes the battle before the stage enters. No
  // "load 3" appears because the stage was kept in phase 0.
  Frames(3);
  EXPECT_EQ(SceneMgr.m_nPrevScene, SCENE_BATTLE);
  EXPECT_EQ(SceneMgr.m_pStage, pStage);
  EXPECT_EQ(SceneMgr.m_pBattle, nullptr);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"leave 4", "delete 4", "enter 3"}));
}

TEST_F(SceneChain, StageLeftForTheWorldMapIsDeletedOnTheNextFrame) {
  SceneMgr.m_nScene = SCENE_STAGE;
  Frames(2);
  SceneMgr.m_pStage->m_nLeaveTo = SCENE_WORLDMAP;
  Frames(2);
  // Leave has run, but the object is still there: deletion falls to the next frame, ahead of the
  // new scene's load.
  EXPECT_NE(SceneMgr.m_pStage, nullptr);
  g_Log.clear();
  Frames(1);
  EXPECT_EQ(SceneMgr.m_pStage, nullptr);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"delete 3", "load 2", "enter 2"}));
}

TEST_F(SceneChain, DeleteScenesInItsOrder) {
  // Created in an order unlike the expected one, so the log shows that DeleteScenes follows its
  // own sequence, with the world map last.
  for (int n : {SCENE_WORLDMAP, SCENE_BATTLE, SCENE_STAGE, SCENE_CAMP, SCENE_TITLE}) kOps[n].Create(SceneMgr);
  SceneMgr.DeleteScenes();
  EXPECT_EQ(g_Log, (std::vector<std::string>{"delete 0", "delete 1", "delete 3", "delete 4", "delete 2"}));
  for (int n = 0; n < SCENE_COUNT; ++n) EXPECT_EQ(SceneMgr.Scene(n), nullptr);
}

TEST(SceneFrameRate, ValuesFollowTheFrameRate) {
  struct Case {
    int nRate;
    double dFrame, dStep;
    int nFade;
  } cases[] = {{60, 1.0, 1.0, 10}, {30, 0.5, 2.0, 20}, {120, 2.0, 0.5, 5}, {144, 2.4, 60.0 / 144, 4}};
  // The frame scale is rate / 60, the step scale its inverse, and the fade step 10 times the step
  // scale, cut to a whole number: at 144, 600 / 144 = 4.17 gives 4.
  for (const Case& c : cases) {
    SceneManager mgr{};
    mgr.SetFrameRate(c.nRate);
    EXPECT_DOUBLE_EQ(mgr.m_dFrameScale, c.dFrame) << c.nRate;
    EXPECT_DOUBLE_EQ(mgr.m_dStepScale, c.dStep) << c.nRate;
    EXPECT_EQ(mgr.m_nFadeStep, c.nFade) << c.nRate;
  }
}
