// The rasteriser's pixel loops: texture stage 0 for one texel, and the loops that draw a row of
// pixels for the common case (one diffuse colour, 16- or 32-bit texture and target, opaque or
// source-alpha blending), one loop per target format, texture format, blending and stage,
// chosen once per draw.
#pragma once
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

class SpanFill {
 public:
  // Chooses the loop for drawing with `s` and one diffuse colour onto `target`; false when the
  // draw needs the general per-pixel path.
  bool prepare(const Surface& target, const DrawState& s, uint32_t diffuse);
  bool reads_texture() const { return textured_; }
  // Draws n pixels from `first`, the texel co-ordinates (32.32 fixed point, in texels) starting
  // at u, v and stepping by du, dv per pixel.
  void draw(uint8_t* first, int n, int64_t u, int64_t du, int64_t v, int64_t dv) const {
    loop_(*this, first, n, u, du, v, dv);
  }

 private:
  using Loop = void (*)(const SpanFill&, uint8_t*, int, int64_t, int64_t, int64_t, int64_t);
  template <class Target, class Texture, bool kBlend, bool kItself>
  static void run(const SpanFill& f, uint8_t* first, int n, int64_t u, int64_t du, int64_t v, int64_t dv);
  template <class Target, class Texture>
  static Loop pick(bool blend, bool itself);
  template <class Target>
  static Loop pick(bool textured, bool wide_texture, bool blend, bool itself);
  template <Format F>
  void prepare_constant_blend();
  // Calls each(texel_at) with texel_at(i) giving what `read` reads at the texel of pixel i.
  template <class Read, class Each>
  void sample(int n, int64_t u, int64_t du, int64_t v, int64_t dv, Read read, Each each) const {
    // A span that stays on one texture row and inside its width needs no wrapping per pixel.
    const int tx_first = int(u >> 32), tx_last = int((u + du * (n - 1)) >> 32);
    if (dv == 0 && tx_first >= 0 && tx_first < tw_ && tx_last >= 0 && tx_last < tw_) {
      const uint8_t* row = texture_->row(wrap(int(v >> 32), th_, address_v_));
      if (du == int64_t(1) << 32)
        each([&](int i) { return read(row, tx_first + i); });
      else
        each([&](int i) { return read(row, int((u + du * i) >> 32)); });
    } else {
      each([&](int i) {
        const uint8_t* row = texture_->row(wrap(int((v + dv * i) >> 32), th_, address_v_));
        return read(row, wrap(int((u + du * i) >> 32), tw_, address_u_));
      });
    }
  }
  friend struct Target32;
  template <Format F>
  friend struct Target16;
  friend struct Texture32;
  friend struct Texture16;

  Loop loop_ = nullptr;
  Stage stage_{DrawState(), 0};
  bool textured_ = false;
  const Surface* texture_ = nullptr;
  int tw_ = 1, th_ = 1, address_u_ = kAddressWrap, address_v_ = kAddressWrap;
  uint32_t texture_or_ = 0;                  // the alpha of X8R8G8B8 texels
  const uint32_t* texture_colors_ = nullptr;  // 16-bit texels as ARGB
  uint32_t constant_ = 0;                    // the stage's result when no texel is read
  uint32_t target_or_ = 0;                   // the alpha of X8R8G8B8 targets
  const uint32_t* target_colors_ = nullptr;   // 16-bit target pixels as ARGB
  // 16-bit texels drawn as they are onto a 16-bit target: texels and kept target pixels
  // converted raw to raw, and the texel bit that says opaque (0: all are).
  const uint16_t* texels_to_target_ = nullptr;
  const uint16_t* target_to_target_ = nullptr;
  uint32_t texel_alpha_bit_ = 0;
  // A constant colour blended onto a 16-bit target: each raw channel's result, shifted in place.
  uint16_t blended_[4][64] = {};
};

}  // namespace winpixel
