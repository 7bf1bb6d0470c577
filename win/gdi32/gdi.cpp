// gdi32: device contexts, bitmap selection and copies, object queries and device capabilities.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gdi32/objects.h"
#include "host/graphics_control.h"
#include "user32/geometry.h"

namespace wingdi {
namespace {

// Colour access to what a device context draws on, top row first.
struct DibView {
  // Borrowed, not owned: the bitmap must outlive the view. Neither read nor write checks its
  // coordinates, so callers clip first, as stretch does.
  winpixel::Bitmap& dib;
  int width() const { return dib.width; }
  int height() const { return dib.height; }
  uint32_t read(int x, int y) const { return dib.argb(x, y); }
  void write(int x, int y, uint32_t argb) {
    // Rows lie bottom-up in memory while y counts from the top: in a bitmap 4 high, y 0 is stored
    // row 3 and y 3 is stored row 0.
    uint8_t* row = dib.bits.data() + size_t(dib.height - 1 - y) * dib.stride;
    switch (dib.bpp) {
      case 1:
      case 4:
      case 8: {
        // A table shorter than 256 colours is padded with zeros, so the encoder is handed 256
        // entries whatever the bitmap holds.
        uint32_t palette[256] = {};
        std::copy(dib.colors.begin(), dib.colors.begin() + std::min<size_t>(256, dib.colors.size()), palette);
        uint32_t index = winpixel::encode(winpixel::Format::P8, argb, palette);
        // The match may land on a padding entry beyond the real table, so it is pulled back to the
        // last real colour: with 16 colours, index 20 becomes 15.
        index = std::min<uint32_t>(index, uint32_t(dib.colors.size() - 1));
        if (dib.bpp == 8) {
          row[x] = uint8_t(index);
        } else if (dib.bpp == 4) {
          // Two pixels share a byte, the left one in the high half: x 4 goes to byte 2 with shift
          // 4, x 5 to byte 2 with shift 0. The mask keeps the neighbour's half.
          int shift = x % 2 ? 0 : 4;
          row[x / 2] = uint8_t((row[x / 2] & ~(0xF << shift)) | (index << shift));
        } else {
          // The leftmost of eight pixels is the top bit: x 10 goes to byte 1 with shift 5. The
          // other seven bits are kept.
          int shift = 7 - x % 8;
          row[x / 8] = uint8_t((row[x / 8] & ~(1 << shift)) | ((index & 1) << shift));
        }
        break;
      }
      case 16: winpixel::store(row + x * 2, 2, dib.pack(argb)); break;
      // Only this depth stores the colour as it is, less its alpha; 16 and 32 bits go through the
      // bitmap's own packing.
      case 24: winpixel::store(row + x * 3, 3, argb & 0xFFFFFF); break;
      default: winpixel::store(row + x * 4, 4, dib.pack(argb)); break;
    }
  }
};

struct SurfaceView {
  winpixel::Surface& s;
  int width() const { return s.width(); }
  int height() const { return s.height(); }
  uint32_t read(int x, int y) const { return s.argb(x, y); }
  void write(int x, int y, uint32_t argb) {
    // TextOutA passes the same narrowing to its drawing, so a change here should be matched there.
    s.set_raw(x, y, winpixel::encode(s.format(), argb, s.palette_data(), winpixel::Narrowing::kTopBits));
  }
};

// The colours of a rectangle of a source read before anything is written, for a copy whose
// source and destination are the same pixels.
struct SnapshotView {
  // The full size of the source, not of the snapshot, so stretch clips against the same limits as
  // it would with the live source. Both must stay declared before taken, whose initialiser uses
  // them.
  int w, h;
  winpixel::Rect taken;
  std::vector<uint32_t> colors;
  template <class Src>
  SnapshotView(const Src& src, const winpixel::Rect& rect)
      : w(src.width()), h(src.height()), taken(winpixel::intersect(rect, {0, 0, w, h})) {
    // Row by row, left to right: read computes its index from this order.
    for (int y = taken.top; y < taken.bottom; ++y)
      for (int x = taken.left; x < taken.right; ++x) colors.push_back(src.read(x, y));
  }
  int width() const { return w; }
  int height() const { return h; }
  // Valid only inside the taken rectangle. With left 2, top 1 and width 4, pixel (3, 2) is entry 1
  // x 4 + 1 = 5.
  uint32_t read(int x, int y) const {
    return colors[size_t(y - taken.top) * taken.width() + size_t(x - taken.left)];
  }
};

// The pixels a rectangle of a stretch covers: a negative extent at p covers p - |extent| + 1 to p.
winpixel::Rect covered(int x, int y, int w, int h) {
  // Gives a half-open range, hi excluded: p 0 with extent 10 gives 0 to 10, and p 9 with extent
  // -10 gives the same 0 to 10.
  auto span = [](int p, int extent, int& lo, int& hi) {
    lo = extent >= 0 ? p : p + extent + 1;
    hi = extent >= 0 ? p + extent : p + 1;
  };
  winpixel::Rect r;
  span(x, w, r.left, r.right);
  span(y, h, r.top, r.bottom);
  return r;
}

// A stretch by nearest pixel: destination pixel j of a row reads source pixel j x |sw| / |dw|,
// each counted from its rectangle's origin; a negative extent runs from the origin backwards.
template <class Dst, class Src>
void stretch(Dst& dst, int dx, int dy, int dw, int dh, const Src& src, int sx, int sy, int sw, int sh) {
  // Must agree with covered: a snapshot holds just the pixels that these walks can reach, and
  // reading beyond it would index outside its colours.
  auto axis = [](int start, int extent, int& first, int& step) {
    first = start;
    step = extent >= 0 ? 1 : -1;
  };
  int dfx, dsx, dfy, dsy, sfx, ssx, sfy, ssy;
  axis(dx, dw, dfx, dsx);
  axis(dy, dh, dfy, dsy);
  axis(sx, sw, sfx, ssx);
  axis(sy, sh, sfy, ssy);
  int cw = std::abs(dw), ch = std::abs(dh), scw = std::abs(sw), sch = std::abs(sh);
  for (int i = 0; i < ch; ++i) {
    int ty = dfy + dsy * i;
    // Going from 2 source rows to 4, i of 0 to 3 reads rows 0, 0, 1, 1; going from 4 to 2 it reads
    // rows 0 and 2. The product is 64-bit so that large extents do not overflow. The divisor
    // cannot be zero, since the loop does not run then.
    int fy = sfy + ssy * int(int64_t(i) * sch / ch);
    // Clipping skips single rows instead of shrinking the rectangles, which keeps the scale
    // unchanged when part lies outside. It must not end the loop, as a later row may come back
    // into range.
    if (ty < 0 || ty >= dst.height() || fy < 0 || fy >= src.height()) continue;
    for (int j = 0; j < cw; ++j) {
      int tx = dfx + dsx * j;
      int fx = sfx + ssx * int(int64_t(j) * scw / cw);
      if (tx < 0 || tx >= dst.width() || fx < 0 || fx >= src.width()) continue;
      dst.write(tx, ty, src.read(fx, fy));
    }
  }
}

// Chooses the destination's view at run time, a surface before a bitmap, while the source's view
// is fixed by the template. False means that the target has no pixels to draw on.
template <class Src>
bool stretch_to(DcObject* target, int dx, int dy, int dw, int dh, const Src& src, int sx, int sy, int sw, int sh,
                bool same_pixels) {
  if (same_pixels) {
    // Only the rectangle to be read is copied. The call then repeats with the snapshot as source
    // and the flag off, so it recurses just once.
    SnapshotView before(src, covered(sx, sy, sw, sh));
    return stretch_to(target, dx, dy, dw, dh, before, sx, sy, sw, sh, false);
  }
  if (target->surface) {
    SurfaceView v{*target->surface};
    stretch(v, dx, dy, dw, dh, src, sx, sy, sw, sh);
  } else if (target->bitmap) {
    DibView v{target->bitmap->dib};
    stretch(v, dx, dy, dw, dh, src, sx, sy, sw, sh);
  } else {
    // Reached when neither pointer is set, which is also the state of a memory context that still
    // holds the default 1 x 1 bitmap.
    std::fprintf(stderr, "gdi32: drawing onto a window's device context is not offered\n");
    return false;
  }
  return true;
}

}  // namespace
}  // namespace wingdi

