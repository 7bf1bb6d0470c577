// Bitmap files read by their Windows paths: damaged headers are refused before anything is made.
#include "gdi32/image_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/bmpfile.h"
#include "support/cost.h"
#include "support/tempdir.h"

namespace {

// Checks the bitmap loader on files written to a temporary directory. One small bitmap is cut
// short and has its width and height rewritten for each case, and every such load must fail
// cheaply and leave an error text. A complete file must then load with its rows in either order.
class ImageFilesTest : public TempDirTest {
 protected:
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }
};

// Writes the lowest byte first, as BMP headers store their numbers: -32768 becomes 00 80 FF FF.
// The cast to unsigned gives negative heights plain bits to shift.
void Put32(std::vector<uint8_t>& file, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

TEST_F(ImageFilesTest, HeadersThatAskForMorePixelsThanTheFileHoldsAreRefusedCheaply) {
  std::vector<uint8_t> small = testbmp::encode(testbmp::pattern(2, 2, 32), false);
  small.resize(58);  // the header and one pixel
  struct Case {
    const char* name;
    int32_t width, height;
  };
  const Case cases[] = {
      {"wide.bmp", 32768, 32768},
      {"topdown.bmp", 32768, -32768},
      {"minheight.bmp", 1, INT_MIN},
      {"row.bmp", 2, 2},  // one pixel short of two rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = small;
    // Offsets 18 and 22 hold the width and height. A negative height means rows stored top down,
    // and INT_MIN has no positive counterpart in 32 bits.
    Put32(file, 18, c.width);
    Put32(file, 22, c.height);
    Write(c.name, file);
    winpixel::Bitmap bitmap;
    std::string error;
    ExpectCheap(MeasureCost([&] { EXPECT_FALSE(wingdi::load_bitmap_file(c.name, bitmap, error)); }));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(ImageFilesTest, AWholeFileStillLoads) {
  for (bool top_down : {false, true}) {
    Write("whole.bmp", testbmp::encode(testbmp::pattern(3, 2, 24), top_down));
    winpixel::Bitmap bitmap;
    std::string error;
    ASSERT_TRUE(wingdi::load_bitmap_file("whole.bmp", bitmap, error)) << error;
    EXPECT_EQ(bitmap.width, 3);
    EXPECT_EQ(bitmap.height, 2);
  }
}

}  // namespace
