// Glyphs of Shift-JIS text: the face the platform's names resolve to, cell sizes, half and full
// widths, monochrome pixels and the visible replacement of bytes the code page does not map.
#include "text/glyphs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "pixel/bmp.h"
#include "text/sjis.h"

namespace {

using wintext::Face;
using wintext::FontRequest;

std::string Sjis(const char* utf8) { return wincore::utf8_to_sjis(utf8); }

FontRequest Request(const char* face_utf8, int height, int charset = 128) {
  FontRequest r;
  r.face = Sjis(face_utf8);
  r.height = height;
  r.charset = charset;
  return r;
}

// The columns of `surface` holding any pixel other than `background`, as [first, last].
std::pair<int, int> InkColumns(const winpixel::Surface& s, int x0, int x1, uint32_t background) {
  int first = -1, last = -1;
  for (int x = x0; x < x1; ++x)
    for (int y = 0; y < s.height(); ++y)
      if (s.argb(x, y) != background) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// The distinct values in the top-left w x h of a surface, raw or as ARGB.
std::set<uint32_t> Values(const winpixel::Surface& s, int w, int h, bool raw = false) {
  std::set<uint32_t> values;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) values.insert(raw ? s.raw(x, y) : s.argb(x, y));
  return values;
}

TEST(GlyphFaceTest, PlatformJapaneseNamesAndTheEmptyShiftJisFaceGiveIpaGothic) {
  for (const char* name : {"", "MS Gothic", "ＭＳ ゴシック", "ms gothic"}) {
    auto face = Face::open(Request(name, 16));
    ASSERT_NE(face, nullptr) << name;
    EXPECT_EQ(face->family(), "IPAGothic") << "[" << name << "]";
  }
  auto proportional = Face::open(Request("ＭＳ Ｐゴシック", 16));
  ASSERT_NE(proportional, nullptr);
  EXPECT_EQ(proportional->family(), "IPAPGothic");
}

struct SizeCase {
  int height;
  int cell, half, full;
};

class GlyphSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(GlyphSizeTest, CellHeightIsAskedAndHalfWidthIsExactlyHalf) {
  const SizeCase& c = GetParam();
  auto face = Face::open(Request("", c.height));
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->cell_height(), c.cell);
  EXPECT_EQ(face->ascent() + face->descent(), c.cell);
  EXPECT_TRUE(face->monospace());
  EXPECT_EQ(face->half_advance(), c.half);
  EXPECT_EQ(face->full_advance(), c.full);
  EXPECT_EQ(face->text_width(Sjis("ABｱ")), 3 * c.half);
  EXPECT_EQ(face->text_width(Sjis("あ漢字")), 3 * c.full);
  EXPECT_EQ(face->text_width(Sjis("aあ")), c.half + c.full);
}

// The fonts' heights (16 and 30), other even sizes, an odd one (its full width grows a pixel so
// that halves stay exact) and a character height (negative).
INSTANTIATE_TEST_SUITE_P(Heights, GlyphSizeTest,
                         testing::Values(SizeCase{16, 16, 8, 16}, SizeCase{30, 30, 15, 30},
                                         SizeCase{12, 12, 6, 12}, SizeCase{24, 24, 12, 24},
                                         SizeCase{15, 15, 8, 16}, SizeCase{-20, 20, 10, 20}));

TEST(GlyphDrawTest, GlyphsAreMonochromeInsideTheirCellsAndClipped) {
  auto face = Face::open(Request("", 16));
  ASSERT_NE(face, nullptr);
  winpixel::Surface s(64, 16, winpixel::Format::X8R8G8B8);
  s.clear(0xFF000000);
  int width = face->draw(s, s.bounds(), 0, 0, Sjis("漢A"), 0xFFFFFFFF, false);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(Values(s, 64, 16), (std::set<uint32_t>{0xFF000000, 0xFFFFFFFF}));  // no grey edges
  auto kanji = InkColumns(s, 0, 16, 0xFF000000);
  auto letter = InkColumns(s, 16, 64, 0xFF000000);
  EXPECT_GE(kanji.first, 0);
  EXPECT_LE(kanji.second, 15);
  EXPECT_GE(letter.first, 16);
  EXPECT_LE(letter.second, 23);

  // Clipped to the left half: nothing lands right of the clip.
  s.clear(0xFF000000);
  face->draw(s, {0, 0, 16, 16}, 0, 0, Sjis("漢A"), 0xFFFFFFFF, false);
  EXPECT_EQ(InkColumns(s, 16, 64, 0xFF000000).first, -1);
  // Off the surface entirely: nothing drawn, nothing touched out of bounds.
  face->draw(s, s.bounds(), -100, 40, Sjis("漢"), 0xFFFFFFFF, false);
}

