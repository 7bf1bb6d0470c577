/*
 * Makes, fills and releases the surfaces of both back ends. With lpDTCon set, a surface is a D3DX
 * texture whose top level is taken as its drawing surface; otherwise it is a DirectDraw surface
 * that CopyBitmap fills from the file. Surfaces that own a texture enter SurfaceList, which the
 * device recovery walks, and leave it on release. The transparent colour and DDPalette are shared
 * state: colour keys are applied while a surface is made and index maps are computed from the
 * palette at that moment, so both must be set beforehand.
 */
#include "platform/ddsurface.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/dddraw.h"
#include "platform/ddeffect.h"
#include "platform/ddinit.h"
#include "platform/log.h"
#include "platform/textutil.h"
#include "platform/window.h"

// Direct3D surfaces that own their texture, in order of creation. The list holds bare pointers, so
// a surface must be released before its memory goes away.
std::vector<SURFACEDATA*> SurfaceList;
PALETTEENTRY DDPalette[256];
PALETTEENTRY DDBasePalette[256];
// The transparent pixel in the surface's own format, not as an 8-bit-per-channel colour.
DWORD DDColorKey = 0;

namespace {

// A bitmap file loaded as a device-independent bitmap, released when it goes.
class DibFile {
 public:
  explicit DibFile(const char* lpFile) {
    if (!CheckGamePath(lpFile)) return;
    m_hBitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, lpFile, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    // GetObjectA fills a whole DIBSECTION only for a bitmap whose bits can be read directly. Any
    // other result drops the handle, so the object tests false; the other accessors need it to
    // test true.
    if (m_hBitmap && GetObjectA(m_hBitmap, sizeof m_Dib, &m_Dib) != int(sizeof m_Dib)) {
      DeleteObject(m_hBitmap);
      m_hBitmap = nullptr;
    }
  }
  ~DibFile() {
    if (m_hBitmap) DeleteObject(m_hBitmap);
  }
  // A copy would delete the same bitmap handle twice.
  DibFile(const DibFile&) = delete;
  DibFile& operator=(const DibFile&) = delete;

  explicit operator bool() const { return m_hBitmap != nullptr; }
  HBITMAP Handle() const { return m_hBitmap; }
  int Width() const { return m_Dib.dsBm.bmWidth; }
  int Height() const { return m_Dib.dsBm.bmHeight; }
  int Bits() const { return m_Dib.dsBm.bmBitsPixel; }
  // Row y counted from the top, whichever way the file stores its rows.
  const BYTE* Row(int y) const {
    // A positive height means the rows are stored bottom-up: with 100 rows, y = 0 reads stored row
    // 99.
    int stored = m_Dib.dsBmih.biHeight > 0 ? Height() - 1 - y : y;
    return static_cast<const BYTE*>(m_Dib.dsBm.bmBits) + size_t(stored) * m_Dib.dsBm.bmWidthBytes;
  }
  // GetDIBColorTable reads the bitmap selected into a device context, hence the temporary one. The
  // old object goes back before the context is deleted, which frees the bitmap for later use.
  // Returns how many entries were read.
  int ColorTable(RGBQUAD* lpTable) const {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_hBitmap);
    int n = int(GetDIBColorTable(dc, 0, 256, lpTable));
    SelectObject(dc, old);
    DeleteDC(dc);
    return n;
  }
  // The colour of the top-left pixel as (red, green, blue).
  bool TopLeft(BYTE* lpRed, BYTE* lpGreen, BYTE* lpBlue) const {
    const BYTE* p = Row(0);
    if (Bits() == 8) {
      RGBQUAD table[256] = {};
      // The table may be shorter than 256, so a pixel value at or past its end has no colour: with
      // 16 entries, pixel 16 fails.
      if (ColorTable(table) <= p[0]) return false;
      *lpRed = table[p[0]].rgbRed, *lpGreen = table[p[0]].rgbGreen, *lpBlue = table[p[0]].rgbBlue;
      return true;
    }
    if (Bits() != 24 && Bits() != 32) return false;
    Rgb(p, lpRed, lpGreen, lpBlue);
    return true;
  }
  // The colour of a 24- or 32-bit pixel; a bit-field bitmap keeps its channels where its masks say.
  void Rgb(const BYTE* p, BYTE* lpRed, BYTE* lpGreen, BYTE* lpBlue) const {
    if (Bits() != 32 || m_Dib.dsBmih.biCompression != BI_BITFIELDS) {
      *lpBlue = p[0], *lpGreen = p[1], *lpRed = p[2];
      return;
    }
    DWORD value = DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
    // Shifts the mask down to its lowest set bit and scales the value to 0..255. For mask 0x7C00
    // the maximum is 31, so a value of 16 gives 16 * 255 / 31 = 131. An absent channel gives 0.
    auto channel = [value](DWORD mask) {
      if (!mask) return BYTE(0);
      DWORD bits = value & mask;
      while (!(mask & 1)) mask >>= 1, bits >>= 1;
      return BYTE(mask == 0xFF ? bits : bits * 255 / mask);
    };
    *lpRed = channel(m_Dib.dsBitfields[0]), *lpGreen = channel(m_Dib.dsBitfields[1]);
    *lpBlue = channel(m_Dib.dsBitfields[2]);
  }

 private:
  HBITMAP m_hBitmap = nullptr;
  DIBSECTION m_Dib = {};
};

// The position of i mirrored inside its cell of size n.
int MirrorIndex(int i, int n) { return n * (i / n + 1) - (i % n) - 1; }

