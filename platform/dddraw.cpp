/*
 * Draws filled rectangles, sprites and bitmap text onto surfaces, through Direct3D 9 when lpDTCon
 * is set and through DirectDraw otherwise. A Direct3D fill or blit resolves aliases, then writes
 * pixels through SDLock where no quad can be drawn, joins the queue of an open batch, or draws a
 * quad at once. Ending a batch cuts its queue into runs that share their states and draws each run
 * from one vertex buffer. The two batches are shared by all callers and hold bare surface
 * pointers, so queued surfaces have to stay alive until the batch ends.
 */
#include "platform/dddraw.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/ddinit.h"
#include "platform/log.h"
#include "platform/textutil.h"

namespace {

// The layout has to match DDVERTEX_FVF: a position already in screen pixels with its rhw, then the
// colour, then one pair of texture coordinates.
struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  float u, v;
};
// Four floats, a 4-byte colour and two floats make 16 + 4 + 8 = 28 bytes. The vertices are copied
// as raw memory, so padding would shift them.
static_assert(sizeof(Vertex) == 28);

// One queued fill, its rectangle already cut to the surface by DDFillRectColor.
struct FillBatchItem {
  SURFACEDATA* lpDest;
  int x, y, w, h;
  D3DCOLOR color;
};

// One queued sprite. The draw colour and both texture operations are copied from lpDTCon at
// queueing time, so changing them later affects only later sprites.
struct SpriteBatchItem {
  int nKey;
  SURFACEDATA* lpDest;
  SURFACEDATA* lpSrc;
  int x, y, w, h;
  int sx, sy, sw, sh;
  int nFlags;
  D3DCOLOR dwDrawColor;
  D3DTEXTUREOP ColorOp;
  D3DTEXTUREOP AlphaOp;
  int nSpare;
};

struct FillBatch {
  bool bOn = false;
  std::vector<FillBatchItem> Items;
} fillBatch;

// nAdded numbers the sprites as they are queued and supplies nKey; it returns to 0 when a batch
// begins and when it ends.
struct SpriteBatch {
  bool bOn = false;
  int bSort = 0;
  int nAdded = 0;
  std::vector<SpriteBatchItem> Items;
} spriteBatch;

// The four corners top-left, bottom-left, top-right, bottom-right, at Direct3D's pixel centres.
void WriteQuad(Vertex* v, int x, int y, int w, int h, D3DCOLOR color, float u0 = 0, float v0 = 0, float u1 = 0,
               float v1 = 0) {
  // Direct3D 9 puts pixel centres on whole coordinates, so the edges lie half a pixel before them:
  // x 10 and w 4 span 9.5 to 13.5 and cover exactly pixels 10 to 13.
  float left = float(x) - 0.5f, top = float(y) - 0.5f;
  float right = float(x + w) - 0.5f, bottom = float(y + h) - 0.5f;
  v[0] = {left, top, 0.0f, 1.0f, color, u0, v0};
  v[1] = {left, bottom, 0.0f, 1.0f, color, u0, v1};
  v[2] = {right, top, 0.0f, 1.0f, color, u1, v0};
  v[3] = {right, bottom, 0.0f, 1.0f, color, u1, v1};
}

void WriteSpriteQuad(Vertex* v, int x, int y, int w, int h, const SURFACEDATA* lpSrc, int sx, int sy, int sw, int sh,
                     D3DCOLOR color) {
  // Texture coordinates run from 0 to 1 over the whole texture, so the divisor is the texture's
  // size and not the surface's. In a texture 256 wide, sx 32 and sw 16 give 0.125 to 0.1875. A
  // negative sw makes u1 smaller than u0, which mirrors the picture.
  float tw = float(lpSrc->nTexWidth), th = float(lpSrc->nTexHeight);
  WriteQuad(v, x, y, w, h, color, float(sx) / tw, float(sy) / th, float(sx + sw) / tw, float(sy + sh) / th);
}

// Draws one quad from a surface's own vertex buffer into the destination; `setStates` sets the
// texture stage before the draw.
bool DrawOwnQuad(SURFACEDATA* lpDest, DTDATA* lpBuffer, const Vertex* quad, const std::function<void()>& setStates) {
  // lpBuffer belongs to the destination for a fill and to the source for a sprite. The vertices
  // are written first, so a failed lock returns before the scene or the target is touched.
  void* data = nullptr;
  if (!lpBuffer->lpVertexBuffer || FAILED(lpBuffer->lpVertexBuffer->Lock(0, 0, &data, 0))) return false;
  std::memcpy(data, quad, 4 * sizeof(Vertex));
  lpBuffer->lpVertexBuffer->Unlock();
  if (!DDBeginScene() || !DDSetRenderTarget(lpDest)) return false;
  // Has to follow DDSetRenderTarget: the callback for sprites may clear a rectangle, and Clear
  // works on the current target.
  setStates();
  lpDevice->SetStreamSource(0, lpBuffer->lpVertexBuffer, 0, sizeof(Vertex));
  lpDevice->SetFVF(DDVERTEX_FVF);
  lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  DDSelectIdleTarget();
  return true;
}

