// DirectDraw 7: the DirectDraw object, surfaces, palettes and clippers.
#pragma once
#include <windows.h>
#include <unknwn.h>

// Declares the DirectDraw 7 interfaces and the records and flags passed to them.
// DirectDrawCreateEx yields the main object; the program sets its cooperative level, may change
// the display mode, then creates surfaces, palettes and clippers from it. Pictures are composed on
// surfaces by Blt, BltFast, or direct writing between Lock and Unlock, and reach the screen by a
// Flip or a copy to the primary surface. The records carry their own size and flags saying which
// fields count, so both must be set before a call.
typedef struct _DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
} DDCOLORKEY, *LPDDCOLORKEY;

// dwFlags decides which member of each union is meant. With DDPF_RGB the masks locate the
// channels: 16-bit 5-6-5 colour has a bit count of 16 and masks 0xF800, 0x07E0 and 0x001F. With
// DDPF_PALETTEINDEXED8 a pixel is an index into the palette.
typedef struct _DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  union {
    DWORD dwRGBBitCount;
    DWORD dwYUVBitCount;
    DWORD dwZBufferBitDepth;
    DWORD dwAlphaBitDepth;
  };
  union {
    DWORD dwRBitMask;
    DWORD dwYBitMask;
  };
  union {
    DWORD dwGBitMask;
    DWORD dwUBitMask;
  };
  union {
    DWORD dwBBitMask;
    DWORD dwVBitMask;
  };
  union {
    DWORD dwRGBAlphaBitMask;
    DWORD dwYUVAlphaBitMask;
  };
} DDPIXELFORMAT, *LPDDPIXELFORMAT;

// Surface capabilities, used both to describe a surface and to search for one in
// GetAttachedSurface. Unused words should be zero, since they too are read as flags.
typedef struct _DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  union {
    DWORD dwCaps4;
    DWORD dwVolumeDepth;
  };
} DDSCAPS2, *LPDDSCAPS2;

// Used as input to CreateSurface and as output from Lock and GetSurfaceDesc. Set dwSize to
// sizeof(DDSURFACEDESC2), which is 124 with 32-bit pointers and grows with 64-bit ones because of
// lpSurface and its padding.
typedef struct _DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  union {
    // Signed distance in bytes between rows, valid after a lock. Step by it and not by width times
    // pixel size, since rows may be padded: a 100-pixel row of 16-bit colour needs 200 bytes but
    // may have a larger pitch.
    LONG lPitch;
    DWORD dwLinearSize;
  };
  union {
    DWORD dwBackBufferCount;
    DWORD dwDepth;
  };
  // One slot with several meanings: for a display mode it holds the refresh rate, marked by
  // DDSD_REFRESHRATE.
  union {
    DWORD dwMipMapCount;
    DWORD dwRefreshRate;
    DWORD dwSrcVBHandle;
  };
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  LPVOID lpSurface;
  union {
    DDCOLORKEY ddckCKDestOverlay;
    DWORD dwEmptyFaceColor;
  };
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  union {
    DDPIXELFORMAT ddpfPixelFormat;
    DWORD dwFVF;
  };
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
} DDSURFACEDESC2, *LPDDSURFACEDESC2;

// Extra arguments for Blt. Zero the record and set dwSize first; the flags given to Blt, such as
// DDBLT_COLORFILL or DDBLT_KEYSRCOVERRIDE, select the fields that are read.
typedef struct _DDBLTFX {
  DWORD dwSize;
  DWORD dwDDFX;
  DWORD dwROP;
  DWORD dwDDROP;
  DWORD dwRotationAngle;
  DWORD dwZBufferOpCode;
  DWORD dwZBufferLow;
  DWORD dwZBufferHigh;
  DWORD dwZBufferBaseDest;
  DWORD dwZDestConstBitDepth;
  union {
    DWORD dwZDestConst;
    void* lpDDSZBufferDest;
  };
  DWORD dwZSrcConstBitDepth;
  union {
    DWORD dwZSrcConst;
    void* lpDDSZBufferSrc;
  };
  DWORD dwAlphaEdgeBlendBitDepth;
  DWORD dwAlphaEdgeBlend;
  DWORD dwReserved;
  DWORD dwAlphaDestConstBitDepth;
  union {
    DWORD dwAlphaDestConst;
    void* lpDDSAlphaDest;
  };
  DWORD dwAlphaSrcConstBitDepth;
  union {
    DWORD dwAlphaSrcConst;
    void* lpDDSAlphaSrc;
  };
  union {
    // A raw pixel value in the destination's format, not a COLORREF: white is 0xFFFF on a 5-6-5
    // surface, while on an 8-bit surface the value is a palette index.
    DWORD dwFillColor;
    DWORD dwFillDepth;
    DWORD dwFillPixel;
    void* lpDDSPattern;
  };
  DDCOLORKEY ddckDestColorkey;
  DDCOLORKEY ddckSrcColorkey;
} DDBLTFX, *LPDDBLTFX;

