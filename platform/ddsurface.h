// Surfaces of the graphics layer: the surface record with its two back-end parts, the surface
// load table, creation from nothing or from a bitmap, the palette with its palette numbers, the
// transparent colour, mirrored sheets and the palette-index map.
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>
#include <ddraw.h>

#include <vector>

// The vertices of every Direct3D draw: position x, y, z, rhw, diffuse colour, u, v (28 bytes).
constexpr DWORD DDVERTEX_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT DDQUAD_BYTES = 4 * 28;

// Releases a device object that may be missing, and forgets it.
template <class T>
void DDReleaseObject(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// Where a Direct3D texture lives.
enum DTMEMORYTYPE {
  DTMEMORYTYPE_VIDEO_RT = 0,    // render-target texture in video memory
  DTMEMORYTYPE_SYSTEM = 1,      // texture in system memory
  DTMEMORYTYPE_VIDEO_NORT = 2,  // not offered: made as DTMEMORYTYPE_VIDEO_RT
};

// The Direct3D part of a surface.
struct DTDATA {
  int nSerial;
  IDirect3DSurface9* lpSurface;        // level 0 of the texture; the device back buffer for BackBuffer
  IDirect3DSurface9* lpSystemSurface;  // system copy of a render target, for pixel access
  IDirect3DVertexBuffer9* lpVertexBuffer;
  IDirect3DTexture9* lpTexture;
  D3DSURFACE_DESC Desc;
  DTMEMORYTYPE MemoryType;
  int bColorKey;
  int bRenderTarget;
  BYTE* lpIndexMap;  // one palette number per pixel, or null
};

// The DirectDraw part of a surface.
struct DDSURFDATA {
  IDirectDrawSurface7* lpSurface;
  BYTE* lpIndexMap;
};

struct SURFACEDATA {
  DTDATA* lpDT;
  DDSURFDATA* lpDDS;
  char szSurfaceType[260];
  int nWidth, nHeight;        // the picture's own size
  int nTexWidth, nTexHeight;  // the size of the texture made for it
  char szFileName[260];       // "E" for a surface made empty
  int nMemoryKind;            // DirectDraw: 0 video memory, 1 system memory
  int nMirrorW, nMirrorH;     // cells shown mirrored, or 0
  SURFACEDATA* lpAlias;       // the surface whose texture this one draws with
  int bContentLost;           // set when a restore re-created the surface empty

  // Gives the surface the zeroed part of the running back end when it has none.
  void AllocParts();
};

// One row of the surface load table.
struct SurfaceLoadInfo {
  char szFile[260];
  int bKeyed;
  int nMemoryKind;
  int nMemoryType;
  int bShared;
  int bIndexMap;
  int bOptional;
  int nMirrorW, nMirrorH;
  int nEmptyW, nEmptyH;

  void Set(const char* lpFile, int keyed, int memoryKind, int memoryType, int shared, int indexMap,
           int optional, int mirrorW, int mirrorH, int emptyW, int emptyH);
};

// Every Direct3D texture surface in creation order; the device restore walks it.
extern std::vector<SURFACEDATA*> SurfaceList;

extern PALETTEENTRY DDPalette[256];      // as loaded from the palette bitmap
extern PALETTEENTRY DDBasePalette[256];  // the working copy that effects change
extern DWORD DDColorKey;                 // the transparent colour as a pixel value

bool DDCreateSurface(SURFACEDATA* lpSD, int w, int h, int keyed, int memoryKind, int memoryType,
                     int shared, int recreate);
// 0, or 1 (mirror failed), 4 (creation failed), 8 (file failed), or the loader's negative result.
int DDCreateSurfaceFromFile(SURFACEDATA* lpSD, const char* lpFile, int keyed, int bpp, int memoryKind,
                            int memoryType, int shared, int indexMap, int mirrorW, int mirrorH,
                            int recreate);
bool DDCheckSurfaceError(int code);
bool DDLoadSurfaces(SURFACEDATA* lpSurfaces, const int* lpNumbers, int count);
void DDReleaseSurfaceObjects(SURFACEDATA* lpSD);
void DDReleaseSurface(SURFACEDATA* lpSD);
bool DDReloadSurface(SURFACEDATA* lpSD, int bpp);
bool CopyBitmap(SURFACEDATA* lpSD, const char* lpFile, int bpp, int indexMap, int mirrorW, int mirrorH);
bool CreateMirror(SURFACEDATA* lpDest, SURFACEDATA* lpSrc, int mirrorW, int mirrorH);
bool DDLoadPaletteFromFile(PALETTEENTRY* lpPalette, const char* lpFile);
bool DDSetTransmit(const char* lpFile);
void DDSetTransmit(BYTE red, BYTE green, BYTE blue);
void DDResolveAlias(SURFACEDATA*& lpSD);
void AdjustTextureSize(int& w, int& h);
bool CheckTextureSize(int w, int h);
bool MakePaletteIndexMap(BYTE*& lpMap, SURFACEDATA* lpSD);
// The colour (Direct3D: ARGB) or pixel value (DirectDraw) of a palette number.
DWORD PalNumToRGB(DWORD dwPalNum);