// Draws n quads into one destination with one vertex buffer and one index buffer.
bool DrawQuadGroup(SURFACEDATA* lpDest, const Vertex* vertices, int n, const std::function<void()>& setStates) {
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  if (FAILED(lpDevice->CreateVertexBuffer(UINT(n) * 4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, DDVERTEX_FVF, D3DPOOL_MANAGED,
                                          &vb, nullptr))) {
    ReportLogTrace("CreateVertexBuffer Err");
    return false;
  }
  bool drawn = false;
  void* data = nullptr;
  if (SUCCEEDED(lpDevice->CreateIndexBuffer(UINT(n) * 4 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                            D3DPOOL_MANAGED, &ib, nullptr)) &&
      SUCCEEDED(vb->Lock(0, 0, &data, 0))) {
    std::memcpy(data, vertices, size_t(n) * 4 * sizeof(Vertex));
    vb->Unlock();
    if (SUCCEEDED(ib->Lock(0, 0, &data, 0))) {
      WORD* index = static_cast<WORD*>(data);
      // The indices simply count upwards, as no two quads share a vertex.
      for (int i = 0; i < 4 * n; ++i) index[i] = WORD(i);
      ib->Unlock();
      if (DDBeginScene() && DDSetRenderTarget(lpDest)) {
        setStates();
        lpDevice->SetStreamSource(0, vb, 0, sizeof(Vertex));
        lpDevice->SetIndices(ib);
        lpDevice->SetFVF(DDVERTEX_FVF);
        // Each quad is a strip of its own, because one long strip would join neighbouring quads
        // with extra triangles. Quad 2 uses indices 8 to 11.
        for (int i = 0; i < n; ++i) lpDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4 * i, 4, 4 * i, 2);
        // The device keeps a reference to bound buffers; unbinding them lets the releases below
        // free them.
        lpDevice->SetIndices(nullptr);
        lpDevice->SetStreamSource(0, nullptr, 0, 0);
        DDSelectIdleTarget();
        drawn = true;
      }
    }
  }
  if (ib) ib->Release();
  vb->Release();
  return drawn;
}

// The texture is argument 1 and the vertex colour argument 2 for both colour and alpha, so the two
// operations alone decide how the draw colour acts on the sprite.
void SetSpriteStates(D3DTEXTUREOP colorOp, D3DTEXTUREOP alphaOp, IDirect3DTexture9* lpTexture) {
  lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
  lpDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
  lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  lpDevice->SetTexture(0, lpTexture);
}

// A flags-0 draw of a keyed source replaces what lies under it, transparent pixels included.
void ClearUnderKeyedSource(SURFACEDATA* lpDest, const SURFACEDATA* lpSrc, int flags, int x, int y, int w, int h) {
  if (flags != 0 || !lpSrc->lpDT->bColorKey) return;
  D3DRECT rect = {x, y, x + w, y + h};
  // The back buffer has a clear value of its own; DDFillRectColor makes the same choice. Clear
  // acts on the current target, so lpDest has to be selected before this call.
  D3DCOLOR color = lpDest == &BackBuffer ? lpDTCon->dwKey32 : lpDTCon->dwClear32;
  lpDevice->Clear(1, &rect, D3DCLEAR_TARGET, color, 1.0f, 0);
}

// The part of (x, y, w, h) inside a w x h surface; false when nothing is left.
bool ClipToSurface(const SURFACEDATA* lpSD, int& x, int& y, int& w, int& h) {
  int left = std::max(x, 0), top = std::max(y, 0);
  // Both far edges are worked out before x and y change. On a surface 100 wide, x -5 and w 20
  // become x 0 and w 15.
  int right = std::min(x + w, lpSD->nWidth), bottom = std::min(y + h, lpSD->nHeight);
  x = left, y = top, w = right - left, h = bottom - top;
  return w > 0 && h > 0;
}

