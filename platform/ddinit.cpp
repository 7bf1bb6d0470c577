/*
 * Starts, presents and shuts down the screen through one of two back ends, Direct3D 9 or
 * DirectDraw 7, and keeps their objects in globals that the drawing code shares. DDInit stores the
 * settings first, because the back-end starts read them from the globals, and then builds the
 * device, the screen surfaces and the pixel format. A non-null lpDTCon marks Direct3D mode, and
 * several functions here do nothing without it. Under Direct3D a frame runs from DDBeginScene to
 * DDPresent, which ends the scene itself. DDUnInit takes either back end down, children before the
 * object that made them.
 */
#include "platform/ddinit.h"

#include <cstring>

#include "platform/ddsurface.h"
#include "platform/log.h"
#include "platform/timer.h"

int DDUseD3D = 0;
HWND DDhWnd = nullptr;
int DDWidth = 0, DDHeight = 0;
int DDBpp = 0;
int DDBytesPerPixel = 0;
int DDVSync = 0;
int DDWindowed = 1;
int DDBackBufferCount = 0;
int DDRefreshRate = 0;
int DDUseRefreshRate = 0;
SURFACEDATA* DDSurfaces = nullptr;
SurfaceLoadInfo* DDLoadTable = nullptr;
int DDSurfaceCount = 0;
int DDStarted = 0;

DTCONTEXT* lpDTCon = nullptr;
DDCONTEXT* lpDDCon = nullptr;
IDirect3D9* lpD3D = nullptr;
IDirect3DDevice9* lpDevice = nullptr;
IDirectDraw7* lpDD = nullptr;
IDirectDrawPalette* lpDDPal = nullptr;
IDirectDrawClipper* lpDDClipper = nullptr;
RECT DDClientRect = {};

SURFACEDATA BackBuffer = {};
SURFACEDATA VirBackBuffer = {};
SURFACEDATA WorkSD = {};
SURFACEDATA PrimarySD = {};
SURFACEDATA ScreenCopySD = {};

PixelFormatInfo TexturePixelFormat = {};
PixelFormatInfo BackPixelFormat = {};

namespace {

// Set once a start has succeeded, so that a new start releases the old one first.
BYTE bDDInitialized = 0;

// The first four numbers are the shifts of red, green, blue and alpha, the last four their largest
// values. In kA1R5G5B5, red is (pixel >> 10) & 31.
constexpr PixelFormatInfo kA8R8G8B8 = {16, 8, 0, 24, 255, 255, 255, 255};
constexpr PixelFormatInfo kA1R5G5B5 = {10, 5, 0, 15, 31, 31, 31, 1};
// This format has no alpha: a maximum of 0 makes the alpha term vanish, and shift 16 lies just
// past the 16-bit pixel.
constexpr PixelFormatInfo kR5G6B5 = {11, 5, 0, 16, 31, 63, 31, 0};

// Whatever is left of a back end at program end.
struct ContextCleanup {
  // DDUnInit sets both pointers to null after deleting, so a normal shutdown leaves nothing to
  // delete twice here.
  ~ContextCleanup() {
    delete lpDTCon;
    delete lpDDCon;
    lpDTCon = nullptr;
    lpDDCon = nullptr;
  }
} contextCleanup;

const char* FormatName(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_X8R8G8B8: return "X8R8G8B8";
    case D3DFMT_R5G6B5: return "R5G6B5";
    case D3DFMT_A1R5G5B5: return "A1R5G5B5";
    default: return "";
  }
}

// Runs while the DirectDraw object or the Direct3D device still exists. A null DDSurfaces makes
// the loop end at once, whatever the count says.
void ReleaseSurfaceArray() {
  for (int i = 0; DDSurfaces && i < DDSurfaceCount; ++i) DDReleaseSurface(&DDSurfaces[i]);
}

// Asks the display for 60 Hz; the start goes on whatever the display answers.
void RequestDisplay60Hz() {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_DISPLAYFREQUENCY;
  mode.dmDisplayFrequency = 60;
  // CDS_TEST only asks whether the mode would work. The real call uses CDS_FULLSCREEN, which makes
  // the change temporary instead of storing it in the registry.
  if (ChangeDisplaySettingsA(&mode, CDS_TEST) != DISP_CHANGE_SUCCESSFUL) return;
  LONG result = ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
  if (result != DISP_CHANGE_SUCCESSFUL) ReportLogTrace("ChangeDisplaySettings Err = %x", (unsigned)result);
}

