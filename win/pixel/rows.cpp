#include "pixel/rows.h"

#include <algorithm>
#include <cstring>

namespace winpixel {
namespace {

// Built for the baseline (SSE2) and for 256- and 512-bit vectors; the loader picks the version the
// processor runs. It does so while it relocates the program, before ThreadSanitizer's runtime
// stands, and an instrumented resolver faults there: under that sanitizer the baseline alone.
#if defined(__SANITIZE_THREAD__)
#define WIDER_PATHS
#else
#define WIDER_PATHS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif

// The 8-bit ARGB colour of a 16-bit pixel (bit replication, alpha 255 without an alpha bit) and
// the nearest 16-bit pixel of a colour, as decode and encode give them.
template <Format F>
inline uint32_t widen(uint32_t raw) {
  constexpr Channels c = channels_of(F);
  const uint32_t r = (raw >> c.shift_r) & 31, b = (raw >> c.shift_b) & 31;
  const uint32_t g = (raw >> c.shift_g) & c.max_g;
  const uint32_t g8 = c.max_g == 63 ? (g << 2 | g >> 4) : (g << 3 | g >> 2);
  const uint32_t a8 = c.max_a ? ((raw >> c.shift_a) & 1) * 255 : 255;
  return a8 << 24 | (r << 3 | r >> 2) << 16 | g8 << 8 | (b << 3 | b >> 2);
}

// (v x m + 127) / 255 for v up to 255, exactly.
inline uint32_t nearest(uint32_t v, uint32_t m) {
  const uint32_t y = v * m + 128;
  return (y + (y >> 8)) >> 8;
}

template <Format F>
inline uint16_t narrow(uint32_t argb) {
  constexpr Channels c = channels_of(F);
  uint32_t raw = nearest((argb >> 16) & 0xFF, c.max_r) << c.shift_r | nearest((argb >> 8) & 0xFF, c.max_g) << c.shift_g |
                 nearest(argb & 0xFF, c.max_b) << c.shift_b;
  if (c.max_a) raw |= (argb >> 31) << c.shift_a;  // nearest of 1 bit: set from 128
  return uint16_t(raw);
}

using Lanes = uint32_t __attribute__((vector_size(64)));

// True when some pixel of a row has an alpha other than 0 and 255: colour-keyed pictures hold
// only those two, whose blend is a choice of one pixel.
inline bool mixes(const uint32_t* src, int n, uint32_t src_or) {
  Lanes partial = {};
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    Lanes a;
    std::memcpy(&a, src + i, sizeof a);
    partial |= (((a | src_or) >> 24) + 1) & 0xFE;
  }
  uint32_t any = 0;
  for (int k = 0; k < 16; ++k) any |= partial[k];
  for (; i < n; ++i) any |= (((src[i] | src_or) >> 24) + 1) & 0xFE;
  return any != 0;
}

template <Format F>
WIDER_PATHS void put16(uint16_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows, uint32_t src_or) {
  for (int r = 0; r < rows; ++r, q += pitch) {
    const uint32_t* __restrict s = src[r];
    uint16_t* __restrict d = q;
    for (int i = 0; i < n; ++i) d[i] = narrow<F>(s[i] | src_or);
  }
}

template <Format F>
WIDER_PATHS void blend16(uint16_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows, uint32_t src_or) {
  for (int r = 0; r < rows; ++r, q += pitch) {
    const uint32_t* __restrict s = src[r];
    uint16_t* __restrict d = q;
    if (!mixes(s, n, src_or)) {
      for (int i = 0; i < n; ++i) d[i] = narrow<F>((s[i] | src_or) >> 24 ? s[i] | src_or : widen<F>(d[i]));
      continue;
    }
    for (int i = 0; i < n; ++i) d[i] = narrow<F>(blend_src_alpha(s[i] | src_or, widen<F>(d[i])));
  }
}

using Halves = uint16_t __attribute__((vector_size(64)));

// One channel of 32 pixels blended with a constant: the channel (`bits` wide at `shift`) widened,
// blended as blend_src_alpha blends it (`base` = source x alpha + 128) and narrowed to the
// nearest, back in place. Every step stays below 65536, so 16-bit lanes hold it.
// (Inlined into each kernel, so no vector crosses a call and the vector-argument ABI warning for
// builds without AVX does not concern it.)
#pragma GCC diagnostic ignored "-Wpsabi"
template <int kShift, int kBits>
__attribute__((always_inline)) inline Halves blend_channel(Halves raw, uint16_t base, uint16_t inverse_alpha) {
  constexpr uint16_t kMax = (1 << kBits) - 1;
  const Halves v = (raw >> kShift) & kMax;
  const Halves wide = kBits == 1 ? v * 255 : (v << (8 - kBits)) | (v >> (2 * kBits - 8));
  Halves x = wide * inverse_alpha + base;
  x = (x + (x >> 8)) >> 8;
  Halves y = x * kMax + 128;
  y = (y + (y >> 8)) >> 8;
  return y << kShift;
}

template <Format F>
WIDER_PATHS void blend_constant16(uint16_t* q, ptrdiff_t pitch, int n, int rows, uint32_t src) {
  constexpr Channels c = channels_of(F);
  constexpr int kGreen = c.max_g == 63 ? 6 : 5;
  const uint32_t a = src >> 24;
  const uint16_t ia = uint16_t(255 - a);
  const uint16_t base_r = uint16_t(((src >> 16) & 0xFF) * a + 128), base_g = uint16_t(((src >> 8) & 0xFF) * a + 128);
  const uint16_t base_b = uint16_t((src & 0xFF) * a + 128), base_a = uint16_t(a * a + 128);
  for (int r = 0; r < rows; ++r, q += pitch) {
    uint16_t* __restrict d = q;
    int i = 0;
    for (; i + 32 <= n; i += 32) {
      Halves raw;
      std::memcpy(&raw, d + i, sizeof raw);
      Halves out = blend_channel<c.shift_r, 5>(raw, base_r, ia) | blend_channel<c.shift_g, kGreen>(raw, base_g, ia) |
                   blend_channel<c.shift_b, 5>(raw, base_b, ia);
      if constexpr (c.max_a != 0) out |= blend_channel<c.shift_a, 1>(raw, base_a, ia);
      std::memcpy(d + i, &out, sizeof out);
    }
    for (; i < n; ++i) d[i] = narrow<F>(blend_src_alpha(src, widen<F>(d[i])));
  }
}

// A source that overlaps its target (a surface copied onto itself) is read row after row, each
// row from its start, as a plain loop reads it.
template <class Pixel>
inline void copy_keyed(uint8_t* d, ptrdiff_t d_pitch, const uint8_t* s, ptrdiff_t s_pitch, int n, int rows,
                       uint32_t low, uint32_t high) {
  // Unsigned distance from `low`, in the pixel's own width: inside the key exactly when it is at
  // most high - low (a key reaching past the largest pixel value ends there).
  constexpr uint32_t kLargest = Pixel(~0u);
  const bool none = high < low || low > kLargest;
  const Pixel first = Pixel(low), span = Pixel(std::min(high, kLargest) - low);
  const size_t row_bytes = size_t(n) * sizeof(Pixel);
  const uint8_t* d_end = d + (rows - 1) * d_pitch + row_bytes;
  const uint8_t* s_end = s + (rows - 1) * s_pitch + row_bytes;
  const bool apart = d_end <= s || s_end <= d;
  for (int r = 0; r < rows; ++r, d += d_pitch, s += s_pitch) {
    auto* to = reinterpret_cast<Pixel*>(d);
    const auto* from = reinterpret_cast<const Pixel*>(s);
    if (apart) {
      Pixel* __restrict out = to;
      const Pixel* __restrict in = from;
      for (int i = 0; i < n; ++i) out[i] = Pixel(in[i] - first) > span || none ? in[i] : out[i];
    } else {
      for (int i = 0; i < n; ++i) to[i] = Pixel(from[i] - first) > span || none ? from[i] : to[i];
    }
  }
}

}  // namespace

