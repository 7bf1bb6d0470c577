// Screen effects and colour operations: window frames, wave and stripe distortions, the fades of
// every scene change, palette blending and rotation, the palette read from a pixel block, the
// per-pixel fade of 16- and 32-bit DirectDraw screens and the colour replacement.
#pragma once
#include <windows.h>

#include "platform/ddsurface.h"

void DDDrawFrame(SURFACEDATA* lpDest, int x, int y, int w, int h, int thickness, DWORD dwPalNum);
void DDDrawWindow(SURFACEDATA* lpDest, int x, int y, int w, int h, SURFACEDATA* lpWindow, int border, DWORD dwPalNum);
int DDWaveBlt(SURFACEDATA* lpDest, int x, int y, int w, int h, int cycles, double amplitude, double phase, int strip,
              SURFACEDATA* lpSrc, int sx, int sy, int flags, int columns);
int DDStripeBlt(SURFACEDATA* lpDest, int x, int y, int w, int h, int strip, int offset, SURFACEDATA* lpSrc, int sx,
                int sy, int flags, int columns);
// One step of a fade; true when the fade is complete.
bool DDFadeOut(PALETTEENTRY* lpOut, int first, int last, BYTE r, BYTE g, BYTE b, double step,
               const PALETTEENTRY* lpSource, bool finish);
bool DDFadeIn(PALETTEENTRY* lpOut, int first, int last, BYTE r, BYTE g, BYTE b, double step,
              const PALETTEENTRY* lpSource, bool finish);
// Weight 0 gives the colour (r, g, b), 256 the source unchanged.
void DDPalBlend(PALETTEENTRY* lpOut, int first, int last, int weight, BYTE r, BYTE g, BYTE b,
                const PALETTEENTRY* lpSource);
void DDPalRotate(PALETTEENTRY* lpOut, int first, int last, int n, int direction, const PALETTEENTRY* lpSource);
DWORD DDPalToRGB16(const PALETTEENTRY& entry);
bool DDSetPalette_UnPal(PALETTEENTRY* lpOut, SURFACEDATA* lpSD);
bool DDFade_UnPal(SURFACEDATA* lpTarget, int weight, BYTE r, BYTE g, BYTE b, SURFACEDATA* lpSource);
bool DDChangeColor(SURFACEDATA* lpSD, int x, int y, int w, int h, const PALETTEENTRY* lpNew,
                   const PALETTEENTRY* lpOld, int count);
