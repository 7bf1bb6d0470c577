// Fills, sprite draws with clipping and mirroring, the batches, the bitmap-font text and locks.
#include <gtest/gtest.h>

#include "platform/dd_fixture.h"

namespace {

// Fixture whose picture makes each drawn pixel tell where it came from: a pixel of palette colour
// n was read from source column n - 1. The back buffer is cleared to colour 5, so colour 5 means
// untouched. Column 4 has that colour too, so a check for untouched pixels must not sit where
// column 4 would land.
class DDDrawTest : public DDFixture {
 protected:
  // Direct3D at 32 bpp with the palette, and a 64 x 32 sheet whose column x shows colour x + 1
  // (its left cell) and whose top-left pixel is transparent.
  void StartWithSheet(bool d3d = true, int bpp = 32, int windowed = 1) {
    // ASSERT_TRUE returns from the enclosing function, which is why this helper is void.
    ASSERT_TRUE(Start(d3d, bpp, windowed));
    LoadPalette();
    testbmp::Image image = Solid(64, 32, 0);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) image.pixels[size_t(y) * 64 + x] = PaletteColour(x + 1);
    // Must follow the loops, which give this pixel colour 1 like the rest of column 0.
    image.pixels[0] = PaletteColour(0);
    sheet_ = Bitmap("bmp/Sheet.bmp", image);
    ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[1], sheet_.c_str(), 1, bpp, 0, 0, 0, 0, 0, 0, 0), 0);
    DDClearSurface(&BackBuffer, 5);
  }
  // Path of the sheet, kept so that a test can load the same bitmap into a second surface.
  std::string sheet_;
};

TEST_F(DDDrawTest, ClipBltRectCases) {
  ASSERT_TRUE(Start(true, 32));
  // Nothing is created for these two: the clipping works from the sizes alone.
  SURFACEDATA dest = {}, src = {};
  dest.nWidth = 100, dest.nHeight = 80;
  src.nWidth = 64, src.nHeight = 32;
  // Destination and source rectangle as passed in, whether anything is left to draw, then both
  // rectangles as they must come out.
  struct Case {
    int x, y, w, h, sx, sy, sw, sh;
    bool left;
    int ex, ey, ew, eh, esx, esy, esw, esh;
  } cases[] = {
      // a destination x of -10 keeps the right 22 pixels of a 32-pixel source at x 0
      {-10, 0, 32, 32, 0, 0, 32, 32, true, 0, 0, 22, 32, 10, 0, 22, 32},
      {90, 70, 32, 32, 0, 0, 32, 32, true, 90, 70, 10, 10, 0, 0, 10, 10},
      {0, 0, 32, 32, 48, 0, 32, 32, true, 0, 0, 16, 32, 48, 0, 16, 32},   // source cut at its edge
      {0, 0, 32, 32, -8, 0, 32, 32, true, 8, 0, 24, 32, 0, 0, 24, 32},    // negative source start
      {0, 0, 0, 32, 0, 0, 0, 32, false, 0, 0, 0, 32, 0, 0, 0, 32},
      {100, 0, 10, 10, 0, 0, 10, 10, false, 0, 0, 0, 0, 0, 0, 0, 0},
      // stretched: the destination shrinks with the source that remains
      {0, 0, 64, 64, 32, 0, 64, 32, true, 0, 0, 32, 64, 32, 0, 32, 32},
      // mirrored: the source runs leftwards from 48 and keeps its sign
      {0, 0, 48, 32, 48, 0, -48, 32, true, 0, 0, 48, 32, 48, 0, -48, 32},
      {0, 0, 48, 32, 80, 0, -48, 32, true, 16, 0, 32, 32, 64, 0, -32, 32},
  };
  // In the last case the source runs from 80 down to 32 on a sheet 64 wide. The first 16 columns
  // lie beyond the edge, so the destination starts 16 further right, 32 wide, and the source
  // becomes 64 with width -32.
  for (const Case& c : cases) {
    // Copies, because ClipBltRect changes its rectangles in place and the trace below prints the
    // original ones.
    int x = c.x, y = c.y, w = c.w, h = c.h, sx = c.sx, sy = c.sy, sw = c.sw, sh = c.sh;
    bool left = ClipBltRect(&dest, x, y, w, h, &src, sx, sy, sw, sh);
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx << "," << c.sy
                                    << " " << c.sw << "x" << c.sh);
    ASSERT_EQ(left, c.left);
    // With nothing left to draw the rectangles have no meaning, so the expected ones of those
    // cases are not compared.
    if (!left) continue;
    EXPECT_EQ((std::vector<int>{x, y, w, h, sx, sy, sw, sh}),
              (std::vector<int>{c.ex, c.ey, c.ew, c.eh, c.esx, c.esy, c.esw, c.esh}));
  }
}