// The screen palette before the palette bitmap is read: a ramp that the bitmap replaces.
void FillStartPalette(PALETTEENTRY* entries, bool systemColours) {
  for (int i = 0; i < 256; ++i) {
    entries[i] = {BYTE(i), BYTE(i), 0, PC_RESERVED};
    // PC_EXPLICIT makes the entry an index into the hardware palette, so in a window entries 0 to
    // 9 and 246 to 255 keep the system colours. Entry 100 stays the ramp colour (100, 100, 0).
    if (systemColours && (i < 10 || i >= 246)) entries[i] = {BYTE(i), 0, 0, PC_EXPLICIT};
  }
  // The ramp gives entry 0 black; with this it becomes pure blue, (0, 0, 255).
  if (!systemColours) entries[0].peBlue = 255;
}

int CreateStartPalette(bool systemColours) {
  PALETTEENTRY entries[256];
  FillStartPalette(entries, systemColours);
  // DDPCAPS_ALLOW256 lets all 256 entries be defined; without it DirectDraw keeps entry 0 black
  // and entry 255 white. DDUnInit releases the palette.
  if (FAILED(lpDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &lpDDPal, nullptr))) {
    ReportLogTrace("CreatePalette Err");
    return DDINIT_CREATEPALETTE_ERR;
  }
  return DDINIT_OK;
}

// Above 8 bpp the pixel format comes from the primary; at 8 bpp the primary shows the palette.
int TakePrimaryFormat() {
  // DDBpp must already hold the real depth. For a window that is the desktop's, which DDInitWindow
  // reads before it comes here.
  if (DDBpp > 8) {
    DDGetMaskShift(&TexturePixelFormat);
    return DDINIT_OK;
  }
  if (FAILED(PrimarySD.lpDDS->lpSurface->SetPalette(lpDDPal))) {
    ReportLogTrace("SetPalette Err");
    return DDINIT_SETPALETTE_ERR;
  }
  return DDINIT_OK;
}

int CreateDirectDraw(HWND hWnd, DWORD cooperation) {
  if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&lpDD), IID_IDirectDraw7, nullptr))) {
    ReportLogTrace("DirectDrawCreateEx Err");
    return DDINIT_CREATEEX_ERR;
  }
  // DirectDraw demands a cooperative level before it creates surfaces. If this fails, lpDD stays
  // set, so that DDUnInit can still release it.
  if (FAILED(lpDD->SetCooperativeLevel(hWnd, cooperation))) {
    ReportLogTrace("SetCooperativeLevel Err");
    return DDINIT_SETCOOPLEVEL_ERR;
  }
  return DDINIT_OK;
}

// The full-screen primary and back buffer are created directly through DirectDraw and not by
// DDCreateSurface, so their sizes have to be recorded here.
void SetScreenSizes(int width, int height) {
  for (SURFACEDATA* lpSD : {&PrimarySD, &BackBuffer, &ScreenCopySD}) {
    lpSD->nWidth = lpSD->nTexWidth = width;
    lpSD->nHeight = lpSD->nTexHeight = height;
  }
  PrimarySD.nMemoryKind = 0;
  BackBuffer.nMemoryKind = 0;
  ScreenCopySD.nMemoryKind = 1;
}

// Gives the shift of a channel mask: 0xF800 in 16 bits has eleven zeros below its lowest set bit,
// so the result is 11. An empty mask gives `bits` itself, which the caller must check before
// shifting by it.
int CountLowZeroBits(DWORD mask, DWORD bits) {
  DWORD n = 0;
  while (n < bits && !(mask & (1u << n))) ++n;
  return int(n);
}

