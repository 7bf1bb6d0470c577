// The pixel rules shared by Direct3D, DirectDraw and GDI: conversions, fills, copies with keys,
// stretching and mirroring, and the rasterising of screen-space quads.
#include <gtest/gtest.h>

#include <cmath>

#include "pixel/format.h"
#include "pixel/raster.h"
#include "pixel/surface.h"

using namespace winpixel;

namespace {

template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

// The draws' random numbers: a linear congruential sequence, the same every run.
struct Sequence {
  uint32_t seed;
  uint32_t next(uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  }
};

struct ConversionCase {
  Format format;
  uint32_t argb;
  uint32_t raw;       // encode(argb)
  uint32_t decoded;   // decode(raw)
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, EncodesAndDecodesExactly) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(encode(c.format, c.argb), c.raw);
  EXPECT_EQ(decode(c.format, c.raw), c.decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Conversion,
    ::testing::Values(
        // 8 -> 5 bits rounds to nearest: 254 -> 31, 9 -> 1, 8 -> 1 (6 bits: 8 -> 2); 5 -> 8 bits
        // replicates the bits: 1 -> 0x08, 6 bits: 2 -> 0x08.
        ConversionCase{Format::R5G6B5, 0xFFFFFFFF, 0xFFFF, 0xFFFFFFFF},
        ConversionCase{Format::R5G6B5, 0xFFFE0809, 0xF841, 0xFFFF0808},
        ConversionCase{Format::R5G6B5, 0x00FF0000, 0xF800, 0xFFFF0000},
        // A 1-bit alpha is set from 128 up; 0x10 -> 2 -> 0x10, 0x20 -> 4 -> 0x21, 0x30 -> 6 -> 0x31.
        ConversionCase{Format::A1R5G5B5, 0xFF00FF00, 0x83E0, 0xFF00FF00},
        ConversionCase{Format::A1R5G5B5, 0x7F00FF00, 0x03E0, 0x0000FF00},
        ConversionCase{Format::A1R5G5B5, 0x80102030, 0x8886, 0xFF102131},
        ConversionCase{Format::X1R5G5B5, 0x00102030, 0x0886, 0xFF102131},
        ConversionCase{Format::X8R8G8B8, 0x80123456, 0x00123456, 0xFF123456},
        ConversionCase{Format::A8R8G8B8, 0x80123456, 0x80123456, 0x80123456},
        ConversionCase{Format::R8G8B8, 0xFF123456, 0x123456, 0xFF123456}));

// Every 5- and 6-bit value: widened by bit replication, and narrowed back to itself by both
// rules (nearest for Direct3D, top bits for GDI).
TEST(Conversion, SixteenBitChannelsWidenByBitReplicationAndComeBackUnchanged) {
  const std::pair<uint32_t, uint32_t> spot[] = {{1, 0x08}, {16, 0x84}, {30, 0xF7}, {31, 0xFF}, {0, 0}};
  for (auto [v, wide] : spot) EXPECT_EQ(decode(Format::R5G6B5, v << 11) >> 16 & 0xFF, wide) << v;
  for (uint32_t v = 0; v < 32; ++v) {
    const uint32_t wide = v << 3 | v >> 2;
    EXPECT_EQ(decode(Format::X1R5G5B5, v << 10), 0xFF000000u | wide << 16) << v;
    EXPECT_EQ(to_channel(wide, 31), v) << v;
    EXPECT_EQ(to_channel(wide, 31, Narrowing::kTopBits), v) << v;
    EXPECT_EQ(to_channel(wide, 31), (wide * 31 * 2 + 255) / 510) << "round(v x 31 / 255) of " << wide;
  }
  for (uint32_t v = 0; v < 64; ++v) {
    const uint32_t wide = v << 2 | v >> 4;
    EXPECT_EQ(decode(Format::R5G6B5, v << 5), 0xFF000000u | wide << 8) << v;
    EXPECT_EQ(to_channel(wide, 63), v) << v;
    EXPECT_EQ(to_channel(wide, 63, Narrowing::kTopBits), v) << v;
  }
  // GDI keeps the top bits where rounding goes up: 8 -> 1 (not 0), 0x84 -> 16.
  EXPECT_EQ(encode(Format::R5G6B5, 0xFF070884, nullptr, Narrowing::kTopBits), uint32_t(0 << 11 | 2 << 5 | 16));
  EXPECT_EQ(encode(Format::R5G6B5, 0xFF070884), uint32_t(1 << 11 | 2 << 5 | 16));
  // Loaded file colours scale down truncated, as the system's own matching expects.
  EXPECT_EQ(encode(Format::R5G6B5, 0xFF080884, nullptr, Narrowing::kScaled), uint32_t(0 << 11 | 1 << 5 | 16));
}

TEST(Conversion, P8ReadsAndPicksTheNearestPaletteEntry) {
  uint32_t palette[256] = {};
  palette[3] = 0x00FF0000;
  palette[7] = 0x0000FF00;
  EXPECT_EQ(decode(Format::P8, 7, palette), 0xFF00FF00u);
  EXPECT_EQ(encode(Format::P8, 0xFF00F000, palette), 7u);
  EXPECT_EQ(encode(Format::P8, 0xFFF01010, palette), 3u);
}

std::vector<uint32_t> row_values(const Surface& s, int y) {
  std::vector<uint32_t> v;
  for (int x = 0; x < s.width(); ++x) v.push_back(s.raw(x, y));
  return v;
}

TEST(Fill, IsCutToTheSurface) {
  Surface s(4, 3, Format::R5G6B5);
  fill(s, {-2, 1, 2, 9}, 0x1234);
  EXPECT_EQ(row_values(s, 0), (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(row_values(s, 1), (std::vector<uint32_t>{0x1234, 0x1234, 0, 0}));
  EXPECT_EQ(row_values(s, 2), (std::vector<uint32_t>{0x1234, 0x1234, 0, 0}));
}

// A source row 1 2 3 4 5 6 (raw values) copied into an 8-wide row of zeros.
struct BlitCase {
  const char* name;
  Rect dst, src;
  bool keyed;  // key: raw value 3
  std::vector<uint32_t> expected;
};

class Blit : public ::testing::TestWithParam<BlitCase> {};

TEST_P(Blit, CopiesTheRow) {
  const BlitCase& c = GetParam();
  Surface src(6, 1, Format::X8R8G8B8);
  for (int x = 0; x < 6; ++x) src.set_raw(x, 0, uint32_t(x + 1));
  Surface dst(8, 1, Format::X8R8G8B8);
  ColorKey key{3, 3};
  blit(dst, c.dst, src, c.src, c.keyed ? &key : nullptr);
  EXPECT_EQ(row_values(dst, 0), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Blit,
    ::testing::Values(
        BlitCase{"straight", {1, 0, 4, 1}, {0, 0, 3, 1}, false, {0, 1, 2, 3, 0, 0, 0, 0}},
        BlitCase{"keyed", {1, 0, 4, 1}, {0, 0, 3, 1}, true, {0, 1, 2, 0, 0, 0, 0, 0}},
        BlitCase{"left of the target", {-2, 0, 3, 1}, {0, 0, 5, 1}, false, {3, 4, 5, 0, 0, 0, 0, 0}},
        BlitCase{"past the source", {0, 0, 4, 1}, {4, 0, 8, 1}, false, {5, 6, 0, 0, 0, 0, 0, 0}},
        BlitCase{"stretched twice", {0, 0, 6, 1}, {0, 0, 3, 1}, false, {1, 1, 2, 2, 3, 3, 0, 0}},
        BlitCase{"shrunk by half", {0, 0, 3, 1}, {0, 0, 6, 1}, false, {1, 3, 5, 0, 0, 0, 0, 0}},
        BlitCase{"mirrored source", {0, 0, 4, 1}, {4, 0, 0, 1}, false, {4, 3, 2, 1, 0, 0, 0, 0}},
        BlitCase{"mirrored target", {4, 0, 0, 1}, {0, 0, 4, 1}, false, {4, 3, 2, 1, 0, 0, 0, 0}},
        BlitCase{"both mirrored", {4, 0, 0, 1}, {4, 0, 0, 1}, false, {1, 2, 3, 4, 0, 0, 0, 0}},
        BlitCase{"mirrored twice and keyed", {6, 0, 2, 1}, {4, 0, 0, 1}, true, {0, 0, 1, 2, 0, 4, 0, 0}}),
    case_name<BlitCase>);

// DirectDraw's stretch in 16.16 fixed point from the first edge: the source columns read by
// each destination column.
TEST(Blit, StretchStepsThroughTheSourceInFixedPoint) {
  struct Case {
    int from, to;
    std::vector<uint32_t> columns;
  } cases[] = {{16, 24, {0, 0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9, 9, 10, 11, 11, 12, 13, 13, 14, 15}},
               {16, 5, {0, 3, 6, 9, 12}},
               {8, 7, {0, 1, 2, 3, 4, 5, 6}},
               {3, 7, {0, 0, 0, 1, 1, 2, 2}}};
  for (const Case& c : cases) {
    Surface src(c.from, c.from, Format::R5G6B5), dst(c.to, c.to, Format::R5G6B5);
    for (int y = 0; y < c.from; ++y)
      for (int x = 0; x < c.from; ++x) src.set_raw(x, y, uint32_t(y << 8 | x));
    blit(dst, dst.bounds(), src, src.bounds());
    for (int i = 0; i < c.to; ++i) {
      EXPECT_EQ(dst.raw(i, 0), c.columns[i]) << c.from << " to " << c.to << ": column " << i;
      EXPECT_EQ(dst.raw(0, i), c.columns[i] << 8) << c.from << " to " << c.to << ": row " << i;
    }
  }
}

TEST(Blit, ConvertsBetweenFormatsAndReadsPalettes) {
  auto palette = std::make_shared<Palette>();
  (*palette)[1] = 0x00FF0000;
  Surface src(1, 1, Format::P8);
  src.set_palette(palette);
  src.set_raw(0, 0, 1);
  Surface dst(1, 1, Format::R5G6B5);
  blit(dst, {0, 0, 1, 1}, src, {0, 0, 1, 1});
  EXPECT_EQ(dst.raw(0, 0), 0xF800u);
  (*palette)[1] = 0x000000FF;  // the same index now shows another colour
  EXPECT_EQ(src.argb(0, 0), 0xFF0000FFu);
}

// A quad of two triangles, ordered as a triangle strip: top-left, bottom-left, top-right,
// bottom-right, with the -0.5 offset of pixel positions.
void draw_quad(Surface& target, float x, float y, float w, float h, uint32_t diffuse, float u0, float v0, float u1,
               float v1, const DrawState& state) {
  Vertex q[4] = {{x - 0.5f, y - 0.5f, 0, 1, diffuse, u0, v0},
                 {x - 0.5f, y + h - 0.5f, 0, 1, diffuse, u0, v1},
                 {x + w - 0.5f, y - 0.5f, 0, 1, diffuse, u1, v0},
                 {x + w - 0.5f, y + h - 0.5f, 0, 1, diffuse, u1, v1}};
  draw_triangle(target, q[0], q[1], q[2], state);
  draw_triangle(target, q[1], q[2], q[3], state);
}

TEST(Quad, MapsTexelsOneToOneAndCoversExactlyItsRectangle) {
  Surface tex(4, 4, Format::A8R8G8B8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex.set_raw(x, y, 0xFF000000u | uint32_t(y * 16 + x));
  Surface target(8, 8, Format::X8R8G8B8);
  DrawState s;
  s.texture = &tex;
  draw_quad(target, 2, 3, 4, 4, 0xFFFFFFFF, 0, 0, 1, 1, s);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
      uint32_t want = inside ? uint32_t((y - 3) * 16 + (x - 2)) : 0;
      ASSERT_EQ(target.raw(x, y) & 0xFFFFFF, want) << x << "," << y;
    }
}

TEST(Quad, MirroredTextureCoordinatesReadBackwardsAndWrap) {
  Surface tex(4, 1, Format::A8R8G8B8);
  for (int x = 0; x < 4; ++x) tex.set_raw(x, 0, 0xFF000000u | uint32_t(x + 1));
  Surface target(8, 1, Format::X8R8G8B8);
  DrawState s;
  s.texture = &tex;
  draw_quad(target, 0, 0, 4, 1, 0xFFFFFFFF, 1, 0, 0, 1, s);   // mirrored
  draw_quad(target, 4, 0, 4, 1, 0xFFFFFFFF, 0.5f, 0, 1.5f, 1, s);  // wraps past the right edge
  std::vector<uint32_t> colours;
  for (uint32_t v : row_values(target, 0)) colours.push_back(v & 0xFFFFFF);
  EXPECT_EQ(colours, (std::vector<uint32_t>{4, 3, 2, 1, 3, 4, 1, 2}));
}

TEST(Quad, EveryPixelOfAQuadDiagonalIsBlendedOnce) {
  // Half-transparent red over black: a pixel blended twice would be darker than one blended once.
  for (int size : {3, 8, 17, 64}) {
    Surface target(64, 64, Format::X8R8G8B8);
    target.clear(0xFF000000);
    DrawState s;
    s.color_op = kOpSelectArg2;
    s.color_arg2 = kArgDiffuse;
    s.alpha_op = kOpSelectArg2;
    s.alpha_arg2 = kArgDiffuse;
    s.blend = true;
    s.src_blend = kBlendSrcAlpha;
    s.dst_blend = kBlendInvSrcAlpha;
    draw_quad(target, 0, 0, float(size), float(size), 0x80FF0000, 0, 0, 1, 1, s);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        uint32_t want = x < size && y < size ? 0x800000 : 0;
        ASSERT_EQ(target.raw(x, y) & 0xFFFFFF, want) << size << ": " << x << "," << y;
      }
  }
}

struct StageCase {
  const char* name;
  int color_op, color_arg1, color_arg2, alpha_op, alpha_arg1, alpha_arg2;
  uint32_t texel, diffuse, tfactor;
  bool blend;
  uint32_t dst;  // A8R8G8B8 destination before
  uint32_t expected;
};

class Stage : public ::testing::TestWithParam<StageCase> {};

TEST_P(Stage, CombinesAndBlends) {
  const StageCase& c = GetParam();
  Surface tex(1, 1, Format::A8R8G8B8);
  tex.set_raw(0, 0, c.texel);
  Surface target(1, 1, Format::A8R8G8B8);
  target.set_raw(0, 0, c.dst);
  DrawState s;
  s.texture = &tex;
  s.color_op = c.color_op;
  s.color_arg1 = c.color_arg1;
  s.color_arg2 = c.color_arg2;
  s.alpha_op = c.alpha_op;
  s.alpha_arg1 = c.alpha_arg1;
  s.alpha_arg2 = c.alpha_arg2;
  s.tfactor = c.tfactor;
  s.blend = c.blend;
  s.src_blend = kBlendSrcAlpha;
  s.dst_blend = kBlendInvSrcAlpha;
  draw_quad(target, 0, 0, 1, 1, c.diffuse, 0, 0, 1, 1, s);
  EXPECT_EQ(target.raw(0, 0), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Stage,
    ::testing::Values(
        // Texture x white diffuse is the texture; blending opaque texels replaces the destination.
        StageCase{"modulate white", kOpModulate, kArgTexture, kArgDiffuse, kOpSelectArg1, kArgTexture, kArgDiffuse,
                  0xFF804020, 0xFFFFFFFF, 0, true, 0x00000000, 0xFF804020},
        // (0x80 x 0x80 + 127) / 255 = 64; (0xFF x 0x80 + 127) / 255 = 128.
        StageCase{"modulate grey", kOpModulate, kArgTexture, kArgDiffuse, kOpModulate, kArgTexture, kArgDiffuse,
                  0xFF80FF00, 0xFF808080, 0, false, 0, 0xFF408000},
        // Transparent texels leave the destination, alpha included.
        StageCase{"transparent texel", kOpModulate, kArgTexture, kArgDiffuse, kOpSelectArg1, kArgTexture,
                  kArgDiffuse, 0x00FFFFFF, 0xFFFFFFFF, 0, true, 0x11223344, 0x11223344},
        // Half alpha over a transparent destination: colour and alpha both blend:
        // alpha (0x80 x 0x80 + 0 x 0x7F + 127) / 255 = 64.
        StageCase{"half over transparent", kOpSelectArg1, kArgTexture, kArgDiffuse, kOpSelectArg1, kArgTexture,
                  kArgDiffuse, 0x80FF0000, 0xFFFFFFFF, 0, true, 0x00000000, 0x40800000},
        // Half alpha over an opaque destination: alpha (0x80 x 0x80 + 0xFF x 0x7F + 127) / 255 = 191.
        StageCase{"half over opaque", kOpSelectArg1, kArgTexture, kArgDiffuse, kOpSelectArg1, kArgTexture,
                  kArgDiffuse, 0x80FF0000, 0xFFFFFFFF, 0, true, 0xFF0000FF, 0xBF80007F},
        // Fills: the texture factor as colour and alpha.
        StageCase{"tfactor fill", kOpSelectArg2, kArgTexture, kArgTFactor, kOpSelectArg2, kArgTexture, kArgTFactor,
                  0xFFFFFFFF, 0xFFFFFFFF, 0xFF00FF00, true, 0x00000000, 0xFF00FF00},
        StageCase{"tfactor alpha 0 leaves", kOpSelectArg2, kArgTexture, kArgTFactor, kOpSelectArg2, kArgTexture,
                  kArgTFactor, 0xFFFFFFFF, 0xFFFFFFFF, 0x0000FF00, true, 0xFF123456, 0xFF123456},
        // Fades: a diffuse-only black quad with alpha.
        StageCase{"diffuse black fade", kOpSelectArg2, kArgTexture, kArgDiffuse, kOpSelectArg2, kArgTexture,
                  kArgDiffuse, 0xFFFFFFFF, 0x80000000, 0, true, 0xFFFFFFFF, 0xBF7F7F7F},
        StageCase{"stage disabled takes diffuse", kOpDisable, kArgTexture, kArgDiffuse, kOpDisable, kArgTexture,
                  kArgDiffuse, 0xFF00FF00, 0xFF0000FF, 0, false, 0, 0xFF0000FF}),
    case_name<StageCase>);

TEST(Quad, BlendsOnto16BitTargetsThroughEightBitChannels) {
  Surface target(1, 1, Format::R5G6B5);
  target.set_raw(0, 0, 0x001F);  // blue 31
  DrawState s;
  s.color_op = kOpSelectArg2;
  s.color_arg2 = kArgDiffuse;
  s.alpha_op = kOpSelectArg2;
  s.alpha_arg2 = kArgDiffuse;
  s.blend = true;
  s.src_blend = kBlendSrcAlpha;
  s.dst_blend = kBlendInvSrcAlpha;
  draw_quad(target, 0, 0, 1, 1, 0x80FF0000, 0, 0, 1, 1, s);
  // red (255 x 128 + 127) / 255 = 128 -> 16; blue (255 x 127 + 127) / 255 = 127 -> 15.
  EXPECT_EQ(target.raw(0, 0), uint32_t(16 << 11 | 15));
}

// Every value of each 16-bit target under a fully transparent and under a fully opaque texel of
// the same value: the target comes out as it was, through either blending loop.
TEST(Quad, SixteenBitPixelsSurviveBlendingUnchanged) {
  for (Format f : {Format::R5G6B5, Format::A1R5G5B5, Format::X1R5G5B5}) {
    Surface target(256, 256, f), texture(256, 256, Format::A8R8G8B8);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        target.set_raw(x, y, uint32_t(y << 8 | x));
        texture.set_raw(x, y, target.argb(x, y) & 0xFFFFFF);  // alpha 0
      }
    const Surface before = target;
    const uint32_t kept = f == Format::X1R5G5B5 ? 0x7FFF : 0xFFFF;  // the unused bit is not kept
    DrawState s;
    s.texture = &texture;
    s.blend = true;
    s.src_blend = kBlendSrcAlpha;
    s.dst_blend = kBlendInvSrcAlpha;
    draw_quad(target, 0, 0, 256, 256, 0xFFFFFFFF, 0, 0, 1, 1, s);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        ASSERT_EQ(target.raw(x, y) & kept, before.raw(x, y) & kept) << int(f) << ": " << x << "," << y;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) texture.set_raw(x, y, target.argb(x, y) | 0xFF000000u);
    draw_quad(target, 0, 0, 256, 256, 0xFFFFFFFF, 0, 0, 1, 1, s);
    const uint32_t colour = f == Format::R5G6B5 ? 0xFFFF : 0x7FFF;  // opaque texels set the alpha bit
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        ASSERT_EQ(target.raw(x, y) & colour, before.raw(x, y) & colour) << int(f) << ": " << x << "," << y;
  }
}

// A stretched quad drawn as the device draws it (two triangles of a strip): pixel i of a row
// reads texel floor((i + 0.5) x N / length) on both sides of the diagonal, and so does each row
// of a column. Texel (x, y) of the texture holds x + 256 y.
struct StretchQuadCase {
  const char* name;
  int texels, pixels;
  bool mirrored;
};

class StretchQuad : public ::testing::TestWithParam<StretchQuadCase> {};

TEST_P(StretchQuad, EveryColumnAndRowReadsOneTexel) {
  const StretchQuadCase& c = GetParam();
  Surface tex(c.texels, c.texels, Format::A8R8G8B8);
  for (int y = 0; y < c.texels; ++y)
    for (int x = 0; x < c.texels; ++x) tex.set_raw(x, y, 0xFF000000u | uint32_t(y << 8 | x));
  Surface target(c.pixels, c.pixels, Format::X8R8G8B8);
  DrawState s;
  s.texture = &tex;
  const float p = float(c.pixels) - 0.5f, u0 = c.mirrored ? 1.0f : 0.0f, u1 = 1.0f - u0;
  Vertex q[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, u0, 0},
                 {-0.5f, p, 0, 1, 0xFFFFFFFF, u0, 1},
                 {p, -0.5f, 0, 1, 0xFFFFFFFF, u1, 0},
                 {p, p, 0, 1, 0xFFFFFFFF, u1, 1}};
  Triangle strip[2] = {{&q[0], &q[1], &q[2]}, {&q[1], &q[2], &q[3]}};
  draw_triangles(target, strip, 2, s);
  // Away from exact texel edges (where 2 x N x (i + 0.5) is a multiple of 2 x length).
  auto texel = [&](int i) -> int {
    const int64_t twice = int64_t(2 * i + 1) * c.texels;
    return twice % (2 * c.pixels) == 0 ? -1 : int(twice / (2 * c.pixels));
  };
  for (int y = 0; y < c.pixels; ++y)
    for (int x = 0; x < c.pixels; ++x) {
      const uint32_t got = target.raw(x, y) & 0xFFFFFF;
      ASSERT_EQ(got & 0xFF, target.raw(x, 0) & 0xFF) << c.name << ": column " << x << " row " << y;
      ASSERT_EQ(got >> 8, (target.raw(0, y) & 0xFFFFFF) >> 8) << c.name << ": row " << y << " column " << x;
      const int tx = texel(x), ty = texel(y);
      if (tx >= 0) {
        ASSERT_EQ(int(got & 0xFF), c.mirrored ? c.texels - 1 - tx : tx) << c.name << ": " << x << "," << y;
      }
      if (ty >= 0) {
        ASSERT_EQ(int(got >> 8), ty) << c.name << ": " << x << "," << y;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StretchQuad,
                         ::testing::Values(StretchQuadCase{"16 to 40", 16, 40, false},
                                           StretchQuadCase{"16 to 24", 16, 24, false},
                                           StretchQuadCase{"7 to 19", 7, 19, false},
                                           StretchQuadCase{"32 to 13", 32, 13, false},
                                           StretchQuadCase{"16 to 40 mirrored", 16, 40, true},
                                           StretchQuadCase{"48 to 100 mirrored", 48, 100, true}),
                         case_name<StretchQuadCase>);


// Quads drawn as one batch (where rectangles take their own path) against the same quads drawn
// triangle by triangle, pixel for pixel, over formats, stages, blending, addressing and shapes.
struct BatchCase {
  const char* name;
  Format target;
  bool textured;
  Format texture;
  int texture_width, texture_height;
  int color_op, color_arg2, alpha_op;  // arguments 1 are the texture
  uint32_t diffuse;
  bool blend;
  int address;
};

class Batch : public ::testing::TestWithParam<BatchCase> {};

// Pseudo-random raw pixels, with alphas of 0, 255 and between (as colour keys and fades give).
void scramble(Surface& s, uint32_t seed) {
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint32_t v = seed >> 8;
      uint32_t alpha = (seed & 3) == 0 ? 0 : (seed & 3) == 1 ? 0xFF : (seed >> 24);
      s.set_raw(x, y, s.bytes() == 4 ? (alpha << 24 | (v & 0xFFFFFF)) : (v & 0xFFFF));
    }
}

struct Shape {
  float x0, y0, x1, y1;  // corners, -0.5 offset included
  float u0, v0, u1, v1;
  int order;  // 0: a strip's two triangles; 1: the other diagonal; 2: both turned round; 3: sheared
};

// Two triangles of the quad, ordered as `order` says.
void quad_triangles(const Shape& q, uint32_t diffuse, Vertex v[4], Triangle t[2]) {
  float shear = q.order == 3 ? 0.75f : 0;
  v[0] = {q.x0, q.y0, 0, 1, diffuse, q.u0, q.v0};
  v[1] = {q.x0 + shear, q.y1, 0, 1, diffuse, q.u0, q.v1};
  v[2] = {q.x1, q.y0, 0, 1, diffuse, q.u1, q.v0};
  v[3] = {q.x1 + shear, q.y1, 0, 1, diffuse, q.u1, q.v1};
  if (q.order == 1) {
    t[0] = {&v[0], &v[2], &v[3]};
    t[1] = {&v[0], &v[3], &v[1]};
  } else if (q.order == 2) {
    t[0] = {&v[2], &v[1], &v[0]};
    t[1] = {&v[3], &v[2], &v[1]};
  } else {
    t[0] = {&v[0], &v[1], &v[2]};
    t[1] = {&v[1], &v[2], &v[3]};
  }
}

// True when every texel co-ordinate of the quad's rows is exact in the rasteriser's fixed point,
// so that drawing triangle by triangle gives no seam either.
bool exact_mapping(const Shape& q, int tw, int th) {
  auto exact = [](double slope) { return slope * 65536 == std::floor(slope * 65536); };
  return exact((double(q.u1) - q.u0) * tw / (double(q.x1) - q.x0)) &&
         exact((double(q.v1) - q.v0) * th / (double(q.y1) - q.y0));
}

TEST_P(Batch, DrawsTheSamePixelsAsTriangleByTriangle) {
  const BatchCase& c = GetParam();
  const Shape shapes[] = {
      {-0.5f, -0.5f, 31.5f, 23.5f, 0, 0, 1, 1, 0},            // the whole target
      {2.5f, 3.5f, 10.5f, 9.5f, 0, 0, 0.5f, 0.75f, 0},        // part of the texture
      {-6.5f, -4.5f, 5.5f, 7.5f, 0, 0, 1, 1, 1},              // clipped at the top left
      {25.5f, 18.5f, 40.5f, 30.5f, 0.25f, 0.5f, 1, 1, 2},     // clipped at the bottom right
      {3.5f, 2.5f, 11.5f, 10.5f, 1, 1, 0, 0, 0},              // mirrored both ways
      {4.5f, 4.5f, 20.5f, 8.5f, 0.5f, 0, 2.5f, 1, 1},         // wrapped (or clamped) past the edge
      {1.5f, 1.5f, 27.5f, 20.5f, 0, 0, 0.37f, 0.61f, 0},      // stretched by odd factors
      {0.25f, 0.75f, 9.0f, 6.3125f, 0, 0, 1, 1, 0},           // between pixel centres
      {3.1f, 2.2f, 12.7f, 11.3f, 0, 0, 1, 1, 2},              // off the 1/16 grid
      {5.5f, 5.5f, 5.5f, 12.5f, 0, 0, 1, 1, 0},               // no width
      {2.5f, 1.5f, 14.5f, 15.5f, 0, 0, 1, 1, 3},              // not a rectangle
      {30.5f, 2.5f, 34.5f, 5.5f, -1, -1, 0, 0, 1},            // negative co-ordinates, the right edge
  };
  Surface texture(c.texture_width, c.texture_height, c.texture);
  scramble(texture, 7);
  DrawState s;
  s.texture = c.textured ? &texture : nullptr;
  s.color_op = c.color_op;
  s.color_arg2 = c.color_arg2;
  s.alpha_op = c.alpha_op;
  s.alpha_arg2 = kArgDiffuse;
  s.tfactor = 0x80C08040;
  s.blend = c.blend;
  s.src_blend = kBlendSrcAlpha;
  s.dst_blend = kBlendInvSrcAlpha;
  s.address_u = s.address_v = c.address;
  auto on_grid = [](float p) { return p * 16 == std::floor(p * 16); };
  for (const Shape& q : shapes) {
    auto draw = [&](const Shape& shape, bool one_by_one) {
      Surface target(32, 24, c.target);
      scramble(target, 99);
      Vertex v[4];
      Triangle t[2];
      quad_triangles(shape, c.diffuse, v, t);
      if (!one_by_one) draw_triangles(target, t, 2, s);
      for (const Triangle& one : t)
        if (one_by_one) draw_triangle(target, *one.a, *one.b, *one.c, s);
      return target;
    };
    const Surface batch = draw(q, false);
    // A stretched rectangle samples one mapping whichever its diagonal and its triangles' order,
    // where triangle by triangle would show a seam; other quads draw as triangle by triangle.
    const bool stretched_rectangle = q.order != 3 && q.x0 != q.x1 && on_grid(q.x0) && on_grid(q.y0) &&
                                     on_grid(q.x1) && on_grid(q.y1) &&
                                     !exact_mapping(q, c.texture_width, c.texture_height);
    std::vector<Surface> others;
    if (stretched_rectangle) {
      for (int order : {0, 1, 2}) {
        Shape turned = q;
        turned.order = order;
        others.push_back(draw(turned, false));
      }
    } else {
      others.push_back(draw(q, true));
    }
    for (const Surface& other : others)
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
          ASSERT_EQ(batch.raw(x, y), other.raw(x, y))
              << c.name << ": quad " << &q - shapes << " at " << x << "," << y << " drawn " << &other - others.data();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Batch,
    ::testing::Values(
        BatchCase{"sprite 32 on 32", Format::X8R8G8B8, true, Format::A8R8G8B8, 16, 8, kOpModulate, kArgDiffuse,
                  kOpModulate, 0xFFFFFFFF, true, kAddressClamp},
        BatchCase{"sprite tinted onto alpha target", Format::A8R8G8B8, true, Format::A8R8G8B8, 16, 8, kOpModulate,
                  kArgDiffuse, kOpModulate, 0xC0FF8040, true, kAddressWrap},
        BatchCase{"opaque X8 texture", Format::X8R8G8B8, true, Format::X8R8G8B8, 8, 8, kOpSelectArg1, kArgDiffuse,
                  kOpSelectArg1, 0xFFFFFFFF, false, kAddressWrap},
        BatchCase{"16 on 16 keyed", Format::A1R5G5B5, true, Format::A1R5G5B5, 16, 16, kOpModulate, kArgDiffuse,
                  kOpModulate, 0xFFFFFFFF, true, kAddressClamp},
        BatchCase{"16 on 565 tinted", Format::R5G6B5, true, Format::A1R5G5B5, 16, 8, kOpModulate, kArgDiffuse,
                  kOpModulate, 0x80808080, true, kAddressWrap},
        BatchCase{"32 texture on 565", Format::R5G6B5, true, Format::A8R8G8B8, 16, 8, kOpModulate, kArgDiffuse,
                  kOpSelectArg1, 0xFFFFFFFF, true, kAddressWrap},
        BatchCase{"565 texture on X1", Format::X1R5G5B5, true, Format::R5G6B5, 8, 16, kOpSelectArg1, kArgDiffuse,
                  kOpSelectArg1, 0xFFFFFFFF, false, kAddressClamp},
        BatchCase{"odd texture size", Format::X8R8G8B8, true, Format::A8R8G8B8, 10, 6, kOpModulate, kArgDiffuse,
                  kOpModulate, 0xFFFFFFFF, true, kAddressWrap},
        BatchCase{"fade 32", Format::X8R8G8B8, true, Format::A8R8G8B8, 8, 8, kOpSelectArg2, kArgDiffuse,
                  kOpSelectArg2, 0x60000000, true, kAddressWrap},
        BatchCase{"fade 565", Format::R5G6B5, false, Format::A8R8G8B8, 1, 1, kOpSelectArg2, kArgDiffuse,
                  kOpSelectArg2, 0x9F204080, true, kAddressWrap},
        BatchCase{"fade A1", Format::A1R5G5B5, false, Format::A8R8G8B8, 1, 1, kOpSelectArg2, kArgDiffuse,
                  kOpSelectArg2, 0xFF102030, true, kAddressWrap},
        BatchCase{"tfactor fill X1", Format::X1R5G5B5, false, Format::A8R8G8B8, 1, 1, kOpSelectArg2, kArgTFactor,
                  kOpSelectArg2, 0xFFFFFFFF, true, kAddressWrap},
        BatchCase{"opaque fill A8", Format::A8R8G8B8, false, Format::A8R8G8B8, 1, 1, kOpDisable, kArgDiffuse,
                  kOpDisable, 0x40302010, false, kAddressWrap}),
    case_name<BatchCase>);

// Random draws of quads (on the pixel grid or off it, stretched, mirrored, clipped, shaded) and
// of lone triangles, over every target and texture format, stage set-up and blending: the row
// loops give exactly the pixels of the per-pixel rules.
TEST(Rows, GiveThePixelsOfThePerPixelRulesOverRandomDraws) {
  Sequence random{20261219};
  auto next = [&random](uint32_t range) { return random.next(range); };
  const Format targets[] = {Format::X8R8G8B8, Format::A8R8G8B8, Format::R5G6B5, Format::A1R5G5B5, Format::X1R5G5B5};
  const Format textures[] = {Format::A8R8G8B8, Format::X8R8G8B8, Format::A1R5G5B5, Format::R5G6B5,
                             Format::X1R5G5B5};
  const int ops[] = {kOpModulate, kOpSelectArg1, kOpSelectArg2, kOpDisable};
  for (int draw = 0; draw < 4000; ++draw) {
    const Format target_format = targets[next(5)];
    Surface texture(1 + int(next(40)), 1 + int(next(20)), textures[next(5)]);
    scramble(texture, random.seed);
    if (texture.format() == Format::A8R8G8B8 && next(2))  // colour-keyed: alphas 0 and 255 only
      for (int y = 0; y < texture.height(); ++y)
        for (int x = 0; x < texture.width(); ++x)
          texture.set_raw(x, y, (texture.raw(x, y) & 0xFFFFFF) | (texture.raw(x, y) >> 31) * 0xFF000000u);
    Surface rows(48, 32, target_format);
    scramble(rows, random.seed + 1);
    Surface one_by_one = rows;
    DrawState s;
    s.texture = next(8) ? &texture : nullptr;
    s.color_op = next(3) ? kOpModulate : ops[next(4)];
    s.color_arg2 = next(4) ? kArgDiffuse : kArgTFactor;
    s.alpha_op = next(3) ? kOpSelectArg1 : ops[next(3)];
    s.alpha_arg2 = next(2) ? kArgDiffuse : kArgTFactor;
    s.tfactor = next(1u << 24) | next(256) << 24;
    s.blend = next(4) != 0;
    s.src_blend = next(8) ? kBlendSrcAlpha : kBlendOne;
    s.dst_blend = next(8) ? kBlendInvSrcAlpha : kBlendZero;
    s.address_u = next(2) ? kAddressWrap : kAddressClamp;
    s.address_v = next(2) ? kAddressWrap : kAddressClamp;
    const uint32_t diffuse = next(2) ? 0xFFFFFFFF : next(1u << 24) | next(256) << 24;
    // Corners on the half-pixel grid mostly, anywhere sometimes; texture co-ordinates on whole
    // texels mostly.
    auto position = [&](int range) {
      return next(4) ? float(int(next(uint32_t(range) * 2)) - 20) / 2 - 0.5f : float(next(4000)) / 61.0f - 10;
    };
    auto coordinate = [&](int texels) {
      return next(4) ? float(int(next(uint32_t(texels) * 3)) - texels) / float(texels) : float(next(300)) / 97.0f - 1;
    };
    Shape q{position(50), position(40), 0, 0, coordinate(texture.width()), coordinate(texture.height()),
            coordinate(texture.width()), coordinate(texture.height()), int(next(4))};
    q.x1 = q.x0 + float(next(40)) + (next(4) ? 0 : 0.25f);
    q.y1 = q.y0 + float(next(30));
    Vertex v[4];
    Triangle t[2];
    quad_triangles(q, diffuse, v, t);
    if (next(6) == 0) v[3].diffuse = next(1u << 24) | 0xFF000000u;  // shaded
    const size_t count = next(5) ? 2 : 1;
    draw_triangles(rows, t, count, s);
    draw_triangles(one_by_one, t, count, s, Pixels::kOneByOne);
    for (int y = 0; y < rows.height(); ++y)
      for (int x = 0; x < rows.width(); ++x)
        ASSERT_EQ(rows.raw(x, y), one_by_one.raw(x, y)) << "draw " << draw << " at " << x << "," << y;
  }
}

// A colour-keyed picture is drawn by choosing pixels; once one of its texels is given another
// alpha (through set_raw, or through a pointer kept from row() and touched() after), it blends.
TEST(Rows, AKeyedPictureThatChangesBlendsAgain) {
  Surface texture(8, 1, Format::A8R8G8B8);
  for (int x = 0; x < 8; ++x) texture.set_raw(x, 0, (x % 2 ? 0xFF000000u : 0) | uint32_t(0x102030 * (x + 1)));
  DrawState s;
  s.texture = &texture;
  s.blend = true;
  s.src_blend = kBlendSrcAlpha;
  s.dst_blend = kBlendInvSrcAlpha;
  auto both_ways = [&](const char* when) {
    Surface rows(8, 1, Format::X8R8G8B8), one_by_one(8, 1, Format::X8R8G8B8);
    rows.clear(0xFF808080);
    one_by_one.clear(0xFF808080);
    Vertex q[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0}, {-0.5f, 0.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                   {7.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0}, {7.5f, 0.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
    Triangle strip[2] = {{&q[0], &q[1], &q[2]}, {&q[1], &q[2], &q[3]}};
    draw_triangles(rows, strip, 2, s);
    draw_triangles(one_by_one, strip, 2, s, Pixels::kOneByOne);
    EXPECT_EQ(row_values(rows, 0), row_values(one_by_one, 0)) << when;
  };
  both_ways("keyed");
  EXPECT_TRUE(texture.only_clear_or_opaque());
  texture.set_raw(2, 0, 0x80FFFFFF);
  both_ways("after set_raw");
  EXPECT_FALSE(texture.only_clear_or_opaque());
  texture.set_raw(2, 0, 0);
  EXPECT_TRUE(texture.only_clear_or_opaque());
  uint32_t* kept = reinterpret_cast<uint32_t*>(texture.row(0));
  EXPECT_TRUE(texture.only_clear_or_opaque());  // looked at again after row()
  kept[5] = 0x40FF0000;
  texture.touched();
  both_ways("after a write through a kept pointer");
  EXPECT_FALSE(texture.only_clear_or_opaque());
}

// Colour-keyed copies of random rectangles, partly outside either surface, against the plain
// rule: each destination pixel inside the target takes its source pixel when that lies inside
// the source and outside the key.
TEST(Blit, KeyedCopiesOfClippedRectanglesSkipExactlyTheKey) {
  Sequence random{7};
  auto next = [&random](int range) { return int(random.next(uint32_t(range))); };
  for (Format f : {Format::P8, Format::R5G6B5, Format::X8R8G8B8}) {
    for (int round = 0; round < 300; ++round) {
      Surface source(1 + next(40), 1 + next(30), f), target(1 + next(40), 1 + next(30), f);
      for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) source.set_raw(x, y, uint32_t(next(6)));
      target.clear(9);
      const Surface before = target;
      const int w = 1 + next(30), h = 1 + next(20);
      const Rect from{next(50) - 10, next(40) - 10, 0, 0}, to{next(50) - 10, next(40) - 10, 0, 0};
      // Now and then a key that reaches past the largest value of the format.
      const ColorKey key{uint32_t(next(3)), round % 8 ? uint32_t(next(6)) : 0x1000000u};
      blit(target, {to.left, to.top, to.left + w, to.top + h}, source, {from.left, from.top, from.left + w, from.top + h},
           &key);
      for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
          const int sx = x - to.left + from.left, sy = y - to.top + from.top;
          uint32_t want = before.raw(x, y);
          const bool inside = x >= to.left && x < to.left + w && y >= to.top && y < to.top + h && sx >= 0 &&
                              sy >= 0 && sx < source.width() && sy < source.height();
          if (inside && (source.raw(sx, sy) < key.low || source.raw(sx, sy) > key.high)) want = source.raw(sx, sy);
          ASSERT_EQ(target.raw(x, y), want) << int(f) << " round " << round << " at " << x << "," << y;
        }
    }
  }
}

}  // namespace