TEST_F(DDDrawTest, MirrorSrcRectCases) {
  ASSERT_TRUE(Start(true, 32));
  SURFACEDATA target = {}, alias = {};
  alias.lpAlias = &target;
  // The cells are 48 wide, and a source rectangle is mirrored within its own cell.
  alias.nMirrorW = 48;
  struct Case {
    int sx, sw, esx, esw;
  } cases[] = {{0, 48, 48, -48}, {48, 48, 96, -48}, {56, 16, 88, -16}, {0, 96, 0, 96}};
  // Start 56 lies 8 into the cell from 48 to 96, so the mirrored start is 96 - 8 = 88, running
  // leftwards for 16. A width of 96 spans two cells and stays as it is.
  for (const Case& c : cases) {
    int sx = c.sx, sy = 0, sw = c.sw, sh = 32;
    MirrorSrcRect(&alias, sx, sy, sw, sh);
    EXPECT_EQ(sx, c.esx) << c.sx << "," << c.sw;
    EXPECT_EQ(sw, c.esw) << c.sx << "," << c.sw;
    EXPECT_EQ(sy, 0);
    EXPECT_EQ(sh, 32);
  }
  int sx = 0, sy = 0, sw = 48, sh = 32;
  MirrorSrcRect(&target, sx, sy, sw, sh);  // no alias: unchanged
  EXPECT_EQ(sw, 48);
}

TEST_F(DDDrawTest, BltClipsAtTheLeftEdge) {
  StartWithSheet();
  ASSERT_TRUE(DDBlt(&BackBuffer, -10, 0, 32, 32, &surfaces_[1], 0, 0, DDBLT_OPAQUE));
  // Ten columns are cut on the left, so x 0 shows column 10 (colour 11) and x 21 the last one,
  // column 31. x 22 lies past the sprite.
  EXPECT_EQ(RgbOf(&BackBuffer, 0, 5), PaletteColour(11));
  EXPECT_EQ(RgbOf(&BackBuffer, 21, 5), PaletteColour(32));
  EXPECT_EQ(RgbOf(&BackBuffer, 22, 5), PaletteColour(5));
}

TEST_F(DDDrawTest, NegativeSourceWidthMirrorsTheCell) {
  StartWithSheet();
  // A start of 48 with width -48 reads columns 47 down to 0: the start itself is exclusive, so the
  // first pixel has colour 48 and the last colour 1.
  ASSERT_TRUE(DDBltD3D(&BackBuffer, 100, 100, 48, 32, &surfaces_[1], 48, 0, -48, 32, DDBLT_OPAQUE));
  EXPECT_EQ(RgbOf(&BackBuffer, 100, 110), PaletteColour(48));
  EXPECT_EQ(RgbOf(&BackBuffer, 147, 110), PaletteColour(1));
}

TEST_F(DDDrawTest, AliasDrawsTheTargetMirroredCellByCell) {
  StartWithSheet();
  surfaces_[2].lpAlias = &surfaces_[1];
  surfaces_[2].nMirrorW = 32;
  ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[2], sheet_.c_str(), 1, 32, 0, 0, 1, 0, 32, 0, 0), 0);
  // The caller passes a plain positive width; the mirroring comes from the alias. The cell from 32
  // to 63 is read backwards, giving colour 64 on the left and 33 on the right.
  ASSERT_TRUE(DDBlt(&BackBuffer, 0, 100, 32, 32, &surfaces_[2], 32, 0, DDBLT_OPAQUE));
  EXPECT_EQ(RgbOf(&BackBuffer, 0, 110), PaletteColour(64));
  EXPECT_EQ(RgbOf(&BackBuffer, 31, 110), PaletteColour(33));
}

