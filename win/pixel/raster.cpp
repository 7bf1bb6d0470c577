#include "pixel/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include "pixel/span.h"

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

constexpr double kFix = 4294967296.0;

// llround without the library call: the part after the point of a value is exact, so halves
// round away from zero as llround rounds them. Values outside 64 bits (and NaN) give the
// smallest value, as llround gives on this machine.
inline int64_t round_half_away(double value) {
  if (!(std::fabs(value) < 9.2e18)) return INT64_MIN;
  const int64_t whole = int64_t(value);
  const double rest = value - double(whole);
  return whole + (rest >= 0.5) - (rest <= -0.5);
}

// True for a whole number; the value lies well inside 64 bits.
inline bool is_whole(double value) { return value == double(int64_t(value)); }

// One axis of a texture mapping: the texel co-ordinate at screen position p is
// base + slope x (p - origin). A stretched mapping is lifted by 2^-20 texel, above the error that
// stepping across a row adds and below the distance of any other sample from a texel edge, so
// that a sample exactly on an edge reads the texel that starts there, wherever the row began.
struct Axis {
  double base, slope, origin;
  int64_t lift;
  int64_t at(int p) const { return int64_t(round_half_away((base + slope * (p - origin)) * kFix)) + lift; }
  int64_t step() const { return int64_t(round_half_away(slope * kFix)); }
};

// The one affine mapping of a whole rectangle that both of its triangles sample from.
struct QuadMap {
  Axis u, v;
};

// What a triangle's rows are computed from: its vertices turned clockwise, its edges, the texel
// co-ordinate planes and the rows it may cover.
struct Setup {
  const Vertex *a, *b, *c;
  Edge edges[3];
  double area2;  // twice the area, positive
  Plane pu, pv;
  const QuadMap* map = nullptr;  // set: texel co-ordinates come from the rectangle's mapping
  Rect clip;
  int y0, y1;

  int64_t du() const { return map ? map->u.step() : int64_t(round_half_away(pu.ddx * kFix)); }
  int64_t dv() const { return map ? 0 : int64_t(round_half_away(pv.ddx * kFix)); }

  bool make(const Surface& target, const Vertex& a0, const Vertex& b0, const Vertex& c0, const DrawState& s) {
    a = &a0, b = &b0, c = &c0;
    area2 = (double(b->x) - a->x) * (double(c->y) - a->y) - (double(c->x) - a->x) * (double(b->y) - a->y);
    if (area2 == 0 || !std::isfinite(area2)) return false;
    if (area2 < 0) {
      std::swap(b, c);
      area2 = -area2;
    }
    edges[0] = make_edge(*a, *b, *c);
    edges[1] = make_edge(*b, *c, *a);
    edges[2] = make_edge(*c, *a, *b);
    clip = intersect(s.clip, target.bounds());
    y0 = std::max(clip.top, int(std::ceil(std::min({a->y, b->y, c->y}))));
    y1 = std::min(clip.bottom - 1, int(std::floor(std::max({a->y, b->y, c->y}))));
    const int tw = s.texture ? s.texture->width() : 1;
    const int th = s.texture ? s.texture->height() : 1;
    pu = make_plane(*a, *b, *c, double(a->u) * tw, double(b->u) * tw, double(c->u) * tw, area2);
    pv = make_plane(*a, *b, *c, double(a->v) * th, double(b->v) * th, double(c->v) * th, area2);
    return y0 <= y1;
  }
};

// The pixels of row y inside the triangle, [lo, hi), with the texel co-ordinates at lo in 32.32
// fixed point.
struct Span {
  int lo, hi;
  double rx, ry;
  int64_t u, v;

  bool make(const Setup& t, int y) {
    lo = t.clip.left;
    hi = t.clip.right;
    for (const Edge& e : t.edges) span_of(e, y, lo, hi);
    if (lo >= hi) return false;
    rx = lo - t.a->x;
    ry = y - t.a->y;
    if (t.map) {
      u = t.map->u.at(lo);
      v = t.map->v.at(y);
      return true;
    }
    u = int64_t(round_half_away((t.pu.base + t.pu.ddx * rx + t.pu.ddy * ry) * kFix));
    v = int64_t(round_half_away((t.pv.base + t.pv.ddx * rx + t.pv.ddy * ry) * kFix));
    return true;
  }
};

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

