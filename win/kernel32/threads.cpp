// Threads, events, critical sections and waits.
#include <unistd.h>

#include <windows.h>

#include <algorithm>
#include <thread>

#include "core/threads.h"

namespace {

// Held by both the handle and the running thread, so closing the handle neither stops the thread
// nor frees this object under it. After the start, the changing fields are read and written under
// kernel_mutex.
struct ThreadObject : wincore::KernelObject {
  bool finished = false;
  bool suspended = false;
  DWORD exit_code = STILL_ACTIVE;
  DWORD id = 0;
  // The thread's own flag, filled in by the thread itself as it starts; TerminateThread raises it
  // from outside.
  std::shared_ptr<std::atomic<bool>> terminate;
  bool signaled() const override { return finished; }
};

struct EventObject : wincore::KernelObject {
  bool manual_reset = false;
  bool state = false;
  bool signaled() const override { return state; }
  // Called by a successful wait with the lock still held. An automatic event is cleared here, so
  // one SetEvent lets one waiter through; a manual one stays set until ResetEvent.
  void acquired() override {
    if (!manual_reset) state = false;
  }
};

// Gives null for an unknown handle and for one of another kind, so a thread handle cannot pass as
// an event. Call it with kernel_mutex held.
template <class T>
std::shared_ptr<T> find_as(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(wincore::find_handle(handle));
}

}  // namespace

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<ThreadObject>();
  object->suspended = (dwCreationFlags & CREATE_SUSPENDED) != 0;
  HANDLE handle = wincore::add_handle(object);

  // The new thread uses these three through references, so this function must not return before
  // the thread is done with them.
  std::mutex started_mutex;
  std::condition_variable started;
  bool ready = false;
  std::thread([object, lpStartAddress, lpParameter, &started_mutex, &started, &ready] {
    // Only the new thread can ask for its own id and flag. Both are stored before `ready` is set,
    // so they are in place when the creator returns the handle.
    object->id = wincore::current_thread_id();
    object->terminate = wincore::current_terminate_flag();
    {
      // Notified under the lock: the creator destroys the condition as soon as it sees `ready`.
      std::lock_guard lock(started_mutex);
      ready = true;
      started.notify_one();
    }
    DWORD code = 0;
    try {
      {
        std::unique_lock lock(wincore::kernel_mutex());
        // A thread created suspended stops here, before its start routine, until ResumeThread or
        // TerminateThread clears the flag. The wait lies inside the try block so that a
        // termination at this point is caught as well.
        wincore::wait_until(lock, std::chrono::steady_clock::time_point::max(), [&] { return !object->suspended; });
      }
      code = lpStartAddress(lpParameter);
    } catch (const wincore::ThreadTerminated&) {
      // The code was left by TerminateThread under this lock. It is picked up here because the
      // common ending below writes `code` back.
      std::lock_guard lock(wincore::kernel_mutex());
      code = object->exit_code;
    }
    // Done before `finished` is set, so whoever sees the thread as ended finds this step
    // completed.
    wincore::retire_current_thread();
    {
      std::lock_guard lock(wincore::kernel_mutex());
      // Code and flag change under one lock, so nobody can see a finished thread that still lacks
      // its final code.
      object->exit_code = code;
      object->finished = true;
    }
    wincore::wake_all();
  }).detach();

  std::unique_lock lock(started_mutex);
  // The test of `ready` covers a thread that signals before this wait begins, and wake-ups without
  // cause.
  started.wait(lock, [&] { return ready; });
  if (lpThreadId) *lpThreadId = object->id;
  return handle;
}

// The thread behind a handle, or none with the last error set. Call with kernel_mutex held.
static std::shared_ptr<ThreadObject> find_thread(HANDLE handle) {
  auto thread = find_as<ThreadObject>(handle);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
  std::lock_guard lock(wincore::kernel_mutex());
  auto thread = find_thread(hThread);
  if (!thread) return static_cast<DWORD>(-1);
  // Suspension is a flag and not a depth: the result is 1 for a thread that was held and 0 for one
  // already running, and one call is enough to release it.
  DWORD previous = thread->suspended ? 1 : 0;
  thread->suspended = false;
  wincore::wake_all();
  return previous;
}

