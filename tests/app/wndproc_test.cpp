// The main window's procedure on the test's own thread as the main thread: the test-play keys
// with both game threads held, the editor's notices, and the shut-down that WM_CLOSE runs.
#include "app/wndproc.h"

#include <gtest/gtest.h>


#include <atomic>
#include <cstring>
#include <filesystem>

#include "app/globals.h"
#include "app/program_run.h"
#include "app/scenetable.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "control.h"
#include "data/database.h"
#include "data/progress.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "scene/thread.h"
#include "stage/stage.h"
#include "support/tempdir.h"

namespace {

FriendData Character() {
  FriendData chara = FreePartySlot();
  chara.m_nClass = 1;
  chara.m_nLevel = 1;
  chara.m_nMaxLevel = 99;
  chara.m_nActed = 1;
  for (auto& growth : chara.m_vGrowth) growth.assign(100, 100);
  chara.m_Stat[STAT_HP].m_nBase = 30;
  chara.m_Stat[STAT_SP].m_nBase = 8;
  return chara;
}

class WndProcTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories("user_data");
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = MainWndProc;
      wc.lpszClassName = "Korvanth";
      ASSERT_NE(RegisterClassExA(&wc), 0);
      registered = true;
    }
    hWnd_ = CreateWindowExA(0, "Korvanth", "", WS_POPUP, 10, 20, 646, 486, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd_, nullptr);
    hWndMain = hWnd_;
    bTestPlay = 1;
    SceneMgr.m_nScene = SCENE_CAMP;
    Progress = ProgressData{};
    PartyPool.assign(PARTY_SLOTS, FreePartySlot());
    ItemList.assign(4, ItemData{});
    for (ItemData& item : ItemList) item.m_nStackLimit = 99;
    Progress.m_vItem.resize(8);
    SkillList.assign(3, SkillData{});
    ClassList.assign(2, ClassData{});
  }
  void TearDown() override {
    if (IsWindow(hWnd_)) DestroyWindow(hWnd_);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    hWndMain = nullptr;
    bTestPlay = 0;
    SceneMgr.m_nScene = 0;
    TempDirTest::TearDown();
  }
  void Key(int vk) { SendMessageA(hWnd_, WM_KEYDOWN, WPARAM(vk), 1); }
  HWND hWnd_ = nullptr;
};

TEST_F(WndProcTest, TestKeysActOnlyInATestPlayOutsideTheTitle) {
  struct Case {
    int bTestPlay, nScene, nKey, nMoney;
  } cases[] = {{1, SCENE_CAMP, VK_F3, 100},  {1, SCENE_STAGE, VK_F3, 100}, {1, SCENE_TITLE, VK_F3, 0},
               {0, SCENE_CAMP, VK_F3, 0},    {1, SCENE_CAMP, VK_F9, 0},    {1, SCENE_WORLDMAP, 'A', 0}};
  for (const Case& c : cases) {
    Progress.m_nMoney = 0;
    bTestPlay = c.bTestPlay;
    SceneMgr.m_nScene = c.nScene;
    Key(c.nKey);
    EXPECT_EQ(Progress.m_nMoney, c.nMoney) << c.bTestPlay << " " << c.nScene << " " << c.nKey;
  }
}

TEST_F(WndProcTest, MoneyAndScoutPointsStayInTheirLimits) {
  Progress.m_nMoney = 999999 - 50;
  Progress.m_nScoutPoints = 995;
  Key(VK_F3);
  Key(VK_F4);
  EXPECT_EQ(Progress.m_nMoney, 999999);
  EXPECT_EQ(Progress.m_nScoutPoints, 1000);
}