// The managed pool lets the buffer outlive a device reset, which is why making a surface again in
// place does not touch it.
bool CreateVertexBuffer(DTDATA* lpDT) {
  HRESULT hr = lpDevice->CreateVertexBuffer(DDQUAD_BYTES, D3DUSAGE_WRITEONLY, DDVERTEX_FVF, D3DPOOL_MANAGED,
                                            &lpDT->lpVertexBuffer, nullptr);
  if (FAILED(hr)) ReportLogTrace("CreateVertexBuffer Err %x", (unsigned)hr);
  return SUCCEEDED(hr);
}

// The start of a Direct3D surface of either kind: its name, serial and vertex buffer.
bool BeginD3DSurface(SURFACEDATA* lpSD, const char* lpType, const char* lpFile, int keyed, int memoryType,
                     int shared) {
  DTDATA* dt = lpSD->lpDT;
  std::strcpy(lpSD->szSurfaceType, lpType);
  CopyBounded(lpSD->szFileName, lpFile, sizeof lpSD->szFileName);
  dt->MemoryType = DTMEMORYTYPE(memoryType);
  // A surface made again without a release first lets go of what it held.
  DDReleaseObject(dt->lpSurface);
  DDReleaseObject(dt->lpSystemSurface);
  DDReleaseObject(dt->lpTexture);
  DDReleaseObject(dt->lpVertexBuffer);
  dt->bColorKey = keyed;
  // A shared surface stops here: it gets no serial or vertex buffer of its own, and its callers
  // make no texture for it.
  if (shared) return true;
  dt->nSerial = lpDTCon->nNextSerial++;
  return CreateVertexBuffer(dt);
}

// A texture that cannot be made at all: the advice of the start-up, then the program closes.
void TextureFailureBox() {
  if (lpDTCon->szLastError[0]) ErrBoxF("%s", lpDTCon->szLastError);
  // Posting returns at once, so the callers still have to return their failure code before the
  // close is handled.
  PostMessageA(hWndMain, WM_CLOSE, 0, 0);
}

// The level is a reference of its own beside the texture's, so both must be released before a
// device reset. Desc then holds the size really made, which can exceed the size of the picture.
bool TakeLevel(DTDATA* dt) {
  DDReleaseObject(dt->lpSurface);
  HRESULT hr = dt->lpTexture->GetSurfaceLevel(0, &dt->lpSurface);
  if (FAILED(hr)) {
    ReportLogTrace("GetSurfaceLevel Err hr = %x", (unsigned)hr);
    return false;
  }
  dt->lpTexture->GetLevelDesc(0, &dt->Desc);
  return true;
}

// Clear acts on the current render target, so the surface is made current first and the idle
// target is put back afterwards.
void ClearRenderTarget(SURFACEDATA* lpSD, D3DCOLOR color) {
  if (!DDSetRenderTarget(lpSD)) return;
  lpDevice->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
  DDSelectIdleTarget();
}

// A second entry for one surface would make the recovery build it twice.
void AppendToList(SURFACEDATA* lpSD) {
  if (std::find(SurfaceList.begin(), SurfaceList.end(), lpSD) == SurfaceList.end()) SurfaceList.push_back(lpSD);
}

// Kind 1 asks for system memory at once. Any other kind leaves the place to DirectDraw and falls
// back to system memory on failure; nMemoryKind then records 1, and DDRestore does not refill such
// a surface.
bool CreateSurfaceDD(SURFACEDATA* lpSD, int w, int h, int keyed, int memoryKind) {
  DDSURFACEDESC2 desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = DWORD(w);
  desc.dwHeight = DWORD(h);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | (memoryKind == 1 ? DDSCAPS_SYSTEMMEMORY : 0);
  IDirectDrawSurface7*& surface = lpSD->lpDDS->lpSurface;
  DDReleaseObject(surface);
  if (FAILED(lpDD->CreateSurface(&desc, &surface, nullptr))) {
    if (memoryKind == 1) {
      ReportLogTrace("CreateSurface System Err");
      return false;
    }
    desc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
    if (FAILED(lpDD->CreateSurface(&desc, &surface, nullptr))) {
      ReportLogTrace("CreateSurface Video -> System Err");
      return false;
    }
    memoryKind = 1;
  }
  if (keyed) {
    // Equal low and high values key out exactly one pixel value.
    DDCOLORKEY key = {DDColorKey, DDColorKey};
    if (FAILED(surface->SetColorKey(DDCKEY_SRCBLT, &key))) ReportLogTrace("SetColorKey Err");
  }
  lpSD->nMemoryKind = memoryKind;
  lpSD->nWidth = lpSD->nTexWidth = w;
  lpSD->nHeight = lpSD->nTexHeight = h;
  DDFillRect(lpSD, 0, 0, w, h, 0);
  return true;
}

// D3DX compares the key with 8-bit channels and alpha included, so the top byte is 255: red 255,
// green 0, blue 255 gives 0xFFFF00FF. At 16 bpp rgbTransmit may hold bare channel values such as
// 31, so the colour-table entry is used there instead.
DWORD KeyColorFromFile() {
  const RGBTRIPLE& c = DDBpp == 16 ? lpDTCon->rgbPaletteKey : lpDTCon->rgbTransmit;
  return 0xFF000000u | DWORD(c.rgbtRed) << 16 | DWORD(c.rgbtGreen) << 8 | c.rgbtBlue;
}

