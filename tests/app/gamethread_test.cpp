// The game thread's frames under the program's scene table, with the graphics layer not started
// (frames neither wait nor present): no frame while the program is inactive, frames once it is
// active, the end on WM_QUIT; and a scene whose set-up threw is not run again.
#include <gtest/gtest.h>

#include <atomic>

#include "app/globals.h"
#include "app/scenetable.h"
#include "app/wndproc.h"
#include "scene/scene.h"
#include "scene/thread.h"

namespace {

class GameThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneMgr = SceneManager{};
    SceneMgr.SetFrameRate(60);
    IniSettings[INI_TESTMODE] = 0;
  }
  void TearDown() override {
    SceneMgr.DeleteScenes();
    SceneMgr = SceneManager{};
    bAppActive = 0;
  }
};

// A title that needs no started graphics layer.
class IdleScene : public SceneBase {
 public:
  int m_nPhase = -1;
  int m_nStep = 0;
  void (IdleScene::*m_pfnPhase[1])() = {&IdleScene::Enter};
  void Update() override { UpdateScene(*this, 3); }
};

IdleScene* g_pIdle = nullptr;

TEST_F(GameThreadTest, RunsFramesOnlyWhileTheProgramIsActiveAndEndsOnQuit) {
  SceneOps ops[SCENE_COUNT] = {{[](SceneManager&) { return (g_pIdle = new IdleScene) != nullptr; },
                                [](SceneManager&) {
                                  delete g_pIdle;
                                  g_pIdle = nullptr;
                                },
                                [](const SceneManager&) -> SceneBase* { return g_pIdle; }},
                               GameSceneOps[1], GameSceneOps[2], GameSceneOps[3], GameSceneOps[4]};
  SceneMgr.m_pOps = ops;
  bAppActive = 0;
  Thread game;
  ASSERT_TRUE(game.Start(GameThreadProc, nullptr));
  Sleep(30);
  EXPECT_EQ(SceneMgr.Scene(SCENE_TITLE), nullptr);  // no frame has run
  bAppActive = 1;
  for (int i = 0; i < 200 && !SceneMgr.Scene(SCENE_TITLE); ++i) Sleep(1);
  EXPECT_NE(SceneMgr.Scene(SCENE_TITLE), nullptr);
  game.Exit();
  EXPECT_FALSE(game.IsRunning());
  SceneMgr.DeleteScenes();
  SceneMgr.m_pOps = nullptr;  // the table goes with this test
}

std::atomic<int> g_nHandlerRuns{0};

class ThrowingScene : public SceneBase {
 public:
  int m_nPhase = -1;
  int m_nStep = 0;
  void (ThrowingScene::*m_pfnPhase[1])() = {&ThrowingScene::Main};
  void Update() override { UpdateScene(*this, 3); }
  void Load() override { throw "set-up failed"; }
  void Main() { ++g_nHandlerRuns; }
};

ThrowingScene* g_pThrowing = nullptr;

// Once a set-up has thrown, no scene of this process runs again: the frames of this program run
// before it.
TEST_F(GameThreadTest, SceneWhoseSetUpThrewIsNotRunAgainWhileTheCloseIsOnTheWay) {
  // The title throws; the other scenes are the program's own.
  SceneOps ops[SCENE_COUNT] = {{[](SceneManager&) { return (g_pThrowing = new ThrowingScene) != nullptr; },
                                [](SceneManager&) {
                                  delete g_pThrowing;
                                  g_pThrowing = nullptr;
                                },
                                [](const SceneManager&) -> SceneBase* { return g_pThrowing; }},
                               GameSceneOps[1], GameSceneOps[2], GameSceneOps[3], GameSceneOps[4]};
  SceneMgr.m_pOps = ops;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SceneMgr.Frame());
  EXPECT_EQ(g_nHandlerRuns.load(), 0);
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE));  // to the main window (none here)
  SceneMgr.DeleteScenes();
  SceneMgr.m_pOps = nullptr;  // the table goes with this test
}

}  // namespace
