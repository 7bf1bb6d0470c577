#include "platform/ddeffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/log.h"

namespace {

// The fade angles in degrees; each returns to its start when its fade completes.
double fadeOutAngleD3D = 90.0;
double fadeOutAngleDD = 90.0;
double fadeInAngleD3D = 0.0;
double fadeInAngleDD = 0.0;

double SinDegrees(double degrees) { return std::sin(degrees * 3.14159265358979323846 / 180.0); }

// One fade picture at `angle`: Direct3D darkens with a black quad, DirectDraw blends the palette
// (8 bpp) or the pixels from the screen copy. False when Direct3D could not draw it.
bool DrawFadeStep(double angle, PALETTEENTRY* lpOut, int first, int last, BYTE r, BYTE g, BYTE b,
                  const PALETTEENTRY* lpSource) {
  if (lpDTCon) {
    DWORD alpha = DWORD(255 - int(255.0 * SinDegrees(angle)));
    return DDDrawDiffuseQuad(&BackBuffer, 0, 0, BackBuffer.nWidth, BackBuffer.nHeight, alpha << 24);
  }
  int weight = int(256.0 * SinDegrees(angle));
  if (DDBpp == 8) {
    DDPalBlend(lpOut, first, last, weight, r, g, b, lpSource);
    if (lpDDPal && first <= last) lpDDPal->SetEntries(0, DWORD(first), DWORD(last - first + 1), &lpOut[first]);
  } else {
    DDFade_UnPal(&BackBuffer, weight, r, g, b, &ScreenCopySD);
  }
  return true;
}

// The still picture that a 16- or 32-bit DirectDraw fade is computed from.
void TakeScreenCopy() {
  if (!lpDTCon && DDBpp != 8) DDBlt(&ScreenCopySD, 0, 0, BackBuffer.nWidth, BackBuffer.nHeight, &BackBuffer, 0, 0, 0);
}

DWORD Channel(DWORD pixel, int shift, int max) { return (pixel >> shift) & DWORD(max); }

// One step of a fade whose angle runs from `from` to `to`: the first step takes the screen copy,
// and the angle goes back to `from` once the picture at `to` has been drawn.
bool StepFade(double& angle, double from, double to, PALETTEENTRY* lpOut, int first, int last, BYTE r, BYTE g,
              BYTE b, double step, const PALETTEENTRY* lpSource, bool finish) {
  if (angle == from) TakeScreenCopy();
  if (finish) angle = to;
  if (!DrawFadeStep(angle, lpOut, first, last, r, g, b, lpSource)) return false;
  if (angle != to) {
    angle = from < to ? std::min(to, angle + step) : std::max(to, angle - step);
    return false;
  }
  angle = from;
  return true;
}

}  // namespace

void DDDrawFrame(SURFACEDATA* lpDest, int x, int y, int w, int h, int thickness, DWORD dwPalNum) {
  DDBeginFillBatch();
  DDFillRect(lpDest, x, y, w, thickness, dwPalNum);
  DDFillRect(lpDest, x, y + h - thickness, w, thickness, dwPalNum);
  DDFillRect(lpDest, x, y, thickness, h, dwPalNum);
  DDFillRect(lpDest, x + w - thickness, y, thickness, h, dwPalNum);
  DDEndFillBatch();
}

void DDDrawWindow(SURFACEDATA* lpDest, int x, int y, int w, int h, SURFACEDATA* lpWindow, int border,
                  DWORD dwPalNum) {
  DDBlt(lpDest, x, y, w, h, lpWindow, 0, 0, DDBLT_OPAQUE);
  DDDrawFrame(lpDest, x - border, y - border, w + 2 * border, h + 2 * border, border, dwPalNum);
}