// Without a filter the picture keeps its scale and sits at the top left of a larger texture.
// Pixels equal to the key become transparent black; a key of 0 turns keying off.
HRESULT LoadTexture(SURFACEDATA* lpSD, const char* lpFile, int w, int h, DWORD usage, D3DPOOL pool, D3DCOLOR key) {
  return D3DXCreateTextureFromFileExA(lpDevice, lpFile, UINT(w), UINT(h), 1, usage, lpDTCon->TextureFormat, pool,
                                      D3DX_FILTER_NONE, D3DX_DEFAULT, key, nullptr, nullptr, &lpSD->lpDT->lpTexture);
}

// Returns 0 on success, otherwise 1, 4, 8 or a failed HRESULT, so a caller must test for non-zero
// rather than for known codes. With recreate set, the caller must have let go of any texture that
// the reset invalidated.
int CreateSurfaceFromFileD3D(SURFACEDATA* lpSD, const char* lpFile, int keyed, int bpp, int memoryKind,
                             int memoryType, int shared, int indexMap, int mirrorW, int mirrorH, int recreate) {
  DTDATA* dt = lpSD->lpDT;
  if (!recreate && !BeginD3DSurface(lpSD, "OffScreenFromFile", lpFile, keyed, memoryType, shared)) return 4;
  int bmpW, bmpH;
  {
    // Opened for its size alone; the scope closes the bitmap before D3DX reads the file itself.
    DibFile dib(lpFile);
    if (!dib) {
      if (lpFile[0]) ReportLogTrace("LoadImage Err %s", lpFile);
      return 8;
    }
    bmpW = dib.Width();
    bmpH = dib.Height();
  }
  if (!shared) {
    int tw = bmpW, th = bmpH;
    AdjustTextureSize(tw, th);
    if (!CheckTextureSize(tw, th))
      ReportLogTrace("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", lpFile);
    D3DCOLOR key = keyed ? KeyColorFromFile() : 0;
    if (dt->MemoryType == DTMEMORYTYPE_VIDEO_NORT) {
      TraceLog("DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。");
      dt->MemoryType = DTMEMORYTYPE_VIDEO_RT;
    }
    if (dt->MemoryType == DTMEMORYTYPE_VIDEO_RT) {
      dt->bRenderTarget = 0;
      // A texture from a file goes to the managed pool and is no render target, in spite of its
      // memory type. Running out of video memory changes the type, which leads into the
      // system-memory block below.
      HRESULT hr = LoadTexture(lpSD, lpFile, tw, th, 0, D3DPOOL_MANAGED, key);
      if (hr == D3DERR_OUTOFVIDEOMEMORY) {
        ReportLogTrace("VRAM不足のためシステムメモリにテクスチャを作成します。(%s)", lpFile);
        dt->MemoryType = DTMEMORYTYPE_SYSTEM;
      } else if (FAILED(hr)) {
        ReportLogTrace("テクスチャの作成に失敗。(%s)", lpFile);
        return hr;
      }
    }
    // When a surface is made again, a system-memory texture that survived the reset is kept.
    if (dt->MemoryType == DTMEMORYTYPE_SYSTEM && !dt->lpTexture) {
      dt->bRenderTarget = 0;
      HRESULT hr = LoadTexture(lpSD, lpFile, tw, th, D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM, key);
      if (FAILED(hr)) {
        ReportLogTrace("D3DXCreateTextureFromFileEx Err %x %s", (unsigned)hr, lpFile);
        TextureFailureBox();
        return hr;
      }
    }
    if (!TakeLevel(dt)) return 4;
    lpSD->nTexWidth = int(dt->Desc.Width);
    lpSD->nTexHeight = int(dt->Desc.Height);
  } else {
    lpSD->nTexWidth = bmpW;
    lpSD->nTexHeight = bmpH;
  }
  lpSD->nWidth = bmpW;
  lpSD->nHeight = bmpH;

  if (!shared && (mirrorW || mirrorH)) {
    SURFACEDATA plain = {};
    // The helper is loaded with no mirror sizes, so the nested call cannot nest again.
    int code = DDCreateSurfaceFromFile(&plain, lpFile, keyed, bpp, memoryKind, memoryType, 0, 0, 0, 0, 0);
    bool mirrored = code == 0 && CreateMirror(lpSD, &plain, mirrorW, mirrorH);
    DDReleaseSurface(&plain);
    if (!mirrored) {
      ReportLogTrace("CreateMirror Err");
      return 1;
    }
  }
  // Reached only after the texture and any mirror were made, so a failed load does not enter the
  // list.
  if (!shared && !recreate) AppendToList(lpSD);
  lpSD->nMirrorW = mirrorW;
  lpSD->nMirrorH = mirrorH;
  lpSD->nMemoryKind = memoryKind;
  // At 8 bpp the pixels are palette indices already, so no map is built and an old one is dropped.
  if (indexMap && bpp != 8) return MakePaletteIndexMap(dt->lpIndexMap, lpSD) ? 0 : 4;
  delete[] dt->lpIndexMap;
  dt->lpIndexMap = nullptr;
  return 0;
}

// The first palette entry that a pixel shows, by the rule of the running back end and depth.
class PaletteMatcher {
 public:
  explicit PaletteMatcher(bool keyed) : m_bKeyed(keyed) {}
  // Each distinct pixel value is searched once and then answered from the cache, so DDPalette must
  // not change during the life of a matcher.
  BYTE Find(DWORD pixel) {
    auto found = m_Cache.find(pixel);
    if (found != m_Cache.end()) return found->second;
    BYTE index = Search(pixel);
    m_Cache.emplace(pixel, index);
    return index;
  }

