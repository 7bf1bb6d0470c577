// The game thread's frames under the program's scene table, with the graphics layer not started
// (frames neither wait nor present): no frame while the program is inactive, frames once it is
// active, the end on WM_QUIT; a scene whose set-up threw is not run again; and, over a started
// DirectDraw, the end that a frame which cannot restore the screen brings.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>

#include "app/globals.h"
#include "app/scenetable.h"
#include "app/wndproc.h"
#include "control.h"
#include "platform/dd_fixture.h"
#include "platform/ddinit.h"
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

// The program's scene table with its title played by a test's scene, kept in *ppTitle.
template <class S, S** ppTitle>
std::array<SceneOps, SCENE_COUNT> ProgramTableWithTitle() {
  return {SceneOps{[](SceneManager&) { return (*ppTitle = new S) != nullptr; },
                   [](SceneManager&) {
                     delete *ppTitle;
                     *ppTitle = nullptr;
                   },
                   [](const SceneManager&) -> SceneBase* { return *ppTitle; }},
          GameSceneOps[1], GameSceneOps[2], GameSceneOps[3], GameSceneOps[4]};
}

TEST_F(GameThreadTest, RunsFramesOnlyWhileTheProgramIsActiveAndEndsOnQuit) {
  const auto ops = ProgramTableWithTitle<IdleScene, &g_pIdle>();
  SceneMgr.m_pOps = ops.data();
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
  const auto ops = ProgramTableWithTitle<ThrowingScene, &g_pThrowing>();
  SceneMgr.m_pOps = ops.data();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SceneMgr.Frame());
  EXPECT_EQ(g_nHandlerRuns.load(), 0);
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE));  // to the main window (none here)
  SceneMgr.DeleteScenes();
  SceneMgr.m_pOps = nullptr;  // the table goes with this test
}

class FailedFrameTest : public DDFixture {
 protected:
  void TearDown() override {
    wincontrol::close_editor_window();
    wincontrol::set_runtime_dir("");
    bTestPlay = 0;
    bAppActive = 0;
    SceneMgr = SceneManager{};
    DDFixture::TearDown();
  }
};

// DirectDraw's screen comes back from another display mode and cannot be restored: the game
// thread ends by itself, tells the editor of the failure, releases everything and asks the main
// window to close.
TEST_F(FailedFrameTest, UnrestorableScreenEndsTheGameThreadAndClosesTheWindow) {
  wincontrol::set_runtime_dir((dir_ / ".runtime").string());
  wincontrol::open_editor_window();
  SetNoticeWindow(hWnd_);
  ASSERT_TRUE(Start(false, 32));
  SceneMgr = SceneManager{};
  SceneMgr.SetFrameRate(60);
  IniSettings[INI_TESTMODE] = 0;
  const auto ops = ProgramTableWithTitle<IdleScene, &g_pIdle>();
  SceneMgr.m_pOps = ops.data();
  bTestPlay = 1;
  bAppActive = 1;
  Thread game;
  ASSERT_TRUE(game.Start(GameThreadProc, nullptr));
  for (int i = 0; i < 1000 && wincontrol::presented_frame_count() < 3; ++i) Sleep(1);
  ASSERT_GE(wincontrol::presented_frame_count(), 3);
  // The refusal first, so that the loss is met by it.
  wincontrol::inject_fault("Restore.WrongMode");
  wincontrol::inject_fault("DirectDraw.SurfaceLost");
  for (int i = 0; i < 3000 && game.IsRunning(); ++i) Sleep(1);
  EXPECT_FALSE(game.IsRunning());
  EXPECT_EQ(DDStarted, 0);  // released on the game thread
  EXPECT_EQ(g_pIdle, nullptr);
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, hWnd_, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  std::vector<wincontrol::EditorNotice> notices = wincontrol::editor_notices();
  ASSERT_EQ(notices.size(), 1u);
  int32_t value = -1;
  ASSERT_EQ(notices[0].data.size(), 4u);
  std::memcpy(&value, notices[0].data.data(), 4);
  EXPECT_EQ(int(notices[0].data_kind), NOTICE_ENDED);
  EXPECT_EQ(value, 0);
  game.Exit();
  SceneMgr.m_pOps = nullptr;  // the table goes with this test
}

}  // namespace