WIDER_PATHS void put_rows32(uint32_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows,
                            uint32_t src_or) {
  for (int r = 0; r < rows; ++r, q += pitch) {
    const uint32_t* __restrict s = src[r];
    uint32_t* __restrict d = q;
    for (int i = 0; i < n; ++i) d[i] = s[i] | src_or;
  }
}

// Sixteen pixels at a time in the vector registers (short rows leave the vectoriser too little).
inline void choose_row(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t src_or,
                       uint32_t dst_or) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    Lanes a, b;
    std::memcpy(&a, s + i, sizeof a);
    std::memcpy(&b, d + i, sizeof b);
    a |= src_or;
    b |= dst_or;
    const Lanes opaque = (a >> 24) != 0;
    b = (a & opaque) | (b & ~opaque);
    std::memcpy(d + i, &b, sizeof b);
  }
  for (; i < n; ++i) d[i] = (s[i] | src_or) >> 24 ? s[i] | src_or : d[i] | dst_or;
}

WIDER_PATHS void blend_rows32(uint32_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows,
                              uint32_t src_or, uint32_t dst_or) {
  for (int r = 0; r < rows; ++r, q += pitch) {
    const uint32_t* __restrict s = src[r];
    uint32_t* __restrict d = q;
    if (mixes(s, n, src_or)) {
      for (int i = 0; i < n; ++i) d[i] = blend_src_alpha(s[i] | src_or, d[i] | dst_or);
      continue;
    }
    choose_row(d, s, n, src_or, dst_or);
  }
}