 private:
  BYTE Search(DWORD pixel) const {
    const PixelFormatInfo& f = TexturePixelFormat;
    if (lpDTCon && DDBpp == 16) {
      // Keying turned the transparent pixels to 0 when the bitmap was loaded, so 0 means entry 0
      // here and not black.
      if (pixel == 0 && m_bKeyed) return 0;
      // Widens each channel to 0..255 and then needs an exact match. A 5-bit value of 16 becomes
      // 16 * 255 / 31 = 131, so an entry with 132 does not match.
      int r = int((pixel >> f.nShiftR) & f.nMaxR) * 255 / f.nMaxR;
      int g = int((pixel >> f.nShiftG) & f.nMaxG) * 255 / f.nMaxG;
      int b = int((pixel >> f.nShiftB) & f.nMaxB) * 255 / f.nMaxB;
      return Lookup([&](const PALETTEENTRY& e) { return e.peRed == r && e.peGreen == g && e.peBlue == b; });
    }
    // DirectDraw compares in the 16-bit format instead, so entries that differ only in the lost
    // low bits all match, and the lowest index wins.
    if (!lpDTCon && DDBpp == 16)
      return Lookup([&](const PALETTEENTRY& e) { return DDPalToRGB16(e) == pixel; });
    BYTE r = BYTE(pixel >> 16), g = BYTE(pixel >> 8), b = BYTE(pixel);
    return Lookup([&](const PALETTEENTRY& e) { return e.peRed == r && e.peGreen == g && e.peBlue == b; });
  }
  template <class Match>
  static BYTE Lookup(Match match) {
    for (int i = 0; i < 256; ++i)
      if (match(DDPalette[i])) return BYTE(i);
    return 0;  // a colour outside the palette counts as transparent
  }

  bool m_bKeyed;
  std::unordered_map<DWORD, BYTE> m_Cache;
};

// The 16-bit pixel of a bitmap colour, kept off the transparent pixel unless it is that colour.
WORD BitmapPixel16(BYTE red, BYTE green, BYTE blue) {
  const PixelFormatInfo& f = TexturePixelFormat;
  if (lpDDCon && red == lpDDCon->bTransRed && green == lpDDCon->bTransGreen && blue == lpDDCon->bTransBlue)
    return WORD(DDColorKey);
  // Scales each channel down, rounding towards zero: green 128 with a maximum of 63 gives 128 * 63
  // / 255 = 31.
  DWORD pixel = DWORD(blue * f.nMaxB / 255) << f.nShiftB | DWORD(green * f.nMaxG / 255) << f.nShiftG |
                DWORD(red * f.nMaxR / 255) << f.nShiftR;
  // An opaque colour that rounds onto the key would vanish when drawn, so it moves by one step.
  // With blue in the lowest bits, adding 1 to a full blue of 31 would carry into the next channel,
  // so that case goes down to 30.
  if (pixel == (DDColorKey & 0xFFFF)) {
    bool blueAtMax = int((pixel >> f.nShiftB) & f.nMaxB) == f.nMaxB;
    pixel = blueAtMax ? pixel - 1 : pixel + 1;
  }
  return WORD(pixel);
}

// Copies the bitmap's pixels into a locked surface at their (mirrored) places; false when
// nothing was copied.
bool CopyPixels(SURFACEDATA* lpSD, const DibFile& dib, int bpp, int mirrorW, int mirrorH, const char* lpFile) {
  SDLock lock;
  if (!lock.Lock(lpSD)) return false;
  int w = dib.Width(), h = dib.Height();
  // At 8 bpp the indices are copied raw, which needs an 8-bit bitmap of exactly the surface's
  // size.
  if (bpp == 8 && (lpSD->nWidth != w || lpSD->nHeight != h || dib.Bits() != 8)) {
    TraceLogf("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", lpFile, lpSD->nWidth, lpSD->nHeight, w, h);
    return false;
  }
  int srcBytes = dib.Bits() / 8;
  for (int y = 0; y < h; ++y) {
    // With a cell of 32, row 0 lands on 31 and row 33 on 32 * 2 - 1 - 1 = 62.
    int ty = mirrorH ? MirrorIndex(y, mirrorH) : y;
    // An incomplete last cell can mirror past the end: in 70 rows with a cell of 32, row 65 maps
    // to 94 and is skipped.
    if (ty >= lpSD->nHeight || ty >= h) continue;
    const BYTE* src = dib.Row(y);
    BYTE* dst = lock.Row(ty);
    for (int x = 0; x < w; ++x) {
      int tx = mirrorW ? MirrorIndex(x, mirrorW) : x;
      if (tx >= lpSD->nWidth || tx >= w) continue;
      if (bpp == 8) {
        dst[tx] = src[x];
      } else {
        BYTE red, green, blue;
        dib.Rgb(src + x * srcBytes, &red, &green, &blue);
        reinterpret_cast<WORD*>(dst)[tx] = BitmapPixel16(red, green, blue);
      }
    }
  }
  return true;
}

