// Fades, palette blending and rotation, wave and stripe strips, frames and colour replacement.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/dd_fixture.h"

namespace {

class DDEffectTest : public DDFixture {
 protected:
  void StartWhite(bool d3d, int bpp, int windowed = 1) {
    ASSERT_TRUE(Start(d3d, bpp, windowed));
    LoadPalette();
    white_ = Bitmap("bmp/White.bmp", Solid(128, 128, 0xFFFFFF));
    ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[1], white_.c_str(), 0, bpp, 0, 0, 0, 0, 0, 0, 0), 0);
    DDBlt(&BackBuffer, 0, 0, 64, 64, &surfaces_[1], 0, 0, DDBLT_OPAQUE);
  }
  bool FadeOut(double step, bool finish = false) {
    return DDFadeOut(DDBasePalette, 0, 255, 0, 0, 0, step, DDPalette, finish);
  }
  bool FadeIn(double step, bool finish = false) {
    return DDFadeIn(DDBasePalette, 0, 255, 0, 0, 0, step, DDPalette, finish);
  }
  int Red(int x, int y) { return int(RgbOf(&BackBuffer, x, y) >> 16); }
  std::string white_;
};

TEST_F(DDEffectTest, FadeOutStepsAndCompletes) {
  for (bool d3d : {true, false}) {
    SCOPED_TRACE(d3d ? "Direct3D" : "DirectDraw");
    StartWhite(d3d, 32);
    // With step 10 the picture darkens along sin(angle) and the tenth call completes it.
    for (int call = 1; call <= 10; ++call) {
      double angle = 90.0 - 10.0 * (call - 1);
      bool done = FadeOut(10);
      EXPECT_EQ(done, call == 10) << call;
      int expected = d3d ? 255 - (255 - int(255 * std::sin(angle * M_PI / 180))) : int(256 * std::sin(angle * M_PI / 180)) * 255 / 256;
      EXPECT_NEAR(Red(10, 10), expected, 2) << call;
      if (d3d) DDBlt(&BackBuffer, 0, 0, 64, 64, &surfaces_[1], 0, 0, DDBLT_OPAQUE);
    }
    EXPECT_EQ(Red(10, 10), d3d ? 255 : 0);
    // Step 90: false, then true; the finish flag completes at once with the faded picture.
    EXPECT_FALSE(FadeOut(90));
    EXPECT_TRUE(FadeOut(90));
    DDBlt(&BackBuffer, 0, 0, 64, 64, &surfaces_[1], 0, 0, DDBLT_OPAQUE);
    EXPECT_TRUE(FadeOut(10, true));
    EXPECT_EQ(Red(10, 10), 0);
    DDUnInit();
  }
}

TEST_F(DDEffectTest, FadeInStepsAndCompletes) {
  for (bool d3d : {true, false}) {
    SCOPED_TRACE(d3d ? "Direct3D" : "DirectDraw");
    StartWhite(d3d, 32);
    EXPECT_FALSE(FadeIn(45));
    EXPECT_EQ(Red(10, 10), 0);
    if (d3d) DDBlt(&BackBuffer, 0, 0, 64, 64, &surfaces_[1], 0, 0, DDBLT_OPAQUE);
    EXPECT_FALSE(FadeIn(45));
    EXPECT_NEAR(Red(10, 10), d3d ? int(255 * std::sin(M_PI / 4)) : int(256 * std::sin(M_PI / 4)) * 255 / 256, 2);
    if (d3d) DDBlt(&BackBuffer, 0, 0, 64, 64, &surfaces_[1], 0, 0, DDBLT_OPAQUE);
    EXPECT_TRUE(FadeIn(45));
    EXPECT_EQ(Red(10, 10), 255);
    EXPECT_TRUE(FadeIn(5, true));
    EXPECT_EQ(Red(10, 10), 255);
    DDUnInit();
  }
}

TEST_F(DDEffectTest, EightBitFadeBlendsTheHardwarePalette) {
  ASSERT_TRUE(Start(false, 8, 0));
  LoadPalette();
  EXPECT_FALSE(DDFadeOut(DDBasePalette, 0, 255, 0, 0, 0, 45, DDPalette, false));
  EXPECT_FALSE(DDFadeOut(DDBasePalette, 0, 255, 0, 0, 0, 45, DDPalette, false));
  int w = int(256 * std::sin(M_PI / 4));
  EXPECT_EQ(DDBasePalette[7].peRed, (w * DDPalette[7].peRed) >> 8);
  EXPECT_EQ(DDBasePalette[7].peFlags, PC_RESERVED);
  PALETTEENTRY shown[256];
  ASSERT_EQ(lpDDPal->GetEntries(0, 0, 256, shown), DD_OK);
  EXPECT_EQ(shown[7].peRed, DDBasePalette[7].peRed);
  EXPECT_TRUE(DDFadeOut(DDBasePalette, 0, 255, 0, 0, 0, 45, DDPalette, false));
  EXPECT_EQ(DDBasePalette[7].peRed, 0);
}