WIDER_PATHS void choose_rows32(uint32_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows,
                               uint32_t src_or, uint32_t dst_or) {
  for (int r = 0; r < rows; ++r, q += pitch) choose_row(q, src[r], n, src_or, dst_or);
}

WIDER_PATHS bool mixes_alpha(const uint32_t* src, int n, uint32_t src_or) { return mixes(src, n, src_or); }

WIDER_PATHS void blend_constant_rows32(uint32_t* q, ptrdiff_t pitch, int n, int rows, uint32_t src, uint32_t dst_or) {
  for (int r = 0; r < rows; ++r, q += pitch) {
    uint32_t* __restrict d = q;
    for (int i = 0; i < n; ++i) d[i] = blend_src_alpha(src, d[i] | dst_or);
  }
}

// The kernel of a 16-bit target format, made for each format.
template <class Kernel>
Kernel for_format(Format target, Kernel r5g6b5, Kernel a1r5g5b5, Kernel x1r5g5b5) {
  return target == Format::R5G6B5 ? r5g6b5 : target == Format::A1R5G5B5 ? a1r5g5b5 : x1r5g5b5;
}

void put_rows16(Format target, uint16_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows,
                uint32_t src_or) {
  for_format(target, put16<Format::R5G6B5>, put16<Format::A1R5G5B5>, put16<Format::X1R5G5B5>)(q, pitch, src, n,
                                                                                                rows, src_or);
}

void blend_rows16(Format target, uint16_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows,
                  uint32_t src_or) {
  for_format(target, blend16<Format::R5G6B5>, blend16<Format::A1R5G5B5>, blend16<Format::X1R5G5B5>)(q, pitch, src,
                                                                                                      n, rows, src_or);
}

void blend_constant_rows16(Format target, uint16_t* q, ptrdiff_t pitch, int n, int rows, uint32_t src) {
  for_format(target, blend_constant16<Format::R5G6B5>, blend_constant16<Format::A1R5G5B5>,
             blend_constant16<Format::X1R5G5B5>)(q, pitch, n, rows, src);
}

WIDER_PATHS void select_rows16(uint16_t* q, ptrdiff_t pitch, const uint16_t* const* texels, int n, int rows,
                               uint16_t alpha_bit, uint16_t mask) {
  for (int r = 0; r < rows; ++r, q += pitch) {
    const uint16_t* __restrict t = texels[r];
    uint16_t* __restrict d = q;
    if (!alpha_bit) {
      for (int i = 0; i < n; ++i) d[i] = t[i] & mask;
      continue;
    }
    for (int i = 0; i < n; ++i) d[i] = uint16_t((t[i] & alpha_bit ? t[i] : d[i]) & mask);
  }
}

WIDER_PATHS void look_up_row8(uint32_t* __restrict out, const uint8_t* __restrict in, int n,
                              const uint32_t* __restrict colours, uint32_t alpha) {
  for (int i = 0; i < n; ++i) out[i] = colours[in[i]] | alpha;
}

WIDER_PATHS void look_up_row16(uint32_t* __restrict out, const uint16_t* __restrict in, int n,
                               const uint32_t* __restrict colours, uint32_t alpha) {
  for (int i = 0; i < n; ++i) out[i] = colours[in[i]] | alpha;
}

WIDER_PATHS void copy_keyed_rows8(uint8_t* d, ptrdiff_t d_pitch, const uint8_t* s, ptrdiff_t s_pitch, int n,
                                  int rows, uint32_t low, uint32_t high) {
  copy_keyed<uint8_t>(d, d_pitch, s, s_pitch, n, rows, low, high);
}
WIDER_PATHS void copy_keyed_rows16(uint8_t* d, ptrdiff_t d_pitch, const uint8_t* s, ptrdiff_t s_pitch, int n,
                                   int rows, uint32_t low, uint32_t high) {
  copy_keyed<uint16_t>(d, d_pitch, s, s_pitch, n, rows, low, high);
}
WIDER_PATHS void copy_keyed_rows32(uint8_t* d, ptrdiff_t d_pitch, const uint8_t* s, ptrdiff_t s_pitch, int n,
                                   int rows, uint32_t low, uint32_t high) {
  copy_keyed<uint32_t>(d, d_pitch, s, s_pitch, n, rows, low, high);
}

}  // namespace winpixel