// The bitmap drawn into the surface's device context, each mirror cell flipped onto itself.
bool CopyThroughGdi(SURFACEDATA* lpSD, const DibFile& dib, int mirrorW, int mirrorH) {
  // GDI converts between colour depths, so this route takes the bitmaps that CopyPixels does not
  // handle. The surface's device context must be given back before the surface can be used again.
  IDirectDrawSurface7* surface = lpSD->lpDDS->lpSurface;
  HDC target = nullptr;
  if (FAILED(surface->GetDC(&target))) return false;
  HDC source = CreateCompatibleDC(target);
  HGDIOBJ old = SelectObject(source, dib.Handle());
  int w = dib.Width(), h = dib.Height();
  bool copied;
  if (!mirrorW && !mirrorH) {
    copied = BitBlt(target, 0, 0, w, h, source, 0, 0, SRCCOPY) != FALSE;
  } else {
    // An axis without a mirror counts as one cell as long as the bitmap.
    int cellW = mirrorW ? mirrorW : w, cellH = mirrorH ? mirrorH : h;
    // A bitmap smaller than one cell draws nothing and reports failure. Incomplete cells at the
    // right and bottom edges are left out.
    copied = w >= cellW && h >= cellH;
    for (int cy = 0; cy + cellH <= h; cy += cellH) {
      for (int cx = 0; cx + cellW <= w; cx += cellW) {
        // A negative extent counts back from its origin pixel, so the origin is the cell's last pixel.
        int dx = mirrorW ? cx + cellW - 1 : cx, dy = mirrorH ? cy + cellH - 1 : cy;
        // For a cell of 32 at cx = 32 the origin is 63 and the width -32, which covers pixels 63
        // down to 32.
        int dw = mirrorW ? -cellW : cellW, dh = mirrorH ? -cellH : cellH;
        copied = StretchBlt(target, dx, dy, dw, dh, source, cx, cy, cellW, cellH, SRCCOPY) != FALSE && copied;
      }
    }
  }
  SelectObject(source, old);
  DeleteDC(source);
  surface->ReleaseDC(target);
  return copied;
}

}  // namespace

// Allocates the part for the running back end alone and keeps one that exists, so a surface made
// again holds on to its serial and index map.
void SURFACEDATA::AllocParts() {
  if (DDUseD3D) {
    if (!lpDT) lpDT = new DTDATA{};
  } else if (!lpDDS) {
    lpDDS = new DDSURFDATA{};
  }
}

// Fills one row of the load table. A file name of "E" makes DDLoadSurfaces create an empty surface
// of emptyW by emptyH instead of reading a bitmap.
void SurfaceLoadInfo::Set(const char* lpFile, int keyed, int memoryKind, int memoryType, int shared, int indexMap,
                          int optional, int mirrorW, int mirrorH, int emptyW, int emptyH) {
  CopyBounded(szFile, lpFile, sizeof szFile);
  bKeyed = keyed;
  nMemoryKind = memoryKind;
  nMemoryType = memoryType;
  bShared = shared;
  bIndexMap = indexMap;
  bOptional = optional;
  nMirrorW = mirrorW;
  nMirrorH = mirrorH;
  nEmptyW = emptyW;
  nEmptyH = emptyH;
}


bool DDCreateSurface(SURFACEDATA* lpSD, int w, int h, int keyed, int memoryKind, int memoryType, int shared,
                     int recreate) {
  lpSD->AllocParts();
  // The DirectDraw route has no use for memoryType, shared or recreate; CreateSurfaceDD releases
  // an old surface itself.
  if (!lpDTCon) return lpDD && CreateSurfaceDD(lpSD, w, h, keyed, memoryKind);

  DTDATA* dt = lpSD->lpDT;
  if (!recreate && !BeginD3DSurface(lpSD, "OffScreen", "E", keyed, memoryType, shared)) return false;
  if (shared) {
    lpSD->nWidth = lpSD->nTexWidth = w;
    lpSD->nHeight = lpSD->nTexHeight = h;
    lpSD->nMemoryKind = memoryKind;
    return true;
  }
  int tw = w, th = h;
  AdjustTextureSize(tw, th);
  if (!CheckTextureSize(tw, th)) ReportLogTrace("上記の理由でテクスチャの描画が失敗する可能性があります。(空)");
  if (dt->MemoryType == DTMEMORYTYPE_VIDEO_NORT) dt->MemoryType = DTMEMORYTYPE_VIDEO_RT;
  if (dt->MemoryType == DTMEMORYTYPE_VIDEO_RT) {
    dt->bRenderTarget = 1;
    // A render target has to live in the default pool, whose contents are lost at a device reset.
    // If video memory runs out, the changed type leads into the system-memory block, which makes a
    // texture that cannot be a render target.
    HRESULT hr = D3DXCreateTexture(lpDevice, UINT(tw), UINT(th), 1, D3DUSAGE_RENDERTARGET, lpDTCon->TextureFormat,
                                   D3DPOOL_DEFAULT, &dt->lpTexture);
    if (hr == D3DERR_OUTOFVIDEOMEMORY) {
      ReportLogTrace("VRAM不足のためシステムメモリにテクスチャを作成します。(空)");
      dt->MemoryType = DTMEMORYTYPE_SYSTEM;
    } else if (FAILED(hr)) {
      return false;
    }
  }
  if (dt->MemoryType == DTMEMORYTYPE_SYSTEM) {
    dt->bRenderTarget = 0;
    if (!dt->lpTexture) {
      HRESULT hr = D3DXCreateTexture(lpDevice, UINT(tw), UINT(th), 1, D3DUSAGE_DYNAMIC, lpDTCon->TextureFormat,
                                     D3DPOOL_SYSTEMMEM, &dt->lpTexture);
      if (FAILED(hr)) {
        ReportLogTrace("D3DXCreateTexture Err hr = %x", (unsigned)hr);
        TextureFailureBox();
        return false;
      }
    }
  }
  if (!TakeLevel(dt)) return false;
  // The companion has the size and format of the texture level. It lies in system memory and
  // survives a reset, so a surface made again keeps the one it has.
  if (dt->bRenderTarget && !dt->lpSystemSurface) {
    HRESULT hr = lpDevice->CreateOffscreenPlainSurface(dt->Desc.Width, dt->Desc.Height, dt->Desc.Format,
                                                       D3DPOOL_SYSTEMMEM, &dt->lpSystemSurface, nullptr);
    if (FAILED(hr)) {
      ReportLogTrace("CreateOffscreenPlainSurface Err hr = %x", (unsigned)hr);
      TextureFailureBox();
      return false;
    }
  }
  lpSD->nWidth = w;
  lpSD->nHeight = h;
  lpSD->nTexWidth = int(dt->Desc.Width);
  lpSD->nTexHeight = int(dt->Desc.Height);
  // A new render target has undefined contents, so it starts out filled with the key colour.
  if (dt->bRenderTarget) ClearRenderTarget(lpSD, lpDTCon->dwKey32);
  if (!recreate) AppendToList(lpSD);
  return true;
}

