// Pixel formats of the stand-in's surfaces and the exact conversions between them.
//
// Every conversion in win/ goes through these integer rules, so that a colour converted by
// Direct3D, DirectDraw or GDI comes out the same:
//   n-bit channel -> 8 bits: bit replication, the channel's bits repeated from the top
//     (5 bits: v << 3 | v >> 2, 6 bits: v << 2 | v >> 4, 1 bit: 0 or 255)
//   8 bits -> n-bit channel of maximum m, two ways that both give every n-bit value back
//   unchanged after a trip through 8 bits:
//     nearest (Direct3D's blends and clears, as hardware converts to unsigned normalised
//       formats): (v * m + 127) / 255, so a 1-bit alpha is set by 8-bit alphas from 128
//     top bits (GDI's colours on 16-bit surfaces and bitmaps): v >> (8 - n)
//   and one for the colours of bitmap files that D3DX loads into 16-bit textures, which the
//   system's own colour matching expects: scaled, v * m / 255 truncated (a 1-bit alpha only
//   from 255).
#pragma once
#include <cstdint>

namespace winpixel {

enum class Format {
  P8,        // 8-bit palette indices
  R5G6B5,
  A1R5G5B5,
  X1R5G5B5,  // 16-bit DIBs: the top bit is unused
  R8G8B8,    // 24-bit DIBs, bytes blue, green, red
  X8R8G8B8,
  A8R8G8B8,
};

struct Channels {
  int shift_r, shift_g, shift_b, shift_a;
  int max_r, max_g, max_b, max_a;  // 0: the format has no such channel
};

constexpr Channels channels_of(Format format) {
  switch (format) {
    case Format::R5G6B5: return {11, 5, 0, 16, 31, 63, 31, 0};
    case Format::A1R5G5B5: return {10, 5, 0, 15, 31, 31, 31, 1};
    case Format::X1R5G5B5: return {10, 5, 0, 15, 31, 31, 31, 0};
    case Format::R8G8B8:
    case Format::X8R8G8B8: return {16, 8, 0, 24, 255, 255, 255, 0};
    case Format::A8R8G8B8: return {16, 8, 0, 24, 255, 255, 255, 255};
    default: return {0, 0, 0, 0, 0, 0, 0, 0};
  }
}
const Channels& channels(Format format);
int bits_per_pixel(Format format);
inline int bytes_per_pixel(Format format) { return bits_per_pixel(format) / 8; }
bool has_alpha(Format format);

enum class Narrowing { kNearest, kTopBits, kScaled };

// The number of bits of a channel whose maximum is 2^n - 1.
constexpr int channel_bits(uint32_t max) { return max ? 32 - __builtin_clz(max) : 0; }

inline uint32_t to_channel(uint32_t v8, uint32_t max, Narrowing rule = Narrowing::kNearest) {
  if (rule == Narrowing::kTopBits) return max >= 255 ? v8 : v8 >> (8 - channel_bits(max));
  if (rule == Narrowing::kScaled) return v8 * max / 255;
  return (v8 * max + 127) / 255;
}

inline uint32_t to_8bit(uint32_t v, uint32_t max) {
  const int n = channel_bits(max);
  if (n == 0) return 255;
  if (n >= 8) return v >> (n - 8);
  uint32_t out = 0;
  for (int shift = 8 - n; shift > -n; shift -= n) out |= shift >= 0 ? v << shift : v >> -shift;
  return out & 0xFF;
}

// ARGB of 32 bits (alpha 255 for formats without alpha). P8 needs a palette of 256 ARGB values.
uint32_t decode(Format format, uint32_t raw, const uint32_t* palette = nullptr);
// Raw pixel of the format; P8 takes the nearest palette entry (exact matches win).
uint32_t encode(Format format, uint32_t argb, const uint32_t* palette = nullptr,
                Narrowing rule = Narrowing::kNearest);

// The ARGB colour of every value of a 16-bit format, as decode gives it (null for others).
const uint32_t* decode_table(Format format);
// Every value of a 16-bit format converted to another (or the same) 16-bit format through its
// ARGB colour, as encode(to, decode(from, v)) gives it (null for other formats).
const uint16_t* convert_table(Format from, Format to);

inline uint32_t load(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1: return p[0];
    case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
}

inline void store(uint8_t* p, int bytes, uint32_t v) {
  p[0] = uint8_t(v);
  if (bytes > 1) p[1] = uint8_t(v >> 8);
  if (bytes > 2) p[2] = uint8_t(v >> 16);
  if (bytes > 3) p[3] = uint8_t(v >> 24);
}

}  // namespace winpixel
