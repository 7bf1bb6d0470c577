// The program's own plain globals: the module, the test-play and start-up flags, the activation
// state and the window mode that the main thread and the game threads share.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

extern HINSTANCE hInstance;
extern int32_t bTestPlay;          // started by the editor with SW_SHOW
extern uint8_t bInitialized;       // InitGame succeeded
extern int32_t bWindowed;          // the game runs in a window
// Set when WM_CLOSE begins the shut-down: sends to the main thread are answered at once from then
// on, and no new event page starts.
extern std::atomic<bool> bShuttingDown;