int DDCreateSurfaceFromFile(SURFACEDATA* lpSD, const char* lpFile, int keyed, int bpp, int memoryKind,
                            int memoryType, int shared, int indexMap, int mirrorW, int mirrorH, int recreate) {
  if (lpDTCon) {
    lpSD->AllocParts();
    return CreateSurfaceFromFileD3D(lpSD, lpFile, keyed, bpp, memoryKind, memoryType, shared, indexMap, mirrorW,
                                    mirrorH, recreate);
  }
  if (!lpDD) return 4;
  int w, h;
  {
    // Only the size is needed yet: the surface has to exist before CopyBitmap opens the file again
    // and fills it.
    DibFile dib(lpFile);
    if (!dib) {
      TraceLog(lpFile);
      return 8;
    }
    w = dib.Width();
    h = dib.Height();
  }
  if (!DDCreateSurface(lpSD, w, h, keyed, memoryKind, memoryType, shared, recreate)) return 4;
  if (!CopyBitmap(lpSD, lpFile, bpp, indexMap, mirrorW, mirrorH)) return 8;
  std::strcpy(lpSD->szSurfaceType, "OffScreenFromFile");
  return 0;
}

// Recognises three codes; any other, such as 1 or a failed HRESULT, passes as true. A caller that
// must know of every failure also has to test the code against 0.
bool DDCheckSurfaceError(int code) {
  const char* name = code == 4 ? "CREATESURFACE_ERR" : code == 8 ? "LOADIMAGE_ERR" : code == 9 ? "SETCOLORKEY_ERR" : nullptr;
  if (!name) return true;
  TraceLog(name);
  return false;
}

// Each number indexes both lpSurfaces and DDLoadTable. A surface is released before it is loaded,
// so a repeated number just loads it again. A false return leaves the surfaces loaded so far in
// place.
bool DDLoadSurfaces(SURFACEDATA* lpSurfaces, const int* lpNumbers, int count) {
  for (int i = 0; i < count; ++i) {
    int n = lpNumbers[i];
    SURFACEDATA* lpSD = &lpSurfaces[n];
    const SurfaceLoadInfo& row = DDLoadTable[n];
    DDReleaseSurface(lpSD);
    if (std::strcmp(row.szFile, "E") != 0) {
      int code = DDCreateSurfaceFromFile(lpSD, row.szFile, row.bKeyed, DDBpp, row.nMemoryKind, row.nMemoryType,
                                         row.bShared, row.bIndexMap, row.nMirrorW, row.nMirrorH, 0);
      // Every failure of a required bitmap stops the load, whatever its code says.
      bool made = DDCheckSurfaceError(code) && code == 0;
      if (!made && !row.bOptional) {
        ErrBoxF("%s の読み込みに失敗！", row.szFile);
        return false;
      }
    } else if (!DDCreateSurface(lpSD, row.nEmptyW, row.nEmptyH, row.bKeyed, row.nMemoryKind, row.nMemoryType,
                                row.bShared, 0) &&
               !row.bOptional) {
      MemoryErr();
      return false;
    }
  }
  return true;
}

void DDReleaseSurfaceObjects(SURFACEDATA* lpSD) {
  if (!lpSD) return;
  if (DTDATA* dt = lpSD->lpDT) {
    // An alias draws with objects that belong to another surface, so it gives up only its own map
    // and structure.
    if (!lpSD->lpAlias) {
      DDReleaseObject(dt->lpTexture);
      DDReleaseObject(dt->lpVertexBuffer);
      DDReleaseObject(dt->lpSystemSurface);
      DDReleaseObject(dt->lpSurface);
      // Also removes entries that carry the same serial; serial 0, which a new DTDATA starts with,
      // matches no other entry. This reads dt, so it must come before the delete.
      std::erase_if(SurfaceList, [&](SURFACEDATA* entry) {
        return entry == lpSD || (entry->lpDT && dt->nSerial != 0 && entry->lpDT->nSerial == dt->nSerial);
      });
    }
    delete[] dt->lpIndexMap;
    delete dt;
  }
  if (DDSURFDATA* dds = lpSD->lpDDS) {
    DDReleaseObject(dds->lpSurface);
    delete[] dds->lpIndexMap;
    delete dds;
  }
  // Cleared pointers make a second release harmless. The sizes and the file name stay as they
  // were.
  lpSD->lpDT = nullptr;
  lpSD->lpDDS = nullptr;
}

void DDReleaseSurface(SURFACEDATA* lpSD) { DDReleaseSurfaceObjects(lpSD); }

// Direct3D has nothing to do here, as DDRestoreSurface loads its textures again. Under DirectDraw
// an existing index map is the sign that a new one must be built.
bool DDReloadSurface(SURFACEDATA* lpSD, int bpp) {
  if (lpDTCon) return true;
  if (!lpSD->lpDDS) return false;
  char file[260];
  std::strcpy(file, lpSD->szFileName);
  return CopyBitmap(lpSD, file, bpp, lpSD->lpDDS->lpIndexMap != nullptr, lpSD->nMirrorW, lpSD->nMirrorH);
}

