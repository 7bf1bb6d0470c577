/*
 * Stores a picture as rows of pixels in one buffer, and fills, copies and converts such pictures.
 * Fills and copies clip to the surfaces, so their rectangles may reach outside. blit describes
 * each direction as an Axis and takes the quickest route the request allows: a keyed block at
 * once, a run per row, or pixel by pixel with scaling, mirroring and format conversion. to_xrgb
 * gives the whole picture as packed 32-bit colours.
 */
#include "pixel/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pixel/rows.h"

namespace winpixel {

// Rectangles that don't meet give crossed edges: spans 0 to 10 and 20 to 30 yield left 20 and
// right 10. Callers must test for that before using the size.
Rect intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Negative sizes become 0. Rows are padded to a multiple of 4 bytes, so 3 pixels of 2 bytes take 8
// rather than 6. Later members are computed from earlier ones, and members are initialised in
// declaration order, so the class must declare them in an order that suits.
Surface::Surface(int width, int height, Format format)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      format_(format),
      bytes_(bytes_per_pixel(format)),
      pitch_((width_ * bytes_ + 3) & ~3),
      bits_(size_t(pitch_) * height_) {}

void Surface::clear(uint32_t raw_value) { fill(*this, bounds(), raw_value); }

// False can also mean "not tested", for another format or a picture over the size limit, so
// callers must fall back to real blending. The answer is kept in alpha_, and the pixels are not
// scanned again until that is kUnknown.
bool Surface::only_clear_or_opaque() const {
  // Sprite sheets are small; a large picture is cheaper to test row by row as it is drawn.
  constexpr int64_t kLargest = 512 * 512;
  // The product is taken in 64 bits so that large dimensions cannot overflow int.
  if (format_ != Format::A8R8G8B8 || int64_t(width_) * height_ > kLargest) return false;
  if (alpha_ == Alpha::kUnknown) {
    bool mixed = false;
    for (int y = 0; y < height_ && !mixed; ++y)
      mixed = mixes_alpha(reinterpret_cast<const uint32_t*>(row(y)), width_, 0);
    alpha_ = mixed ? Alpha::kMixed : Alpha::kClearOrOpaque;
  }
  return alpha_ == Alpha::kClearOrOpaque;
}

// `raw_value` is already in the target's format; no conversion takes place. One-byte pixels take
// its low 8 bits.
void fill(Surface& target, const Rect& rect, uint32_t raw_value) {
  Rect r = intersect(rect, target.bounds());
  if (r.empty()) return;
  int bytes = target.bytes();
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* p = target.row(y) + r.left * bytes;
    if (bytes == 4) {
      uint32_t* q = reinterpret_cast<uint32_t*>(p);
      std::fill(q, q + r.width(), raw_value);
    } else if (bytes == 1) {
      std::memset(p, int(raw_value & 0xFF), size_t(r.width()));
    } else {
      for (int x = 0; x < r.width(); ++x) store(p + x * bytes, bytes, raw_value);
    }
  }
}

namespace {

// One axis of a copy: `count` destination positions, each mapped to a source position.
struct Axis {
  int count;      // destination pixels
  int dst_start;  // first destination position, stepping by dst_step
  int dst_step;
  int src_start;
  int src_step;
  int src_count;

  // Edges given in reverse order mirror the axis. From 10 to 6 gives count 4, step -1 and start 9,
  // so positions 9, 8, 7, 6 are visited, the same pixels as from 6 to 10.
  static Axis make(int d0, int d1, int s0, int s1) {
    Axis a;
    a.count = std::abs(d1 - d0);
    a.dst_step = d1 >= d0 ? 1 : -1;
    a.dst_start = d1 >= d0 ? d0 : d0 - 1;
    a.src_count = std::abs(s1 - s0);
    a.src_step = s1 >= s0 ? 1 : -1;
    a.src_start = s1 >= s0 ? s0 : s0 - 1;
    return a;
  }
  int dst(int j) const { return dst_start + dst_step * j; }
  // DirectDraw steps through a stretched source in 16.16 fixed point from its first edge.
  int src(int j) const {
    // The step is cut to 16 fraction bits before multiplying, which decides the pixels picked: 3
    // source pixels over 9 give step 21845, and j = 3 gives 65535 >> 16 = 0, not 1. The result
    // stays below src_count for j below count. The count must not be 0, which blit ensures.
    int k = unscaled() ? j : int((int64_t(j) * ((int64_t(src_count) << 16) / count)) >> 16);
    return src_start + src_step * k;
  }
  bool unscaled() const { return src_count == count; }
};

}  // namespace

