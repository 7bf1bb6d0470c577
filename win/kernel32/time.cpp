// Sleeping and the clocks.
#include <windows.h>

#include <chrono>

#include "core/clock.h"
#include "core/threads.h"

void WINAPI Sleep(DWORD dwMilliseconds) {
  wincore::check_terminated();
  if (wincore::clock_is_manual()) {
    wincore::clock_sleep(dwMilliseconds);
    return;
  }
  // Sleeping waits on the kernel condition so that TerminateThread can end it early.
  std::unique_lock lock(wincore::kernel_mutex());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
  wincore::wait_until(lock, deadline, [] { return false; });
}

DWORD WINAPI GetTickCount() { return wincore::clock_now(); }

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) return FALSE;
  if (wincore::clock_is_manual()) {
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(wincore::clock_now()) * 1000000;
  } else {
    using namespace std::chrono;
    lpPerformanceCount->QuadPart = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
  }
  return TRUE;
}

// Nanosecond ticks; a manual clock steps by whole milliseconds of them.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) return FALSE;
  lpFrequency->QuadPart = 1000000000;
  return TRUE;
}
