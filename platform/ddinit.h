// The graphics layer's start-up state that the rest of the platform reads.
#pragma once
#include <windows.h>

struct DTCONTEXT;  // the Direct3D context, set while that back end runs
struct DDCONTEXT;  // the DirectDraw context

extern int DDStarted;   // 1 once the graphics layer has started
extern int DDWindowed;  // 1 in a window, 0 full screen
extern DTCONTEXT* lpDTCon;
extern DDCONTEXT* lpDDCon;

// The message box of the graphics layer in full screen: the screen shows it and the mouse cursor
// is visible while it is up.
int DDMesBox(const char* lpText, const char* lpCaption, UINT uType);