int DDWaveBlt(SURFACEDATA* lpDest, int x, int y, int w, int h, int cycles, double amplitude, double phase, int strip,
              SURFACEDATA* lpSrc, int sx, int sy, int flags, int columns) {
  if (strip <= 0) return 0;
  int length = columns ? w : h;
  if (length <= 0) return 0;
  DDBeginSpriteBatch(0);
  int drawn = 0;
  for (int k = 1; (k - 1) * strip < length; ++k) {
    double angle = cycles * (phase + double(k) * strip * 360.0 / length);
    int shift = int(amplitude * SinDegrees(angle));
    int start = (k - 1) * strip;
    int size = std::min(strip, length - start);
    if (columns)
      drawn += DDBlt(lpDest, x + start, y + shift, size, h, lpSrc, sx + start, sy, flags) != 0;
    else
      drawn += DDBlt(lpDest, x + shift, y + start, w, size, lpSrc, sx, sy + start, flags) != 0;
  }
  DDEndSpriteBatch();
  return drawn;
}

int DDStripeBlt(SURFACEDATA* lpDest, int x, int y, int w, int h, int strip, int offset, SURFACEDATA* lpSrc, int sx,
                int sy, int flags, int columns) {
  if (strip == 0) return DDBlt(lpDest, x, y, w, h, lpSrc, sx, sy, flags);
  if (strip < 0) return 0;
  int count = (columns ? w : h) / strip;
  DDBeginSpriteBatch(0);
  int drawn = 0;
  // The odd strips go one way first, then the even strips the other.
  for (int parity = 1; parity >= 0; --parity) {
    int shift = parity ? -offset : offset;
    for (int i = parity; i < count; i += 2) {
      int start = i * strip;
      if (columns)
        drawn += DDBlt(lpDest, x + start, y + shift, strip, h, lpSrc, sx + start, sy, flags) != 0;
      else
        drawn += DDBlt(lpDest, x + shift, y + start, w, strip, lpSrc, sx, sy + start, flags) != 0;
    }
  }
  DDEndSpriteBatch();
  return drawn;
}

bool DDFadeOut(PALETTEENTRY* lpOut, int first, int last, BYTE r, BYTE g, BYTE b, double step,
               const PALETTEENTRY* lpSource, bool finish) {
  return StepFade(lpDTCon ? fadeOutAngleD3D : fadeOutAngleDD, 90.0, 0.0, lpOut, first, last, r, g, b, step, lpSource,
                  finish);
}

bool DDFadeIn(PALETTEENTRY* lpOut, int first, int last, BYTE r, BYTE g, BYTE b, double step,
              const PALETTEENTRY* lpSource, bool finish) {
  return StepFade(lpDTCon ? fadeInAngleD3D : fadeInAngleDD, 0.0, 90.0, lpOut, first, last, r, g, b, step, lpSource,
                  finish);
}

void DDPalBlend(PALETTEENTRY* lpOut, int first, int last, int weight, BYTE r, BYTE g, BYTE b,
                const PALETTEENTRY* lpSource) {
  first = std::max(first, 0);
  last = std::min(last, 255);
  for (int i = first; i <= last; ++i) {
    PALETTEENTRY source = lpSource[i];
    lpOut[i].peRed = BYTE((r * (256 - weight) + weight * source.peRed) >> 8);
    lpOut[i].peGreen = BYTE((g * (256 - weight) + weight * source.peGreen) >> 8);
    lpOut[i].peBlue = BYTE((b * (256 - weight) + weight * source.peBlue) >> 8);
    lpOut[i].peFlags = PC_RESERVED;
  }
}

void DDPalRotate(PALETTEENTRY* lpOut, int first, int last, int n, int direction, const PALETTEENTRY* lpSource) {
  if (DDBpp == 24) return;
  if (lpOut != lpSource) std::memmove(lpOut, lpSource, 256 * sizeof(PALETTEENTRY));
  first = std::max(first, 0);
  last = std::min(last, 255);
  int length = last - first + 1;
  if (length <= 0 || n <= 0) return;
  n %= length;
  if (direction == 0)
    std::rotate(lpOut + first, lpOut + last + 1 - n, lpOut + last + 1);
  else if (direction == 1)
    std::rotate(lpOut + first, lpOut + first + n, lpOut + last + 1);
}

DWORD DDPalToRGB16(const PALETTEENTRY& entry) {
  if (lpDTCon) {
    TraceLog("DDPalToRGB16はDirect3Dでは未対応");
    return 0;
  }
  const PixelFormatInfo& f = TexturePixelFormat;
  return (DWORD(entry.peRed) & DWORD(f.nMaxR)) << f.nShiftR | (DWORD(entry.peGreen) & DWORD(f.nMaxG)) << f.nShiftG |
         (DWORD(entry.peBlue) & DWORD(f.nMaxB)) << f.nShiftB;
}

bool DDSetPalette_UnPal(PALETTEENTRY* lpOut, SURFACEDATA* lpSD) {
  SDLock lock;
  if (!lock.Lock(lpSD)) {
    TraceLog("DDSetPalette_UnPal Lock Err");
    return false;
  }
  const PixelFormatInfo& f = TexturePixelFormat;
  SURFACEDATA* locked = lock.m_lpSD;
  for (int i = 0; i < 16 && 8 + i < locked->nHeight; ++i) {
    for (int j = 0; j < 16 && j < locked->nWidth; ++j) {
      DWORD p = lock.Pixel(j, 8 + i);
      PALETTEENTRY& e = lpOut[16 * i + j];
      if (lpDTCon && DDBpp == 16) {
        if (!(p & (1u << f.nShiftA))) continue;
        e.peRed = BYTE(Channel(p, f.nShiftR, f.nMaxR) * 255 / f.nMaxR);
        e.peGreen = BYTE(Channel(p, f.nShiftG, f.nMaxG) * 255 / f.nMaxG);
        e.peBlue = BYTE(Channel(p, f.nShiftB, f.nMaxB) * 255 / f.nMaxB);
      } else if (DDBpp == 16) {
        e.peRed = BYTE(Channel(p, f.nShiftR, f.nMaxR));
        e.peGreen = BYTE(Channel(p, f.nShiftG, f.nMaxG));
        e.peBlue = BYTE(Channel(p, f.nShiftB, f.nMaxB));
      } else if (DDBpp == 32) {
        if (lpDTCon && (p >> 24) == 0) continue;
        e = {BYTE(p >> 16), BYTE(p >> 8), BYTE(p), BYTE(p >> 24)};
      }
    }
  }
  return true;
}

bool DDFade_UnPal(SURFACEDATA* lpTarget, int weight, BYTE r, BYTE g, BYTE b, SURFACEDATA* lpSource) {
  if (lpDTCon) {
    TraceLog("D3DではDDFade_UnPalは未対応");
    return true;
  }
  if (DDBpp != 16 && DDBpp != 32) return true;
  SDLock target, source;
  if (!target.Lock(lpTarget) || !source.Lock(lpSource)) return false;
  int w = std::min(lpTarget->nWidth, lpSource->nWidth), h = std::min(lpTarget->nHeight, lpSource->nHeight);
  const PixelFormatInfo& f = TexturePixelFormat;
  // Every channel value has one blended result per step: a table per channel does the pixels.
  auto blend = [weight](int fade, int value) { return (fade * (256 - weight) + weight * value) / 256; };
  if (DDBpp == 16) {
    std::vector<WORD> tables[3];
    const int shifts[3] = {f.nShiftR, f.nShiftG, f.nShiftB}, maxima[3] = {f.nMaxR, f.nMaxG, f.nMaxB};
    const BYTE fades[3] = {r, g, b};
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v <= maxima[c]; ++v)
        tables[c].push_back(WORD(blend(fades[c], v * 255 / maxima[c]) * maxima[c] / 255 << shifts[c]));
    for (int y = 0; y < h; ++y) {
      const WORD* src = reinterpret_cast<const WORD*>(source.Row(y));
      WORD* dst = reinterpret_cast<WORD*>(target.Row(y));
      for (int x = 0; x < w; ++x) {
        DWORD p = src[x];
        dst[x] = WORD(tables[0][Channel(p, f.nShiftR, f.nMaxR)] | tables[1][Channel(p, f.nShiftG, f.nMaxG)] |
                      tables[2][Channel(p, f.nShiftB, f.nMaxB)]);
      }
    }
    return true;
  }
  BYTE tables[3][256];
  for (int v = 0; v < 256; ++v) {
    tables[0][v] = BYTE(blend(b, v));
    tables[1][v] = BYTE(blend(g, v));
    tables[2][v] = BYTE(blend(r, v));
  }
  for (int y = 0; y < h; ++y) {
    const BYTE* src = source.Row(y);
    BYTE* dst = target.Row(y);
    for (int x = 0; x < 4 * w; x += 4) {
      dst[x] = tables[0][src[x]];
      dst[x + 1] = tables[1][src[x + 1]];
      dst[x + 2] = tables[2][src[x + 2]];
      dst[x + 3] = src[x + 3];
    }
  }
  return true;
}