TEST_F(WndProcTest, PartyKeysPassOverFreeSlots) {
  PartyPool[3] = Character();
  Key(VK_F1);  // slot 0 is free
  EXPECT_EQ(PartyPool[3].m_nLevel, 1);
  EXPECT_EQ(PartyPool[0].m_nClass, 0);
  Key(VK_F2);
  EXPECT_EQ(PartyPool[3].m_nLevel, 2);
  EXPECT_EQ(PartyPool[3].m_nExp, 0);
  EXPECT_EQ(PartyPool[4].m_nLevel, FreePartySlot().m_nLevel);
  PartyPool[0] = Character();
  Key(VK_F1);
  EXPECT_EQ(PartyPool[0].m_nLevel, 2);
  EXPECT_EQ(PartyPool[3].m_nLevel, 2);
  Key(VK_F5);
  EXPECT_EQ(PartyPool[0].m_nActed, 0);
  EXPECT_EQ(PartyPool[3].m_nActed, 0);
  Key(VK_F6);  // no battle: the party's HP and SP
  EXPECT_EQ(PartyPool[3].m_Stat[STAT_HP].m_nCurrent, PartyPool[3].m_Stat[STAT_HP].m_nBase);
  EXPECT_EQ(PartyPool[3].m_Stat[STAT_SP].m_nCurrent, PartyPool[3].m_Stat[STAT_SP].m_nBase);
  EXPECT_EQ(PartyPool[5].m_Stat[STAT_HP].m_nCurrent, 0);
  Key(VK_F8);
  for (int nItem = 1; nItem < 4; ++nItem) {
    int nCount = 0;
    for (const ItemSlot& slot : Progress.m_vItem)
      if (slot.m_nItem == nItem) nCount += slot.m_nCount;
    EXPECT_EQ(nCount, 1) << nItem;
  }
  ASSERT_EQ(PartyPool[3].m_vSkill.size(), 3u);
  EXPECT_EQ(PartyPool[3].m_vSkill[0].m_nSkill, 1);
  EXPECT_EQ(PartyPool[3].m_vSkill[1].m_nSkill, 2);
  EXPECT_EQ(PartyPool[3].m_vSkill[2].m_nSkill, 0);
  EXPECT_TRUE(PartyPool[5].m_vSkill.empty());
}

// The game thread reads the money twice within each of its frames; the test keys change it only
// while the thread is held between frames, so no frame sees two values.
std::atomic<int> g_nTorn{0};
std::atomic<int> g_nFrames{0};

DWORD WINAPI MoneyReadingFrames(LPVOID lpThread) {
  Thread* pThread = static_cast<Thread*>(lpThread);
  MSG msg;
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT) return 0;
    int nFirst = Progress.m_nMoney;
    Sleep(1);
    if (Progress.m_nMoney != nFirst) ++g_nTorn;
    ++g_nFrames;
    pThread->HoldPoint();
  }
}

TEST_F(WndProcTest, TestKeysChangeGameDataOnlyWhileTheGameThreadsAreHeld) {
  ASSERT_TRUE(thGame.Start(MoneyReadingFrames, &thGame));
  ASSERT_TRUE(thEvent.Start(MoneyReadingFrames, &thEvent));
  for (int i = 0; i < 40; ++i) Key(VK_F3);
  thEvent.Exit();
  thGame.Exit();
  EXPECT_EQ(Progress.m_nMoney, 4000);
  EXPECT_GT(g_nFrames.load(), 0);
  EXPECT_EQ(g_nTorn.load(), 0);
}

// With the program's own stage and battle objects: during a battle F6 touches only the battle's
// party-side unit and F7 does nothing; on the stage alone F7 sends it to its clear phase.
TEST_F(WndProcTest, BattleAndStageKeysActOnTheRunningScenes) {
  SceneMgr.m_pOps = GameSceneOps;
  ASSERT_TRUE(GameSceneOps[SCENE_STAGE].Create(SceneMgr));
  ASSERT_TRUE(GameSceneOps[SCENE_BATTLE].Create(SceneMgr));
  SceneMgr.m_nScene = SCENE_BATTLE;
  PartyPool[0] = Character();
  BattleChara& unit = SceneMgr.m_pBattle->m_charaFriend;
  unit.m_stats[STAT_HP].m_nBase = 40;
  unit.m_stats[STAT_HP].m_nCurrent = 3;
  unit.m_stats[STAT_SP].m_nBase = 9;
  unit.m_stats[STAT_SP].m_nCurrent = 1;
  SceneMgr.m_pStage->m_nPhase = 5;
  SceneMgr.m_pStage->m_nStep = 2;
  Key(VK_F6);
  Key(VK_F7);
  EXPECT_EQ(unit.Current(STAT_HP), 40);
  EXPECT_EQ(unit.Current(STAT_SP), 9);
  EXPECT_EQ(PartyPool[0].m_Stat[STAT_HP].m_nCurrent, 0);
  EXPECT_EQ(SceneMgr.m_pStage->m_nPhase, 5);
  EXPECT_EQ(SceneMgr.m_pStage->m_nStep, 2);
  GameSceneOps[SCENE_BATTLE].Delete(SceneMgr);
  SceneMgr.m_nScene = SCENE_STAGE;
  Key(VK_F7);
  EXPECT_EQ(SceneMgr.m_pStage->m_nPhase, PHASE_STAGE_CLEAR);
  EXPECT_EQ(SceneMgr.m_pStage->m_nStep, 0);
  SceneMgr.DeleteScenes();
  SceneMgr.m_pOps = nullptr;
}