// Wraps the device's own back buffer in a SURFACEDATA, so that it can be used like the other
// render targets. Only the vertex buffer is newly made.
bool CreateBackBufferD3D(int width, int height) {
  SURFACEDATA& back = BackBuffer;
  back.AllocParts();
  *back.lpDT = DTDATA{};
  std::strcpy(back.szSurfaceType, "BackBuffer");
  back.szFileName[0] = '\0';
  back.nWidth = back.nTexWidth = width;
  back.nHeight = back.nTexHeight = height;
  back.nMemoryKind = 0;
  back.lpDT->MemoryType = DTMEMORYTYPE_VIDEO_RT;
  back.lpDT->bRenderTarget = 1;
  back.lpDT->nSerial = 0;
  // D3DPOOL_MANAGED lets the runtime keep a copy, so this buffer survives a device reset.
  HRESULT hr = lpDevice->CreateVertexBuffer(DDQUAD_BYTES, D3DUSAGE_WRITEONLY, DDVERTEX_FVF,
                                            D3DPOOL_MANAGED, &back.lpDT->lpVertexBuffer, nullptr);
  if (FAILED(hr)) {
    ReportLogTrace("Back CreateVertexBuffer Err %x", (unsigned)hr);
    return false;
  }
  // GetBackBuffer adds a reference to the surface, which must be given back before the device is
  // released; DDUnInit keeps that order.
  lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back.lpDT->lpSurface);
  // The back buffer has taken serial 0, so numbering goes on from 1.
  lpDTCon->nNextSerial = 1;
  return true;
}

void CreateScreenTarget(SURFACEDATA* lpSD, const char* lpType, int width, int height) {
  if (DDCreateSurface(lpSD, width, height, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0)) std::strcpy(lpSD->szSurfaceType, lpType);
}

}  // namespace

// Windows keeps a display counter and shows the cursor while it is 0 or more, so one call may not
// be enough. Hiding from a count of 2 takes three calls: 1, 0, -1.
void DDShowCursor(bool show) {
  if (show) {
    while (ShowCursor(TRUE) < 0) {
    }
  } else {
    while (ShowCursor(FALSE) >= 0) {
    }
  }
}

bool DDInit(int useD3D, HWND hWnd, int width, int height, int bpp, int vsync, int windowed,
            int backBufferCount, int refreshRate, int useRefreshRate, SURFACEDATA* lpSurfaces,
            SurfaceLoadInfo* lpLoadTable, int surfaceCount) {
  // The settings are stored before anything can fail, since DDInitD3D reads DDWindowed and
  // DDVSync, and DDInitFullScreen reads the refresh rate, from these globals.
  DDUseD3D = useD3D;
  DDhWnd = hWnd;
  DDWidth = width;
  DDHeight = height;
  DDBpp = bpp;
  DDBytesPerPixel = bpp / 8;
  DDVSync = vsync;
  DDWindowed = windowed;
  DDBackBufferCount = backBufferCount;
  DDRefreshRate = refreshRate;
  DDUseRefreshRate = useRefreshRate;
  DDSurfaces = lpSurfaces;
  DDLoadTable = lpLoadTable;
  DDSurfaceCount = surfaceCount;

  if (useD3D) {
    if (!DDInitD3D(hWnd, width, height, bpp)) return false;
  } else {
    // A previous start is released before the new context exists, so the release cannot take it.
    int code;
    if (windowed == 0) {
      if (bDDInitialized) DDEnd();
      lpDDCon = new DDCONTEXT{};
      SetWindowLongA(hWnd, GWL_EXSTYLE, WS_EX_TOPMOST);
      SetWindowLongA(hWnd, GWL_STYLE, WS_POPUP);
      code = DDInitFullScreen(hWnd, width, height, bpp, backBufferCount);
    } else {
      // The display mode can only be restored through the old DirectDraw object, so this comes
      // before DDUnInit releases it.
      if (lpDD) lpDD->RestoreDisplayMode();
      if (bDDInitialized) DDUnInit();
      lpDDCon = new DDCONTEXT{};
      // The width, height and depth passed in are not handed on: DDInitWindow takes them from the
      // client area and the desktop.
      code = DDInitWindow(hWnd);
    }
    DDCheckInitError(code);
    // A failed start keeps whatever it had created; DDUnInit can release it, because it goes by
    // the object pointers and not by bDDInitialized.
    if (code != DDINIT_OK) return false;
  }
  DDStarted = 1;
  bDDInitialized = 1;
  return true;
}