void FillDD(SURFACEDATA* lpDest, int x, int y, int w, int h, DWORD value) {
  // Blt refuses a rectangle that reaches outside the surface, so the fill is clipped first.
  if (!lpDest->lpDDS || !lpDest->lpDDS->lpSurface || !ClipToSurface(lpDest, x, y, w, h)) return;
  RECT rect = {x, y, x + w, y + h};
  DDBLTFX fx = {};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = value;
  lpDest->lpDDS->lpSurface->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// The colour as a texel of the texture format.
DWORD TexelOf(D3DCOLOR color) {
  if (DDBpp != 16) return color;
  const PixelFormatInfo& f = TexturePixelFormat;
  // Scales 0 to 255 down to 0 to max, rounding down: 128 in a channel with max 31 gives 128 * 31 /
  // 255 = 15.
  auto channel = [](DWORD argb, int shift, int max) { return ((argb >> shift) & 0xFF) * DWORD(max) / 255; };
  return channel(color, 16, f.nMaxR) << f.nShiftR | channel(color, 8, f.nMaxG) << f.nShiftG |
         channel(color, 0, f.nMaxB) << f.nShiftB | channel(color, 24, f.nMaxA) << f.nShiftA;
}

// A 16-bit texel repacked for the full-screen back buffer.
DWORD ToBackFormat(DWORD texel) {
  const PixelFormatInfo& t = TexturePixelFormat;
  const PixelFormatInfo& b = BackPixelFormat;
  // Each maximum also serves as the bit mask, so it has to be a power of two less one. A value of
  // 10 with maximum 15 becomes 10 * 32 / 16 = 20 with maximum 31. Alpha is dropped.
  auto channel = [&](int ts, int tm, int bs, int bm) { return (((texel >> ts) & tm) * (bm + 1) / (tm + 1)) << bs; };
  return channel(t.nShiftR, t.nMaxR, b.nShiftR, b.nMaxR) | channel(t.nShiftG, t.nMaxG, b.nShiftG, b.nMaxG) |
         channel(t.nShiftB, t.nMaxB, b.nShiftB, b.nMaxB);
}

// The pixel copy of Direct3D surfaces that cannot be drawn as a textured quad.
int CopyPixelsD3D(SURFACEDATA* lpDest, int x, int y, int w, int h, SURFACEDATA* lpSrc, int sx, int sy, int sw, int sh,
                  int flags) {
  // A negative sw or sh is allowed and means reading backwards; a negative w or h is not. One
  // surface as both source and destination is refused, since it would have to be locked twice at
  // once.
  if (lpDest == lpSrc || w <= 0 || h <= 0 || sw == 0 || sh == 0) return 0;
  SDLock dst, src;
  if (!dst.Lock(lpDest) || !src.Lock(lpSrc)) return 0;
  bool repack = DDBpp == 16 && DDIsFullBack(lpDest);
  float fx = float(sw) / float(w), fy = float(sh) / float(h);
  for (int i = 0; i < h; ++i) {
    int ty = y + i;
    // For a negative sh, sy is the edge just past the first row read: sy 16 and sh -8 over h 8
    // read rows 15 down to 8. A stretch repeats or skips rows, so sh 8 over h 16 reads each row
    // twice.
    int ry = sh == h ? sy + i : sh < 0 ? sy - 1 - int(float(i) * -fy) : sy + int(float(i) * fy);
    // Rows and pixels outside either surface are skipped one at a time, which leaves the scale of
    // the remaining ones unchanged.
    if (ty < 0 || ty >= lpDest->nHeight || ry < 0 || ry >= lpSrc->nHeight) continue;
    for (int j = 0; j < w; ++j) {
      int tx = x + j;
      int rx = sw == w ? sx + j : sw < 0 ? sx - 1 - int(float(j) * -fx) : sx + int(float(j) * fx);
      if (tx < 0 || tx >= lpDest->nWidth || rx < 0 || rx >= lpSrc->nWidth) continue;
      DWORD pixel = src.Pixel(rx, ry);
      // The key test looks at the source pixel before repacking, because ToBackFormat drops the
      // alpha bits.
      if (flags == DDBLT_COLORKEY && (DDBpp == 16 ? (pixel & 0xA000) == 0 : (pixel >> 24) == 0)) continue;
      dst.SetPixel(tx, ty, repack ? ToBackFormat(pixel) : pixel);
    }
  }
  return 1;
}

// Cuts the source span [s, s + n) to [0, limit), n possibly negative (read backwards), and
// moves the destination span [d, d + m) by the same share. False when nothing is left.
bool ClipSpan(int& d, int& m, int& s, int& n, int limit) {
  // lo and hi are the span in rising order whichever way it is read, so the cuts are found the
  // same way for both directions.
  int lo = n < 0 ? s + n : s, hi = n < 0 ? s : s + n, span = hi - lo;
  int cutLo = std::max(0, -lo), cutHi = std::max(0, hi - limit);
  // This also returns for an empty span, which keeps the divisions below from dividing by zero.
  if (cutLo + cutHi >= span) return false;
  // The near end is the one drawn at d. For a backward span that is the high end of the source, so
  // the two cuts change places.
  int nearCut = n < 0 ? cutHi : cutLo, farCut = n < 0 ? cutLo : cutHi;
  // With d 100, m 20, s -4 and n 10, the near cut of 4 source pixels takes 4 * 20 / 10 = 8 from
  // the destination, leaving d 108, m 12, s 0 and n 6.
  int dNear = int(long(nearCut) * m / span), dFar = int(long(farCut) * m / span);
  d += dNear;
  m -= dNear + dFar;
  if (n < 0) {
    // A backward span keeps its exclusive high edge in s: s 70 and n -10 with limit 64 become s 64
    // and n -4.
    s = hi - cutHi;
    n = -(span - cutLo - cutHi);
  } else {
    s = lo + cutLo;
    n = span - cutLo - cutHi;
  }
  return true;
}

// Cuts the destination span to [0, limit) and the source span by the same share.
bool ClipDestSpan(int& d, int& m, int& s, int& n, int limit) {
  int cutLo = std::max(0, -d), cutHi = std::max(0, d + m - limit);
  if (cutLo + cutHi >= m) return false;
  // With d -4, m 20, s 0 and n 10, the cut of 4 takes 4 * 10 / 20 = 2 from the source, leaving d
  // 0, m 16, s 2 and n 8. For a negative n the shares are negative too, so s moves down and n
  // shrinks towards zero.
  int sLo = int(long(cutLo) * n / m), sHi = int(long(cutHi) * n / m);
  d += cutLo;
  m -= cutLo + cutHi;
  s += sLo;
  n -= sLo + sHi;
  return true;
}

bool IsDrawableD3D(const SURFACEDATA* lpSD) { return lpSD && lpSD->lpDT; }

// The DirectDraw surface behind a surface; null when it has none.
IDirectDrawSurface7* SurfaceDD(const SURFACEDATA* lpSD) {
  return lpSD && lpSD->lpDDS ? lpSD->lpDDS->lpSurface : nullptr;
}

}  // namespace