// Once a failure has been told, every later end notice says failure; each carries the window.
TEST_F(WndProcTest, EditorNoticesKeepAToldFailure) {
  wincontrol::open_editor_window();
  SetNoticeWindow(hWnd_);
  NotifyEditorStart();
  NotifyEditorEnd(0);
  NotifyEditorEnd(1);
  std::vector<wincontrol::EditorNotice> notices = wincontrol::editor_notices();
  wincontrol::close_editor_window();
  ASSERT_EQ(notices.size(), 3u);
  const int kKinds[] = {1, 0, 0}, kValues[] = {1, 0, 0};
  for (size_t i = 0; i < notices.size(); ++i) {
    int32_t value = -1;
    ASSERT_EQ(notices[i].data.size(), 4u);
    std::memcpy(&value, notices[i].data.data(), 4);
    EXPECT_EQ(int(notices[i].data_kind), kKinds[i]) << i;
    EXPECT_EQ(value, kValues[i]) << i;
    EXPECT_EQ(notices[i].window, reinterpret_cast<uintptr_t>(hWnd_)) << i;
  }
}

// A game thread that keeps sending the main thread music messages while the main thread is busy
// with its shut-down; the event thread just waits for its end.
DWORD WINAPI SendingFrames(LPVOID) {
  MSG msg;
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT) return 0;
    SendMessageA(hWndMain, WM_BGMPLAY, 0, 2);
  }
}

DWORD WINAPI WaitingForQuit(LPVOID) {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) {
  }
  return 0;
}

// Runs last in this file: the closed threads start no more threads in this process.
TEST_F(WndProcTest, CloseStopsBothThreadsPromptlyStoresThePlacementAndQuits) {
  IniSettings[INI_WINDOWMODE] = 1;
  bInitialized = 1;
  ShowWindow(hWnd_, SW_MINIMIZE);
  ASSERT_TRUE(thGame.Start(SendingFrames, nullptr));
  ASSERT_TRUE(thEvent.Start(WaitingForQuit, nullptr));
  Sleep(20);
  double start = programrun::NowMs();
  SendMessageA(hWnd_, WM_CLOSE, 0, 0);
  double elapsed = programrun::NowMs() - start;
  EXPECT_FALSE(thGame.IsRunning());
  EXPECT_FALSE(thEvent.IsRunning());
  // Without the answer to its send the game thread would be ended only from the 200th attempt.
  EXPECT_LT(elapsed, 150.0);
  EXPECT_FALSE(IsWindow(hWnd_));
  EXPECT_EQ(hWndMain, nullptr);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_FALSE(std::filesystem::exists("user_data/Window.dat"));  // minimised
  EXPECT_FALSE(thEvent.Start(WaitingForQuit, nullptr));          // shut-down has begun

  struct Case {
    int nWindowMode;
    bool bWritten;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    HWND hWnd = CreateWindowExA(0, "Korvanth", "", WS_POPUP, 30, 40, 646, 486, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hWnd, SW_SHOWNORMAL);
    IniSettings[INI_WINDOWMODE] = c.nWindowMode;
    SendMessageA(hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(std::filesystem::exists("user_data/Window.dat"), c.bWritten) << c.nWindowMode;
  }
  WindowData stored;
  ASSERT_TRUE(stored.Load(WindowDatPath));
  EXPECT_EQ(stored.m_nX, 30);
  EXPECT_EQ(stored.m_nY, 40);
  EXPECT_EQ(stored.m_bMaximized, 0);
  bInitialized = 0;
}

}  // namespace