bool CopyBitmap(SURFACEDATA* lpSD, const char* lpFile, int bpp, int indexMap, int mirrorW, int mirrorH) {
  if (lpDTCon) return true;
  if (!lpSD->lpDDS || !lpSD->lpDDS->lpSurface) return false;
  DibFile dib(lpFile);
  if (!dib) return false;
  bool copied;
  // 24- and 32-bit bitmaps are converted by hand at 16 bpp so that BitmapPixel16 can keep opaque
  // colours off the key, which a GDI conversion would not do.
  if (bpp == 8 || (bpp == 16 && (dib.Bits() == 24 || dib.Bits() == 32)))
    copied = CopyPixels(lpSD, dib, bpp, mirrorW, mirrorH, lpFile);
  else
    copied = CopyThroughGdi(lpSD, dib, mirrorW, mirrorH);
  lpSD->nWidth = lpSD->nTexWidth = dib.Width();
  lpSD->nHeight = lpSD->nTexHeight = dib.Height();
  lpSD->nMirrorW = mirrorW;
  lpSD->nMirrorH = mirrorH;
  // A plain address comparison: it avoids copying the name onto itself when the caller passes the
  // surface's own buffer.
  if (lpSD->szFileName != lpFile) CopyBounded(lpSD->szFileName, lpFile, sizeof lpSD->szFileName);
  if (copied && bpp != 8 && indexMap) return MakePaletteIndexMap(lpSD->lpDDS->lpIndexMap, lpSD);
  return copied;
}

bool CreateMirror(SURFACEDATA* lpDest, SURFACEDATA* lpSrc, int mirrorW, int mirrorH) {
  // Draws only for a width mirror without a height mirror; the other cases count as success with
  // nothing drawn. DirectDraw surfaces are mirrored by CopyBitmap instead.
  if (!lpDTCon || mirrorW == 0 || mirrorH != 0) return true;
  if (lpDest->lpDT && lpDest->lpDT->bRenderTarget) ClearRenderTarget(lpDest, lpDTCon->dwClear32);
  // Each cell is read from its right edge with a negative width: with mirrorW 32, cell 1 goes to x
  // = 32 and is read from 64 back to 32. A width of 70 gives 70 / 32 = 2 cells. A failed draw does
  // not stop the ones after it.
  bool drawn = true;
  for (int i = 0; i < lpSrc->nWidth / mirrorW; ++i)
    drawn = DDBltD3D(lpDest, i * mirrorW, 0, mirrorW, lpSrc->nHeight, lpSrc, i * mirrorW + mirrorW, 0, -mirrorW,
                     lpSrc->nHeight, 0) != 0 &&
            drawn;
  return drawn;
}

bool DDLoadPaletteFromFile(PALETTEENTRY* lpPalette, const char* lpFile) {
  {
    DibFile dib(lpFile);
    if (!dib) return false;
    if (dib.Bits() == 8) {
      RGBQUAD table[256] = {};
      dib.ColorTable(table);
      for (int i = 0; i < 256; ++i) {
        // Direct3D 9 reads the flags byte as alpha, so 255 is opaque. For DirectDraw the ten
        // entries at each end, where Windows keeps its system colours, are marked explicit.
        BYTE flags = lpDTCon ? 255 : (i < 10 || i >= 246) ? PC_EXPLICIT : PC_RESERVED;
        lpPalette[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, flags};
      }
    }
  }
  // At 8 bpp the hardware palette takes the entries. At the higher depths there is none, so the
  // bitmap is loaded as a surface and handed to DDSetPalette_UnPal with the palette.
  if (!lpDTCon && DDBpp == 8) {
    if (lpDDPal) lpDDPal->SetEntries(0, 0, 256, lpPalette);
  } else if (DDBpp == 16 || DDBpp == 24 || DDBpp == 32) {
    SURFACEDATA plain = {};
    if (DDCreateSurfaceFromFile(&plain, lpFile, 0, DDBpp, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) == 0)
      DDSetPalette_UnPal(lpPalette, &plain);
    DDReleaseSurface(&plain);
  }
  return true;
}

bool DDSetTransmit(const char* lpFile) {
  SURFACEDATA plain = {};
  // Loaded without a key, since keying could wipe out the very pixel that is to be read. System
  // memory lets it be locked.
  if (DDCreateSurfaceFromFile(&plain, lpFile, 0, DDBpp, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0) != 0) {
    TraceLogf("%s 作成失敗！", lpFile);
    DDReleaseSurface(&plain);
    return false;
  }
  bool taken = false;
  {
    SDLock lock;
    if (lock.Lock(&plain)) {
      DWORD pixel = lock.Pixel(0, 0);
      const PixelFormatInfo& f = TexturePixelFormat;
      DibFile dib(lpFile);
      if (lpDTCon && DDBpp == 16) {
        DDColorKey = pixel;
        RGBQUAD table[256] = {};
        if (dib && dib.Bits() == 8 && dib.ColorTable(table) > 0)
          lpDTCon->rgbPaletteKey = {table[0].rgbBlue, table[0].rgbGreen, table[0].rgbRed};
        // These are bare channel values, for example 0..31 for five bits, and not 0..255. The
        // masks in the other DDSetTransmit leave them unchanged.
        DDSetTransmit(BYTE((pixel >> f.nShiftR) & f.nMaxR), BYTE((pixel >> f.nShiftG) & f.nMaxG),
                      BYTE((pixel >> f.nShiftB) & f.nMaxB));
        TraceLogf("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", lpDTCon->wTransmit_16);
      } else if (lpDTCon) {
        DDSetTransmit(BYTE(pixel >> 16), BYTE(pixel >> 8), BYTE(pixel));
      } else {
        DDColorKey = pixel;
        // The bitmap's own colour, which the 16-bit copies compare with.
        if (lpDDCon && dib) dib.TopLeft(&lpDDCon->bTransRed, &lpDDCon->bTransGreen, &lpDDCon->bTransBlue);
      }
      taken = true;
    } else {
      TraceLog("Lock 失敗！");
    }
  }
  DDReleaseSurface(&plain);
  return taken;
}

