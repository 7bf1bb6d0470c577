#include "pixel/span.h"

#include <type_traits>

namespace winpixel {
namespace {

uint32_t modulate(uint32_t x, uint32_t y) {
  return modulate8(x >> 24, y >> 24) << 24 | modulate8((x >> 16) & 0xFF, (y >> 16) & 0xFF) << 16 |
         modulate8((x >> 8) & 0xFF, (y >> 8) & 0xFF) << 8 | modulate8(x & 0xFF, y & 0xFF);
}

uint32_t apply(int op, uint32_t arg1, uint32_t arg2, uint32_t current) {
  switch (op) {
    case kOpSelectArg1: return arg1;
    case kOpSelectArg2: return arg2;
    case kOpModulate: return modulate(arg1, arg2);
    default: return current;
  }
}

// Source-alpha blending of two 32-bit pixels, two channels at a time; per channel exactly
// (s x a + d x (255 - a) + 127) / 255, which ((x + 128) + ((x + 128) >> 8)) >> 8 computes.
inline uint32_t blend_src_alpha(uint32_t src, uint32_t dst) {
  uint32_t a = src >> 24, ia = 255 - a;
  uint32_t rb = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((src >> 8) & 0xFF00FFu) * a + ((dst >> 8) & 0xFF00FFu) * ia + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace

uint32_t Stage::operator()(uint32_t texel) const {
  if (color_op == kOpDisable) return diffuse;
  auto arg = [&](int which) { return which == kArgTexture ? texel : which == kArgTFactor ? tfactor : diffuse; };
  uint32_t color = apply(color_op, arg(color_arg1), arg(color_arg2), diffuse);
  uint32_t alpha = apply(alpha_op, arg(alpha_arg1), arg(alpha_arg2), diffuse);
  return (color & 0xFFFFFFu) | (alpha & 0xFF000000u);
}

// Targets: how a source colour is written, kept (a transparent source) or blended.
struct Target32 {
  using Pixel = uint32_t;
  static constexpr bool kNarrow = false;
  static Pixel put(const SpanFill& f, uint32_t src) { return src | f.target_or_; }
  static Pixel keep(const SpanFill& f, Pixel dst) { return dst | f.target_or_; }
  static Pixel mix(const SpanFill& f, Pixel dst, uint32_t src) { return blend_src_alpha(src, dst | f.target_or_); }
};

template <Format F>
struct Target16 {
  using Pixel = uint16_t;
  static constexpr bool kNarrow = true;
  static constexpr Channels c = channels_of(F);
  static Pixel put(const SpanFill&, uint32_t src) {
    return Pixel(to_channel((src >> 16) & 0xFF, c.max_r) << c.shift_r |
                 to_channel((src >> 8) & 0xFF, c.max_g) << c.shift_g | to_channel(src & 0xFF, c.max_b) << c.shift_b |
                 (c.max_a ? to_channel(src >> 24, c.max_a) << c.shift_a : 0));
  }
  // A 16-bit pixel goes through its 8-bit colour even when it is kept, as blending does.
  static Pixel keep(const SpanFill& f, Pixel dst) { return put(f, f.target_colors_[dst]); }
  static Pixel mix(const SpanFill& f, Pixel dst, uint32_t src) {
    return put(f, blend_src_alpha(src, f.target_colors_[dst]));
  }
  static Pixel constant_blend(const SpanFill& f, Pixel dst) {
    return Pixel(f.blended_[0][(dst >> c.shift_r) & c.max_r] | f.blended_[1][(dst >> c.shift_g) & c.max_g] |
                 f.blended_[2][(dst >> c.shift_b) & c.max_b] | (c.max_a ? f.blended_[3][(dst >> c.shift_a) & c.max_a] : 0));
  }
};

// Textures: the ARGB colour of texel x of a row.
struct NoTexture {
  static constexpr bool kReads = false;
};

struct Texture32 {
  static constexpr bool kReads = true;
  static uint32_t argb(const SpanFill& f, const uint8_t* row, int x) {
    return reinterpret_cast<const uint32_t*>(row)[x] | f.texture_or_;
  }
};

struct Texture16 {
  static constexpr bool kReads = true;
  static uint32_t argb(const SpanFill& f, const uint8_t* row, int x) {
    return f.texture_colors_[reinterpret_cast<const uint16_t*>(row)[x]];
  }
};

template <class Target, class Texture, bool kBlend, bool kItself>
void SpanFill::run(const SpanFill& f, uint8_t* first, int n, int64_t u, int64_t du, int64_t v, int64_t dv) {
  auto* q = reinterpret_cast<typename Target::Pixel*>(first);
  // Blending keeps the target under transparent sources and replaces it under opaque ones.
  auto out = [&f](typename Target::Pixel dst, uint32_t src) {
    if (!kBlend) return Target::put(f, src);
    uint32_t a = src >> 24;
    return a == 0 ? Target::keep(f, dst) : a == 255 ? Target::put(f, src) : Target::mix(f, dst, src);
  };
  if constexpr (!Texture::kReads) {
    if constexpr (kBlend && Target::kNarrow) {
      for (int i = 0; i < n; ++i) q[i] = Target::constant_blend(f, q[i]);
    } else {
      for (int i = 0; i < n; ++i) q[i] = out(q[i], f.constant_);
    }
  } else if constexpr (Target::kNarrow && std::is_same_v<Texture, Texture16> && kItself) {
    // A 16-bit texel is opaque or transparent as its alpha bit says, so no pixel is mixed.
    auto each = [&](auto texel_at) {
      for (int i = 0; i < n; ++i) {
        uint32_t texel = texel_at(i);
        if (!kBlend || !f.texel_alpha_bit_ || (texel & f.texel_alpha_bit_))
          q[i] = f.texels_to_target_[texel];
        else
          q[i] = f.target_to_target_[q[i]];
      }
    };
    f.sample(n, u, du, v, dv, [&](const uint8_t* row, int x) { return reinterpret_cast<const uint16_t*>(row)[x]; },
             each);
  } else {
    auto each = [&](auto texel_at) {
      for (int i = 0; i < n; ++i) {
        uint32_t texel = texel_at(i);
        q[i] = out(q[i], kItself ? texel : f.stage_(texel));
      }
    };
    f.sample(n, u, du, v, dv, [&f](const uint8_t* row, int x) { return Texture::argb(f, row, x); }, each);
  }
}

template <class Target, class Texture>
SpanFill::Loop SpanFill::pick(bool blend, bool itself) {
  if (blend) return itself ? &run<Target, Texture, true, true> : &run<Target, Texture, true, false>;
  return itself ? &run<Target, Texture, false, true> : &run<Target, Texture, false, false>;
}

template <class Target>
SpanFill::Loop SpanFill::pick(bool textured, bool wide_texture, bool blend, bool itself) {
  if (!textured) return pick<Target, NoTexture>(blend, false);
  return wide_texture ? pick<Target, Texture32>(blend, itself) : pick<Target, Texture16>(blend, itself);
}

template <Format F>
void SpanFill::prepare_constant_blend() {
  constexpr Channels c = channels_of(F);
  const int shifts[4] = {16, 8, 0, 24};
  const int target_shifts[4] = {c.shift_r, c.shift_g, c.shift_b, c.shift_a};
  const int maxima[4] = {c.max_r, c.max_g, c.max_b, c.max_a};
  const uint32_t a = constant_ >> 24;
  for (int k = 0; k < 4; ++k)
    for (int raw = 0; raw <= maxima[k]; ++raw) {
      uint32_t s = (constant_ >> shifts[k]) & 0xFF, d = to_8bit(uint32_t(raw), uint32_t(maxima[k]));
      uint32_t blended = (s * a + d * (255 - a) + 127) / 255;
      blended_[k][raw] = uint16_t(to_channel(blended, uint32_t(maxima[k])) << target_shifts[k]);
    }
}

bool SpanFill::prepare(const Surface& target, const DrawState& s, uint32_t diffuse) {
  const bool plain_blend = !s.blend || (s.src_blend == kBlendSrcAlpha && s.dst_blend == kBlendInvSrcAlpha);
  const Surface* tex = s.texture;
  // The texture is read only when an operation takes it as an argument.
  auto takes_texture = [](int op, int arg1, int arg2) {
    return ((op == kOpSelectArg1 || op == kOpModulate) && arg1 == kArgTexture) ||
           ((op == kOpSelectArg2 || op == kOpModulate) && arg2 == kArgTexture);
  };
  textured_ = tex && s.color_op != kOpDisable &&
              (takes_texture(s.color_op, s.color_arg1, s.color_arg2) ||
               takes_texture(s.alpha_op, s.alpha_arg1, s.alpha_arg2));
  const bool wide_texture = tex && (tex->format() == Format::A8R8G8B8 || tex->format() == Format::X8R8G8B8);
  if (!plain_blend || (textured_ && !wide_texture && tex->bytes() != 2)) return false;
  stage_ = Stage(s, diffuse);
  texture_ = tex;
  tw_ = tex ? tex->width() : 1;
  th_ = tex ? tex->height() : 1;
  address_u_ = s.address_u;
  address_v_ = s.address_v;
  texture_or_ = tex && tex->format() == Format::X8R8G8B8 ? 0xFF000000u : 0;
  texture_colors_ = tex && tex->bytes() == 2 ? decode_table(tex->format()) : nullptr;
  constant_ = stage_(0xFFFFFFFFu);
  target_or_ = has_alpha(target.format()) ? 0 : 0xFF000000u;
  target_colors_ = target.bytes() == 2 ? decode_table(target.format()) : nullptr;
  texels_to_target_ = tex && tex->bytes() == 2 ? convert_table(tex->format(), target.format()) : nullptr;
  target_to_target_ = convert_table(target.format(), target.format());
  texel_alpha_bit_ = tex && tex->format() == Format::A1R5G5B5 ? 0x8000u : 0;
  // A white diffuse modulated with the texture (or selected away) leaves the texel as it is.
  const bool itself = textured_ && s.color_op != kOpDisable && stage_(0x12345678u) == 0x12345678u &&
                      stage_(0xFEDCBA98u) == 0xFEDCBA98u;
  switch (target.format()) {
    case Format::X8R8G8B8:
    case Format::A8R8G8B8: loop_ = pick<Target32>(textured_, wide_texture, s.blend, itself); return true;
    case Format::R5G6B5:
      if (s.blend && !textured_) prepare_constant_blend<Format::R5G6B5>();
      loop_ = pick<Target16<Format::R5G6B5>>(textured_, wide_texture, s.blend, itself);
      return true;
    case Format::A1R5G5B5:
      if (s.blend && !textured_) prepare_constant_blend<Format::A1R5G5B5>();
      loop_ = pick<Target16<Format::A1R5G5B5>>(textured_, wide_texture, s.blend, itself);
      return true;
    case Format::X1R5G5B5:
      if (s.blend && !textured_) prepare_constant_blend<Format::X1R5G5B5>();
      loop_ = pick<Target16<Format::X1R5G5B5>>(textured_, wide_texture, s.blend, itself);
      return true;
    default: return false;
  }
}

}  // namespace winpixel