using wingdi::BitmapObject;
using wingdi::DcObject;

// The reference context is ignored. The new one has a null bitmap, which stands for the default 1
// x 1 one until SelectObject puts another in.
HDC WINAPI CreateCompatibleDC(HDC) { return static_cast<HDC>(wingdi::add_object(std::make_unique<DcObject>())); }

// The kind is checked first, so a bitmap or font handle passed here is refused and not deleted.
BOOL WINAPI DeleteDC(HDC hdc) { return wingdi::find_dc(hdc) && wingdi::delete_object(hdc); }

// Returns what was selected before, so that a caller can select it back; null means that nothing
// changed.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  DcObject* dc = wingdi::find_dc(hdc);
  wingdi::Object* o = wingdi::find_object(h);
  if (!dc || !o) return nullptr;
  HGDIOBJ previous = nullptr;
  switch (o->kind) {
    case wingdi::Kind::Bitmap: {
      auto* b = static_cast<BitmapObject*>(o);
      if (dc->surface || dc->window_dc) return nullptr;  // only memory DCs hold bitmaps
      // A bitmap is held by one context at a time; selecting it again into the context that
      // already holds it is allowed.
      if (!b->stock && b->selected_in && b->selected_in != dc) return nullptr;
      // An empty context hands out the stock bitmap as its previous object. Selecting that back
      // later sets the field to null again, which frees the caller's bitmap for deletion.
      previous = dc->bitmap ? static_cast<HGDIOBJ>(dc->bitmap) : wingdi::default_bitmap();
      // The old link is cleared before the new one is set. When both are the same bitmap, the
      // reverse order would leave it selected but marked as free.
      if (dc->bitmap) dc->bitmap->selected_in = nullptr;
      dc->bitmap = b->stock ? nullptr : b;
      if (!b->stock) b->selected_in = dc;
      return previous;
    }
    // Fonts, brushes and pens are kept as bare handles, with no link back from the object. Text
    // drawing looks the font up again each time it needs it.
    case wingdi::Kind::Font: previous = dc->font; dc->font = h; break;
    case wingdi::Kind::Brush: previous = dc->brush; dc->brush = h; break;
    case wingdi::Kind::Pen: previous = dc->pen; dc->pen = h; break;
    default: return nullptr;
  }
  // A new context has no earlier font, brush or pen; the new handle is returned then, so that null
  // still means failure.
  return previous ? previous : h;
}