bool SDLock::Lock(SURFACEDATA* lpSD) {
  // An SDLock holds one surface at a time, so the earlier one is released first, even if the new
  // lock then fails.
  Unlock();
  if (!lpSD) return false;
  if (lpDTCon) {
    DDResolveAlias(lpSD);
    DTDATA* dt = lpSD->lpDT;
    if (!dt || !dt->lpSurface) return false;
    D3DLOCKED_RECT rect = {};
    // A render target other than the back buffer is copied into its system-memory surface, and
    // that copy is locked. The caller so starts from the current pixels, which matters because
    // Unlock writes the whole copy back.
    if (dt->bRenderTarget && lpSD != &BackBuffer) {
      if (!dt->lpSystemSurface || FAILED(lpDevice->GetRenderTargetData(dt->lpSurface, dt->lpSystemSurface))) {
        TraceLog("FAILED( lpDevice->GetRenderTargetData(lpSD->lpDT->lpSurface,lpSD->lpDT->lpSystemSurface) )");
        return false;
      }
      if (FAILED(dt->lpSystemSurface->LockRect(&rect, nullptr, 0))) {
        TraceLog("FAILED( lpSD->lpDT->lpSystemSurface->LockRect(&lock, NULL, 0) )");
        return false;
      }
    } else if (FAILED(dt->lpSurface->LockRect(&rect, nullptr, 0))) {
      DebugErrBox("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
      return false;
    }
    m_nBpp = DDBpp;
    m_nBytes = DDBpp / 8;
    m_lpBits = rect.pBits;
    // Row multiplies by the pixel size again, so the pitch is kept in pixels: 2560 bytes at 32
    // bits make 640.
    m_nPitch = rect.Pitch / m_nBytes;
  } else {
    DDSURFACEDESC2 desc = {};
    if (!DDLock(lpSD, &desc, &m_lpBits, DDBpp)) return false;
    m_nBpp = DDBpp;
    m_nBytes = DDBpp / 8;
    m_nPitch = desc.lPitch / m_nBytes;
  }
  // Set only after success, as Unlock takes a non-null m_lpSD to mean that a lock is held.
  m_lpSD = lpSD;
  return true;
}

void SDLock::Unlock() {
  // Makes a second Unlock harmless, such as the destructor's after an explicit call.
  if (!m_lpSD) return;
  if (DTDATA* dt = m_lpSD->lpDT) {
    if (m_lpSD == &BackBuffer) {
      if (FAILED(dt->lpSurface->UnlockRect())) TraceLog("Back :: D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
    } else if (dt->bRenderTarget) {
      if (FAILED(dt->lpSystemSurface->UnlockRect()))
        TraceLog("D3D_OK != m_lpSD->lpDT->lpSystemSurface->UnlockRect();");
      // Writes to a render target reach it only here. The copy back covers the whole surface and
      // happens even when the lock was used just for reading.
      if (FAILED(lpDevice->UpdateSurface(dt->lpSystemSurface, nullptr, dt->lpSurface, nullptr)))
        DebugErrBox("FAILED( lpDevice->UpdateSurface(m_lpSD->lpDT->lpSystemSurface, NULL, m_lpSD->lpDT->lpSurface, NULL)");
    } else if (FAILED(dt->lpSurface->UnlockRect())) {
      TraceLog("D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
    }
  } else if (m_lpSD->lpDDS && m_lpSD->lpDDS->lpSurface) {
    m_lpSD->lpDDS->lpSurface->Unlock(nullptr);
  }
  m_lpSD = nullptr;
  m_lpBits = nullptr;
}

DWORD SDLock::Pixel(int x, int y) const {
  // Neither this nor SetPixel checks bounds: the caller keeps x and y inside the surface and holds
  // the lock.
  const BYTE* p = Row(y) + size_t(x) * m_nBytes;
  switch (m_nBytes) {
    case 1: return p[0];
    case 2: return DWORD(p[0]) | DWORD(p[1]) << 8;
    case 3: return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16;
    default: return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
  }
}

void SDLock::SetPixel(int x, int y, DWORD value) const {
  BYTE* p = Row(y) + size_t(x) * m_nBytes;
  // Stores the lowest byte first, the order Pixel reads: 0x1234 at 16 bits is written as 0x34,
  // 0x12. Higher bytes of the value are ignored.
  for (int i = 0; i < m_nBytes; ++i) p[i] = BYTE(value >> (8 * i));
}

void DDFillRect(SURFACEDATA* lpDest, int x, int y, int w, int h, DWORD dwPalNum) {
  if (lpDTCon)
    DDFillRectColor(lpDest, x, y, w, h, PalNumToRGB(dwPalNum));
  else if (lpDDCon)
    FillDD(lpDest, x, y, w, h, PalNumToRGB(dwPalNum));
}

void DDClearSurface(SURFACEDATA* lpDest, DWORD dwPalNum) {
  DDFillRect(lpDest, 0, 0, lpDest->nWidth, lpDest->nHeight, dwPalNum);
}

int DDFillRectColor(SURFACEDATA* lpDest, int x, int y, int w, int h, DWORD color) {
  if (!lpDTCon) {
    if (!lpDDCon) return 0;
    FillDD(lpDest, x, y, w, h, color);
    return 1;
  }
  DDResolveAlias(lpDest);
  if (!IsDrawableD3D(lpDest) || !ClipToSurface(lpDest, x, y, w, h)) return 0;
  DTDATA* dt = lpDest->lpDT;
  // No quad can be drawn into a surface that is not a render target, so the texels are written
  // through a lock, at once even while a fill batch is open.
  if (!dt->bRenderTarget) {
    SDLock lock;
    if (!lock.Lock(lpDest)) return 0;
    DWORD texel = TexelOf(color);
    for (int i = y; i < y + h; ++i)
      for (int j = x; j < x + w; ++j) lock.SetPixel(j, i, texel);
    return 1;
  }
  D3DCOLOR clearValue = lpDest == &BackBuffer ? lpDTCon->dwKey32 : lpDTCon->dwClear32;
  // Filling a keyed surface with its own clear value needs no quad. This clear is also immediate
  // and does not wait for fills already queued.
  if (dt->bColorKey && color == clearValue && (DDBpp == 16 || DDBpp == 32)) {
    if (!DDBeginScene() || !DDSetRenderTarget(lpDest)) return 0;
    D3DRECT rect = {x, y, x + w, y + h};
    lpDevice->Clear(1, &rect, D3DCLEAR_TARGET, color, 1.0f, 0);
    DDSelectIdleTarget();
    return 1;
  }
  if (fillBatch.bOn) {
    // The 1 returned here means queued; the drawing happens in DDEndFillBatch.
    fillBatch.Items.push_back({lpDest, x, y, w, h, color});
    return 1;
  }
  Vertex quad[4];
  WriteQuad(quad, x, y, w, h, color);
  // Colour and alpha both come from the texture factor, so neither a bound texture nor the vertex
  // colour has a say.
  return DrawOwnQuad(lpDest, dt, quad, [color] {
    lpDevice->SetRenderState(D3DRS_TEXTUREFACTOR, color);
    lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  });
}

// Unlike DDFillRectColor, this neither resolves an alias nor clips nor joins an open fill batch:
// the quad is drawn at once with the rectangle as given.
bool DDDrawDiffuseQuad(SURFACEDATA* lpDest, int x, int y, int w, int h, D3DCOLOR color) {
  if (!lpDTCon || !IsDrawableD3D(lpDest)) return false;
  Vertex quad[4];
  WriteQuad(quad, x, y, w, h, color);
  return DrawOwnQuad(lpDest, lpDest->lpDT, quad, [] {
    lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  });
}

void DDBeginFillBatch() {
  if (!lpDTCon) return;
  // Beginning again while a batch is open discards the fills queued so far.
  fillBatch.bOn = true;
  fillBatch.Items.clear();
}

void DDEndFillBatch() {
  if (!lpDTCon) return;
  std::vector<FillBatchItem> items;
  // The queue is taken over and the batch closed before drawing, so fills made from here on are
  // drawn directly.
  items.swap(fillBatch.Items);
  fillBatch.bOn = false;
  std::vector<Vertex> vertices;
  for (size_t first = 0; first < items.size();) {
    // Only neighbours with the same destination are joined, which keeps the order of the fills:
    // destinations A, A, B, A make three groups.
    size_t last = first;
    while (last < items.size() && items[last].lpDest == items[first].lpDest) ++last;
    vertices.resize((last - first) * 4);
    for (size_t i = first; i < last; ++i) {
      const FillBatchItem& item = items[i];
      WriteQuad(&vertices[(i - first) * 4], item.x, item.y, item.w, item.h, item.color);
    }
    IDirect3DTexture9* work = WorkSD.lpDT ? WorkSD.lpDT->lpTexture : nullptr;
    DrawQuadGroup(items[first].lpDest, vertices.data(), int(last - first), [work] {
      // The colour comes from the vertices, as a single texture factor could not give each fill of
      // the group its own.
      lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
      lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
      // Direct3D 9 leaves a disabled alpha stage undefined: the fill's own alpha decides.
      lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
      lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      lpDevice->SetTexture(0, work);
    });
    first = last;
  }
}

int DDBlt(SURFACEDATA* lpDest, int x, int y, int w, int h, SURFACEDATA* lpSrc, int sx, int sy, int flags) {
  if (lpDTCon) return DDBltD3D(lpDest, x, y, w, h, lpSrc, sx, sy, w, h, flags);
  IDirectDrawSurface7* dest = SurfaceDD(lpDest);
  IDirectDrawSurface7* src = SurfaceDD(lpSrc);
  if (!lpDDCon || !dest || !src) return 0;
  // The source starts at the size of the destination, so ClipBltRect cuts both by equal amounts
  // and BltFast, which cannot stretch, still fits. BltFast does not clip either, hence the cut
  // beforehand.
  int sw = w, sh = h;
  if (!ClipBltRect(lpDest, x, y, w, h, lpSrc, sx, sy, sw, sh)) return 0;
  RECT rect = {sx, sy, sx + sw, sy + sh};
  DWORD trans = DDBLTFAST_WAIT | (flags == DDBLT_COLORKEY ? DDBLTFAST_SRCCOLORKEY : 0);
  return SUCCEEDED(dest->BltFast(DWORD(x), DWORD(y), src, &rect, trans));
}

int DDBltD3D(SURFACEDATA* lpDest, int x, int y, int w, int h, SURFACEDATA* lpSrc, int sx, int sy, int sw, int sh,
             int flags) {
  if (!lpDTCon) {
    IDirectDrawSurface7* dest = SurfaceDD(lpDest);
    IDirectDrawSurface7* src = SurfaceDD(lpSrc);
    if (!lpDDCon || !dest || !src) return 0;
    if (!ClipBltRect(lpDest, x, y, w, h, lpSrc, sx, sy, sw, sh)) return 0;
    RECT destRect = {x, y, x + w, y + h}, srcRect = {sx, sy, sx + sw, sy + sh};
    DWORD how = DDBLT_WAIT | (flags == DDBLT_COLORKEY ? DDBLT_KEYSRC : 0);
    return SUCCEEDED(dest->Blt(&destRect, src, &srcRect, how, nullptr));
  }
  if (!lpSrc || !lpDest) return 0;
  // Runs before the aliases are resolved, because it reads lpAlias and the mirror cell sizes from
  // the surface the caller passed.
  MirrorSrcRect(lpSrc, sx, sy, sw, sh);
  DDResolveAlias(lpDest);
  DDResolveAlias(lpSrc);
  if (!IsDrawableD3D(lpDest) || !IsDrawableD3D(lpSrc)) return 0;
  // The pixel copy happens at once even while a sprite batch is open, and it does not apply the
  // draw colour or the texture operations.
  if (!lpDest->lpDT->bRenderTarget || lpSrc->lpDT->MemoryType == DTMEMORYTYPE_SYSTEM)
    return CopyPixelsD3D(lpDest, x, y, w, h, lpSrc, sx, sy, sw, sh, flags);

  if (!lpSrc->lpDT->lpTexture || !ClipBltRect(lpDest, x, y, w, h, lpSrc, sx, sy, sw, sh)) return 0;
  if (spriteBatch.bOn) {
    // The rectangle is stored already clipped, and the 1 returned below means queued, not drawn.
    spriteBatch.Items.push_back({spriteBatch.nAdded++, lpDest, lpSrc, x, y, w, h, sx, sy, sw, sh, flags,
                                 lpDTCon->dwDrawColor, lpDTCon->ColorOp, lpDTCon->AlphaOp, 0});
    return 1;
  }
  Vertex quad[4];
  WriteSpriteQuad(quad, x, y, w, h, lpSrc, sx, sy, sw, sh, lpDTCon->dwDrawColor);
  D3DTEXTUREOP colorOp = lpDTCon->ColorOp, alphaOp = lpDTCon->AlphaOp;
  return DrawOwnQuad(lpDest, lpSrc->lpDT, quad, [=] {
    // The clear has to precede the quad, or it would wipe out the sprite just drawn.
    ClearUnderKeyedSource(lpDest, lpSrc, flags, x, y, w, h);
    SetSpriteStates(colorOp, alphaOp, lpSrc->lpDT->lpTexture);
  });
}

bool ClipBltRect(SURFACEDATA* lpDest, int& x, int& y, int& w, int& h, SURFACEDATA* lpSrc, int& sx, int& sy, int& sw,
                 int& sh) {
  if (w <= 0 || h <= 0 || sw == 0 || sh == 0) return false;
  bool mirrorable = lpDTCon != nullptr;
  // DirectDraw draws have no mirrored form here, so a backward source is refused.
  if (!mirrorable && (sw < 0 || sh < 0)) return false;
  // The source is cut first and takes its share of the destination with it; the destination cut
  // then works on what is left.
  if (!ClipSpan(x, w, sx, sw, lpSrc->nWidth) || !ClipSpan(y, h, sy, sh, lpSrc->nHeight)) return false;
  // Direct3D clips the destination of a stretched quad itself.
  bool stretched = sw != w || sh != h;
  // A mirrored sprite counts as stretched, since sw -16 differs from w 16, so under Direct3D its
  // destination is left uncut.
  if (!stretched || !lpDTCon) {
    if (!ClipDestSpan(x, w, sx, sw, lpDest->nWidth) || !ClipDestSpan(y, h, sy, sh, lpDest->nHeight)) return false;
  }
  return w > 0 && h > 0 && sw != 0 && sh != 0;
}

void MirrorSrcRect(SURFACEDATA* lpSrc, int& sx, int& sy, int& sw, int& sh) {
  if (!lpDTCon || !lpSrc || !lpSrc->lpAlias) return;
  auto mirror = [](int cell, int& s, int& n) {
    // A cell size of 0 leaves this axis alone, and so does a span wider than one cell, which has
    // no single cell to be mirrored in.
    if (cell == 0 || n > cell) return;
    // Reflects the span inside its cell and sets s to the exclusive high edge for reading
    // backwards. With cell 32, s 40 and n 8 the offset is 8, so s becomes 40 + 32 - 16 = 56 and n
    // -8, which reads 55 down to 48.
    s = n == cell ? s + cell : s + cell - 2 * (s % cell);
    n = -n;
  };
  mirror(lpSrc->nMirrorW, sx, sw);
  mirror(lpSrc->nMirrorH, sy, sh);
}

void DDBeginSpriteBatch(int sort) {
  if (!lpDTCon) return;
  spriteBatch.bOn = true;
  spriteBatch.bSort = sort;
  // Sprites still queued from a batch that was not ended are dropped here.
  spriteBatch.Items.clear();
  spriteBatch.nAdded = 0;
}

int DDEndSpriteBatch() {
  if (!lpDTCon) return 0;
  std::vector<SpriteBatchItem> items;
  items.swap(spriteBatch.Items);
  spriteBatch.bOn = false;
  spriteBatch.nAdded = 0;
  // Keys rise in the order of queueing, so sorting by them keeps the order of the calls.
  if (spriteBatch.bSort)
    std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.nKey < b.nKey; });
  // One group gets one setting of target, texture and operations, so everything these depend on
  // has to be equal.
  auto sameGroup = [](const SpriteBatchItem& a, const SpriteBatchItem& b) {
    return a.lpSrc == b.lpSrc && a.lpDest == b.lpDest && a.nFlags == b.nFlags && a.dwDrawColor == b.dwDrawColor &&
           a.ColorOp == b.ColorOp && a.AlphaOp == b.AlphaOp && a.nSpare == b.nSpare;
  };
  int drawn = 0;
  std::vector<Vertex> vertices;
  for (size_t first = 0; first < items.size();) {
    // A run ends at the first sprite that differs, even if a matching one follows later; joining
    // across it would change which sprite lies on top.
    size_t last = first;
    while (last < items.size() && sameGroup(items[last], items[first])) ++last;
    vertices.resize((last - first) * 4);
    for (size_t i = first; i < last; ++i) {
      const SpriteBatchItem& it = items[i];
      WriteSpriteQuad(&vertices[(i - first) * 4], it.x, it.y, it.w, it.h, it.lpSrc, it.sx, it.sy, it.sw, it.sh,
                      it.dwDrawColor);
    }
    const SpriteBatchItem* group = &items[first];
    size_t count = last - first;
    if (DrawQuadGroup(group->lpDest, vertices.data(), int(count), [group, count] {
          // All rectangles of the group are cleared before its first quad is drawn, so no clear
          // can erase a sprite of the same group.
          for (size_t i = 0; i < count; ++i)
            ClearUnderKeyedSource(group[i].lpDest, group[i].lpSrc, group[i].nFlags, group[i].x, group[i].y,
                                  group[i].w, group[i].h);
          SetSpriteStates(group->ColorOp, group->AlphaOp, group->lpSrc->lpDT->lpTexture);
        }))
      drawn += int(count);
    first = last;
  }
  // A group that could not be drawn adds nothing, so the result may be lower than the number
  // queued.
  return drawn;
}

int DDTextOut(SURFACEDATA* lpDest, int x, int y, int cw, int ch, SURFACEDATA* lpSheet, const char* lpText) {
  // Text uses the shared sprite batch for itself. It must not be called while a caller's batch is
  // open, as this empties that queue and the end below closes it.
  DDBeginSpriteBatch(0);
  int offset = 0, drawn = 0;
  // Read as unsigned bytes, since codes above 0x7F would otherwise turn negative and give wrong
  // cells.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(lpText); *p; ++p) {
    unsigned c = *p;
    if (c == '\n') {
      offset = 0;
      y += ch;
      continue;
    }
    // The sheet has 16 characters to a row: 0x41 is column 1 of row 4.
    int row = int(c / 16);
    // Two high ranges sit elsewhere in the sheet: 0xA6 to 0xBF move from rows 10 and 11 to 0 and
    // 1, and 0xC0 to 0xDD from rows 12 and 13 to 8 and 9.
    if (c >= 0xA6 && c <= 0xBF) row -= 10;
    if (c >= 0xC0 && c <= 0xDD) row -= 4;
    // Counts the characters DDBlt accepted. Under Direct3D that may mean queued, so the count does
    // not tell whether the batch was drawn.
    drawn += DDBlt(lpDest, x + offset, y, cw, ch, lpSheet, int(c % 16) * cw, row * ch, DDBLT_COLORKEY) != 0;
    offset += cw;
    // The wrap depends on the width written since the line began, not on x: 16-pixel characters at
    // a DDWidth of 640 wrap after 40.
    if (offset >= DDWidth) {
      offset = 0;
      y += ch;
    }
  }
  DDEndSpriteBatch();
  return drawn;
}

