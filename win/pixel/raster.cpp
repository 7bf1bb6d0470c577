#include "pixel/raster.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace winpixel {
namespace {

// Edge from p to p + (dx, dy); inside points give a positive value once the triangle is
// oriented, points on the edge count only for top and left edges.
struct Edge {
  double px, py, dx, dy;
  bool top_left;
  double at(double x, double y) const { return dx * (y - py) - dy * (x - px); }
  bool inside(double x, double y) const {
    double v = at(x, y);
    return v > 0 || (v == 0 && top_left);
  }
};

Edge make_edge(const Vertex& a, const Vertex& b, const Vertex& other) {
  Edge e{a.x, a.y, double(b.x) - a.x, double(b.y) - a.y, false};
  if (e.dy == 0) {
    e.top_left = other.y > a.y;
  } else {
    double x_at = a.x + (double(other.y) - a.y) * e.dx / e.dy;
    e.top_left = x_at < other.x;
  }
  return e;
}

// Narrows [lo, hi) on row y to the pixels inside the edge.
void span_of(const Edge& e, double y, int& lo, int& hi) {
  if (e.dy == 0) {
    if (!e.inside(0, y)) hi = lo;
    return;
  }
  double x_cross = e.px + e.dx * (y - e.py) / e.dy;
  int guess = int(std::floor(x_cross));
  if (e.dy < 0) {  // inside lies to the right of the crossing
    int start = guess;
    for (int i = 0; i < 4 && !e.inside(start, y); ++i) ++start;
    for (int i = 0; i < 4 && e.inside(start - 1, y); ++i) --start;
    lo = std::max(lo, start);
  } else {
    int end = guess + 1;
    for (int i = 0; i < 4 && e.inside(end, y); ++i) ++end;
    for (int i = 0; i < 4 && !e.inside(end - 1, y); ++i) --end;
    hi = std::min(hi, end);
  }
}

// An attribute as a plane over the screen: value = base + ddx * (x - x0) + ddy * (y - y0).
struct Plane {
  double base, ddx, ddy;
};

Plane make_plane(const Vertex& a, const Vertex& b, const Vertex& c, double fa, double fb, double fc, double area2) {
  double ddx = ((fb - fa) * (double(c.y) - a.y) - (fc - fa) * (double(b.y) - a.y)) / area2;
  double ddy = ((fc - fa) * (double(b.x) - a.x) - (fb - fa) * (double(c.x) - a.x)) / area2;
  return {fa, ddx, ddy};
}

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

uint32_t factor(int blend, uint32_t src_alpha) {
  switch (blend) {
    case kBlendZero: return 0;
    case kBlendSrcAlpha: return src_alpha;
    case kBlendInvSrcAlpha: return 255 - src_alpha;
    default: return 255;
  }
}

uint32_t blend_pixel(uint32_t src, uint32_t dst, uint32_t fs, uint32_t fd) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t v = (((src >> shift) & 0xFF) * fs + ((dst >> shift) & 0xFF) * fd + 127) / 255;
    out |= std::min(v, 255u) << shift;
  }
  return out;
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

// The stage's result for one texel when every other argument is the same over the triangle.
struct FlatStage {
  int color_op, alpha_op;
  int color_arg1, color_arg2, alpha_arg1, alpha_arg2;
  uint32_t diffuse, tfactor;
  uint32_t arg(int which, uint32_t texel) const {
    return which == kArgTexture ? texel : which == kArgTFactor ? tfactor : diffuse;
  }
  uint32_t operator()(uint32_t texel) const {
    if (color_op == kOpDisable) return diffuse;
    uint32_t color = apply(color_op, arg(color_arg1, texel), arg(color_arg2, texel), diffuse);
    uint32_t alpha = apply(alpha_op, arg(alpha_arg1, texel), arg(alpha_arg2, texel), diffuse);
    return (color & 0xFFFFFFu) | (alpha & 0xFF000000u);
  }
};

int wrap(int t, int size, int mode) {
  if (unsigned(t) < unsigned(size)) return t;
  if (mode == kAddressClamp) return t < 0 ? 0 : size - 1;
  t %= size;
  return t < 0 ? t + size : t;
}

}  // namespace