void DDSetTransmit(BYTE red, BYTE green, BYTE blue) {
  if (!lpDTCon) return;
  lpDTCon->rgbTransmit = {blue, green, red};
  TraceLogf("SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = %d,lpDTCon->rgbTransmit.rgbtBlue = %d",
            red, green, blue);
  // Keyed pixels become transparent black at loading, so the clear value is 0, while the key keeps
  // the colour itself with full alpha.
  lpDTCon->dwClear32 = 0;
  lpDTCon->dwKey32 = 0xFF000000u | DWORD(red) << 16 | DWORD(green) << 8 | blue;
  const PixelFormatInfo& f = TexturePixelFormat;
  if (DDBpp == 16) {
    lpDTCon->wTransmit_16 = 0;
    // The alpha part is one bit, or 0 if the format has no alpha. With red and blue 31, green 0
    // and shifts of 10, 5, 0 and 15 this gives 0xFC1F.
    lpDTCon->wKey16 = WORD((red & f.nMaxR) << f.nShiftR | (green & f.nMaxG) << f.nShiftG |
                           (blue & f.nMaxB) << f.nShiftB | (f.nMaxA & 1) << f.nShiftA);
  } else if (DDBpp == 32) {
    lpDTCon->wTransmit_16 = 0;
    lpDTCon->wKey16 = 0;
    DDColorKey = lpDTCon->dwClear32;
  }
}

// Follows a single step, so an alias of an alias is not resolved to its end.
void DDResolveAlias(SURFACEDATA*& lpSD) {
  if (lpDTCon && lpSD && lpSD->lpAlias) lpSD = lpSD->lpAlias;
}

void AdjustTextureSize(int& w, int& h) {
  if (!lpDTCon) return;
  auto nextPow2 = [](int n) {
    int p = 1;
    while (p < n) p <<= 1;
    return p;
  };
  // Rounding up comes before squaring, so the square side is a power of two as well: 100 by 60
  // becomes 128 by 64 and then 128 by 128. A size that is a power of two already stays.
  if (lpDTCon->bPow2) {
    w = nextPow2(w);
    h = nextPow2(h);
  }
  if (lpDTCon->bSquare) w = h = std::max(w, h);
}

// Both sides are tested so that each excess is logged. The surface makers only log a false result
// and still try to create the texture.
bool CheckTextureSize(int w, int h) {
  if (!lpDTCon) return true;
  bool fits = true;
  if (DWORD(w) > lpDTCon->Caps.MaxTextureWidth) {
    ReportLogTrace("このビデオカードでは横幅%dを超える画像はサポートされていません！", int(lpDTCon->Caps.MaxTextureWidth));
    fits = false;
  }
  if (DWORD(h) > lpDTCon->Caps.MaxTextureHeight) {
    ReportLogTrace("このビデオカードでは縦幅%dを超える画像はサポートされていません！", int(lpDTCon->Caps.MaxTextureHeight));
    fits = false;
  }
  return fits;
}

bool MakePaletteIndexMap(BYTE*& lpMap, SURFACEDATA* lpSD) {
  SDLock lock;
  if (!lock.Lock(lpSD)) {
    TraceLog("MakePaletteIndexMap Lock Err");
    MemoryErr();
    return false;
  }
  // The old map is dropped only once the lock has succeeded, so a failure leaves it usable.
  delete[] lpMap;
  // A row of the map is as long as the surface's pitch in bytes, not its width, and the unused
  // rest stays 0. With a pitch of 256 the pixel at x = 5, y = 2 is entry 517, so readers must step
  // by the same pitch.
  lpMap = new BYTE[size_t(lpSD->nHeight) * lock.m_nPitch]();
  PaletteMatcher matcher(lpSD->lpDT && lpSD->lpDT->bColorKey);
  for (int y = 0; y < lpSD->nHeight; ++y)
    for (int x = 0; x < lpSD->nWidth; ++x) lpMap[size_t(y) * lock.m_nPitch + x] = matcher.Find(lock.Pixel(x, y));
  return true;
}

DWORD PalNumToRGB(DWORD dwPalNum) {
  if (dwPalNum > 255) {
    TraceLogf("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", int(dwPalNum));
    return 0;
  }
  const PALETTEENTRY& e = DDPalette[dwPalNum];
  DWORD rgb = DWORD(e.peRed) << 16 | DWORD(e.peGreen) << 8 | e.peBlue;
  // Entry 0 is the transparent one and gives the clear value; the others are made opaque.
  if (lpDTCon) return dwPalNum == 0 ? lpDTCon->dwClear32 : 0xFF000000u | rgb;
  // At 8 bpp the pixel is the palette number itself.
  if (DDBpp == 8) return dwPalNum;
  if (DDBpp == 16) return DDPalToRGB16(e);
  return rgb;
}