TEST(GlyphDrawTest, BytesTheCodePageDoesNotMapAreVisibleBoxesOfTheirWidth) {
  auto face = Face::open(Request("", 16));
  ASSERT_NE(face, nullptr);
  // 0x80, 0xA0 and 0xFD alone are unmapped single bytes; F0 40 is an unmapped (user) pair; a
  // lead byte at the end has no trail.
  struct Case {
    std::string bytes;
    int width;
  } cases[] = {{"\x80", 8}, {"\xA0", 8}, {"\xFD", 8}, {"\xF0\x40", 16}, {"\x82", 8}, {"A\x80" "B", 24}};
  for (const Case& c : cases) {
    winpixel::Surface s(32, 16, winpixel::Format::X8R8G8B8);
    s.clear(0xFF000000);
    EXPECT_EQ(face->draw(s, s.bounds(), 0, 0, c.bytes, 0xFFFFFFFF, false), c.width);
    EXPECT_EQ(face->text_width(c.bytes), c.width);
    auto ink = InkColumns(s, 0, 32, 0xFF000000);
    EXPECT_GE(ink.first, 0) << "nothing drawn for " << c.bytes.size() << " bytes";
    EXPECT_LT(ink.second, c.width);
  }
}

TEST(GlyphDrawTest, OpaqueBackgroundFillsTheCellsAndBlendingMixesAlpha) {
  auto face = Face::open(Request("", 16));
  ASSERT_NE(face, nullptr);
  winpixel::Surface s(40, 20, winpixel::Format::X8R8G8B8);
  s.clear(0xFF000000);
  uint32_t blue = 0xFF0000FF;
  face->draw(s, s.bounds(), 2, 2, Sjis("あ"), 0xFFFFFFFF, false, &blue);
  int background = 0, ink = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      bool inside = x >= 2 && x < 18 && y >= 2 && y < 18;
      uint32_t v = s.argb(x, y);
      if (!inside) {
        EXPECT_EQ(v, 0xFF000000u) << x << "," << y;
      }
      background += inside && v == blue;
      ink += inside && v == 0xFFFFFFFF;
    }
  EXPECT_GT(background, 0);
  EXPECT_GT(ink, 0);
  EXPECT_EQ(background + ink, 256);

  s.clear(0xFF000000);
  face->draw(s, s.bounds(), 0, 0, Sjis("■"), 0x80FFFFFF, true);
  EXPECT_EQ(Values(s, 16, 16), (std::set<uint32_t>{0xFF000000, 0xFF808080}));
}

TEST(GlyphDrawTest, PalettedTargetsTakeTheExactEntry) {
  auto face = Face::open(Request("", 16));
  ASSERT_NE(face, nullptr);
  auto palette = std::make_shared<winpixel::Palette>();
  for (int i = 0; i < 256; ++i) (*palette)[i] = 0xFF000000u | uint32_t(i) << 16;
  (*palette)[190] = 0xFF12F0E0;
  winpixel::Surface s(16, 16, winpixel::Format::P8);
  s.set_palette(palette);
  s.clear(0);
  face->draw(s, s.bounds(), 0, 0, Sjis("あ"), 0xFF12F0E0, false);
  EXPECT_EQ(Values(s, 16, 16, true), (std::set<uint32_t>{0, 190}));
}

TEST(GlyphDrawTest, SheetOfJapaneseTextIsWrittenForViewing) {
  auto small = Face::open(Request("", 16));
  auto large = Face::open(Request("", 30));
  ASSERT_TRUE(small && large);
  winpixel::Surface s(320, 80, winpixel::Format::X8R8G8B8);
  s.clear(0xFF203040);
  small->draw(s, s.bounds(), 4, 4, Sjis("漢字とカナ、ｶﾀｶﾅ ABC abc ¥\\"), 0xFFFFFFFF, false);
  small->draw(s, s.bounds(), 4, 22, std::string("\x80|\xA0|\xFD|\xF0\x40|") + Sjis("①Ⅱ～"), 0xFFFFE080, false);
  large->draw(s, s.bounds(), 4, 44, Sjis("大きな文字 Aa"), 0xFF80FF80, false);
  std::vector<uint32_t> xrgb = winpixel::to_xrgb(s);
  std::vector<uint8_t> png = winpixel::encode_png(xrgb.data(), s.width(), s.height());
  std::string path = testing::TempDir() + "glyphs_sheet.png";
  FILE* fp = std::fopen(path.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  std::fwrite(png.data(), 1, png.size(), fp);
  std::fclose(fp);
  std::printf("sheet: %s\n", path.c_str());
}

}  // namespace
