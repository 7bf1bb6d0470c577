#include "scene/thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A worker that counts its passes, answers holds between them and ends on WM_QUIT.
std::atomic<int> g_nPasses{0};
std::atomic<int> g_nShared{0};

DWORD WINAPI CountingWorker(LPVOID lpThread) {
  Thread* pThread = static_cast<Thread*>(lpThread);
  MSG msg;
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT) return 0;
    pThread->HoldPoint();
    // Between hold points the worker reads and writes the shared value twice; a change made by
    // another thread while it is not held would show as a torn pair.
    int n = g_nShared.load();
    Sleep(1);
    g_nShared.store(n + 1);
    ++g_nPasses;
  }
}

DWORD WINAPI DeafWorker(LPVOID) {
  for (;;) Sleep(1);
}

DWORD WINAPI Requester(LPVOID lpThread) {
  Thread* pThread = static_cast<Thread*>(lpThread);
  for (int i = 0; i < 1000; ++i) pThread->Request(REQ_SE, i, 0);
  return 0;
}

}  // namespace

TEST(ThreadTest, RequestsFromTwoThreadsArriveWholeAndInOrder) {
  Thread worker;
  ASSERT_TRUE(worker.Start(Requester, &worker));
  std::vector<int> seen;
  for (int i = 0; i < 1000; ++i) worker.Request(REQ_BGM, i, 0);
  worker.Exit();
  std::vector<ThreadRequest> taken = worker.TakeRequests();
  ASSERT_EQ(taken.size(), 2000u);
  int nNextSe = 0, nNextBgm = 0;
  for (const ThreadRequest& r : taken) {
    int& next = r.nKind == REQ_SE ? nNextSe : nNextBgm;
    EXPECT_EQ(r.nValue, next++);
  }
  EXPECT_TRUE(worker.TakeRequests().empty());
}

TEST(ThreadTest, StartEmptiesTheQueue) {
  Thread worker;
  worker.Request(REQ_SE, 1, 0);
  ASSERT_TRUE(worker.Start(DeafWorker, nullptr));
  EXPECT_TRUE(worker.TakeRequests().empty());
  worker.Exit();
}

TEST(ThreadTest, HoldStopsTheThreadBetweenItsPassesOnly) {
  Thread worker;
  g_nPasses = 0;
  g_nShared = 0;
  ASSERT_TRUE(worker.Start(CountingWorker, &worker));
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(worker.Suspend());
    int nPasses = g_nPasses.load();
    g_nShared += 1000;  // the main thread's change, made while the worker is held
    Sleep(3);
    EXPECT_EQ(g_nPasses.load(), nPasses);
    ASSERT_TRUE(worker.Resume());
    Sleep(2);
  }
  worker.Exit();
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(g_nShared.load(), g_nPasses.load() + 20 * 1000);
}

TEST(ThreadTest, AHoldAskedRightAfterAReleaseWaitsForTheNextHoldPoint) {
  Thread worker;
  g_nPasses = 0;
  g_nShared = 0;
  ASSERT_TRUE(worker.Start(CountingWorker, &worker));
  int nMoved = 0;
  for (int round = 0; round < 200; ++round) {
    ASSERT_TRUE(worker.Suspend());
    const int nPasses = g_nPasses.load();
    Sleep(2);
    nMoved += g_nPasses.load() != nPasses;
    ASSERT_TRUE(worker.Resume());  // and at once the next hold
  }
  worker.Exit();
  EXPECT_EQ(nMoved, 0);
}

TEST(ThreadTest, ExitEndsAThreadThatIgnoresQuitAndAHeldOne) {
  Thread deaf;
  ASSERT_TRUE(deaf.Start(DeafWorker, nullptr));
  DWORD t0 = GetTickCount();
  deaf.Exit();
  EXPECT_EQ(deaf.Handle(), nullptr);
  EXPECT_GE(GetTickCount() - t0, 150u);  // about 200 attempts 1 ms apart before the forced end

  Thread held;
  ASSERT_TRUE(held.Start(CountingWorker, &held));
  held.Suspend();
  held.Exit();
  EXPECT_FALSE(held.IsRunning());
  EXPECT_TRUE(held.Suspend());  // no thread: nothing to hold
}
