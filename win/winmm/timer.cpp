// The multimedia timer: the same millisecond clock as GetTickCount. The host's timers are already
// fine-grained, so a period only has to be valid.
#include <windows.h>

#include "core/clock.h"

DWORD WINAPI timeGetTime() { return wincore::clock_now(); }

MMRESULT WINAPI timeBeginPeriod(UINT uPeriod) { return uPeriod == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

MMRESULT WINAPI timeEndPeriod(UINT uPeriod) { return uPeriod == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }
