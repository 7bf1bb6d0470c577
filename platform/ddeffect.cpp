#include "platform/ddeffect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

namespace {

// The fade's blend of one channel value with the fade colour: (fade x (256 - weight) + weight x
// value) / 256. For weights 0 to 256 every sum lies in 0 to 65280, so the 32-bit rows compute it
// in 16 bits, many bytes at a time; other weights go through one table per channel.
int FadeBlend(int fade, int value, int weight) { return (fade * (256 - weight) + weight * value) / 256; }

bool FadeWeightInRange(int weight) { return weight >= 0 && weight <= 256; }

// 32 bpp, byte by byte in 16-bit steps. The top byte goes through with weight 256 and no fade,
// which copies it, so that every byte takes the same steps; a block of 16 pixels has its weights
// and fade terms laid out byte for byte, and goes through many bytes at a time.
void FadeRow32(const BYTE* src, BYTE* dst, int w, int weight, BYTE r, BYTE g, BYTE b) {
  constexpr int kBlock = 64;
  const WORD keep = WORD(weight), fadeBy = WORD(256 - weight);
  WORD keeps[kBlock], fades[kBlock];
  for (int j = 0; j < kBlock; j += 4) {
    keeps[j] = keeps[j + 1] = keeps[j + 2] = keep;
    keeps[j + 3] = 256;
    fades[j] = WORD(b * fadeBy);
    fades[j + 1] = WORD(g * fadeBy);
    fades[j + 2] = WORD(r * fadeBy);
    fades[j + 3] = 0;
  }
  const int bytes = 4 * w;
  int i = 0;
  for (; i + kBlock <= bytes; i += kBlock)
    for (int j = 0; j < kBlock; ++j) dst[i + j] = BYTE(WORD(fades[j] + WORD(keeps[j] * src[i + j])) >> 8);
  for (int j = 0; i < bytes; ++i, ++j) dst[i] = BYTE(WORD(fades[j] + WORD(keeps[j] * src[i])) >> 8);
}

// 16 bpp: one table per channel gives each channel value its faded value. For a picture of many
// pixels whose blue is the low five bits, the channels' results are joined into one table of every
// pixel value (made 32 pixel values at a time: those that differ only in blue share their red and
// green), and each pixel takes a single look-up.
constexpr size_t kJoinedFadeFrom = 16384;

void FadeRows16(SDLock& source, SDLock& target, int w, int h, const PixelFormatInfo& f, int weight, BYTE r, BYTE g,
                BYTE b) {
  std::vector<WORD> tables[3];
  const int shifts[3] = {f.nShiftR, f.nShiftG, f.nShiftB}, maxima[3] = {f.nMaxR, f.nMaxG, f.nMaxB};
  const BYTE fades[3] = {r, g, b};
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v <= maxima[c]; ++v)
      tables[c].push_back(WORD(FadeBlend(fades[c], v * 255 / maxima[c], weight) * maxima[c] / 255 << shifts[c]));
  const WORD* reds = tables[0].data();
  const WORD* greens = tables[1].data();
  const WORD* blues = tables[2].data();
  auto faded = [&](DWORD p) {
    return WORD(reds[Channel(p, f.nShiftR, f.nMaxR)] | greens[Channel(p, f.nShiftG, f.nMaxG)] |
                blues[Channel(p, f.nShiftB, f.nMaxB)]);
  };
  const bool blueBelow = f.nShiftB == 0 && f.nMaxB == 31 && f.nShiftR >= 5 && f.nShiftG >= 5;
  if (!blueBelow || size_t(w) * size_t(h) < kJoinedFadeFrom) {
    for (int y = 0; y < h; ++y) {
      const WORD* src = reinterpret_cast<const WORD*>(source.Row(y));
      WORD* dst = reinterpret_cast<WORD*>(target.Row(y));
      for (int x = 0; x < w; ++x) dst[x] = faded(src[x]);
    }
    return;
  }
  static thread_local std::vector<WORD> joined(65536);
  WORD* table = joined.data();
  for (DWORD high = 0; high < 65536; high += 32) {
    const WORD redGreen = WORD(reds[Channel(high, f.nShiftR, f.nMaxR)] | greens[Channel(high, f.nShiftG, f.nMaxG)]);
    for (int k = 0; k < 32; ++k) table[high + k] = WORD(redGreen | blues[k]);
  }
  // Four pixels are read and written as one 64-bit word (little-endian: the first pixel lowest).
  for (int y = 0; y < h; ++y) {
    const BYTE* src = source.Row(y);
    BYTE* dst = target.Row(y);
    int x = 0;
    for (; x + 4 <= w; x += 4) {
      uint64_t four;
      std::memcpy(&four, src + 2 * x, sizeof four);
      const uint64_t out = uint64_t(table[four & 0xFFFF]) | uint64_t(table[four >> 16 & 0xFFFF]) << 16 |
                           uint64_t(table[four >> 32 & 0xFFFF]) << 32 | uint64_t(table[four >> 48]) << 48;
      std::memcpy(dst + 2 * x, &out, sizeof out);
    }
    for (; x < w; ++x) reinterpret_cast<WORD*>(dst)[x] = table[reinterpret_cast<const WORD*>(src)[x]];
  }
}

void FadeRows32ByTable(SDLock& source, SDLock& target, int w, int h, int weight, BYTE r, BYTE g, BYTE b) {
  BYTE tables[3][256];
  for (int v = 0; v < 256; ++v) {
    tables[0][v] = BYTE(FadeBlend(b, v, weight));
    tables[1][v] = BYTE(FadeBlend(g, v, weight));
    tables[2][v] = BYTE(FadeBlend(r, v, weight));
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
}

}  // namespace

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
  if (DDBpp == 16) {
    FadeRows16(source, target, w, h, f, weight, r, g, b);
    return true;
  }
  if (!FadeWeightInRange(weight)) {
    FadeRows32ByTable(source, target, w, h, weight, r, g, b);
    return true;
  }
  for (int y = 0; y < h; ++y)
    FadeRow32(source.Row(y), target.Row(y), w, weight, r, g, b);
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