// The thread is not killed mid-instruction: it unwinds at its next blocking stand-in call.
BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode) {
  std::lock_guard lock(wincore::kernel_mutex());
  auto thread = find_thread(hThread);
  if (!thread) return FALSE;
  // A thread that has already ended keeps the exit code it returned.
  if (!thread->finished) {
    thread->exit_code = dwExitCode;
    thread->terminate->store(true);
    // A thread still held at its start must be let go, or it would never get to unwind.
    thread->suspended = false;
  }
  wincore::wake_all();
  return TRUE;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  std::lock_guard lock(wincore::kernel_mutex());
  auto thread = find_thread(hThread);
  if (!thread || !lpExitCode) return FALSE;
  *lpExitCode = thread->finished ? thread->exit_code : STILL_ACTIVE;
  return TRUE;
}

DWORD WINAPI GetCurrentThreadId() { return wincore::current_thread_id(); }

DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  wincore::check_terminated();
  std::unique_lock lock(wincore::kernel_mutex());
  // The shared pointer keeps the object alive if another thread closes the handle during the wait.
  auto object = wincore::find_handle(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // INFINITE needs its own case: as a plain number of milliseconds it would run out after about
  // 49.7 days. A time of zero makes the deadline now, so the state is tested without a real wait.
  auto deadline = dwMilliseconds == INFINITE
                      ? std::chrono::steady_clock::time_point::max()
                      : std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
  bool signaled;
  // The end of another process wakes nobody here, so such an object is asked again every 2 ms. The
  // shorter of pause and remaining time is used: a limit of 5 ms waits about 2, 2 and 1.
  if (object->polled()) {
    constexpr auto kPollInterval = std::chrono::milliseconds(2);
    while (!(signaled = object->signaled()) && std::chrono::steady_clock::now() < deadline)
      wincore::wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + kPollInterval), [] { return false; });
  } else {
    signaled = wincore::wait_until(lock, deadline, [&] { return object->signaled(); });
  }
  if (!signaled) return WAIT_TIMEOUT;
  // Still under the lock that covered the last test, so two waiters cannot both take the same
  // automatic event.
  object->acquired();
  return WAIT_OBJECT_0;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (!wincore::remove_handle(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR) {
  auto event = std::make_shared<EventObject>();
  event->manual_reset = bManualReset != FALSE;
  event->state = bInitialState != FALSE;
  return wincore::add_handle(event);
}

static BOOL set_event_state(HANDLE hEvent, bool state) {
  std::lock_guard lock(wincore::kernel_mutex());
  auto event = find_as<EventObject>(hEvent);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  event->state = state;
  // Only setting can satisfy a waiter, so a reset wakes nobody. A set event without waiters stays
  // set for the next one.
  if (state) wincore::wake_all();
  return TRUE;
}

BOOL WINAPI SetEvent(HANDLE hEvent) { return set_event_state(hEvent, true); }
BOOL WINAPI ResetEvent(HANDLE hEvent) { return set_event_state(hEvent, false); }

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  // Recursive because a thread may enter a section it already holds; each entry then needs its own
  // leave. The structure owns this mutex until DeleteCriticalSection.
  lpCriticalSection->impl = new std::recursive_mutex;
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  // Must not be called while a thread is inside. Afterwards the section has to be initialized
  // again before it can be entered.
  delete static_cast<std::recursive_mutex*>(lpCriticalSection->impl);
  lpCriticalSection->impl = nullptr;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  static_cast<std::recursive_mutex*>(lpCriticalSection->impl)->lock();
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  static_cast<std::recursive_mutex*>(lpCriticalSection->impl)->unlock();
}
