#include "scene/thread.h"

#include "platform/log.h"

Thread thGame;
Thread thEvent;

Thread::~Thread() {
  Exit();
  if (m_hReleased) CloseHandle(m_hReleased);
}

bool Thread::Start(LPTHREAD_START_ROUTINE lpRoutine, LPVOID lpArgument) {
  // Under the stopping lock, so that a start either comes before Close and is stopped by it, or
  // after it and is refused.
  std::lock_guard exitLock(m_ExitLock);
  if (m_bClosed) return false;
  {
    std::lock_guard lock(m_QueueLock);
    m_Requests.clear();
  }
  if (!m_hReleased) m_hReleased = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  m_bHoldAsked = false;
  m_bHeld = false;
  SetEvent(m_hReleased);
  DWORD dwId = 0;
  // The thread starts only once its handle and id are stored, so that code on it which asks
  // whether it runs (a shop's sounds on the event thread) sees it from its first step.
  HANDLE hThread = CreateThread(nullptr, 0, lpRoutine, lpArgument, CREATE_SUSPENDED, &dwId);
  if (!hThread) return false;
  m_dwThreadId = dwId;
  m_hThread = hThread;
  m_hHandle = hThread;
  ResumeThread(hThread);
  return true;
}

void Thread::Request(int nKind, int nValue, int nExtra) {
  std::lock_guard lock(m_QueueLock);
  m_Requests.push_back(ThreadRequest{nKind, nValue, nExtra});
}

std::vector<ThreadRequest> Thread::TakeRequests() {
  std::vector<ThreadRequest> taken;
  std::lock_guard lock(m_QueueLock);
  taken.swap(m_Requests);
  return taken;
}

bool Thread::IsRunning() const {
  HANDLE hThread = m_hHandle.load();
  return hThread && WaitForSingleObject(hThread, 0) == WAIT_TIMEOUT;
}

bool Thread::Suspend() {
  if (!IsRunning() || GetCurrentThreadId() == m_dwThreadId) return true;
  // The thread may be sending the main thread a message: keep serving sends while waiting.
  MSG msg;
  auto waitWhile = [&](bool bHeld) {
    while (m_bHeld == bHeld && IsRunning()) {
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
      Sleep(1);
    }
  };
  // Released a moment ago, the thread may not have left that hold yet: its flag would answer
  // this one while it runs on.
  if (!m_bHoldAsked) waitWhile(true);
  ResetEvent(m_hReleased);
  m_bHoldAsked = true;
  waitWhile(false);
  return true;
}

bool Thread::Resume() {
  m_bHoldAsked = false;
  if (m_hReleased) SetEvent(m_hReleased);
  return true;
}

void Thread::HoldPoint() {
  if (!m_bHoldAsked) return;
  m_bHeld = true;
  WaitForSingleObject(m_hReleased, INFINITE);
  m_bHeld = false;
}

void Thread::Exit() {
  std::lock_guard lock(m_ExitLock);
  if (!m_hThread) return;
  TraceLog("Exit A");
  Resume();
  TraceLog("Exit B");
  PostThreadMessageA(m_dwThreadId, WM_QUIT, 0, 0);
  TraceLog("Exit C");
  int nAttempts = 0;
  MSG msg;
  while (WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT) {
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(1);
    PostThreadMessageA(m_dwThreadId, WM_QUIT, 0, 0);
    if (++nAttempts >= 200) TerminateThread(m_hThread, 0);
  }
  TraceLog("Exit D");
  m_hHandle = nullptr;
  CloseHandle(m_hThread);
  m_hThread = nullptr;
  TraceLog("Exit E");
}

void Thread::Close() {
  {
    std::lock_guard lock(m_ExitLock);
    m_bClosed = true;
  }
  Exit();
}

void SuspendGameThreads() {
  thGame.Suspend();
  thEvent.Suspend();
}

void ResumeGameThreads() {
  thGame.Resume();
  thEvent.Resume();
}
