// BMP decoding: every depth, odd widths with row padding, top-down rows, short colour tables
// and RLE8, and the frame writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pixel/bmp.h"
#include "support/bmpfile.h"
#include "support/cost.h"

using namespace winpixel;

namespace {

struct DepthCase {
  int bpp;
  int width;
  bool top_down;
};

class BmpDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpDepth, ReadsEveryPixelBack) {
  const DepthCase& c = GetParam();
  testbmp::Image image = testbmp::pattern(c.width, 3, c.bpp);
  std::vector<uint8_t> file = testbmp::encode(image, c.top_down);
  Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(decode_bmp(file, bitmap, error)) << error;
  EXPECT_EQ(bitmap.width, c.width);
  EXPECT_EQ(bitmap.height, 3);
  EXPECT_EQ(bitmap.bpp, c.bpp);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < c.width; ++x) ASSERT_EQ(bitmap.argb(x, y), image.argb(x, y)) << x << "," << y;
  // The rows are kept bottom-up, as in a DIB section, whatever the file's order.
  if (c.bpp == 8) EXPECT_EQ(bitmap.bits[0], image.index(0, 2));
}

INSTANTIATE_TEST_SUITE_P(Table, BmpDepth,
                         ::testing::Values(DepthCase{1, 13, false}, DepthCase{4, 7, false}, DepthCase{8, 5, false},
                                           DepthCase{8, 5, true}, DepthCase{16, 3, false}, DepthCase{24, 5, false},
                                           DepthCase{24, 5, true}, DepthCase{32, 3, false}));

TEST(Bmp, ShortColourTableIsPaddedWithBlack) {
  testbmp::Image image = testbmp::pattern(4, 2, 8);
  image.colors.resize(20);
  std::vector<uint8_t> file = testbmp::encode(image, false);
  Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(decode_bmp(file, bitmap, error)) << error;
  EXPECT_EQ(bitmap.file_colors, 20);
  ASSERT_EQ(bitmap.colors.size(), 256u);
  EXPECT_EQ(bitmap.colors[19], image.colors[19]);
  EXPECT_EQ(bitmap.colors[20], 0u);
}

TEST(Bmp, Rle8WithRunsLiteralsAndDelta) {
  // A 6 x 3 picture, bottom row first: run of 3 x index 1, literal 2 3 4; end of line;
  // then on the next row a delta right 2 and up 1; run 2 x index 5; end of bitmap. Unwritten pixels are index 0.
  testbmp::Image image;
  image.width = 6;
  image.height = 3;
  image.bpp = 8;
  image.colors.assign(256, 0);
  for (int i = 0; i < 256; ++i) image.colors[size_t(i)] = uint32_t(i * 0x010101);
  std::vector<uint8_t> rle = {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 1, 2, 5, 0, 1};
  std::vector<uint8_t> file = testbmp::encode_raw(image, 1, rle);
  Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(decode_bmp(file, bitmap, error)) << error;
  std::vector<int> bottom, top;
  for (int x = 0; x < 6; ++x) bottom.push_back(bitmap.index(x, 2));
  for (int x = 0; x < 6; ++x) top.push_back(bitmap.index(x, 0));
  EXPECT_EQ(bottom, (std::vector<int>{1, 1, 1, 2, 3, 4}));
  EXPECT_EQ(top, (std::vector<int>{0, 0, 5, 5, 0, 0}));
}

// An RLE8 header may claim any size, and its end-of-bitmap code makes every size look whole. A
// picture larger than its runs could give (255 pixels a code, or the rest of a row at each end
// of line), or beyond 16384 on a side, is refused before its pixels are made; up to 4096 x 4096
// pixels a picture may be left blank by its codes.
TEST(Bmp, AnRle8PictureLargerThanItsDataCanGiveIsRefusedCheaply) {
  auto runs = [](int width, uint8_t index) {
    std::vector<uint8_t> rle;
    for (int left = width; left > 0; left -= 255) rle.insert(rle.end(), {uint8_t(std::min(left, 255)), index});
    rle.insert(rle.end(), {0, 1});
    return rle;
  };
  std::vector<uint8_t> blank_rows;  // every row ended at once: all index 0
  for (int y = 0; y < 480; ++y) blank_rows.insert(blank_rows.end(), {0, 0});
  blank_rows.insert(blank_rows.end(), {0, 1});
  struct Case {
    int width, height;
    std::vector<uint8_t> rle;
    bool loads;
  };
  const Case cases[] = {
      {32768, 32768, {0, 1}, false},  // 60 bytes that asked for a gigabyte
      {16384, 16384, {0, 1}, false},
      {5000, 5000, {255, 7, 255, 7, 0, 0, 0, 1}, false},
      {4096, 4096, {0, 1}, true},  // a sheet left blank by the end-of-bitmap code
      {16385, 1, runs(16385, 7), false},
      {16384, 1, runs(16384, 7), true},
      {640, 480, blank_rows, true},
      {6, 2, {0, 1}, true},  // a small picture may still be left to the end-of-bitmap code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    testbmp::Image image;
    image.width = c.width;
    image.height = c.height;
    image.bpp = 8;
    image.colors = {0x102030};
    const std::vector<uint8_t> file = testbmp::encode_raw(image, 1, c.rle);
    if (c.rle.size() == 2) EXPECT_EQ(file.size(), 60u);
    Bitmap bitmap;
    std::string error;
    bool loaded = false;
    const Cost cost = MeasureCost([&] { loaded = decode_bmp(file, bitmap, error); });
    ASSERT_EQ(loaded, c.loads) << error;
    if (!c.loads) {
      ExpectCheap(cost);
      EXPECT_EQ(error, "RLE8 picture larger than its data can give");
      continue;
    }
    EXPECT_EQ(bitmap.width, c.width);
    EXPECT_EQ(bitmap.index(c.width - 1, c.height - 1), c.height == 1 ? 7 : 0);
  }
}

TEST(Bmp, DamagedFilesAreRefusedWithAReason) {
  testbmp::Image image = testbmp::pattern(8, 8, 24);
  std::vector<uint8_t> file = testbmp::encode(image, false);
  std::vector<std::vector<uint8_t>> bad = {
      {},
      std::vector<uint8_t>(file.begin(), file.begin() + 60),   // pixel data cut
      std::vector<uint8_t>(file.begin(), file.begin() + 30),   // header cut
  };
  std::vector<uint8_t> wrong_magic = file;
  wrong_magic[0] = 'X';
  bad.push_back(wrong_magic);
  std::vector<uint8_t> bad_depth = file;
  bad_depth[28] = 7;
  bad.push_back(bad_depth);
  for (const auto& b : bad) {
    Bitmap bitmap;
    std::string error;
    EXPECT_FALSE(decode_bmp(b, bitmap, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(FrameFiles, BmpWriterRoundTripsThroughTheDecoder) {
  std::vector<uint32_t> pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xABCDEF, 0xFFFFFF};
  std::vector<uint8_t> file = encode_bmp(pixels.data(), 3, 2);
  Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(decode_bmp(file, bitmap, error)) << error;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bitmap.argb(i % 3, i / 3), pixels[size_t(i)] | 0xFF000000u);
}

TEST(FrameFiles, PngHasItsSignatureAndChunks) {
  std::vector<uint32_t> pixels(640 * 480, 0x102030);
  std::vector<uint8_t> png = encode_png(pixels.data(), 640, 480);
  ASSERT_GT(png.size(), 640u * 480u * 3u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}

}  // namespace