// Every pixel decided on its own: shaded diffuse colours, 24-bit and palettised formats, and
// blend factors other than source alpha.
void draw_general(Surface& target, const Setup& t, const DrawState& s) {
  const Vertex* a = t.a;
  const Vertex* b = t.b;
  const Vertex* c = t.c;
  const bool flat = a->diffuse == b->diffuse && a->diffuse == c->diffuse;
  Plane pd[4];
  for (int k = 0; k < 4; ++k) {
    int shift = 8 * k;
    pd[k] = make_plane(*a, *b, *c, (a->diffuse >> shift) & 0xFF, (b->diffuse >> shift) & 0xFF,
                       (c->diffuse >> shift) & 0xFF, t.area2);
  }
  const Surface* tex = s.texture;
  const int tw = tex ? tex->width() : 1;
  const int th = tex ? tex->height() : 1;
  const bool tex32 = tex && (tex->format() == Format::A8R8G8B8 || tex->format() == Format::X8R8G8B8);
  const uint32_t tex_or = tex && tex->format() == Format::X8R8G8B8 ? 0xFF000000u : 0;
  const bool dst32 = target.bytes() == 4;
  const bool dst_alpha = has_alpha(target.format());
  const bool needs_texture = tex && (s.color_arg1 == kArgTexture || s.color_arg2 == kArgTexture ||
                                     s.alpha_arg1 == kArgTexture || s.alpha_arg2 == kArgTexture);
  const int64_t du = t.du(), dv = t.dv();
  Stage stage(s, a->diffuse);
  Span sp;
  for (int y = t.y0; y <= t.y1; ++y) {
    if (!sp.make(t, y)) continue;
    const int lo = sp.lo, hi = sp.hi;
    int64_t u = sp.u, v = sp.v;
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
      stage.diffuse = diffuse;
      const uint32_t src = stage(texel);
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

void draw_spans(Surface& target, const Setup& t, const SpanFill& fill) {
  const int64_t du = t.du(), dv = t.dv();
  Span sp;
  for (int y = t.y0; y <= t.y1; ++y)
    if (sp.make(t, y)) fill.draw(target.row(y) + sp.lo * target.bytes(), sp.hi - sp.lo, sp.u, du, sp.v, dv);
}

// Positions on a grid of 1/16 pixel, not far off the screen: the edge and plane arithmetic over
// them is exact in doubles.
bool on_grid(float p) {
  // The bits of p below 1/16 are those of its mantissa below the point of 16 p, all zero.
  uint32_t bits;
  std::memcpy(&bits, &p, sizeof bits);
  const int exponent = int((bits >> 23) & 0xFF) - 127 + 4;  // of 16 p
  if ((bits & 0x7FFFFFFFu) == 0) return true;
  if (exponent < 0 || exponent >= 19) return false;  // below 1/16, or 32768 and beyond (or not finite)
  return (bits & ((1u << (23 - exponent)) - 1)) == 0;
}

// The smallest whole number not below a position on the grid.
int ceil_on_grid(float p) {
  const int whole = int(p);
  return whole + (float(whole) < p);
}

// An axis whose values need no lift: base and slope on grids fine enough for every product and
// sum in Axis::at to be exact and land on 2^-32.
bool exact_axis(double base, double slope) {
  auto on = [](double value, double scale) { return is_whole(value * scale); };
  return std::fabs(slope) <= 256 && on(slope, 65536) && std::fabs(base) < 16777216 && on(base, 16777216);
}

Axis make_axis(double at_low, double at_high, double low, double high) {
  Axis axis{at_low, (at_high - at_low) / (high - low), low, 0};
  if (!exact_axis(axis.base, axis.slope)) axis.lift = int64_t(kFix / 1048576);
  return axis;
}

void draw_triangle_on(Surface& target, const Vertex& a, const Vertex& b, const Vertex& c, const DrawState& s,
                      const QuadMap* map, Pixels pixels) {
  Setup t;
  if (!t.make(target, a, b, c, s)) return;
  t.map = map;
  SpanFill fill;
  if (pixels == Pixels::kRows && a.diffuse == b.diffuse && a.diffuse == c.diffuse && fill.prepare(target, s, a.diffuse))
    draw_spans(target, t, fill);
  else
    draw_general(target, t, s);
}

// An axis-aligned rectangle on the 1/16 grid with an axis-aligned texture mapping: its edges and
// the texture co-ordinates along them (index 0 left or top, 1 right or bottom).
struct RectangleCorners {
  float left, right, top, bottom;
  float edge_u[2], edge_v[2];
};

// Two triangles of a strip (the second takes the first's last two vertices and one more), the
// way the device and the sprites draw a quad: its four corners are A, B, C and D.
bool strip_rectangle(const Triangle& t1, const Triangle& t2, RectangleCorners& r) {
  const Vertex &a = *t1.a, &b = *t1.b, &c = *t1.c, &d = *t2.c;
  if (!((t2.a == t1.b && t2.b == t1.c) || (t2.a == t1.c && t2.b == t1.b)) || t2.c == t1.a) return false;
  // B shares A's column and C its row, or the other way round.
  const bool column = a.x == b.x;
  const Vertex& across = column ? c : b;  // A's row
  const Vertex& down = column ? b : c;    // A's column
  if (across.y != a.y || down.x != a.x || d.x != across.x || d.y != down.y || a.x == d.x || a.y == d.y) return false;
  if (down.u != a.u || d.u != across.u || across.v != a.v || d.v != down.v) return false;
  if (!on_grid(a.x) || !on_grid(a.y) || !on_grid(d.x) || !on_grid(d.y)) return false;
  const bool a_left = a.x < d.x, a_top = a.y < d.y;
  r.left = a_left ? a.x : d.x, r.right = a_left ? d.x : a.x;
  r.top = a_top ? a.y : d.y, r.bottom = a_top ? d.y : a.y;
  r.edge_u[0] = a_left ? a.u : d.u, r.edge_u[1] = a_left ? d.u : a.u;
  r.edge_v[0] = a_top ? a.v : d.v, r.edge_v[1] = a_top ? d.v : a.v;
  return true;
}

// Any two triangles: each takes three corners of the rectangle and the corners they leave out
// are opposite.
bool any_rectangle(const Vertex* const v[6], RectangleCorners& r) {
  for (int i = 0; i < 6; ++i)
    if (!on_grid(v[i]->x) || !on_grid(v[i]->y)) return false;
  std::tie(r.left, r.right) = std::minmax({v[0]->x, v[1]->x, v[2]->x, v[3]->x, v[4]->x, v[5]->x});
  std::tie(r.top, r.bottom) = std::minmax({v[0]->y, v[1]->y, v[2]->y, v[3]->y, v[4]->y, v[5]->y});
  if (r.left == r.right || r.top == r.bottom) return false;
  int corners[2] = {0, 0};
  bool seen_u[2] = {false, false}, seen_v[2] = {false, false};
  for (int i = 0; i < 6; ++i) {
    if ((v[i]->x != r.left && v[i]->x != r.right) || (v[i]->y != r.top && v[i]->y != r.bottom)) return false;
    const int side = v[i]->x == r.right, end = v[i]->y == r.bottom;
    corners[i / 3] |= 1 << (side | end << 1);
    if (seen_u[side] && r.edge_u[side] != v[i]->u) return false;
    if (seen_v[end] && r.edge_v[end] != v[i]->v) return false;
    r.edge_u[side] = v[i]->u, r.edge_v[end] = v[i]->v;
    seen_u[side] = seen_v[end] = true;
  }
  int missing[2];
  for (int k = 0; k < 2; ++k) {
    if (__builtin_popcount(corners[k]) != 3) return false;
    missing[k] = __builtin_ctz(~corners[k] & 15);
  }
  return (missing[0] ^ missing[1]) == 3;
}

// Draws the triangles as one rectangle when together they are exactly an axis-aligned rectangle
// with an axis-aligned texture mapping (u follows x and v follows y alone): every pixel samples
// the rectangle's one mapping, so no seam shows along the diagonal. Vertices lie on the 1/16
// grid, so the edge tests are exact and the diagonal gives each of its pixels to one triangle.
bool draw_rectangle(Surface& target, const Triangle& t1, const Triangle& t2, const DrawState& s, SpanFill& fill,
                    Pixels pixels) {
  const Vertex* v[6] = {t1.a, t1.b, t1.c, t2.a, t2.b, t2.c};
  RectangleCorners r;
  if (!strip_rectangle(t1, t2, r) && !any_rectangle(v, r)) return false;
  const float left = r.left, right = r.right, top = r.top, bottom = r.bottom;
  const float* edge_u = r.edge_u;
  const float* edge_v = r.edge_v;
  const int tw = s.texture ? s.texture->width() : 1;
  const int th = s.texture ? s.texture->height() : 1;
  const QuadMap map{make_axis(double(edge_u[0]) * tw, double(edge_u[1]) * tw, left, right),
                    make_axis(double(edge_v[0]) * th, double(edge_v[1]) * th, top, bottom)};
  const bool flat = std::all_of(v, v + 6, [&](const Vertex* p) { return p->diffuse == v[0]->diffuse; });
  if (pixels == Pixels::kOneByOne || !flat || !fill.prepare(target, s, v[0]->diffuse)) {
    draw_triangle_on(target, *t1.a, *t1.b, *t1.c, s, &map, pixels);
    draw_triangle_on(target, *t2.a, *t2.b, *t2.c, s, &map, pixels);
    return true;
  }
  // Top-left fill: a pixel centre on the left or top edge is inside, on the right or bottom not.
  const Rect clip = intersect(s.clip, target.bounds());
  const int x0 = std::max(clip.left, ceil_on_grid(left)), x1 = std::min(clip.right, ceil_on_grid(right));
  const int y0 = std::max(clip.top, ceil_on_grid(top)), y1 = std::min(clip.bottom, ceil_on_grid(bottom));
  if (x0 >= x1) return true;
  const int64_t u = map.u.at(x0), du = map.u.step(), v_step = map.v.step();
  constexpr int kBlock = 64;
  int64_t row_v[kBlock];
  for (int y = y0; y < y1; y += kBlock) {
    const int rows = std::min(kBlock, y1 - y);
    // An exact axis steps exactly; a lifted one is computed row by row, as a triangle's rows are.
    if (map.v.lift == 0) {
      row_v[0] = map.v.at(y);
      for (int k = 1; k < rows; ++k) row_v[k] = row_v[k - 1] + v_step;
    } else {
      for (int k = 0; k < rows; ++k) row_v[k] = map.v.at(y + k);
    }
    fill.draw(SpanRows{target.row(y) + x0 * target.bytes(), target.pitch(), x1 - x0, rows, u, du, row_v, 0});
  }
  return true;
}

}  // namespace

void draw_triangle(Surface& target, const Vertex& a, const Vertex& b, const Vertex& c, const DrawState& s) {
  draw_triangle_on(target, a, b, c, s, nullptr, Pixels::kRows);
}

void draw_triangles(Surface& target, const Triangle* triangles, size_t count, const DrawState& s, Pixels pixels) {
  SpanFill fill;
  for (size_t i = 0; i < count; ++i) {
    if (i + 1 < count && draw_rectangle(target, triangles[i], triangles[i + 1], s, fill, pixels)) {
      ++i;
      continue;
    }
    const Triangle& t = triangles[i];
    draw_triangle_on(target, *t.a, *t.b, *t.c, s, nullptr, pixels);
  }
}

}  // namespace winpixel