// The key, when given, is a range of raw source values, both ends included, that are not copied.
void blit(Surface& target, Rect dst_rect, const Surface& source, Rect src_rect, const ColorKey* key) {
  Axis ax = Axis::make(dst_rect.left, dst_rect.right, src_rect.left, src_rect.right);
  Axis ay = Axis::make(dst_rect.top, dst_rect.bottom, src_rect.top, src_rect.bottom);
  if (ax.count == 0 || ay.count == 0 || ax.src_count == 0 || ay.src_count == 0) return;
  // Equal formats copy raw values (P8 to P8 copies the indices, as DirectDraw does).
  const bool same_format = target.format() == source.format();
  const int db = target.bytes();
  const int sb = source.bytes();
  // Runs need equal formats and an unscaled, unmirrored row. Keyed 3-byte pixels are left to the
  // pixel loop, as there is no keyed kernel for that size.
  const bool forward = same_format && ax.dst_step == 1 && ax.src_step == 1 && ax.unscaled() && (!key || db != 3);
  const bool straight = forward && !key;
  if (forward && key && ay.unscaled() && ay.dst_step == 1 && ay.src_step == 1) {
    // Rows and columns both clipped to both surfaces, then every row at once.
    const int i0 = std::max({0, -ay.dst_start, -ay.src_start});
    const int i1 = std::min({ay.count, target.height() - ay.dst_start, source.height() - ay.src_start});
    // The first column valid on both sides: with dst_start -5 and src_start 2, j0 is 5, so copying
    // begins at target column 0 from source column 7.
    const int j0 = std::max({0, -ax.dst_start, -ax.src_start});
    const int j1 = std::min({ax.count, target.width() - ax.dst_start, source.width() - ax.src_start});
    if (i1 <= i0 || j1 <= j0) return;
    uint8_t* d = target.row(ay.dst_start + i0) + (ax.dst_start + j0) * db;
    const uint8_t* s = source.row(ay.src_start + i0) + (ax.src_start + j0) * sb;
    // A size of 3 cannot reach this choice, since `forward` excludes it when there is a key, so
    // the last case means 4 bytes.
    auto rows = db == 1 ? copy_keyed_rows8 : db == 2 ? copy_keyed_rows16 : copy_keyed_rows32;
    rows(d, target.pitch(), s, source.pitch(), j1 - j0, i1 - i0, key->low, key->high);
    return;
  }
  for (int i = 0; i < ay.count; ++i) {
    int dy = ay.dst(i);
    int sy = ay.src(i);
    if (dy < 0 || dy >= target.height() || sy < 0 || sy >= source.height()) continue;
    uint8_t* drow = target.row(dy);
    const uint8_t* srow = source.row(sy);
    // Keyed copies get here only when the rows are stretched or mirrored; unkeyed runs come here
    // in either case.
    if (forward) {
      // Clip the run to both surfaces and copy it at once.
      int j0 = std::max({0, -ax.dst_start, -ax.src_start});
      int j1 = std::min({ax.count, target.width() - ax.dst_start, source.width() - ax.src_start});
      if (j1 <= j0) continue;
      uint8_t* d = drow + (ax.dst_start + j0) * db;
      const uint8_t* s = srow + (ax.src_start + j0) * sb;
      // memmove allows the two runs to overlap, as they can when a surface is copied onto itself.
      if (straight) std::memmove(d, s, size_t(j1 - j0) * db);
      else (db == 1 ? copy_keyed_rows8 : db == 2 ? copy_keyed_rows16 : copy_keyed_rows32)(d, 0, s, 0, j1 - j0, 1,
                                                                                         key->low, key->high);
      continue;
    }
    for (int j = 0; j < ax.count; ++j) {
      int dx = ax.dst(j);
      int sx = ax.src(j);
      if (dx < 0 || dx >= target.width() || sx < 0 || sx >= source.width()) continue;
      uint32_t value = load(srow + sx * sb, sb);
      // The key is compared before any conversion, so for P8 it applies to indices and not to
      // colours.
      if (key && value >= key->low && value <= key->high) continue;
      if (!same_format)
        value = encode(target.format(), decode(source.format(), value, source.palette_data()), target.palette_data());
      store(drow + dx * db, db, value);
    }
  }
}

// The result has no row padding: pixel (x, y) is at y x width + x.
std::vector<uint32_t> to_xrgb(const Surface& surface) {
  std::vector<uint32_t> out(size_t(surface.width()) * surface.height());
  uint32_t* o = out.data();
  // Palettised and 16-bit pixels are read through a table of their colours.
  Palette palette;
  const uint32_t* colors = decode_table(surface.format());
  if (surface.format() == Format::P8) {
    // The table is built once from the surface's own palette, so each pixel then costs a single
    // lookup.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = decode(Format::P8, i, surface.palette_data());
    colors = palette.data();
  }
  for (int y = 0; y < surface.height(); ++y) {
    const uint8_t* r = surface.row(y);
    if (surface.format() == Format::X8R8G8B8 || surface.format() == Format::A8R8G8B8) {
      const uint32_t* p = reinterpret_cast<const uint32_t*>(r);
      for (int x = 0; x < surface.width(); ++x) *o++ = p[x] | 0xFF000000u;
    } else if (colors) {
      // Palette colours are written just as decoded, while 16-bit ones get alpha 255, so a
      // transparent A1R5G5B5 pixel comes out opaque.
      if (surface.bytes() == 1)
        look_up_row8(o, r, surface.width(), colors, 0);
      else
        look_up_row16(o, reinterpret_cast<const uint16_t*>(r), surface.width(), colors, 0xFF000000u);
      o += surface.width();
    } else {
      for (int x = 0; x < surface.width(); ++x) *o++ = surface.argb(x, y) | 0xFF000000u;
    }
  }
  return out;
}

}  // namespace winpixel