TEST_F(DDDrawTest, FillsWithPaletteNumberZero) {
  StartWithSheet();
  // On the back buffer a fill with number 0 leaves the picture alone.
  DDFillRect(&BackBuffer, 0, 0, 50, 50, 0);
  EXPECT_EQ(RgbOf(&BackBuffer, 10, 10), PaletteColour(5));
  SURFACEDATA* work = &surfaces_[2];
  ASSERT_TRUE(DDCreateSurface(work, 64, 64, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDClearSurface(work, 9);
  EXPECT_EQ(PixelOf(work, 3, 3), 0xFF000000u | PaletteColour(9));
  // On a video render target the same fill writes 0, alpha included, and so makes the area
  // transparent again. x 20 is outside the 16-pixel fill.
  DDFillRect(work, 0, 0, 16, 16, 0);
  EXPECT_EQ(PixelOf(work, 3, 3), 0u);
  EXPECT_EQ(PixelOf(work, 20, 3), 0xFF000000u | PaletteColour(9));
}

TEST_F(DDDrawTest, FillsStayInsideTheSurface) {
  for (bool d3d : {true, false}) {
    SCOPED_TRACE(d3d ? "Direct3D" : "DirectDraw");
    StartWithSheet(d3d);
    SURFACEDATA* lpSD = &surfaces_[2];
    ASSERT_TRUE(DDCreateSurface(lpSD, 32, 32, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
    DDClearSurface(lpSD, 3);
    // Covers -10 to 9. Checking x 15 as well tells a cut rectangle from one merely moved to 0,
    // which would reach 19.
    DDFillRect(lpSD, -10, -10, 20, 20, 7);
    EXPECT_EQ(RgbOf(lpSD, 9, 9), PaletteColour(7));
    EXPECT_EQ(RgbOf(lpSD, 10, 10), PaletteColour(3));
    EXPECT_EQ(RgbOf(lpSD, 15, 5), PaletteColour(3));
    // Reaches far past the 32-pixel surface; the part from 30 to 31 must still be painted.
    DDFillRect(lpSD, 30, 30, 100, 100, 7);
    EXPECT_EQ(RgbOf(lpSD, 31, 31), PaletteColour(7));
    EXPECT_EQ(RgbOf(lpSD, 29, 31), PaletteColour(3));
    // Each back end is released before the next pass starts the other.
    DDUnInit();
  }
}

TEST_F(DDDrawTest, OpaqueDrawOfAKeyedSourceShowsTheTransparentColour) {
  StartWithSheet();
  ASSERT_TRUE(DDBlt(&BackBuffer, 0, 0, 4, 4, &surfaces_[1], 0, 0, DDBLT_OPAQUE));
  EXPECT_EQ(RgbOf(&BackBuffer, 0, 0), PaletteColour(0));
  EXPECT_EQ(RgbOf(&BackBuffer, 1, 0), PaletteColour(2));
  // Drawn beside the first copy, so the skipped pixel shows the cleared background and not the
  // earlier draw.
  ASSERT_TRUE(DDBlt(&BackBuffer, 10, 0, 4, 4, &surfaces_[1], 0, 0, DDBLT_COLORKEY));
  EXPECT_EQ(RgbOf(&BackBuffer, 10, 0), PaletteColour(5));
  EXPECT_EQ(RgbOf(&BackBuffer, 11, 0), PaletteColour(2));
}

TEST_F(DDDrawTest, SpriteBatchDrawsWhatItGathered) {
  StartWithSheet();
  DDBeginSpriteBatch(1);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(DDBlt(&BackBuffer, i * 8, 0, 8, 8, &surfaces_[1], 8, 0, DDBLT_COLORKEY));
  EXPECT_EQ(RgbOf(&BackBuffer, 12, 4), PaletteColour(5));  // nothing drawn yet
  // The end of the batch draws and returns how many sprites it held. x 12 is 4 into the second
  // sprite, hence column 8 + 4 and colour 13; x 79 is the last column of the tenth, column 15 and
  // colour 16.
  EXPECT_EQ(DDEndSpriteBatch(), 10);
  EXPECT_EQ(RgbOf(&BackBuffer, 12, 4), PaletteColour(13));
  EXPECT_EQ(RgbOf(&BackBuffer, 79, 4), PaletteColour(16));
  // Without an open batch the end has nothing to draw and returns 0.
  EXPECT_EQ(DDEndSpriteBatch(), 0);
  DDBeginSpriteBatch(0);
  EXPECT_EQ(DDEndSpriteBatch(), 0);  // an empty batch only ends
  EXPECT_TRUE(DDBlt(&BackBuffer, 0, 0, 8, 8, &surfaces_[1], 8, 0, DDBLT_OPAQUE));
  EXPECT_EQ(RgbOf(&BackBuffer, 0, 0), PaletteColour(9));  // drawn at once again
}

TEST_F(DDDrawTest, FillBatchDrawsOnItsEnd) {
  StartWithSheet();
  DDBeginFillBatch();
  DDFillRect(&BackBuffer, 0, 0, 10, 10, 7);
  // Black at alpha 128 leaves 127/255 of what lies below, which the last check compares with a
  // tolerance of 1 for rounding.
  DDFillRectColor(&BackBuffer, 10, 0, 10, 10, 0x80000000);
  EXPECT_EQ(RgbOf(&BackBuffer, 5, 5), PaletteColour(5));
  DDEndFillBatch();
  EXPECT_EQ(RgbOf(&BackBuffer, 5, 5), PaletteColour(7));
  DWORD half = RgbOf(&BackBuffer, 15, 5);
  DWORD under = PaletteColour(5);
  EXPECT_NEAR(int(half >> 16), int((under >> 16) * 127 / 255), 1);
}

TEST_F(DDDrawTest, BitmapFontText) {
  ASSERT_TRUE(Start(true, 32));
  LoadPalette();
  // A 16-column sheet of 4 x 4 cells: the cell at (column, row) has colour column + 16 x row + 1.
  testbmp::Image image = Solid(64, 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) image.pixels[size_t(y) * 64 + x] = PaletteColour(x / 4 + 16 * (y / 4) + 1);
  std::string path = Bitmap("bmp/Debug.bmp", image);
  ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[1], path.c_str(), 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  DDClearSurface(&BackBuffer, 5);
  // The casts are needed because char may be signed, and a braced list refuses a narrowing
  // constant such as 0xA6.
  const char text[] = {'A', '1', '\n', char(0xA6), char(0xC1), 0};
  // Four characters are drawn; the newline is not counted, it goes back to x 100 and one cell
  // down.
  ASSERT_EQ(DDTextOut(&BackBuffer, 100, 100, 4, 4, &surfaces_[1], text), 4);
  // The low four bits give the column and the high four the row: 0x41 is column 1, row 4, colour
  // 66. The two codes above 0x7F below land on other rows than their high bits say.
  EXPECT_EQ(RgbOf(&BackBuffer, 101, 101), PaletteColour(0x41 % 16 + 16 * 4 + 1));
  EXPECT_EQ(RgbOf(&BackBuffer, 105, 101), PaletteColour(0x31 % 16 + 16 * 3 + 1));
  EXPECT_EQ(RgbOf(&BackBuffer, 101, 105), PaletteColour(6 + 16 * 0 + 1));   // 0xA6: row 0
  EXPECT_EQ(RgbOf(&BackBuffer, 105, 105), PaletteColour(1 + 16 * 8 + 1));   // 0xC1: row 8
  // The text is "FPS  7", and its two blanks count as characters.
  EXPECT_EQ(DDTextOutf(&BackBuffer, 0, 200, 4, 4, &surfaces_[1], "FPS %2d", 7), 6);
}

TEST_F(DDDrawTest, DirectDrawLockOnlyWithDirectDraw) {
  ASSERT_TRUE(Start(true, 32));
  DDSURFACEDESC2 desc = {};
  // Starts at a known address, so the check below shows that with Direct3D the call succeeds and
  // leaves the pointer alone.
  void* bits = &desc;
  EXPECT_TRUE(DDLock(&BackBuffer, &desc, &bits, 32));
  EXPECT_EQ(bits, &desc);
}

TEST_F(DDDrawTest, StretchedPixelCopyIntoATexture) {
  StartWithSheet();
  SURFACEDATA* lpSD = &surfaces_[2];
  ASSERT_TRUE(DDCreateSurface(lpSD, 32, 32, 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
  // Sixteen columns over 32 pixels show each column twice, so x 3 is column 1 and x 31 column 15.
  // The checks read row 5, away from the transparent pixel in row 0.
  ASSERT_TRUE(DDBltD3D(lpSD, 0, 0, 32, 16, &surfaces_[1], 0, 0, 16, 16, DDBLT_OPAQUE));
  EXPECT_EQ(RgbOf(lpSD, 0, 5), PaletteColour(1));
  EXPECT_EQ(RgbOf(lpSD, 3, 5), PaletteColour(2));
  EXPECT_EQ(RgbOf(lpSD, 31, 5), PaletteColour(16));
  // Goes into the lower half, so the first copy is not overwritten. Reading leftwards from 16, x 0
  // shows column 15 and x 15 column 0.
  ASSERT_TRUE(DDBltD3D(lpSD, 0, 16, 16, 16, &surfaces_[1], 16, 0, -16, 16, DDBLT_OPAQUE));
  EXPECT_EQ(RgbOf(lpSD, 0, 20), PaletteColour(16));
  EXPECT_EQ(RgbOf(lpSD, 15, 20), PaletteColour(1));
}

}  // namespace