void draw_triangle(Surface& target, const Vertex& a0, const Vertex& b0, const Vertex& c0, const DrawState& s) {
  const Vertex* a = &a0;
  const Vertex* b = &b0;
  const Vertex* c = &c0;
  double area2 = (double(b->x) - a->x) * (double(c->y) - a->y) - (double(c->x) - a->x) * (double(b->y) - a->y);
  if (area2 == 0 || !std::isfinite(area2)) return;
  if (area2 < 0) {
    std::swap(b, c);
    area2 = -area2;
  }
  const Edge edges[3] = {make_edge(*a, *b, *c), make_edge(*b, *c, *a), make_edge(*c, *a, *b)};

  Rect clip = intersect(s.clip, target.bounds());
  double ymin = std::min({a->y, b->y, c->y});
  double ymax = std::max({a->y, b->y, c->y});
  int y0 = std::max(clip.top, int(std::ceil(ymin)));
  int y1 = std::min(clip.bottom - 1, int(std::floor(ymax)));
  if (y0 > y1) return;

  const Surface* tex = s.texture;
  const int tw = tex ? tex->width() : 1;
  const int th = tex ? tex->height() : 1;
  const Plane pu = make_plane(*a, *b, *c, double(a->u) * tw, double(b->u) * tw, double(c->u) * tw, area2);
  const Plane pv = make_plane(*a, *b, *c, double(a->v) * th, double(b->v) * th, double(c->v) * th, area2);
  const bool flat = a->diffuse == b->diffuse && a->diffuse == c->diffuse;
  Plane pd[4];
  for (int k = 0; k < 4; ++k) {
    int shift = 8 * k;
    pd[k] = make_plane(*a, *b, *c, (a->diffuse >> shift) & 0xFF, (b->diffuse >> shift) & 0xFF,
                       (c->diffuse >> shift) & 0xFF, area2);
  }
  const bool tex32 = tex && (tex->format() == Format::A8R8G8B8 || tex->format() == Format::X8R8G8B8);
  const uint32_t tex_or = tex && tex->format() == Format::X8R8G8B8 ? 0xFF000000u : 0;
  const bool dst32 = target.bytes() == 4;
  const bool dst_alpha = has_alpha(target.format());
  const bool needs_texture = tex && (s.color_arg1 == kArgTexture || s.color_arg2 == kArgTexture ||
                                     s.alpha_arg1 == kArgTexture || s.alpha_arg2 == kArgTexture);
  constexpr double kFix = 4294967296.0;

  // The pixels of row y inside the triangle, [lo, hi), with the texel co-ordinates at lo in
  // 32.32 fixed point and their steps per pixel.
  struct Span {
    int lo, hi;
    double rx, ry;
    int64_t u, v, du, dv;
  };
  auto span_at = [&](int y, Span& sp) {
    sp.lo = clip.left;
    sp.hi = clip.right;
    for (const Edge& e : edges) span_of(e, y, sp.lo, sp.hi);
    if (sp.lo >= sp.hi) return false;
    sp.rx = sp.lo - a->x;
    sp.ry = y - a->y;
    sp.u = int64_t(std::llround((pu.base + pu.ddx * sp.rx + pu.ddy * sp.ry) * kFix));
    sp.v = int64_t(std::llround((pv.base + pv.ddx * sp.rx + pv.ddy * sp.ry) * kFix));
    sp.du = int64_t(std::llround(pu.ddx * kFix));
    sp.dv = int64_t(std::llround(pv.ddx * kFix));
    return true;
  };

  // The common case, drawn without per-pixel choices: one diffuse colour, 16- or 32-bit texture
  // and target, opaque or source-alpha blending, stage arguments that are texels or constants.
  // 16-bit pixels are read through a table of their 8-bit colours and written back by the same
  // conversion as everywhere else.
  const bool plain_blend = !s.blend || (s.src_blend == kBlendSrcAlpha && s.dst_blend == kBlendInvSrcAlpha);
  const bool dst16 = target.bytes() == 2;
  const bool tex16 = tex && tex->bytes() == 2;
  if (flat && (dst32 || dst16) && plain_blend && (!needs_texture || tex32 || tex16)) {
    const FlatStage stage{s.color_op,   s.alpha_op,   s.color_arg1, s.color_arg2,
                          s.alpha_arg1, s.alpha_arg2, a->diffuse,   s.tfactor};
    // A white diffuse modulated with the texture (or selected away) leaves the texel as it is.
    const bool texel_itself = needs_texture && s.color_op != kOpDisable &&
                              stage(0x12345678u) == 0x12345678u && stage(0xFEDCBA98u) == 0xFEDCBA98u;
    const uint32_t constant = stage(0xFFFFFFFFu);
    const uint32_t* tex_colors = tex16 ? decode_table(tex->format()) : nullptr;
    const uint32_t* dst_colors = dst16 ? decode_table(target.format()) : nullptr;
    const Channels dc = channels(target.format());
    const uint32_t sor = dst_alpha ? 0 : 0xFF000000u;
    Span sp;
    for (int y = y0; y <= y1; ++y) {
      if (!span_at(y, sp)) continue;
      uint8_t* row = target.row(y) + sp.lo * target.bytes();
      const int n = sp.hi - sp.lo;
      int64_t u = sp.u, v = sp.v;
      const int64_t du = sp.du, dv = sp.dv;
      // A span that stays on one texture row and inside its width needs no wrapping per pixel.
      const int tx_first = int(u >> 32), tx_last = int((u + du * (n - 1)) >> 32);
      const bool one_row = dv == 0 && tx_first >= 0 && tx_first < tw && tx_last >= 0 && tx_last < tw;
      auto run = [&](auto blend, auto itself, auto textured, auto wide_target, auto wide_texture) {
        const uint8_t* texrow = textured ? tex->row(wrap(int(v >> 32), th, s.address_v)) : nullptr;
        for (int i = 0; i < n; ++i, u += du) {
          uint32_t src = constant;
          if (textured) {
            const uint8_t* r = texrow;
            int tx;
            if (one_row) {
              tx = int(u >> 32);
            } else {
              r = tex->row(wrap(int(v >> 32), th, s.address_v));
              tx = wrap(int(u >> 32), tw, s.address_u);
              v += dv;
            }
            uint32_t texel = wide_texture ? reinterpret_cast<const uint32_t*>(r)[tx] | tex_or
                                          : tex_colors[reinterpret_cast<const uint16_t*>(r)[tx]];
            src = itself ? texel : stage(texel);
          }
          if (wide_target) {
            uint32_t* q = reinterpret_cast<uint32_t*>(row) + i;
            *q = blend ? blend_src_alpha(src, *q | sor) : src | sor;
          } else {
            uint16_t* q = reinterpret_cast<uint16_t*>(row) + i;
            uint32_t out = blend ? blend_src_alpha(src, dst_colors[*q]) : src;
            *q = uint16_t(to_channel((out >> 16) & 0xFF, dc.max_r) << dc.shift_r |
                          to_channel((out >> 8) & 0xFF, dc.max_g) << dc.shift_g |
                          to_channel(out & 0xFF, dc.max_b) << dc.shift_b |
                          (dc.max_a ? to_channel(out >> 24, dc.max_a) << dc.shift_a : 0));
          }
        }
      };
      // Each combination of the choices above gets a loop of its own.
      auto with_texture = [&](auto blend, auto itself, auto wide_target) {
        if (!needs_texture) run(blend, itself, std::false_type(), wide_target, std::true_type());
        else if (tex32) run(blend, itself, std::true_type(), wide_target, std::true_type());
        else run(blend, itself, std::true_type(), wide_target, std::false_type());
      };
      auto with_target = [&](auto blend, auto itself) {
        if (dst32) with_texture(blend, itself, std::true_type());
        else with_texture(blend, itself, std::false_type());
      };
      auto with_itself = [&](auto blend) {
        if (texel_itself) with_target(blend, std::true_type());
        else with_target(blend, std::false_type());
      };
      if (s.blend) with_itself(std::true_type());
      else with_itself(std::false_type());
    }
    return;
  }

  Span sp;
  for (int y = y0; y <= y1; ++y) {
    if (!span_at(y, sp)) continue;
    const int lo = sp.lo, hi = sp.hi;
    int64_t u = sp.u, v = sp.v;
    const int64_t du = sp.du, dv = sp.dv;
    double d[4];
    for (int k = 0; k < 4; ++k) d[k] = pd[k].base + pd[k].ddx * sp.rx + pd[k].ddy * sp.ry;
    uint8_t* row = target.row(y);
    for (int x = lo; x < hi; ++x, u += du, v += dv) {
      uint32_t diffuse = a->diffuse;
      if (!flat) {
        diffuse = 0;
        for (int k = 0; k < 4; ++k) {
          double value = d[k] + pd[k].ddx * (x - lo);
          diffuse |= uint32_t(std::clamp(int(value + 0.5), 0, 255)) << (8 * k);
        }
      }
      uint32_t texel = 0xFFFFFFFFu;
      if (needs_texture) {
        int tx = wrap(int(u >> 32), tw, s.address_u);
        int ty = wrap(int(v >> 32), th, s.address_v);
        texel = tex32 ? reinterpret_cast<const uint32_t*>(tex->row(ty))[tx] | tex_or : tex->argb(tx, ty);
      }
      auto arg = [&](int which) {
        switch (which) {
          case kArgTexture: return texel;
          case kArgTFactor: return s.tfactor;
          default: return diffuse;
        }
      };
      uint32_t src;
      if (s.color_op == kOpDisable) {
        src = diffuse;
      } else {
        uint32_t color = apply(s.color_op, arg(s.color_arg1), arg(s.color_arg2), diffuse);
        uint32_t alpha = apply(s.alpha_op, arg(s.alpha_arg1), arg(s.alpha_arg2), diffuse);
        src = (color & 0xFFFFFFu) | (alpha & 0xFF000000u);
      }
      uint8_t* p = row + x * target.bytes();
      if (!s.blend) {
        if (dst32)
          *reinterpret_cast<uint32_t*>(p) = dst_alpha ? src : (src | 0xFF000000u);
        else
          store(p, target.bytes(), encode(target.format(), src));
        continue;
      }
      uint32_t sa = src >> 24;
      uint32_t fs = factor(s.src_blend, sa);
      uint32_t fd = factor(s.dst_blend, sa);
      if (dst32) {
        uint32_t dst = *reinterpret_cast<uint32_t*>(p);
        if (!dst_alpha) dst |= 0xFF000000u;
        *reinterpret_cast<uint32_t*>(p) = blend_pixel(src, dst, fs, fd);
      } else {
        uint32_t dst = decode(target.format(), load(p, target.bytes()));
        store(p, target.bytes(), encode(target.format(), blend_pixel(src, dst, fs, fd)));
      }
    }
  }
}

}  // namespace winpixel
