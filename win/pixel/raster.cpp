#include "pixel/raster.h"

#include <algorithm>
#include <cmath>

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

  for (int y = y0; y <= y1; ++y) {
    int lo = clip.left;
    int hi = clip.right;
    for (const Edge& e : edges) span_of(e, y, lo, hi);
    if (lo >= hi) continue;
    const double rx = lo - a->x;
    const double ry = y - a->y;
    int64_t u = int64_t(std::llround((pu.base + pu.ddx * rx + pu.ddy * ry) * kFix));
    int64_t v = int64_t(std::llround((pv.base + pv.ddx * rx + pv.ddy * ry) * kFix));
    const int64_t du = int64_t(std::llround(pu.ddx * kFix));
    const int64_t dv = int64_t(std::llround(pv.ddx * kFix));
    double d[4];
    for (int k = 0; k < 4; ++k) d[k] = pd[k].base + pd[k].ddx * rx + pd[k].ddy * ry;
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
