// The pixel rules shared by Direct3D, DirectDraw and GDI: conversions, fills, copies with keys,
// stretching and mirroring, and the rasterising of screen-space quads.
#include <gtest/gtest.h>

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
        // 8 -> 5 bits is v * 31 / 255 truncated: 255 -> 31, 254 -> 30, 9 -> 1; 5 -> 8 bits is
        // v * 255 / 31: 30 -> 246, 1 -> 8; 6 bits: 8 -> 1 -> 4.
        ConversionCase{Format::R5G6B5, 0xFFFFFFFF, 0xFFFF, 0xFFFFFFFF},
        ConversionCase{Format::R5G6B5, 0xFFFE0809, 0xF021, 0xFFF60408},
        ConversionCase{Format::R5G6B5, 0x00FF0000, 0xF800, 0xFFFF0000},
        // 1-bit alpha is set only by alpha 255; 5 -> 8 bits is v * 255 / 31.
        ConversionCase{Format::A1R5G5B5, 0xFF00FF00, 0x83E0, 0xFF00FF00},
        ConversionCase{Format::A1R5G5B5, 0xFE00FF00, 0x03E0, 0x0000FF00},
        ConversionCase{Format::A1R5G5B5, 0x80102030, 0x0465, 0x00081829},
        ConversionCase{Format::X1R5G5B5, 0x00102030, 0x0465, 0xFF081829},
        ConversionCase{Format::X8R8G8B8, 0x80123456, 0x00123456, 0xFF123456},
        ConversionCase{Format::A8R8G8B8, 0x80123456, 0x80123456, 0x80123456},
        ConversionCase{Format::R8G8B8, 0xFF123456, 0x123456, 0xFF123456}));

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
  // red (255 x 128 + 127) / 255 = 128 -> 15; blue (255 x 127 + 127) / 255 = 127 -> 15.
  EXPECT_EQ(target.raw(0, 0), uint32_t(15 << 11 | 15));
}

}  // namespace
