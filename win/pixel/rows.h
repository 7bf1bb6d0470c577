// The pixel engine's inner loops over whole rows: blends, conversions, selections and colour-keyed
// copies written so that the compiler vectorises them (SSE2 everywhere, with wider versions that
// the processor chooses at run time). Each gives exactly what the per-pixel rules of format.h and
// raster.h give.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pixel/format.h"

namespace winpixel {

// Source-alpha blending of two 32-bit pixels, two channels at a time; per channel exactly
// (s x a + d x (255 - a) + 127) / 255, which ((x + 128) + ((x + 128) >> 8)) >> 8 computes. An
// alpha of 0 gives the destination and an alpha of 255 the source, unchanged.
inline uint32_t blend_src_alpha(uint32_t src, uint32_t dst) {
  uint32_t a = src >> 24, ia = 255 - a;
  uint32_t rb = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((src >> 8) & 0xFF00FFu) * a + ((dst >> 8) & 0xFF00FFu) * ia + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// Each kernel draws `rows` rows of n pixels: row r of the target starts `pitch` pixels after row
// r - 1, and reads its source row src[r].

// 32-bit targets. `src_or` and `dst_or` give the alpha of X8R8G8B8 texels and targets.
void put_rows32(uint32_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows, uint32_t src_or);
void blend_rows32(uint32_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows, uint32_t src_or,
                  uint32_t dst_or);
// The same for sources known to hold only alphas of 0 and 255: each pixel is the source's or the
// target's.
void choose_rows32(uint32_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows, uint32_t src_or,
                   uint32_t dst_or);
// True when some of the n pixels (or'ed with `src_or`) has an alpha other than 0 and 255.
bool mixes_alpha(const uint32_t* src, int n, uint32_t src_or);
void blend_constant_rows32(uint32_t* q, ptrdiff_t pitch, int n, int rows, uint32_t src, uint32_t dst_or);

// 16-bit targets of a format (R5G6B5, A1R5G5B5 or X1R5G5B5): the target pixel read through its
// 8-bit colour, the result narrowed to the nearest value.
void put_rows16(Format target, uint16_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows,
                uint32_t src_or);
void blend_rows16(Format target, uint16_t* q, ptrdiff_t pitch, const uint32_t* const* src, int n, int rows,
                  uint32_t src_or);
void blend_constant_rows16(Format target, uint16_t* q, ptrdiff_t pitch, int n, int rows, uint32_t src);
// 16-bit texels of the target's own format: an opaque texel (its `alpha_bit` set, or every texel
// when the bit is 0) replaces the pixel; both keep only the bits in `mask`.
void select_rows16(uint16_t* q, ptrdiff_t pitch, const uint16_t* const* texels, int n, int rows, uint16_t alpha_bit,
                   uint16_t mask);

// The colours of a row of 8- or 16-bit pixels from a table of every value's colour, or'ed with
// `alpha`.
void look_up_row8(uint32_t* out, const uint8_t* in, int n, const uint32_t* colours, uint32_t alpha);
void look_up_row16(uint32_t* out, const uint16_t* in, int n, const uint32_t* colours, uint32_t alpha);

// Raw copies of `rows` rows that skip source values from `low` to `high`; the pitches are in
// bytes.
void copy_keyed_rows8(uint8_t* d, ptrdiff_t d_pitch, const uint8_t* s, ptrdiff_t s_pitch, int n, int rows,
                      uint32_t low, uint32_t high);
void copy_keyed_rows16(uint8_t* d, ptrdiff_t d_pitch, const uint8_t* s, ptrdiff_t s_pitch, int n, int rows,
                       uint32_t low, uint32_t high);
void copy_keyed_rows32(uint8_t* d, ptrdiff_t d_pitch, const uint8_t* s, ptrdiff_t s_pitch, int n, int rows,
                       uint32_t low, uint32_t high);

}  // namespace winpixel