int DDTextOutf(SURFACEDATA* lpDest, int x, int y, int cw, int ch, SURFACEDATA* lpSheet, const char* lpFormat, ...) {
  char text[256];
  va_list args;
  va_start(args, lpFormat);
  FormatBoundedV(text, sizeof text, lpFormat, args);
  va_end(args);
  return DDTextOut(lpDest, x, y, cw, ch, lpSheet, text);
}

bool DDLock(SURFACEDATA* lpSD, DDSURFACEDESC2* lpDesc, void** lplpBits, int bpp) {
  if (lpDTCon) {
    TraceLog("D3DではDDLockは未対応");
    return true;
  }
  IDirectDrawSurface7* surface = SurfaceDD(lpSD);
  if (!surface) return false;
  std::memset(lpDesc, 0, sizeof *lpDesc);
  // DirectDraw checks dwSize and rejects a descriptor without it, so it is set after the zeroing
  // and before the lock.
  lpDesc->dwSize = sizeof *lpDesc;
  if (FAILED(surface->Lock(nullptr, lpDesc, DDLOCK_WAIT, nullptr))) return false;
  if (bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) *lplpBits = lpDesc->lpSurface;
  return true;
}

bool DDSetDialogMode(bool on) {
  // A window shows dialogs without any help, so there is nothing to switch.
  if (DDWindowed) return true;
  if (lpDTCon && lpDevice) {
    if (on) {
      // Direct3D refuses SetDialogBoxMode between BeginScene and EndScene, so the scene is ended
      // first.
      DDEndScene();
      if (FAILED(lpDevice->SetDialogBoxMode(TRUE))) {
        TraceLog("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
        return false;
      }
      DDShowCursor(true);
      return true;
    }
    DDShowCursor(false);
    return SUCCEEDED(lpDevice->SetDialogBoxMode(FALSE));
  }
  if (!lpDD) return false;
  if (on) {
    // Dialogs are drawn by GDI, so its surface has to be the one on screen before the box opens.
    if (FAILED(lpDD->FlipToGDISurface())) return false;
    DDShowCursor(true);
  } else {
    DDShowCursor(false);
  }
  return true;
}

int DDMesBox(const char* lpText, const char* lpCaption, UINT uType) {
  if (!DDSetDialogMode(true)) {
    TraceLogf("DDMesBox 失敗! %s, %s", lpText, lpCaption);
    return 0;
  }
  // The call blocks until the user answers, so dialog mode has to stay on until it returns. The
  // answer is saved first and returned whether or not leaving the mode succeeds.
  int answer = MessageBoxA(DDhWnd, lpText, lpCaption, uType);
  DDSetDialogMode(false);
  return answer;
}
