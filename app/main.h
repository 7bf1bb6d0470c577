// Start-up and shut-down of the game: everything taken up in its fixed order, and released again.
#pragma once
#include <windows.h>

#include "platform/ddsurface.h"

bool InitGame(int nCmdShow);
// Releases everything that is still held; harmless when called again.
void UnInitGame();
// Moves the palette numbers 7 to 181 of a surface (not 43) three entries on: the enemies' colours
// of the map-character sheet. False when the surface's pixels cannot be reached.
bool ShiftPaletteIndices(SURFACEDATA* lpSD);

// The display values as start-up resolves them from the settings (the back end already chosen).
struct DisplayValues {
  int nDirect3D;
  int bWindowed;
  int nVSync;
  int nFrameRate;
};
DisplayValues ResolveDisplayValues(int nDirect3D, int nWindowMode, int nVSync, int nFrameRate, bool bVista);

// The colour-depth check: null when the depth is accepted, else the message to show.
const char* CheckColorDepth(bool bDirect3D, bool bWindowed, int nBpp, int nDesktopBpp);