// Order matters: the capabilities and formats fill the present parameters, the device is created
// from those, and the screen targets come from the device. A false return leaves the earlier
// objects in their globals.
bool DDInitD3D(HWND hWnd, int width, int height, int bpp) {
  int ddi = GetDDIVersion();
  if (ddi < 9) {
    ReportLogTrace("ビデオカードのドライバがDirectX9をサポートしていません！ %d", ddi);
    return false;
  }
  lpD3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!lpD3D) {
    ReportLogTrace("ビデオカードがDirectX9をサポートしていません！");
    return false;
  }
  delete lpDTCon;
  lpDTCon = new DTCONTEXT{};
  lpDTCon->dwDrawColor = 0xFFFFFFFF;
  lpDTCon->ColorOp = D3DTOP_MODULATE;
  lpDTCon->AlphaOp = D3DTOP_MODULATE;

  D3DPRESENT_PARAMETERS& pp = lpDTCon->d3dpp;
  pp = D3DPRESENT_PARAMETERS{};
  if (DDWindowed) {
    pp.Windowed = TRUE;
    // A windowed device cannot ask for a refresh rate in its present parameters, so the display
    // mode itself is changed. The back buffer size stays 0, which makes Direct3D use the window's
    // client area.
    if (DDVSync) RequestDisplay60Hz();
  } else {
    pp.Windowed = FALSE;
    pp.BackBufferWidth = UINT(width);
    pp.BackBufferHeight = UINT(height);
    pp.FullScreen_RefreshRateInHz = 60;
  }
  // With the immediate interval Present does not wait for the display, and DDPresent paces the
  // frames itself.
  pp.PresentationInterval = DDVSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  pp.BackBufferCount = 1;
  pp.MultiSampleType = D3DMULTISAMPLE_NONE;
  pp.hDeviceWindow = nullptr;
  pp.EnableAutoDepthStencil = FALSE;
  // Without this flag the back buffer cannot be locked for direct pixel access.
  pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;

  lpDTCon->nAdapter = D3DADAPTER_DEFAULT;
  lpDTCon->DevType = D3DDEVTYPE_HAL;
  if (FAILED(lpD3D->GetDeviceCaps(lpDTCon->nAdapter, lpDTCon->DevType, &lpDTCon->Caps))) TraceLog("GetDeviceCaps Err");
  const D3DCAPS9& caps = lpDTCon->Caps;
  pp.SwapEffect = (caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_COPY;
  lpDTCon->bPow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) ? 1 : 0;
  lpDTCon->bSquare = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : 0;
  lpDTCon->bDynamic = (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) ? 1 : 0;

  if (bpp == 32) {
    lpDTCon->BackFormat = D3DFMT_X8R8G8B8;
    lpDTCon->TextureFormat = D3DFMT_A8R8G8B8;
    TexturePixelFormat = kA8R8G8B8;
  } else if (bpp == 16) {
    lpDTCon->TextureFormat = D3DFMT_A1R5G5B5;
    TexturePixelFormat = kA1R5G5B5;
    // Textures keep their one alpha bit in both modes, while the full-screen back buffer gives
    // that bit to green, so its layout is recorded apart in BackPixelFormat.
    lpDTCon->BackFormat = DDWindowed ? D3DFMT_A1R5G5B5 : D3DFMT_R5G6B5;
    BackPixelFormat = DDWindowed ? kA1R5G5B5 : kR5G6B5;
  } else {
    // Direct3D runs at 16 or 32 bpp only; a palette depth such as 8 ends the start here, before a
    // device exists.
    return false;
  }
  pp.BackBufferFormat = lpDTCon->BackFormat;

  HRESULT hr = lpD3D->CreateDevice(lpDTCon->nAdapter, lpDTCon->DevType, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                   &lpDevice);
  if (SUCCEEDED(hr)) {
    ReportLogTrace("Device HAL-HARD");
  } else {
    // Second try with the same parameters for adapters without hardware vertex processing:
    // vertices are then processed on the CPU and the pixels still by the adapter.
    hr = lpD3D->CreateDevice(lpDTCon->nAdapter, lpDTCon->DevType, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                             &lpDevice);
    if (FAILED(hr)) {
      TraceLog("CreateDevice Err");
      return false;
    }
    ReportLogTrace("Device HAL-SOFT");
  }
  ReportLogTrace("%s", FormatName(pp.BackBufferFormat));
  lpDTCon->DisplayFormat = pp.BackBufferFormat;

  DDSetDefaultStates();
  lpDTCon->dwDrawColor = 0xFFFFFFFF;
  lpDTCon->ColorOp = D3DTOP_MODULATE;
  lpDTCon->AlphaOp = D3DTOP_SELECTARG1;

  if (!CreateBackBufferD3D(width, height)) return false;
  // The idle target must be named and its surface created before DDSelectIdleTarget, because
  // DDSetRenderTarget refuses a surface that does not exist yet.
  lpDTCon->lpIdleTarget = &VirBackBuffer;
  CreateScreenTarget(&VirBackBuffer, "VirBackBuffer", width, height);
  CreateScreenTarget(&WorkSD, "WorkSD", width, height);
  DDSelectIdleTarget();
  if (!DDWindowed) DDShowCursor(false);
  return true;
}