TEST_F(DDEffectTest, SixteenBitFadeBlendsEveryPixelFromTheScreenCopy) {
  StartWhite(false, 16);
  EXPECT_FALSE(FadeOut(60));  // the copy is taken at 90 degrees
  DDClearSurface(&BackBuffer, 3);  // what is drawn meanwhile does not show
  EXPECT_FALSE(FadeOut(60));
  int w = int(256 * std::sin(30 * M_PI / 180));
  int red = (w * 255 / 256) * 31 / 255 * 255 / 31;
  EXPECT_EQ(Red(10, 10), red);
  EXPECT_EQ(Red(639, 479), 0);  // black where the copy was black
  ASSERT_TRUE(DDFade_UnPal(&BackBuffer, 256, 0, 0, 0, &ScreenCopySD));
  EXPECT_EQ(Red(10, 10), 255);
}

TEST(DDPalTest, BlendAndRotate) {
  PALETTEENTRY source[256], out[256];
  for (int i = 0; i < 256; ++i) source[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
  DDPalBlend(out, 0, 255, 256, 10, 20, 30, source);
  EXPECT_EQ(out[100].peRed, 100);
  EXPECT_EQ(out[100].peGreen, 155);
  EXPECT_EQ(out[100].peFlags, PC_RESERVED);
  DDPalBlend(out, 0, 255, 0, 10, 20, 30, source);
  EXPECT_EQ(out[100].peRed, 10);
  EXPECT_EQ(out[100].peBlue, 30);
  DDPalBlend(out, 0, 255, 128, 0, 0, 0, source);
  EXPECT_EQ(out[200].peRed, 100);

  DDBpp = 32;
  DDPalRotate(out, 192, 199, 1, 0, source);
  EXPECT_EQ(out[192].peRed, 199);
  for (int i = 193; i <= 199; ++i) EXPECT_EQ(out[i].peRed, i - 1);
  EXPECT_EQ(out[191].peRed, 191);
  EXPECT_EQ(out[200].peRed, 200);
  DDPalRotate(out, 192, 199, 3, 1, source);
  EXPECT_EQ(out[192].peRed, 195);
  EXPECT_EQ(out[199].peRed, 194);
  DDPalRotate(source, 0, 3, 1, 0, source);  // in place
  EXPECT_EQ(source[0].peRed, 3);
  EXPECT_EQ(source[1].peRed, 0);
  DDPalRotate(out, 0, 3, 1, 5, source);  // another direction only copies
  EXPECT_EQ(out[0].peRed, 3);
  DDBpp = 0;
}

TEST_F(DDEffectTest, StripesDrawWholeStripsShiftedInTurn) {
  StartWhite(true, 32);
  DDClearSurface(&BackBuffer, 5);
  ASSERT_EQ(DDStripeBlt(&BackBuffer, 100, 100, 64, 60, 8, 4, &surfaces_[1], 0, 0, DDBLT_OPAQUE, 0), 7);
  EXPECT_EQ(RgbOf(&BackBuffer, 104, 101), 0xFFFFFFu);    // first strip shifted right
  EXPECT_EQ(RgbOf(&BackBuffer, 103, 101), PaletteColour(5));
  EXPECT_EQ(RgbOf(&BackBuffer, 96, 109), 0xFFFFFFu);     // second strip shifted left
  EXPECT_EQ(RgbOf(&BackBuffer, 160, 109), PaletteColour(5));
  EXPECT_EQ(RgbOf(&BackBuffer, 110, 157), PaletteColour(5));  // the last four rows stay undrawn
  EXPECT_EQ(DDStripeBlt(&BackBuffer, 0, 0, 64, 100, 8, 0, &surfaces_[1], 0, 0, DDBLT_OPAQUE, 0), 12);
  EXPECT_EQ(DDStripeBlt(&BackBuffer, 0, 0, 64, 64, 0, 4, &surfaces_[1], 0, 0, DDBLT_OPAQUE, 1), 1);
}

TEST_F(DDEffectTest, WaveShiftsEachStrip) {
  StartWhite(true, 32);
  DDClearSurface(&BackBuffer, 5);
  EXPECT_EQ(DDWaveBlt(&BackBuffer, 0, 0, 64, 64, 1, 10, 0, 0, &surfaces_[1], 0, 0, 0, 0), 0);
  // Two strips of 32 rows at 270 and 450 degrees: shifted by -10 and 10.
  ASSERT_EQ(DDWaveBlt(&BackBuffer, 100, 100, 64, 64, 1, 10.5, 90, 32, &surfaces_[1], 0, 0, 0, 0), 2);
  EXPECT_EQ(RgbOf(&BackBuffer, 90, 110), 0xFFFFFFu);
  EXPECT_EQ(RgbOf(&BackBuffer, 154, 110), PaletteColour(5));
  EXPECT_EQ(RgbOf(&BackBuffer, 110, 140), 0xFFFFFFu);
  EXPECT_EQ(RgbOf(&BackBuffer, 109, 140), PaletteColour(5));
  EXPECT_EQ(RgbOf(&BackBuffer, 173, 140), 0xFFFFFFu);
  // Columns: strips of 24 columns, the last one 16 wide.
  EXPECT_EQ(DDWaveBlt(&BackBuffer, 300, 300, 64, 64, 2, 5, 0, 24, &surfaces_[1], 0, 0, 0, 1), 3);
}

TEST_F(DDEffectTest, WindowFrameAroundTheImage) {
  StartWhite(true, 32);
  DDClearSurface(&BackBuffer, 5);
  DDDrawWindow(&BackBuffer, 100, 100, 40, 30, &surfaces_[1], 2, 9);
  EXPECT_EQ(RgbOf(&BackBuffer, 98, 98), PaletteColour(9));
  EXPECT_EQ(RgbOf(&BackBuffer, 99, 120), PaletteColour(9));
  EXPECT_EQ(RgbOf(&BackBuffer, 141, 131), PaletteColour(9));
  EXPECT_EQ(RgbOf(&BackBuffer, 100, 100), 0xFFFFFFu);
  EXPECT_EQ(RgbOf(&BackBuffer, 142, 120), PaletteColour(5));
}

TEST_F(DDEffectTest, ChangeColorReplacesListedColoursInsideTheRectangle) {
  for (int bpp : {16, 32}) {
    SCOPED_TRACE(bpp);
    ASSERT_TRUE(Start(true, bpp));
    LoadPalette();
    testbmp::Image image = Solid(8, 8, PaletteColour(20));
    image.pixels[1] = PaletteColour(21);
    image.pixels[2] = PaletteColour(0);  // becomes transparent (0) and stays so
    std::string path = Bitmap("bmp/Effect.bmp", image);
    SURFACEDATA* lpSD = &surfaces_[1];
    ASSERT_EQ(DDCreateSurfaceFromFile(lpSD, path.c_str(), 1, bpp, 0, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0), 0);
    PALETTEENTRY oldColours[2], newColours[2];
    for (int i = 0; i < 2; ++i) {
      uint32_t o = PaletteColour(20 + i), n = PaletteColour(30 + i);
      oldColours[i] = {BYTE(o >> 16), BYTE(o >> 8), BYTE(o), 0};
      newColours[i] = {BYTE(n >> 16), BYTE(n >> 8), BYTE(n), 0};
    }
    auto Shown = [bpp](uint32_t rgb) { return bpp == 16 ? At5Bits(rgb) : rgb; };
    ASSERT_TRUE(DDChangeColor(lpSD, -4, 0, 10, 100, newColours, oldColours, 2));
    EXPECT_EQ(RgbOf(lpSD, 0, 0), Shown(PaletteColour(30)));
    EXPECT_EQ(RgbOf(lpSD, 1, 0), Shown(PaletteColour(31)));
    EXPECT_EQ(PixelOf(lpSD, 2, 0), 0u);
    EXPECT_EQ(RgbOf(lpSD, 5, 5), Shown(PaletteColour(30)));
    EXPECT_EQ(RgbOf(lpSD, 6, 5), Shown(PaletteColour(20)));  // outside the rectangle
    EXPECT_EQ(PixelOf(lpSD, 0, 0) >> 24, 255u);
    DDUnInit();
  }
}

}  // namespace
