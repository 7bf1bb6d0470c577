// Worker threads of the game: the game thread and the event-script thread, each with a request
// queue that the script fills and the game thread empties, and the hold that lets the main thread
// change game data between their frames.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

enum { REQ_BGM = 0, REQ_SE = 1 };

struct ThreadRequest {
  int32_t nKind;
  int32_t nValue;
  int32_t nExtra;
};

class Thread {
 public:
  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Empties the request queue, then starts the routine on a new thread; false when the thread
  // cannot be made.
  bool Start(LPTHREAD_START_ROUTINE lpRoutine, LPVOID lpArgument);
  void Request(int nKind, int nValue, int nExtra);
  // Every pending request, in arrival order, taken out of the queue.
  std::vector<ThreadRequest> TakeRequests();

  // Hold and release. The thread stops only where it answers a hold (HoldPoint, between its
  // frames), never inside a lock or the allocator; Suspend waits until it has stopped there or
  // ended. True when there is no thread.
  bool Suspend();
  bool Resume();
  // Called by the thread itself at the places where it may be held.
  void HoldPoint();

  // Stops the thread: WM_QUIT, again every 1 ms, and from the 200th attempt a forced end. While
  // it waits, messages sent to the calling thread are answered, so that a thread blocked in a
  // send to it can take its WM_QUIT.
  void Exit();
  // Exit for good at shut-down: from then on Start refuses to begin a new thread.
  void Close();
  // True while a started thread has not ended.
  bool IsRunning() const;
  // The running thread's handle, or null (read by the main thread without a lock).
  HANDLE Handle() const { return m_hHandle.load(); }
  DWORD Id() const { return m_dwThreadId; }

 private:
  DWORD m_dwThreadId = 0;
  HANDLE m_hThread = nullptr;
  std::vector<ThreadRequest> m_Requests;
  std::mutex m_QueueLock;
  std::mutex m_ExitLock;  // one caller at a time starts or stops the thread and closes its handle
  std::atomic<HANDLE> m_hHandle{nullptr};  // the same handle, for readers on other threads
  std::atomic<bool> m_bHoldAsked{false};
  std::atomic<bool> m_bHeld{false};
  std::atomic<bool> m_bClosed{false};  // Close has run: no new thread starts
  HANDLE m_hReleased = nullptr;  // signalled when the hold is lifted
};

extern Thread thGame;
extern Thread thEvent;

// Holds thGame, then thEvent; releases them in the same order.
void SuspendGameThreads();
void ResumeGameThreads();