void DDSetDefaultStates() {
  if (!lpDevice) return;
  lpDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  lpDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
  lpDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Ordinary alpha blending: source x alpha + target x (1 - alpha). Alpha 255 replaces the target
  // and alpha 0 leaves it as it was.
  lpDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  lpDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  lpDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  lpDevice->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  for (DWORD sampler = 0; sampler < 2; ++sampler) {
    lpDevice->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    lpDevice->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    // Point sampling takes the nearest texel unmixed, so pictures drawn at their own size keep
    // hard edges.
    lpDevice->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    lpDevice->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  }
}

int DDInitFullScreen(HWND hWnd, int width, int height, int bpp, int backBufferCount) {
  SetScreenSizes(width, height);
  int code = CreateDirectDraw(hWnd, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE);
  if (code != DDINIT_OK) return code;

  // E_FAIL stands for "not tried", so a missing wish and a refused rate both fall through to the
  // call with rate 0, which leaves the rate to the driver.
  HRESULT hr = DDUseRefreshRate ? lpDD->SetDisplayMode(width, height, bpp, DDRefreshRate, 0) : E_FAIL;
  if (FAILED(hr)) hr = lpDD->SetDisplayMode(width, height, bpp, 0, 0);
  if (FAILED(hr)) {
    ReportLogTrace("SetDisplayMode Err");
    return DDINIT_SETDISPLAYMODE_ERR;
  }

  PrimarySD.AllocParts();
  BackBuffer.AllocParts();
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  // A flipping chain is created as one complex surface. Its back buffer is therefore fetched with
  // GetAttachedSurface below and not created on its own.
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  // Only a count of exactly 1 gives one back buffer; any other value, 0 included, gives two.
  desc.dwBackBufferCount = backBufferCount == 1 ? 1 : 2;
  if (FAILED(lpDD->CreateSurface(&desc, &PrimarySD.lpDDS->lpSurface, nullptr))) {
    ReportLogTrace("Primary CreateSurface Err");
    return DDINIT_CREATESURFACE_ERR;
  }
  DDSCAPS2 caps = {};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  if (FAILED(PrimarySD.lpDDS->lpSurface->GetAttachedSurface(&caps, &BackBuffer.lpDDS->lpSurface))) {
    ReportLogTrace("GetAttachedSurface Err");
    return DDINIT_GETATTACHEDSURFACE_ERR;
  }
  if (!DDCreateSurface(&ScreenCopySD, width, height, 0, 1, 0, 0, 0)) return DDINIT_CREATESURFACE_ERR;
  code = CreateStartPalette(false);
  if (code == DDINIT_OK) code = TakePrimaryFormat();
  if (code != DDINIT_OK) return code;
  // The cursor is hidden only once every step has succeeded, so a failed start does not take it
  // away.
  DDShowCursor(false);
  return DDINIT_OK;
}