bool DDChangeColor(SURFACEDATA* lpSD, int x, int y, int w, int h, const PALETTEENTRY* lpNew,
                   const PALETTEENTRY* lpOld, int count) {
  if (!lpDTCon) return true;
  SDLock lock;
  if (!lock.Lock(lpSD)) return false;
  SURFACEDATA* locked = lock.m_lpSD;
  // Only the part of the rectangle inside the surface is touched.
  int left = std::max(x, 0), top = std::max(y, 0);
  int right = std::min(x + w, locked->nWidth), bottom = std::min(y + h, locked->nHeight);
  const PixelFormatInfo& f = TexturePixelFormat;
  auto pack16 = [&](const PALETTEENTRY& e) {
    return DWORD(e.peRed * f.nMaxR / 255) << f.nShiftR | DWORD(e.peGreen * f.nMaxG / 255) << f.nShiftG |
           DWORD(e.peBlue * f.nMaxB / 255) << f.nShiftB;
  };
  DWORD rgbMask16 = DWORD(f.nMaxR) << f.nShiftR | DWORD(f.nMaxG) << f.nShiftG | DWORD(f.nMaxB) << f.nShiftB;
  if (DDBpp == 16) TraceLog("DDChangeColor 16bit");
  for (int py = top; py < bottom; ++py) {
    for (int px = left; px < right; ++px) {
      DWORD p = lock.Pixel(px, py);
      if (p == 0) continue;
      for (int i = 0; i < count; ++i) {
        const PALETTEENTRY& old = lpOld[i];
        if (DDBpp == 16) {
          bool asFormat = (p & rgbMask16) == pack16(old);
          bool as8Bit = Channel(p, f.nShiftR, f.nMaxR) * 255 / f.nMaxR == old.peRed &&
                        Channel(p, f.nShiftG, f.nMaxG) * 255 / f.nMaxG == old.peGreen &&
                        Channel(p, f.nShiftB, f.nMaxB) * 255 / f.nMaxB == old.peBlue;
          if (!asFormat && !as8Bit) continue;
          lock.SetPixel(px, py, pack16(lpNew[i]) | DWORD(f.nMaxA & 1) << f.nShiftA);
        } else {
          if ((p & 0xFFFFFF) != (DWORD(old.peRed) << 16 | DWORD(old.peGreen) << 8 | old.peBlue)) continue;
          TraceLogf("chg (%d,%d,%d) -> (%d,%d,%d)", old.peRed, old.peGreen, old.peBlue, lpNew[i].peRed,
                    lpNew[i].peGreen, lpNew[i].peBlue);
          lock.SetPixel(px, py, (p & 0xFF000000) | DWORD(lpNew[i].peRed) << 16 | DWORD(lpNew[i].peGreen) << 8 |
                                    lpNew[i].peBlue);
        }
        break;
      }
    }
  }
  return true;
}
