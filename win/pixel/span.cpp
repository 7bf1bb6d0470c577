/*
 * Draws rows of pixels from a texture or a single colour, with the loop picked once per draw.
 * prepare turns the draw state into or-masks, conversion tables, flags and a loop pointer, and it
 * must have returned true before draw is called, because loop_ starts null. A textured loop
 * obtains raw texels, passes them through the stage unless the stage would leave them as they are,
 * and hands rows to emit, which chooses the kernel by pixel width and blending. The fill keeps
 * only a pointer to the texture, so the surface has to outlive the draws.
 */
#include "pixel/span.h"

#include <algorithm>
#include <type_traits>

#include "pixel/rows.h"

namespace winpixel {
namespace {

// Multiplies two ARGB words channel by channel, alpha included. The two white tests only save
// work, since the general formula gives the same result.
uint32_t modulate(uint32_t x, uint32_t y) {
  if (y == 0xFFFFFFFFu) return x;  // white leaves the other as it is: (v x 255 + 127) / 255 = v
  if (x == 0xFFFFFFFFu) return y;
  return modulate8(x >> 24, y >> 24) << 24 | modulate8((x >> 16) & 0xFF, (y >> 16) & 0xFF) << 16 |
         modulate8((x >> 8) & 0xFF, (y >> 8) & 0xFF) << 8 | modulate8(x & 0xFF, y & 0xFF);
}

// Works on whole ARGB words; the caller keeps only the colour or the alpha part of the result. An
// operation outside the three cases passes `current` through, which for stage 0 is the diffuse
// colour.
uint32_t apply(int op, uint32_t arg1, uint32_t arg2, uint32_t current) {
  switch (op) {
    case kOpSelectArg1: return arg1;
    case kOpSelectArg2: return arg2;
    case kOpModulate: return modulate(arg1, arg2);
    default: return current;
  }
}

// Pixels of a span done at a time: small enough for the gathered texels to stay in the cache.
constexpr int kChunk = 256;

}  // namespace

// Runs the colour and alpha operations separately, then joins the low 24 bits of one to the top 8
// of the other. A disabled colour operation ends the stage at once, so the alpha operation is not
// consulted either. An argument that is neither texture nor factor reads as diffuse.
uint32_t Stage::operator()(uint32_t texel) const {
  if (color_op == kOpDisable) return diffuse;
  auto arg = [&](int which) { return which == kArgTexture ? texel : which == kArgTFactor ? tfactor : diffuse; };
  uint32_t color = apply(color_op, arg(color_arg1), arg(color_arg2), diffuse);
  uint32_t alpha = apply(alpha_op, arg(alpha_arg1), arg(alpha_arg2), diffuse);
  return (color & 0xFFFFFFu) | (alpha & 0xFF000000u);
}

// The result may point into the texture itself, so callers must only read through it. When it is
// `out`, the next gather into the same buffer overwrites it.
template <class Texel>
const Texel* SpanFill::texels(int n, int64_t u, int64_t du, int64_t v, int64_t dv, Texel* out) const {
  // A span that stays on one texture row and inside its width needs no wrapping per pixel.
  const int tx_first = int(u >> 32), tx_last = int((u + du * (n - 1)) >> 32);
  // Columns move in one direction along the span, so checking the first and last covers those
  // between, for a negative du too.
  if (dv == 0 && tx_first >= 0 && tx_first < tw_ && tx_last >= 0 && tx_last < tw_) {
    const auto* row = reinterpret_cast<const Texel*>(texture_->row(wrap(int(v >> 32), th_, address_v_)));
    // With a step of exactly one texel the fraction of u never changes: starting at 3.5 reads
    // columns 3, 4, 5, so the row can be used in place.
    if (du == int64_t(1) << 32) return row + tx_first;
    for (int i = 0; i < n; ++i) out[i] = row[int((u + du * i) >> 32)];
    return out;
  }
  // The shift rounds down, so a co-ordinate of -0.25 becomes index -1, which wrap turns into the
  // last texel, or into 0 when clamping.
  for (int i = 0; i < n; ++i) {
    const auto* row = reinterpret_cast<const Texel*>(texture_->row(wrap(int((v + dv * i) >> 32), th_, address_v_)));
    out[i] = row[wrap(int((u + du * i) >> 32), tw_, address_u_)];
  }
  return out;
}

// A 32-bit texel gets its missing alpha before the stage sees it, so the stage's alpha operation
// works on 255 for X8R8G8B8. A 16-bit texel is itself the index into the colour table.
template <class Texel>
void SpanFill::colours(const Texel* raw, int n, uint32_t* out) const {
  for (int i = 0; i < n; ++i) {
    uint32_t argb;
    if constexpr (std::is_same_v<Texel, uint32_t>)
      argb = raw[i] | texture_or_;
    else
      argb = texture_colors_[raw[i]];
    out[i] = stage_(argb);
  }
}

// Pitches arrive in bytes and the kernels count pixels, hence the divisions by 2 and 4. A 16-bit
// source writes 16-bit pixels whatever kWideTarget says, so callers may pass one only for a target
// of the texture's own format.
template <bool kWideTarget, bool kBlend, class Source>
void SpanFill::emit(uint8_t* first, ptrdiff_t pitch, const Source* const* src, int n, int count) const {
  if constexpr (std::is_same_v<Source, uint16_t>) {
    // A 16-bit texel is opaque or transparent as its alpha bit says, so no pixel is mixed.
    select_rows16(reinterpret_cast<uint16_t*>(first), pitch / 2, src, n, count, kBlend ? texel_alpha_bit_ : 0,
                  same_mask_);
  } else if constexpr (kWideTarget) {
    auto* q = reinterpret_cast<uint32_t*>(first);
    // Choosing is exact only while the source alphas are all 0 or 255; other alphas need the
    // blend.
    if (kBlend && clear_or_opaque_)
      choose_rows32(q, pitch / 4, src, n, count, source_or_, target_or_);
    else if (kBlend)
      blend_rows32(q, pitch / 4, src, n, count, source_or_, target_or_);
    else
      put_rows32(q, pitch / 4, src, n, count, source_or_ | target_or_);
  } else {
    auto* q = reinterpret_cast<uint16_t*>(first);
    if (kBlend)
      blend_rows16(target_format_, q, pitch / 2, src, n, count, source_or_);
    else
      put_rows16(target_format_, q, pitch / 2, src, n, count, source_or_);
  }
}

// Has two routes: unscaled texels that need no stage go straight from the texture, many rows per
// kernel call; everything else goes row by row in chunks of kChunk pixels.
template <bool kWideTarget, bool kWideTexture, bool kBlend, bool kItself>
void SpanFill::run(const SpanFill& f, const SpanRows& r) {
  using Texel = std::conditional_t<kWideTexture, uint32_t, uint16_t>;
  constexpr int kBytes = kWideTarget ? 4 : 2;
  // Texels drawn as they are (32-bit ones, or 16-bit ones of the target's format) are read where
  // they lie when every row reads its texture row texel after texel from inside the texture.
  const int tx_first = int(r.u >> 32), tx_last = int((r.u + r.du * (r.n - 1)) >> 32);
  const bool straight = r.du == int64_t(1) << 32 && r.dv == 0 && tx_first >= 0 && tx_last < f.tw_;
  // Rows may start at any v, since the vertical wrap is done for each one; only the columns must
  // lie inside the texture.
  if (kItself && straight && (kWideTexture || (!kWideTarget && f.same_format_))) {
    // Row pointers are collected on the stack in blocks, so 150 rows go out as 64, 64 and 22.
    constexpr int kBlock = 64;
    const Texel* rows[kBlock];
    for (int done = 0; done < r.count; done += kBlock) {
      const int m = std::min(kBlock, r.count - done);
      for (int k = 0; k < m; ++k)
        rows[k] =
            reinterpret_cast<const Texel*>(f.texture_->row(wrap(int(r.v[done + k] >> 32), f.th_, f.address_v_))) +
            tx_first;
      f.emit<kWideTarget, kBlend>(r.first + done * r.pitch, r.pitch, rows, r.n, m);
    }
    return;
  }
  Texel gathered[kChunk];
  uint32_t argb[kChunk];
  for (int row = 0; row < r.count; ++row) {
    uint8_t* line = r.first + row * r.pitch;
    for (int done = 0; done < r.n; done += kChunk) {
      const int m = std::min(kChunk, r.n - done);
      // Each chunk's start is worked out from the span's start, so the second begins at u + 256 x
      // du, exactly where pixel 256 belongs.
      const Texel* raw = f.texels(m, r.u + r.du * done, r.du, r.v[row] + r.dv * done, r.dv, gathered);
      uint8_t* at = line + done * kBytes;
      if constexpr (!kWideTarget && !kWideTexture && kItself) {
        if (f.same_format_) {
          // A pitch of 0 is enough here, as a single row is drawn and no second one is stepped to.
          f.emit<false, kBlend>(at, 0, &raw, m, 1);
        } else {
          uint16_t* q = reinterpret_cast<uint16_t*>(at);
          // A bit of 0 makes every texel replace its pixel. With bit 0x8000, raw texel 0x7FFF
          // counts as transparent, so the target pixel is kept, passed through its own table.
          const uint16_t bit = kBlend ? f.texel_alpha_bit_ : 0;
          for (int i = 0; i < m; ++i)
            q[i] = !bit || (raw[i] & bit) ? f.texels_to_target_[raw[i]] : f.target_to_target_[q[i]];
        }
      } else if constexpr (kWideTexture && kItself) {
        f.emit<kWideTarget, kBlend>(at, 0, &raw, m, 1);
      } else {
        // The stage is known to change nothing here, so the table lookup alone gives the final
        // colours.
        if constexpr (kItself)
          for (int i = 0; i < m; ++i) argb[i] = f.texture_colors_[raw[i]];
        else
          f.colours(raw, m, argb);
        const uint32_t* colours = argb;
        // The or-mask must be dropped after the stage: an X8R8G8B8 texel modulated by diffuse
        // 0x80FFFFFF has alpha 0x80, and or'ing in 0xFF000000 again would draw it opaque.
        f.colour_fill().emit<kWideTarget, kBlend>(at, 0, &colours, m, 1);
      }
    }
  }
}

// Uses only the position, pitch and size of the rows; the texture co-ordinates are ignored.
template <bool kWideTarget>
void SpanFill::run_constant(const SpanFill& f, const SpanRows& r) {
  if (f.constant_blend_) {
    if constexpr (kWideTarget)
      blend_constant_rows32(reinterpret_cast<uint32_t*>(r.first), r.pitch / 4, r.n, r.count, f.constant_,
                            f.target_or_);
    else
      blend_constant_rows16(f.target_format_, reinterpret_cast<uint16_t*>(r.first), r.pitch / 2, r.n, r.count,
                            f.constant_);
    return;
  }
  for (int row = 0; row < r.count; ++row) {
    uint8_t* line = r.first + row * r.pitch;
    if constexpr (kWideTarget)
      std::fill_n(reinterpret_cast<uint32_t*>(line), r.n, f.constant_ | f.target_or_);
    else
      std::fill_n(reinterpret_cast<uint16_t*>(line), r.n, f.constant16_);
  }
}

// Turns run-time flags into template arguments, so that they are settled before the pixel loops
// start.
template <bool kWideTarget, bool kWideTexture>
SpanFill::Loop SpanFill::pick(bool blend, bool itself) {
  if (blend)
    return itself ? &run<kWideTarget, kWideTexture, true, true> : &run<kWideTarget, kWideTexture, true, false>;
  return itself ? &run<kWideTarget, kWideTexture, false, true> : &run<kWideTarget, kWideTexture, false, false>;
}

// An untextured fill has one loop per target width, because run_constant tests for blending
// itself, once per call.
template <bool kWideTarget>
SpanFill::Loop SpanFill::pick(bool textured, bool wide_texture, bool blend, bool itself) {
  if (!textured) return &run_constant<kWideTarget>;
  return wide_texture ? pick<kWideTarget, true>(blend, itself) : pick<kWideTarget, false>(blend, itself);
}

// Decides whether the draw fits these loops, then fills in the state they read. On false only
// textured_ has been updated and loop_ is as before, so the fill must not be drawn with. Whether
// the stage leaves texels alone is tested with two unlike values: selecting a diffuse of
// 0x12345678 would match the first but not the second.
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
  const bool wide_target = target.format() == Format::X8R8G8B8 || target.format() == Format::A8R8G8B8;
  const bool narrow_target = target.bytes() == 2;
  // textured_ implies a texture, so tex is not null where its pixel size is tested.
  if (!plain_blend || (textured_ && !wide_texture && tex->bytes() != 2) || (!wide_target && !narrow_target))
    return false;
  stage_ = Stage(s, diffuse);
  texture_ = tex;
  tw_ = tex ? tex->width() : 1;
  th_ = tex ? tex->height() : 1;
  address_u_ = s.address_u;
  address_v_ = s.address_v;
  texture_or_ = tex && tex->format() == Format::X8R8G8B8 ? 0xFF000000u : 0;
  source_or_ = texture_or_;
  clear_or_opaque_ = false;
  texture_colors_ = tex && tex->bytes() == 2 ? decode_table(tex->format()) : nullptr;
  // Needs stage_ set above. White stands in for the texel: it has no effect when no operation
  // reads one, and when an operation asks for a texture but none is set, modulating gives the
  // other argument.
  constant_ = stage_(0xFFFFFFFFu);
  constant_blend_ = s.blend;
  target_or_ = has_alpha(target.format()) ? 0 : 0xFF000000u;
  target_format_ = target.format();
  constant16_ = narrow_target ? uint16_t(encode(target.format(), constant_)) : 0;
  const bool texels16 = textured_ && !wide_texture && narrow_target;
  same_format_ = texels16 && tex->format() == target.format();
  same_mask_ = target.format() == Format::X1R5G5B5 ? 0x7FFF : 0xFFFF;
  // Both tables stay null unless a 16-bit texture meets a 16-bit target of another format, the one
  // case in which run reads them.
  texels_to_target_ = texels16 && !same_format_ ? convert_table(tex->format(), target.format()) : nullptr;
  target_to_target_ = texels16 && !same_format_ ? convert_table(target.format(), target.format()) : nullptr;
  texel_alpha_bit_ = tex && tex->format() == Format::A1R5G5B5 ? 0x8000 : 0;
  // A white diffuse modulated with the texture (or selected away) leaves the texel as it is.
  const bool itself = textured_ && s.color_op != kOpDisable && stage_(0x12345678u) == 0x12345678u &&
                      stage_(0xFEDCBA98u) == 0xFEDCBA98u;
  // Texels drawn as they are from a colour-keyed picture need no blending, only a choice.
  clear_or_opaque_ = itself && wide_texture && s.blend && tex->only_clear_or_opaque();
  loop_ = wide_target ? pick<true>(textured_, wide_texture, s.blend, itself)
                      : pick<false>(textured_, wide_texture, s.blend, itself);
  return true;
}

}  // namespace winpixel
