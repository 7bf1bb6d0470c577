// D3DX 9: textures made and loaded from files, and sprites.
#pragma once
#include <d3d9.h>
#include <wingdi.h>

// Adds helpers on top of a Direct3D 9 device: textures created empty or loaded from an image file,
// a sprite batch and a font. Each create function takes the device and returns its object through
// the last parameter. Sprites are drawn between Begin and End, and a font can draw through a
// sprite to share its batch. Around a device Reset, sprites and fonts need OnLostDevice before and
// OnResetDevice after, so that they let go of their device resources.
#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_DEFAULT_NONPOW2 ((UINT)-2)
#define D3DX_FROM_FILE ((UINT)-3)

// These are numbered choices, not independent bits: LINEAR is 3, which equals POINT | NONE.
// Compare the value for equality; a bit test for POINT would also match LINEAR.
#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)

#define _FACDD 0x876
// Severity 1 sets the top bit, so FAILED() holds. For D3DXERR_INVALIDDATA, 2905 is 0xB59 and the
// result is 0x88760B59. ddraw.h defines the same two macros, and including both headers works only
// while the definitions stay identical.
#define MAKE_DDHRESULT(code) MAKE_HRESULT(1, _FACDD, code)
#define D3DXERR_INVALIDDATA MAKE_DDHRESULT(2905)

typedef enum _D3DXIMAGE_FILEFORMAT {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4
} D3DXIMAGE_FILEFORMAT;

typedef struct _D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
} D3DXIMAGE_INFO;

struct D3DXVECTOR3 {
  // Leaves x, y and z uninitialised in a plain local variable.
  D3DXVECTOR3() = default;
  D3DXVECTOR3(FLOAT fx, FLOAT fy, FLOAT fz) : x(fx), y(fy), z(fz) {}
  FLOAT x, y, z;
};

// Unlike the filters, these are separate bits and may be combined in Begin's flags.
#define D3DXSPRITE_DONOTSAVESTATE (1 << 0)
#define D3DXSPRITE_DONOTMODIFY_RENDERSTATE (1 << 1)
#define D3DXSPRITE_OBJECTSPACE (1 << 2)
#define D3DXSPRITE_BILLBOARD (1 << 3)
#define D3DXSPRITE_ALPHABLEND (1 << 4)
#define D3DXSPRITE_SORT_TEXTURE (1 << 5)
#define D3DXSPRITE_SORT_DEPTH_FRONTTOBACK (1 << 6)
#define D3DXSPRITE_SORT_DEPTH_BACKTOFRONT (1 << 7)

struct ID3DXSprite : public IUnknown {
  virtual HRESULT WINAPI GetDevice(LPDIRECT3DDEVICE9* ppDevice) = 0;
  virtual HRESULT WINAPI OnLostDevice() = 0;
  virtual HRESULT WINAPI OnResetDevice() = 0;
  virtual HRESULT WINAPI Begin(DWORD Flags) = 0;
  virtual HRESULT WINAPI Draw(LPDIRECT3DTEXTURE9 pTexture, const RECT* pSrcRect, const D3DXVECTOR3* pCenter,
                              const D3DXVECTOR3* pPosition, D3DCOLOR Color) = 0;
  virtual HRESULT WINAPI Flush() = 0;
  virtual HRESULT WINAPI End() = 0;
};
typedef ID3DXSprite* LPD3DXSPRITE;

HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE9 pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                 D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE9* ppTexture);
// ColorKey 0 turns keying off; otherwise matching pixels become transparent black. The key is
// always 32-bit ARGB, so opaque black is 0xFF000000.
HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                            DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE9* ppTexture);
#define D3DXCreateTextureFromFileEx D3DXCreateTextureFromFileExA
HRESULT WINAPI D3DXCreateSprite(LPDIRECT3DDEVICE9 pDevice, LPD3DXSPRITE* ppSprite);

// ---- Fonts ----
typedef struct _D3DXFONT_DESCA {
  // As in a GDI LOGFONT, a negative height gives the character height and a positive one the cell
  // height.
  INT Height;
  UINT Width;
  UINT Weight;
  UINT MipLevels;
  BOOL Italic;
  BYTE CharSet;
  BYTE OutputPrecision;
  BYTE Quality;
  BYTE PitchAndFamily;
  // The length includes the terminating zero.
  CHAR FaceName[LF_FACESIZE];
} D3DXFONT_DESCA, *LPD3DXFONT_DESCA;
typedef D3DXFONT_DESCA D3DXFONT_DESC;

struct ID3DXFont : public IUnknown {
  virtual HRESULT WINAPI GetDevice(LPDIRECT3DDEVICE9* ppDevice) = 0;
  virtual INT WINAPI DrawTextA(LPD3DXSPRITE pSprite, LPCSTR pString, INT Count, LPRECT pRect, DWORD Format,
                               D3DCOLOR Color) = 0;
  virtual HRESULT WINAPI OnLostDevice() = 0;
  virtual HRESULT WINAPI OnResetDevice() = 0;
};
typedef ID3DXFont* LPD3DXFONT;

HRESULT WINAPI D3DXCreateFontIndirectA(LPDIRECT3DDEVICE9 pDevice, const D3DXFONT_DESCA* pDesc,
                                       LPD3DXFONT* ppFont);
#define D3DXCreateFontIndirect D3DXCreateFontIndirectA