// Contexts are refused here and go through DeleteDC. Stock objects report success but stay alive,
// and a bitmap still selected into a context is not deleted.
BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  wingdi::Object* o = wingdi::find_object(ho);
  if (!o || o->kind == wingdi::Kind::Dc) return FALSE;
  if (o->stock) return TRUE;
  return wingdi::delete_object(ho);
}

HGDIOBJ WINAPI GetStockObject(int i) { return wingdi::stock_by_index(i); }

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
  wingdi::Object* o = wingdi::find_object(h);
  if (!o || o->kind != wingdi::Kind::Bitmap) return 0;
  winpixel::Bitmap& dib = static_cast<BitmapObject*>(o)->dib;
  DIBSECTION ds{};
  // The pointer leads to the bitmap's live pixels, not to a copy: writes through it change the
  // bitmap, and it is dead once the bitmap is deleted.
  ds.dsBm = {0, dib.width, dib.height, dib.stride, 1, WORD(dib.bpp), dib.bits.data()};
  // Bits whose channels lie elsewhere than the depth's plain order are reported with their masks.
  const bool bitfields = dib.has_own_masks();
  // The positive height tells the caller that the rows run bottom-up.
  ds.dsBmih = {sizeof(BITMAPINFOHEADER), dib.width, dib.height, 1, WORD(dib.bpp), DWORD(bitfields ? BI_BITFIELDS : BI_RGB),
               DWORD(dib.bits.size()), 0, 0, DWORD(dib.bpp <= 8 ? dib.colors.size() : 0), 0};
  if (bitfields) std::copy(dib.masks, dib.masks + 3, ds.dsBitfields);
  // Without a buffer the answer is a size, picked by c: 0 gives that of BITMAP.
  if (!pv) return c >= int(sizeof(DIBSECTION)) ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
  // The larger structure is tried first, since a buffer that holds it would also pass the test for
  // the smaller one.
  if (c >= int(sizeof(DIBSECTION))) {
    std::memcpy(pv, &ds, sizeof ds);
    return int(sizeof ds);
  }
  if (c >= int(sizeof(BITMAP))) {
    std::memcpy(pv, &ds.dsBm, sizeof ds.dsBm);
    return int(sizeof ds.dsBm);
  }
  return 0;
}