// Each bit marks a field of DDSURFACEDESC2 as filled in. A flipping primary surface with one back
// buffer uses DDSD_CAPS | DDSD_BACKBUFFERCOUNT = 0x21.
#define DDSD_CAPS 0x00000001l
#define DDSD_HEIGHT 0x00000002l
#define DDSD_WIDTH 0x00000004l
#define DDSD_PITCH 0x00000008l
#define DDSD_BACKBUFFERCOUNT 0x00000020l
#define DDSD_LPSURFACE 0x00000800l
#define DDSD_PIXELFORMAT 0x00001000l
#define DDSD_CKSRCBLT 0x00010000l
#define DDSD_REFRESHRATE 0x00040000l

// A flipping primary surface combines PRIMARYSURFACE, FLIP and COMPLEX, 0x200 | 0x10 | 0x08 =
// 0x218; COMPLEX says the back buffers are created and released along with it.
#define DDSCAPS_BACKBUFFER 0x00000004l
#define DDSCAPS_COMPLEX 0x00000008l
#define DDSCAPS_FLIP 0x00000010l
#define DDSCAPS_FRONTBUFFER 0x00000020l
#define DDSCAPS_OFFSCREENPLAIN 0x00000040l
#define DDSCAPS_PALETTE 0x00000100l
#define DDSCAPS_PRIMARYSURFACE 0x00000200l
#define DDSCAPS_SYSTEMMEMORY 0x00000800l
#define DDSCAPS_VIDEOMEMORY 0x00004000l
#define DDSCAPS_LOCALVIDMEM 0x10000000l

#define DDPF_ALPHAPIXELS 0x00000001l
#define DDPF_PALETTEINDEXED8 0x00000020l
#define DDPF_RGB 0x00000040l

// Exclusive mode goes together with full screen, 0x10 | 0x01 = 0x11; a windowed program uses
// DDSCL_NORMAL instead.
#define DDSCL_FULLSCREEN 0x00000001l
#define DDSCL_ALLOWREBOOT 0x00000002l
#define DDSCL_NOWINDOWCHANGES 0x00000004l
#define DDSCL_NORMAL 0x00000008l
#define DDSCL_EXCLUSIVE 0x00000010l
#define DDSCL_ALLOWMODEX 0x00000040l
#define DDSCL_MULTITHREADED 0x00000400l

// Flag sets belong to one method each. Waiting is 0x01000000 for Blt, 0x10 for BltFast and 0x01
// for Flip and Lock, so a constant from the wrong set would ask for something else.
#define DDBLT_ASYNC 0x00000200l
#define DDBLT_COLORFILL 0x00000400l
#define DDBLT_DDFX 0x00000800l
#define DDBLT_KEYSRC 0x00008000l
#define DDBLT_KEYSRCOVERRIDE 0x00010000l
#define DDBLT_WAIT 0x01000000l
#define DDBLT_DONOTWAIT 0x08000000l

#define DDBLTFAST_NOCOLORKEY 0x00000000
#define DDBLTFAST_SRCCOLORKEY 0x00000001
#define DDBLTFAST_DESTCOLORKEY 0x00000002
#define DDBLTFAST_WAIT 0x00000010
#define DDBLTFAST_DONOTWAIT 0x00000020

#define DDFLIP_WAIT 0x00000001L
#define DDFLIP_NOVSYNC 0x00000008L

// Zero, so it documents the default and cannot be tested with a bitwise AND; DDBLTFAST_NOCOLORKEY
// and DDPCAPS_INITIALIZE are zero as well.
#define DDLOCK_SURFACEMEMORYPTR 0x00000000L
#define DDLOCK_WAIT 0x00000001L
#define DDLOCK_READONLY 0x00000010L
#define DDLOCK_WRITEONLY 0x00000020L
#define DDLOCK_NOSYSLOCK 0x00000800L

#define DDCKEY_DESTBLT 0x00000002l
#define DDCKEY_SRCBLT 0x00000008l