int DDInitWindow(HWND hWnd) {
  RECT client = {};
  GetClientRect(hWnd, &client);
  POINT topLeft = {client.left, client.top};
  POINT bottomRight = {client.right, client.bottom};
  ClientToScreen(hWnd, &topLeft);
  ClientToScreen(hWnd, &bottomRight);
  // In a window the primary surface is the whole desktop, so the client area is kept in screen
  // coordinates. A 640 x 480 client area at (100, 50) gives (100, 50, 740, 530).
  DDClientRect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  int width = client.right - client.left;
  int height = client.bottom - client.top;
  SetScreenSizes(width, height);
  HDC dc = GetDC(hWnd);
  // A window cannot choose its depth: the desktop's replaces the one given to DDInit. This has to
  // come before TakePrimaryFormat, which decides by DDBpp.
  DDBpp = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(hWnd, dc);
  DDBytesPerPixel = DDBpp / 8;

  int code = CreateDirectDraw(hWnd, DDSCL_NORMAL);
  if (code != DDINIT_OK) return code;
  PrimarySD.AllocParts();
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (FAILED(lpDD->CreateSurface(&desc, &PrimarySD.lpDDS->lpSurface, nullptr))) {
    ReportLogTrace("Primary CreateSurface Err");
    return DDINIT_CREATESURFACE_ERR;
  }
  // A windowed primary has no flipping chain, so the back buffer is a separate surface.
  if (!DDCreateSurface(&BackBuffer, width, height, 0, 0, 0, 0, 0)) return DDINIT_CREATESURFACE_ERR;
  if (!DDCreateSurface(&ScreenCopySD, width, height, 0, 1, 0, 0, 0)) return DDINIT_CREATESURFACE_ERR;
  code = CreateStartPalette(true);
  if (code == DDINIT_OK) code = TakePrimaryFormat();
  if (code != DDINIT_OK) return code;

  // The clipper follows the window's visible region, so that blits to the desktop-wide primary do
  // not paint over other windows.
  if (FAILED(lpDD->CreateClipper(0, &lpDDClipper, nullptr))) {
    ReportLogTrace("CreateClipper Err");
    return DDINIT_CLIPPER_ERR;
  }
  if (FAILED(lpDDClipper->SetHWnd(0, hWnd))) {
    ReportLogTrace("SetHWnd Err");
    return DDINIT_SETHWND_ERR;
  }
  if (FAILED(PrimarySD.lpDDS->lpSurface->SetClipper(lpDDClipper))) {
    ReportLogTrace("SetClipper Err");
    return DDINIT_SETCLIPPER_ERR;
  }
  DDShowCursor(true);
  return DDINIT_OK;
}

// Derives shifts and maxima from the primary's masks: green mask 0x07E0 gives shift 5 and maximum
// 63. The alpha fields are not touched, and in Direct3D mode or without a primary lpInfo stays as
// it was.
void DDGetMaskShift(PixelFormatInfo* lpInfo) {
  if (lpDTCon || !PrimarySD.lpDDS || !PrimarySD.lpDDS->lpSurface) return;
  DDPIXELFORMAT format = {};
  format.dwSize = sizeof format;
  if (FAILED(PrimarySD.lpDDS->lpSurface->GetPixelFormat(&format))) return;
  const DWORD masks[3] = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask};
  int* shifts[3] = {&lpInfo->nShiftR, &lpInfo->nShiftG, &lpInfo->nShiftB};
  int* maxima[3] = {&lpInfo->nMaxR, &lpInfo->nMaxG, &lpInfo->nMaxB};
  for (int i = 0; i < 3; ++i) {
    *shifts[i] = CountLowZeroBits(masks[i], format.dwRGBBitCount);
    *maxima[i] = *shifts[i] < 32 ? int(masks[i] >> *shifts[i]) : 0;
  }
}

void DDUnInit() {
  if (lpDD) {
    ReleaseSurfaceArray();
    DDReleaseObject(lpDDClipper);
    DDReleaseObject(lpDDPal);
    DDReleaseSurfaceObjects(&BackBuffer);
    DDReleaseSurfaceObjects(&PrimarySD);
    DDReleaseSurfaceObjects(&ScreenCopySD);
    // Release returns the references still held. Everything made from lpDD has been released
    // above, so a count over 0 means that some object was missed, and the box reports it.
    if (lpDD->Release() > 0) MessageBoxA(nullptr, "解放漏れがあります", "DirectDraw", MB_ICONERROR);
    lpDD = nullptr;
  }
  // A start that failed before its DirectDraw object existed leaves only the context.
  delete lpDDCon;
  lpDDCon = nullptr;
  if (lpD3D) {
    ReleaseSurfaceArray();
    // Surfaces and their vertex buffers hold references to the device, so they go before it, and
    // the device goes before the Direct3D object.
    DDReleaseSurfaceObjects(&WorkSD);
    DDReleaseSurfaceObjects(&VirBackBuffer);
    DDReleaseSurfaceObjects(&BackBuffer);
    SurfaceList.clear();
    DDReleaseObject(lpDevice);
    DDReleaseObject(lpD3D);
    delete lpDTCon;
    lpDTCon = nullptr;
  }
  // Nothing is left to show a box through: later boxes use the system's own.
  DDStarted = 0;
}

void DDEnd() { DDUnInit(); }

// Returns false only for a lost device, which the caller has to handle; other Present errors still
// give true. Under DirectDraw it does nothing and returns true.
bool DDPresent(int frameRate) {
  if (!lpDTCon) return true;
  if (DDVSync == 0) {
    while (!FrameWaitD3D(frameRate)) Sleep(1);
  }
  // Present must not be called inside a scene, so an open one is closed first.
  DDEndScene();
  if (lpDevice->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) {
    if (!DDWindowed) ShowWindow(DDhWnd, SW_SHOWMINNOACTIVE);
    return false;
  }
  return true;
}

