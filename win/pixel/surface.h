// A block of pixels in one format, and the copy operations that all three graphics interfaces
// share: colour fills, straight and stretched copies with mirroring, and source colour keys.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pixel/format.h"

namespace winpixel {

using Palette = std::array<uint32_t, 256>;  // ARGB entries; the alpha byte is not used

struct Rect {
  int left, top, right, bottom;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};

Rect intersect(const Rect& a, const Rect& b);

class Surface {
 public:
  Surface(int width, int height, Format format);

  int width() const { return width_; }
  int height() const { return height_; }
  Format format() const { return format_; }
  int pitch() const { return pitch_; }  // bytes from one row to the next, a multiple of 4
  int bytes() const { return bytes_; }
  // Writable access forgets what is known about the pixels (see only_clear_or_opaque).
  uint8_t* row(int y) {
    alpha_ = Alpha::kUnknown;
    return bits_.data() + size_t(y) * pitch_;
  }
  const uint8_t* row(int y) const { return bits_.data() + size_t(y) * pitch_; }
  uint8_t* bits() {
    alpha_ = Alpha::kUnknown;
    return bits_.data();
  }
  Rect bounds() const { return {0, 0, width_, height_}; }

  uint32_t raw(int x, int y) const { return load(row(y) + x * bytes_, bytes_); }
  void set_raw(int x, int y, uint32_t value) { store(row(y) + x * bytes_, bytes_, value); }
  uint32_t argb(int x, int y) const { return decode(format_, raw(x, y), palette_data()); }

  // P8 surfaces read their colours through a palette that may be shared (DirectDraw palettes).
  void set_palette(std::shared_ptr<Palette> palette) { palette_ = std::move(palette); }
  const std::shared_ptr<Palette>& palette() const { return palette_; }
  const uint32_t* palette_data() const { return palette_ ? palette_->data() : nullptr; }

  void clear(uint32_t raw_value);

  // True when every pixel of an A8R8G8B8 surface has an alpha of 0 or 255 (colour-keyed
  // pictures), found once after each change; false for other formats and for surfaces too large
  // to be worth the look. Whoever writes through a pointer kept from row() or bits() calls
  // touched() when done (a lock's end).
  bool only_clear_or_opaque() const;
  void touched() { alpha_ = Alpha::kUnknown; }

 private:
  enum class Alpha : uint8_t { kUnknown, kClearOrOpaque, kMixed };
  mutable Alpha alpha_ = Alpha::kUnknown;
  int width_, height_;
  Format format_;
  int bytes_;
  int pitch_;
  std::vector<uint8_t> bits_;
  std::shared_ptr<Palette> palette_;
};

// Fills the part of `rect` inside the surface with a raw pixel value.
void fill(Surface& target, const Rect& rect, uint32_t raw_value);

struct ColorKey {
  uint32_t low, high;  // raw source values low..high are not copied
};

// Copies `src_rect` of `source` onto `dst_rect` of `target`. Equal sizes copy pixel for pixel;
// other sizes stretch as DirectDraw does, in 16.16 fixed point: destination column j (0-based)
// reads source column src.left + (j * ((src_width << 16) / dst_width) >> 16). A rectangle with right < left (or bottom < top)
// is mirrored: it is read from its right (bottom) edge backwards. Positions outside either
// surface are skipped. Formats are converted through ARGB when they differ (P8 targets take
// the nearest entry of their palette, P8 sources read theirs).
void blit(Surface& target, Rect dst_rect, const Surface& source, Rect src_rect, const ColorKey* key = nullptr);

// The picture as 32-bit X8R8G8B8 values (unused byte 0xFF), row after row, width x height.
std::vector<uint32_t> to_xrgb(const Surface& surface);

}  // namespace winpixel