#define DDPCAPS_4BIT 0x00000001l
#define DDPCAPS_8BITENTRIES 0x00000002l
#define DDPCAPS_8BIT 0x00000004l
#define DDPCAPS_INITIALIZE 0x00000000l
#define DDPCAPS_PRIMARYSURFACE 0x00000010l
#define DDPCAPS_ALLOW256 0x00000040l

#define DDWAITVB_BLOCKBEGIN 0x00000001l
#define DDWAITVB_BLOCKBEGINEVENT 0x00000002l
#define DDWAITVB_BLOCKEND 0x00000004l

#define _FACDD 0x876
// Builds a failure code from the number: DDERR_SURFACELOST is 450 = 0x1C2, giving 0x887601C2. The
// names before DDERR_INVALIDOBJECT are plain COM codes, so DDERR_GENERIC and E_FAIL cannot be told
// apart.
#define MAKE_DDHRESULT(code) MAKE_HRESULT(1, _FACDD, code)
#define DD_OK S_OK
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_INVALIDOBJECT MAKE_DDHRESULT(130)
#define DDERR_INVALIDMODE MAKE_DDHRESULT(120)
#define DDERR_INVALIDPIXELFORMAT MAKE_DDHRESULT(145)
#define DDERR_INVALIDRECT MAKE_DDHRESULT(150)
#define DDERR_NOCLIPPERATTACHED MAKE_DDHRESULT(205)
#define DDERR_NOEXCLUSIVEMODE MAKE_DDHRESULT(225)
#define DDERR_NOTFOUND MAKE_DDHRESULT(255)
#define DDERR_OUTOFVIDEOMEMORY MAKE_DDHRESULT(380)
#define DDERR_SURFACEBUSY MAKE_DDHRESULT(430)
#define DDERR_SURFACELOST MAKE_DDHRESULT(450)
#define DDERR_WASSTILLDRAWING MAKE_DDHRESULT(540)
#define DDERR_PRIMARYSURFACEALREADYEXISTS MAKE_DDHRESULT(564)
#define DDERR_BLTFASTCANTCLIP MAKE_DDHRESULT(574)
#define DDERR_NOTFLIPPABLE MAKE_DDHRESULT(582)
#define DDERR_NOTLOCKED MAKE_DDHRESULT(584)
#define DDERR_WRONGMODE MAKE_DDHRESULT(587)
#define DDERR_UNSUPPORTEDMODE MAKE_DDHRESULT(590)
#define DDERR_DCALREADYCREATED MAKE_DDHRESULT(620)

struct IDirectDrawSurface7;
struct IDirectDrawPalette;
struct IDirectDrawClipper;

struct IDirectDrawPalette : public IUnknown {
  // dwBase and dwNumEntries count palette entries, not bytes, and the caller's array must have
  // room for that many.
  virtual HRESULT WINAPI GetEntries(DWORD dwFlags, DWORD dwBase, DWORD dwNumEntries, LPPALETTEENTRY lpEntries) = 0;
  virtual HRESULT WINAPI SetEntries(DWORD dwFlags, DWORD dwStartingEntry, DWORD dwCount,
                                    LPPALETTEENTRY lpEntries) = 0;
};

struct IDirectDrawClipper : public IUnknown {
  virtual HRESULT WINAPI GetHWnd(HWND* lphWnd) = 0;
  // Ties the clipper to a window, so that blits to a surface holding this clipper stay within the
  // window's visible area.
  virtual HRESULT WINAPI SetHWnd(DWORD dwFlags, HWND hWnd) = 0;
};

