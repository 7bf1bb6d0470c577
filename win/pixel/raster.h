// Direct3D 9's fixed-function drawing of pre-transformed (screen-space) triangles, in software.
//
// Rules, as the platform applies them:
// - Pixel (x, y) is covered when its centre, the integer point (x, y), lies inside the
//   triangle. A centre exactly on an edge belongs to the triangle only when that edge is a top
//   edge (horizontal, the triangle below it) or a left edge, so two triangles sharing an edge
//   (a quad's diagonal) never both draw a pixel.
// - Texture co-ordinates, diffuse colour and the rest are interpolated linearly in screen space.
// - Point sampling: texel floor(u x width), floor(v x height), wrapped (or clamped) per axis.
//   A quad drawn as two triangles (an axis-aligned rectangle with u following x and v following
//   y) samples one affine mapping of the whole quad, so both triangles agree along the diagonal:
//   stretched from N texels over a length of L pixels, pixel i reads floor((i + 0.5) x N / L).
// - Stage 0 combines texture, diffuse and texture factor with SELECTARG1, SELECTARG2 or
//   MODULATE; MODULATE of two 8-bit values is (a x b + 127) / 255.
// - Blending: out = (src x srcfactor + dst x dstfactor + 127) / 255 per channel, alpha included,
//   so source-alpha blending also blends the destination's alpha.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pixel/surface.h"

namespace winpixel {

struct Vertex {
  float x, y, z, rhw;
  uint32_t diffuse;  // ARGB
  float u, v;
};

// The platform's D3DTEXTUREOP, D3DTA_* and D3DBLEND numbers.
enum Op { kOpDisable = 1, kOpSelectArg1 = 2, kOpSelectArg2 = 3, kOpModulate = 4 };
enum Arg { kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2, kArgTFactor = 3 };
enum BlendFactor { kBlendZero = 1, kBlendOne = 2, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6 };
enum Address { kAddressWrap = 1, kAddressClamp = 3 };

struct DrawState {
  int color_op = kOpModulate, color_arg1 = kArgTexture, color_arg2 = kArgCurrent;
  int alpha_op = kOpSelectArg1, alpha_arg1 = kArgTexture, alpha_arg2 = kArgCurrent;
  const Surface* texture = nullptr;  // none: texture arguments read opaque white
  int address_u = kAddressWrap, address_v = kAddressWrap;
  uint32_t tfactor = 0xFFFFFFFFu;
  bool blend = false;
  int src_blend = kBlendOne, dst_blend = kBlendZero;
  Rect clip{0, 0, 1 << 30, 1 << 30};  // the viewport, further cut to the target
};

void draw_triangle(Surface& target, const Vertex& a, const Vertex& b, const Vertex& c, const DrawState& state);

struct Triangle {
  const Vertex *a, *b, *c;
};

// How pixels are computed: by the row loops wherever they apply, or each pixel on its own by the
// general rules (slow; the row loops must give exactly its pixels, which the tests compare).
enum class Pixels { kRows, kOneByOne };

// Draws the triangles in order, as draw_triangle would one by one; two in a row that make up an
// axis-aligned rectangle (a quad as sprites and fills draw it) are drawn together in one pass.
void draw_triangles(Surface& target, const Triangle* triangles, size_t count, const DrawState& state,
                    Pixels pixels = Pixels::kRows);

inline uint32_t modulate8(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

}  // namespace winpixel
