// The main window of the game.
#pragma once
#include <windows.h>

// The main window's handle, to which every fatal path posts WM_CLOSE.
extern HWND hWndMain;