struct IDirectDrawSurface7 : public IUnknown {
  // A null rectangle means the whole surface, and rectangles of different sizes stretch the
  // picture. For a colour fill the source is null and the colour comes from lpDDBltFx.
  virtual HRESULT WINAPI Blt(LPRECT lpDestRect, IDirectDrawSurface7* lpDDSrcSurface, LPRECT lpSrcRect,
                             DWORD dwFlags, LPDDBLTFX lpDDBltFx) = 0;
  // Takes only a destination corner, so the copy keeps the source rectangle's size. It does no
  // clipping: a destination with a clipper attached gives DDERR_BLTFASTCANTCLIP.
  virtual HRESULT WINAPI BltFast(DWORD dwX, DWORD dwY, IDirectDrawSurface7* lpDDSrcSurface, LPRECT lpSrcRect,
                                 DWORD dwTrans) = 0;
  // Swaps the memory behind the surfaces, not the interface pointers: the program keeps drawing to
  // the same back buffer pointer, which now refers to other pixels.
  virtual HRESULT WINAPI Flip(IDirectDrawSurface7* lpDDSurfaceTargetOverride, DWORD dwFlags) = 0;
  // The way to reach the back buffer of a flipping chain: ask with DDSCAPS_BACKBUFFER. The surface
  // found carries a reference to release.
  virtual HRESULT WINAPI GetAttachedSurface(LPDDSCAPS2 lpDDSCaps, IDirectDrawSurface7** lplpDDAttachedSurface) = 0;
  virtual HRESULT WINAPI GetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) = 0;
  // The surface stays locked until ReleaseDC is called with the same HDC, so blits and locks have
  // to wait until then.
  virtual HRESULT WINAPI GetDC(HDC* lphDC) = 0;
  virtual HRESULT WINAPI GetPalette(IDirectDrawPalette** lplpDDPalette) = 0;
  virtual HRESULT WINAPI GetPixelFormat(LPDDPIXELFORMAT lpDDPixelFormat) = 0;
  virtual HRESULT WINAPI GetSurfaceDesc(LPDDSURFACEDESC2 lpDDSurfaceDesc) = 0;
  virtual HRESULT WINAPI IsLost() = 0;
  virtual HRESULT WINAPI Lock(LPRECT lpDestRect, LPDDSURFACEDESC2 lpDDSurfaceDesc, DWORD dwFlags,
                              HANDLE hEvent) = 0;
  virtual HRESULT WINAPI ReleaseDC(HDC hDC) = 0;
  // Brings back the memory of a lost surface but not its picture, so the program has to draw the
  // contents again.
  virtual HRESULT WINAPI Restore() = 0;
  virtual HRESULT WINAPI SetClipper(IDirectDrawClipper* lpDDClipper) = 0;
  virtual HRESULT WINAPI SetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) = 0;
  virtual HRESULT WINAPI SetPalette(IDirectDrawPalette* lpDDPalette) = 0;
  virtual HRESULT WINAPI Unlock(LPRECT lpRect) = 0;
};

struct IDirectDraw7 : public IUnknown {
  virtual HRESULT WINAPI CreateClipper(DWORD dwFlags, IDirectDrawClipper** lplpDDClipper, IUnknown* pUnkOuter) = 0;
  virtual HRESULT WINAPI CreatePalette(DWORD dwFlags, LPPALETTEENTRY lpDDColorArray,
                                       IDirectDrawPalette** lplpDDPalette, IUnknown* pUnkOuter) = 0;
  virtual HRESULT WINAPI CreateSurface(LPDDSURFACEDESC2 lpDDSurfaceDesc2, IDirectDrawSurface7** lplpDDSurface,
                                       IUnknown* pUnkOuter) = 0;
  virtual HRESULT WINAPI FlipToGDISurface() = 0;
  virtual HRESULT WINAPI GetAvailableVidMem(LPDDSCAPS2 lpDDSCaps2, LPDWORD lpdwTotal, LPDWORD lpdwFree) = 0;
  virtual HRESULT WINAPI GetDisplayMode(LPDDSURFACEDESC2 lpDDSurfaceDesc2) = 0;
  virtual HRESULT WINAPI GetMonitorFrequency(LPDWORD lpdwFrequency) = 0;
  virtual HRESULT WINAPI RestoreDisplayMode() = 0;
  // Must come before CreateSurface and SetDisplayMode, which depend on the chosen level.
  virtual HRESULT WINAPI SetCooperativeLevel(HWND hWnd, DWORD dwFlags) = 0;
  virtual HRESULT WINAPI SetDisplayMode(DWORD dwWidth, DWORD dwHeight, DWORD dwBPP, DWORD dwRefreshRate,
                                        DWORD dwFlags) = 0;
  virtual HRESULT WINAPI WaitForVerticalBlank(DWORD dwFlags, HANDLE hEvent) = 0;
};

typedef IDirectDraw7* LPDIRECTDRAW7;
typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;
typedef IDirectDrawPalette* LPDIRECTDRAWPALETTE;
typedef IDirectDrawClipper* LPDIRECTDRAWCLIPPER;

extern const GUID IID_IDirectDraw7;

// The out pointer is untyped, so iid has to match the variable behind it: IID_IDirectDraw7 with an
// IDirectDraw7 pointer. pUnkOuter exists for COM aggregation and is passed as null.
HRESULT WINAPI DirectDrawCreateEx(GUID* lpGuid, LPVOID* lplpDD, REFIID iid, IUnknown* pUnkOuter);
