/*
 * Converts pixels between the raw values of each format and 0xAARRGGBB colours, using the channel
 * shifts and maxima that channels() gives. decode and encode handle one pixel; decode_table and
 * convert_table run them over all 65536 values of a 16-bit format, so a lookup gives the same
 * result as the call. The tables are made on demand and kept until the program ends, so callers
 * must not free them.
 */
#include "pixel/format.h"

#include <mutex>

namespace winpixel {
const Channels& channels(Format format) {
  static constexpr Channels kTable[] = {channels_of(Format::P8),       channels_of(Format::R5G6B5),
                                        channels_of(Format::A1R5G5B5), channels_of(Format::X1R5G5B5),
                                        channels_of(Format::R8G8B8),   channels_of(Format::X8R8G8B8),
                                        channels_of(Format::A8R8G8B8)};
  // The enum's value is the index, so the table has to list the formats in the order of their enum
  // values.
  return kTable[int(format)];
}

int bits_per_pixel(Format format) {
  switch (format) {
    case Format::P8: return 8;
    case Format::R5G6B5:
    case Format::A1R5G5B5:
    case Format::X1R5G5B5: return 16;
    case Format::R8G8B8: return 24;
    case Format::X8R8G8B8:
    case Format::A8R8G8B8: return 32;
  }
  return 32;
}

bool has_alpha(Format format) { return channels(format).max_a != 0; }

// The first call makes all three tables, 256 KiB each, whichever format it asks for. Other formats
// give null, and the caller has to use decode instead.
const uint32_t* decode_table(Format format) {
  auto make = [](Format f) {
    auto* table = new uint32_t[65536];
    for (uint32_t v = 0; v < 65536; ++v) table[v] = decode(f, v);
    return table;
  };
  static const uint32_t* r5g6b5 = make(Format::R5G6B5);
  static const uint32_t* a1r5g5b5 = make(Format::A1R5G5B5);
  static const uint32_t* x1r5g5b5 = make(Format::X1R5G5B5);
  switch (format) {
    case Format::R5G6B5: return r5g6b5;
    case Format::A1R5G5B5: return a1r5g5b5;
    case Format::X1R5G5B5: return x1r5g5b5;
    default: return nullptr;
  }
}

const uint16_t* convert_table(Format from, Format to) {
  auto slot = [](Format f) {
    return f == Format::R5G6B5 ? 0 : f == Format::A1R5G5B5 ? 1 : f == Format::X1R5G5B5 ? 2 : -1;
  };
  const int i = slot(from), j = slot(to);
  // Tables exist only between 16-bit formats; with any other format on either side the caller gets
  // null.
  if (i < 0 || j < 0) return nullptr;
  static std::mutex mutex;
  static const uint16_t* tables[3][3] = {};
  // The lock covers both the test and the filling, so two threads cannot make the same table
  // twice. A finished table is never replaced, so the returned pointer stays good after the lock
  // is released.
  std::lock_guard lock(mutex);
  if (!tables[i][j]) {
    auto* table = new uint16_t[65536];
    for (uint32_t v = 0; v < 65536; ++v) table[v] = uint16_t(encode(to, decode(from, v)));
    tables[i][j] = table;
  }
  return tables[i][j];
}

uint32_t decode(Format format, uint32_t raw, const uint32_t* palette) {
  // Only the low 8 bits select the entry. Without a palette every index reads as opaque black.
  if (format == Format::P8) return palette ? palette[raw & 0xFF] | 0xFF000000u : 0xFF000000u;
  if (format == Format::A8R8G8B8) return raw;
  if (format == Format::X8R8G8B8 || format == Format::R8G8B8) return raw | 0xFF000000u;
  const Channels& c = channels(format);
  // Each channel is moved down and cut to its maximum before it is widened: 0xF800 in R5G6B5 gives
  // red 31 of 31, with green and blue 0.
  uint32_t r = to_8bit((raw >> c.shift_r) & c.max_r, c.max_r);
  uint32_t g = to_8bit((raw >> c.shift_g) & c.max_g, c.max_g);
  uint32_t b = to_8bit((raw >> c.shift_b) & c.max_b, c.max_b);
  // A format without alpha bits reads as fully opaque.
  uint32_t a = c.max_a ? to_8bit((raw >> c.shift_a) & c.max_a, c.max_a) : 255;
  return a << 24 | r << 16 | g << 8 | b;
}

uint32_t encode(Format format, uint32_t argb, const uint32_t* palette, Narrowing rule) {
  if (format == Format::P8) {
    if (!palette) return 0;
    int best = 0;
    // The greatest possible distance is 3 * 255 * 255 = 195075, so entry 0 always beats this
    // starting value.
    int best_distance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
      int dr = int((palette[i] >> 16) & 0xFF) - int((argb >> 16) & 0xFF);
      int dg = int((palette[i] >> 8) & 0xFF) - int((argb >> 8) & 0xFF);
      int db = int(palette[i] & 0xFF) - int(argb & 0xFF);
      int distance = dr * dr + dg * dg + db * db;
      // Only a strictly smaller distance wins, so among equal entries the lowest index is
      // returned. Alpha plays no part in the match.
      if (distance < best_distance) {
        best = i;
        best_distance = distance;
        if (distance == 0) break;
      }
    }
    return uint32_t(best);
  }
  if (format == Format::A8R8G8B8) return argb;
  // The unused byte is written as 0, as GDI writes it into 32-bit bitmaps.
  if (format == Format::X8R8G8B8 || format == Format::R8G8B8) return argb & 0xFFFFFFu;
  const Channels& c = channels(format);
  uint32_t raw = to_channel((argb >> 16) & 0xFF, c.max_r, rule) << c.shift_r |
                 to_channel((argb >> 8) & 0xFF, c.max_g, rule) << c.shift_g |
                 to_channel(argb & 0xFF, c.max_b, rule) << c.shift_b;
  // Where the format has no alpha, its spare bit stays 0.
  if (c.max_a) raw |= to_channel(argb >> 24, c.max_a, rule) << c.shift_a;
  return raw;
}

}  // namespace winpixel