UINT WINAPI GetDIBColorTable(HDC hdc, UINT iStart, UINT cEntries, RGBQUAD* prgbq) {
  DcObject* dc = wingdi::find_dc(hdc);
  if (!dc || !dc->bitmap || !prgbq || dc->bitmap->dib.bpp > 8) return 0;
  const std::vector<uint32_t>& colors = dc->bitmap->dib.colors;
  UINT n = 0;
  // Stops at the end of the request or of the table, whichever comes first: 20 entries asked from
  // 10 in a table of 16 give 6.
  for (; n < cEntries && iStart + n < colors.size(); ++n) {
    uint32_t c = colors[iStart + n];
    // The table holds red in bits 16 to 23 and RGBQUAD starts with blue: 0xFF8000 becomes blue 0,
    // green 0x80, red 0xFF.
    prgbq[n] = {BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
  }
  return n;
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop) {
  DcObject* dst = wingdi::find_dc(hdcDest);
  DcObject* src = wingdi::find_dc(hdcSrc);
  if (!dst || !src) return FALSE;
  if (rop != SRCCOPY) {
    std::fprintf(stderr, "gdi32: raster operation %08x is not offered\n", rop);
    return FALSE;
  }
  // An empty rectangle succeeds without drawing, before the source is looked at.
  if (!wDest || !hDest || !wSrc || !hSrc) return TRUE;
  // The platform reads the whole source before it writes, so a copy onto itself (an in-place
  // mirror) is not damaged by the overlap.
  if (src->surface) {
    wingdi::SurfaceView v{*src->surface};
    // Comparing the surfaces and not the contexts also catches two contexts opened over one
    // surface.
    return wingdi::stretch_to(dst, xDest, yDest, wDest, hDest, v, xSrc, ySrc, wSrc, hSrc,
                              dst->surface == src->surface);
  }
  if (src->bitmap) {
    wingdi::DibView v{src->bitmap->dib};
    return wingdi::stretch_to(dst, xDest, yDest, wDest, hDest, v, xSrc, ySrc, wSrc, hSrc,
                              dst->bitmap == src->bitmap);
  }
  return FALSE;
}

// Equal extents on both sides make the stretch map pixel to pixel.
BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  DcObject* dc = wingdi::find_dc(hdc);
  if (!dc) return 0;
  int bpp = dc->surface ? winpixel::bits_per_pixel(dc->surface->format()) : wingdi::desktop_bpp_of_display();
  SIZE screen = wincore::desktop_size();
  // A surface's context reports the surface's own size and depth; other contexts, memory ones
  // included, report the desktop's.
  if (dc->surface) screen = {dc->surface->width(), dc->surface->height()};
  switch (index) {
    case BITSPIXEL: return bpp;
    case PLANES: return 1;
    case HORZRES: return screen.cx;
    case VERTRES: return screen.cy;
    // Millimetres at 96 pixels to the inch, as 25.4 / 96 in whole numbers: 640 pixels give 169,
    // rounded down.
    case HORZSIZE: return screen.cx * 254 / 960;
    case VERTSIZE: return screen.cy * 254 / 960;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    // Depths up to 8 bits are described as a palette device here and in the cases below, so these
    // answers have to change together.
    case NUMCOLORS: return bpp <= 8 ? 20 : -1;
    case SIZEPALETTE: return bpp <= 8 ? 256 : 0;
    case NUMRESERVED: return 20;
    case COLORRES: return bpp <= 8 ? 18 : 24;
    case RASTERCAPS: return bpp <= 8 ? RC_PALETTE : 0;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case VREFRESH: return wingfx::refresh_rate();
    case DRIVERVERSION: return 0x4000;
    default: return 0;
  }
}
