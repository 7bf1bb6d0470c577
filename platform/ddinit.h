// The graphics layer's start and release over its two back ends (Direct3D 9 or DirectDraw 7),
// the screen surfaces, the device's default states, the scene bracket, the render-target
// choice and the Direct3D end of frame.
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <ddraw.h>

#include "platform/ddsurface.h"

// Channel shifts and maxima (the mask shifted down) of a pixel format.
struct PixelFormatInfo {
  int nShiftR, nShiftG, nShiftB, nShiftA;
  int nMaxR, nMaxG, nMaxB, nMaxA;
};

// The Direct3D context.
struct DTCONTEXT {
  D3DFORMAT BackFormat;
  D3DFORMAT TextureFormat;
  D3DPRESENT_PARAMETERS d3dpp;  // kept for the device reset
  UINT nAdapter;
  D3DDEVTYPE DevType;
  D3DFORMAT DisplayFormat;
  D3DCAPS9 Caps;
  int bPow2;
  int bSquare;
  int bDynamic;
  SURFACEDATA* lpIdleTarget;  // the surface the device targets between draws
  RGBTRIPLE rgbTransmit;
  RGBTRIPLE rgbPaletteKey;    // colour-table entry 0 of the palette bitmap
  DWORD dwClear32;
  DWORD dwKey32;
  WORD wTransmit_16;
  WORD wKey16;
  int bInScene;
  D3DCOLOR dwDrawColor;
  D3DTEXTUREOP ColorOp;
  D3DTEXTUREOP AlphaOp;
  int nNextSerial;
  int nFontId;
  char szLastError[1024];  // advice shown when a texture cannot be made
};

// The DirectDraw context.
struct DDCONTEXT {
  BYTE bTransBlue, bTransGreen, bTransRed;  // the transparent colour at 32 bpp
  int nFontId;
};

// Settings kept from DDInit.
extern int DDUseD3D;
extern HWND DDhWnd;
extern int DDWidth, DDHeight;
extern int DDBpp;
extern int DDBytesPerPixel;
extern int DDVSync;
extern int DDWindowed;  // 1 in a window, 0 full screen
extern int DDBackBufferCount;
extern int DDRefreshRate;
extern int DDUseRefreshRate;
extern SURFACEDATA* DDSurfaces;
extern SurfaceLoadInfo* DDLoadTable;
extern int DDSurfaceCount;
extern int DDStarted;  // 1 once the graphics layer has started

extern DTCONTEXT* lpDTCon;
extern DDCONTEXT* lpDDCon;
extern IDirect3D9* lpD3D;
extern IDirect3DDevice9* lpDevice;
extern IDirectDraw7* lpDD;
extern IDirectDrawPalette* lpDDPal;
extern IDirectDrawClipper* lpDDClipper;
extern RECT DDClientRect;  // the window's client area in screen co-ordinates

extern SURFACEDATA BackBuffer;
extern SURFACEDATA VirBackBuffer;
extern SURFACEDATA WorkSD;
extern SURFACEDATA PrimarySD;
extern SURFACEDATA ScreenCopySD;

extern PixelFormatInfo TexturePixelFormat;
extern PixelFormatInfo BackPixelFormat;

// DirectDraw start codes.
enum {
  DDINIT_OK = 0,
  DDINIT_CREATEEX_ERR = 1,
  DDINIT_SETCOOPLEVEL_ERR = 2,
  DDINIT_SETDISPLAYMODE_ERR = 3,
  DDINIT_CREATESURFACE_ERR = 4,
  DDINIT_GETATTACHEDSURFACE_ERR = 5,
  DDINIT_CREATEPALETTE_ERR = 6,
  DDINIT_SETPALETTE_ERR = 7,
  DDINIT_LOADIMAGE_ERR = 8,
  DDINIT_SETCOLORKEY_ERR = 9,
  DDINIT_CLIPPER_ERR = 10,
  DDINIT_SETHWND_ERR = 11,
  DDINIT_SETCLIPPER_ERR = 12,
};

bool DDInit(int useD3D, HWND hWnd, int width, int height, int bpp, int vsync, int windowed,
            int backBufferCount, int refreshRate, int useRefreshRate, SURFACEDATA* lpSurfaces,
            SurfaceLoadInfo* lpLoadTable, int surfaceCount);
bool DDInitD3D(HWND hWnd, int width, int height, int bpp);
int DDInitFullScreen(HWND hWnd, int width, int height, int bpp, int backBufferCount);
int DDInitWindow(HWND hWnd);
void DDUnInit();
void DDEnd();
bool DDPresent(int frameRate);
bool DDBeginScene();
void DDEndScene();
bool DDSetRenderTarget(SURFACEDATA* lpSD);
// Makes the idle render target current again after a draw into another surface.
void DDSelectIdleTarget();
bool DDIsFullBack(const SURFACEDATA* lpSD);
void DDSetDefaultStates();
void DDResetDrawColor();
void DDResetColorOp();
void DDSetAlphaOp(D3DTEXTUREOP op);
void DDResetAlphaOp();
bool DDCheckInitError(int code);
void DDGetMaskShift(PixelFormatInfo* lpInfo);
// A draw aimed at the virtual back buffer lands on the back buffer.
void DDRedirectBackBuffer(SURFACEDATA*& lpSD);

// Shows or hides the mouse cursor until its display count says so.
void DDShowCursor(bool show);
