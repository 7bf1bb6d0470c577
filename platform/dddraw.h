// Drawing of the graphics layer: fills by palette number or colour, sprite draws with clipping
// and mirroring, the fill and sprite batches of Direct3D, the bitmap-font text, surface locks
// and the message box that also works in full screen.
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <ddraw.h>

#include "platform/ddsurface.h"

// Draw flags of DDBlt and the batches.
enum { DDBLT_OPAQUE = 0, DDBLT_COLORKEY = 1 };

// The lock of one surface for pixel access; a lock still held is released when it goes.
struct SDLock {
  SURFACEDATA* m_lpSD = nullptr;
  void* m_lpBits = nullptr;
  int m_nPitch = 0;  // in pixels
  int m_nBpp = 0;
  int m_nBytes = 0;

  SDLock() = default;
  SDLock(const SDLock&) = delete;
  SDLock& operator=(const SDLock&) = delete;
  ~SDLock() { Unlock(); }

  bool Lock(SURFACEDATA* lpSD);
  void Unlock();
  BYTE* Row(int y) const { return static_cast<BYTE*>(m_lpBits) + size_t(y) * m_nPitch * m_nBytes; }
  DWORD Pixel(int x, int y) const;
  void SetPixel(int x, int y, DWORD value) const;
};

void DDFillRect(SURFACEDATA* lpDest, int x, int y, int w, int h, DWORD dwPalNum);
void DDClearSurface(SURFACEDATA* lpDest, DWORD dwPalNum);
int DDFillRectColor(SURFACEDATA* lpDest, int x, int y, int w, int h, DWORD color);
void DDBeginFillBatch();
void DDEndFillBatch();
// A quad of one diffuse colour (alpha included) over a render target, through its own vertex
// buffer (Direct3D only).
bool DDDrawDiffuseQuad(SURFACEDATA* lpDest, int x, int y, int w, int h, D3DCOLOR color);
int DDBlt(SURFACEDATA* lpDest, int x, int y, int w, int h, SURFACEDATA* lpSrc, int sx, int sy, int flags);
int DDBltD3D(SURFACEDATA* lpDest, int x, int y, int w, int h, SURFACEDATA* lpSrc, int sx, int sy, int sw, int sh,
             int flags);
bool ClipBltRect(SURFACEDATA* lpDest, int& x, int& y, int& w, int& h, SURFACEDATA* lpSrc, int& sx, int& sy, int& sw,
                 int& sh);
void MirrorSrcRect(SURFACEDATA* lpSrc, int& sx, int& sy, int& sw, int& sh);
void DDBeginSpriteBatch(int sort);
int DDEndSpriteBatch();
int DDTextOut(SURFACEDATA* lpDest, int x, int y, int cw, int ch, SURFACEDATA* lpSheet, const char* lpText);
int DDTextOutf(SURFACEDATA* lpDest, int x, int y, int cw, int ch, SURFACEDATA* lpSheet, const char* lpFormat, ...)
    __attribute__((format(printf, 7, 8)));
bool DDLock(SURFACEDATA* lpSD, DDSURFACEDESC2* lpDesc, void** lplpBits, int bpp);
bool DDSetDialogMode(bool on);
// The message box of the graphics layer in full screen: the screen shows it and the mouse cursor
// is visible while it is up. The box's answer, or 0 when it could not be shown.
int DDMesBox(const char* lpText, const char* lpCaption, UINT uType);
