// The rasteriser's row loops: texture stage 0 for one texel, and the draw of a row of pixels for
// the common case (one diffuse colour, 16- or 32-bit texture and target, opaque or source-alpha
// blending), chosen once per draw. Texels are gathered a chunk at a time and the row kernels of
// rows.h do the rest.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pixel/raster.h"

namespace winpixel {

// Point-sampled texel index of co-ordinate t on an axis of `size` texels.
inline int wrap(int t, int size, int mode) {
  if (unsigned(t) < unsigned(size)) return t;
  if (mode == kAddressClamp) return t < 0 ? 0 : size - 1;
  t %= size;
  return t < 0 ? t + size : t;
}

// Stage 0's result (ARGB) for one texel, with the diffuse colour of the pixel.
struct Stage {
  int color_op, color_arg1, color_arg2, alpha_op, alpha_arg1, alpha_arg2;
  uint32_t diffuse, tfactor;
  Stage(const DrawState& s, uint32_t diffuse_colour)
      : color_op(s.color_op),
        color_arg1(s.color_arg1),
        color_arg2(s.color_arg2),
        alpha_op(s.alpha_op),
        alpha_arg1(s.alpha_arg1),
        alpha_arg2(s.alpha_arg2),
        diffuse(diffuse_colour),
        tfactor(s.tfactor) {}
  uint32_t operator()(uint32_t texel) const;
};

// Rows of a span drawn together: each of `count` rows holds n pixels, its first pixel `pitch`
// bytes after the previous row's, with texel co-ordinates (32.32 fixed point, in texels) u and
// v[row] there, stepping by du and dv per pixel.
struct SpanRows {
  uint8_t* first;
  ptrdiff_t pitch;
  int n, count;
  int64_t u, du;
  const int64_t* v;
  int64_t dv;
};

class SpanFill {
 public:
  // Chooses the loop for drawing with `s` and one diffuse colour onto `target`; false when the
  // draw needs the general per-pixel path.
  bool prepare(const Surface& target, const DrawState& s, uint32_t diffuse);
  bool reads_texture() const { return textured_; }
  void draw(const SpanRows& rows) const { loop_(*this, rows); }
  // One row of n pixels from `first`.
  void draw(uint8_t* first, int n, int64_t u, int64_t du, int64_t v, int64_t dv) const {
    loop_(*this, SpanRows{first, 0, n, 1, u, du, &v, dv});
  }

 private:
  using Loop = void (*)(const SpanFill&, const SpanRows&);
  template <bool kWideTarget, bool kWideTexture, bool kBlend, bool kItself>
  static void run(const SpanFill& f, const SpanRows& rows);
  template <bool kWideTarget>
  static void run_constant(const SpanFill& f, const SpanRows& rows);
  template <bool kWideTarget, bool kWideTexture>
  static Loop pick(bool blend, bool itself);
  template <bool kWideTarget>
  static Loop pick(bool textured, bool wide_texture, bool blend, bool itself);
  // Draws `count` rows whose source pixels (colours, or 16-bit texels of the target's format)
  // lie at src[0 .. count - 1].
  template <bool kWideTarget, bool kBlend, class Source>
  void emit(uint8_t* first, ptrdiff_t pitch, const Source* const* src, int n, int count) const;
  // This fill drawing colours that have been through the stage: their alpha is final.
  SpanFill colour_fill() const {
    SpanFill f = *this;
    f.source_or_ = 0;
    f.clear_or_opaque_ = false;
    return f;
  }
  // The raw texels of pixels 0 to n - 1 of a span: a pointer into the texture row when the span
  // reads it texel after texel, else gathered into `out`.
  template <class Texel>
  const Texel* texels(int n, int64_t u, int64_t du, int64_t v, int64_t dv, Texel* out) const;
  // The texels' colours through stage 0, into `out`.
  template <class Texel>
  void colours(const Texel* raw, int n, uint32_t* out) const;

  Loop loop_ = nullptr;
  Stage stage_{DrawState(), 0};
  bool textured_ = false;
  const Surface* texture_ = nullptr;
  int tw_ = 1, th_ = 1, address_u_ = kAddressWrap, address_v_ = kAddressWrap;
  uint32_t texture_or_ = 0;                   // the alpha of X8R8G8B8 texels
  uint32_t source_or_ = 0;                    // and of the colours that emit draws
  bool clear_or_opaque_ = false;              // texels drawn as they are hold only alphas 0 and 255
  const uint32_t* texture_colors_ = nullptr;  // 16-bit texels as ARGB
  uint32_t constant_ = 0;                     // the stage's result when no texel is read
  uint16_t constant16_ = 0;                   // and as a pixel of a 16-bit target
  bool constant_blend_ = false;
  uint32_t target_or_ = 0;                    // the alpha of X8R8G8B8 targets
  Format target_format_ = Format::X8R8G8B8;
  // 16-bit texels drawn as they are onto a 16-bit target: of the target's own format they are
  // kept in `same_mask_` (the unused bit of X1R5G5B5 is dropped), otherwise texels and kept
  // target pixels are converted raw to raw; `texel_alpha_bit_` is the bit that says opaque (0:
  // all are).
  bool same_format_ = false;
  uint16_t same_mask_ = 0xFFFF;
  const uint16_t* texels_to_target_ = nullptr;
  const uint16_t* target_to_target_ = nullptr;
  uint16_t texel_alpha_bit_ = 0;
};

}  // namespace winpixel
