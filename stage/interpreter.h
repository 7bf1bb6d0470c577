// The event interpreter's pieces outside the stage class: the event-script thread's start routine
// and the clamped addition of the status command. The command handlers are members of
// StageEvents (stage/events.h).
#pragma once
#include <windows.h>

#include <cstdint>

// The start routine of the event-script thread, on the stage of the scene manager.
DWORD WINAPI EventScriptProc(LPVOID lpParam);

// Adds, then keeps the value within low..high; the sum is exact, never a wrapped one.
int32_t AddClamp(int32_t* pValue, int32_t nAdd, int32_t nLow, int32_t nHigh);