bool DDBeginScene() {
  if (!lpDevice || !lpDTCon) return false;
  // bInScene lets drawing code call this freely: a nested BeginScene would fail in Direct3D, so an
  // open scene simply counts as success.
  if (lpDTCon->bInScene) return true;
  HRESULT hr = lpDevice->BeginScene();
  if (FAILED(hr)) {
    ReportLogTrace("BeginScene Err %x", (unsigned)hr);
    return false;
  }
  lpDTCon->bInScene = 1;
  return true;
}

void DDEndScene() {
  if (!lpDevice || !lpDTCon || !lpDTCon->bInScene) return;
  lpDevice->EndScene();
  lpDTCon->bInScene = 0;
}

// Changes the target only for a surface created as a render target. Under DirectDraw lpDevice is
// null, so the result is false.
bool DDSetRenderTarget(SURFACEDATA* lpSD) {
  if (!lpDevice || !lpSD || !lpSD->lpDT || !lpSD->lpDT->bRenderTarget || !lpSD->lpDT->lpSurface) return false;
  HRESULT hr = lpDevice->SetRenderTarget(0, lpSD->lpDT->lpSurface);
  if (FAILED(hr)) {
    ReportLogTrace("SetRenderTarget Err %x (%s)", (unsigned)hr, lpSD->szFileName);
    return false;
  }
  return true;
}

void DDSelectIdleTarget() {
  if (lpDTCon && lpDTCon->lpIdleTarget) DDSetRenderTarget(lpDTCon->lpIdleTarget);
}

bool DDIsFullBack(const SURFACEDATA* lpSD) { return lpSD == &BackBuffer && DDWindowed == 0; }

void DDResetDrawColor() {
  // With D3DTOP_MODULATE, opaque white multiplies every channel by 1 and leaves the texture
  // colours unchanged.
  if (lpDTCon) lpDTCon->dwDrawColor = 0xFFFFFFFF;
}

void DDResetColorOp() {
  if (lpDTCon) lpDTCon->ColorOp = D3DTOP_MODULATE;
}

void DDSetAlphaOp(D3DTEXTUREOP op) {
  if (lpDTCon) lpDTCon->AlphaOp = op;
}

void DDResetAlphaOp() {
  // D3DTOP_SELECTARG1 passes the first alpha argument through alone, where D3DTOP_MODULATE would
  // multiply the two. This is also the value that DDInitD3D ends with.
  if (lpDTCon) lpDTCon->AlphaOp = D3DTOP_SELECTARG1;
}

// Logs the name of a listed error and returns false. A code missing from the table also gives
// true, which is why DDInit compares with DDINIT_OK itself.
bool DDCheckInitError(int code) {
  static const struct {
    int code;
    const char* name;
  } names[] = {
      {DDINIT_CREATEEX_ERR, "CREATEEX_ERR"},
      {DDINIT_SETCOOPLEVEL_ERR, "SETCOOPLEVEL_ERR"},
      {DDINIT_SETDISPLAYMODE_ERR, "SETDISPLAYMODE_ERR"},
      {DDINIT_CREATESURFACE_ERR, "CREATESURFACE_ERR"},
      {DDINIT_GETATTACHEDSURFACE_ERR, "GETATTACHEDSURFACE_ERR"},
      {DDINIT_CREATEPALETTE_ERR, "CREATEPALETTE_ERR"},
      {DDINIT_SETPALETTE_ERR, "SETPALETTE_ERR"},
      {DDINIT_CLIPPER_ERR, "CLIPPER_ERR"},
      {DDINIT_SETHWND_ERR, "SETHWND_ERR"},
      {DDINIT_SETCLIPPER_ERR, "SETCLIPPER_ERR"},
  };
  for (const auto& entry : names) {
    if (entry.code == code) {
      TraceLog(entry.name);
      return false;
    }
  }
  return true;
}

// The pointer is taken by reference, so the caller's own variable is switched to the real back
// buffer; a pointer to another surface stays as it is.
void DDRedirectBackBuffer(SURFACEDATA*& lpSD) {
  if (lpSD == &VirBackBuffer) lpSD = &BackBuffer;
}
