// Fades, palette blending and rotation, wave and stripe strips, frames and colour replacement.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/dd_fixture.h"

namespace {

// Fixture for the effects, with a white picture in the top-left 64 x 64 of the back buffer. White
// faded to black has the fade's weight in every channel, so one channel is enough to check a step.
class DDEffectTest : public DDFixture {
 protected:
  void StartWhite(bool d3d, int bpp, int windowed = 1) {
    ASSERT_TRUE(Start(d3d, bpp, windowed));
    LoadPalette();
    white_ = Bitmap("bmp/White.bmp", Solid(128, 128, 0xFFFFFF));
    ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[1], white_.c_str(), 0, bpp, 0, 0, 0, 0, 0, 0, 0), 0);
    DDBlt(&BackBuffer, 0, 0, 64, 64, &surfaces_[1], 0, 0, DDBLT_OPAQUE);
  }
  // Fades the whole palette range to black. The angle reached is kept between calls, so a test
  // makes one call per step until true comes back.
  bool FadeOut(double step, bool finish = false) {
    return DDFadeOut(DDBasePalette, 0, 255, 0, 0, 0, step, DDPalette, finish);
  }
  bool FadeIn(double step, bool finish = false) {
    return DDFadeIn(DDBasePalette, 0, 255, 0, 0, 0, step, DDPalette, finish);
  }
  // The red channel, 0 to 255.
  int Red(int x, int y) { return int(RgbOf(&BackBuffer, x, y) >> 16); }
  std::string white_;
};

TEST_F(DDEffectTest, FadeOutStepsAndCompletes) {
  for (bool d3d : {true, false}) {
    SCOPED_TRACE(d3d ? "Direct3D" : "DirectDraw");
    StartWhite(d3d, 32);
    // With step 10 the picture darkens along sin(angle) and the tenth call completes it.
    for (int call = 1; call <= 10; ++call) {
      // The first call is at 90 degrees, full brightness, and the tenth at 0, black.
      double angle = 90.0 - 10.0 * (call - 1);
      bool done = FadeOut(10);
      EXPECT_EQ(done, call == 10) << call;
      // Direct3D scales by 255 and DirectDraw by a weight out of 256, so both are worked out
      // apart. At 80 degrees the first gives 251, the second weight 252 and then also 251.
      int expected = d3d ? 255 - (255 - int(255 * std::sin(angle * M_PI / 180))) : int(256 * std::sin(angle * M_PI / 180)) * 255 / 256;
      EXPECT_NEAR(Red(10, 10), expected, 2) << call;
      // The Direct3D fade darkens what is on the back buffer, so the picture is drawn anew before
      // each step or the steps would add up. The DirectDraw fade starts from its own copy of the
      // screen and needs no redraw.
      if (d3d) DDBlt(&BackBuffer, 0, 0, 64, 64, &surfaces_[1], 0, 0, DDBLT_OPAQUE);
    }
    // Direct3D shows white because the loop redrew the picture after the last step.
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
    // Step 45 goes through 0, 45 and 90 degrees, so three calls complete the fade, and the first
    // of them shows black.
    EXPECT_FALSE(FadeIn(45));
    EXPECT_EQ(Red(10, 10), 0);
    if (d3d) DDBlt(&BackBuffer, 0, 0, 64, 64, &surfaces_[1], 0, 0, DDBLT_OPAQUE);
    EXPECT_FALSE(FadeIn(45));
    // The sine of 45 degrees gives about 180 of 255 on either back end.
    EXPECT_NEAR(Red(10, 10), d3d ? int(255 * std::sin(M_PI / 4)) : int(256 * std::sin(M_PI / 4)) * 255 / 256, 2);
    if (d3d) DDBlt(&BackBuffer, 0, 0, 64, 64, &surfaces_[1], 0, 0, DDBLT_OPAQUE);
    EXPECT_TRUE(FadeIn(45));
    EXPECT_EQ(Red(10, 10), 255);
    // With the finish flag one call is enough, and it leaves the full picture.
    EXPECT_TRUE(FadeIn(5, true));
    EXPECT_EQ(Red(10, 10), 255);
    DDUnInit();
  }
}

TEST_F(DDEffectTest, EightBitFadeBlendsTheHardwarePalette) {
  ASSERT_TRUE(Start(false, 8, 0));
  LoadPalette();
  // At 8 bits the fade changes palette entries, not pixels: DDPalette is the unfaded source and
  // DDBasePalette receives the blend. This call is at 90 degrees and the next at 45.
  EXPECT_FALSE(DDFadeOut(DDBasePalette, 0, 255, 0, 0, 0, 45, DDPalette, false));
  EXPECT_FALSE(DDFadeOut(DDBasePalette, 0, 255, 0, 0, 0, 45, DDPalette, false));
  // Weight 181 of 256. A red of 100 would become 18100 >> 8 = 70.
  int w = int(256 * std::sin(M_PI / 4));
  EXPECT_EQ(DDBasePalette[7].peRed, (w * DDPalette[7].peRed) >> 8);
  EXPECT_EQ(DDBasePalette[7].peFlags, PC_RESERVED);
  PALETTEENTRY shown[256];
  // Reads the palette back from DirectDraw, to see that the blend reached it and not just the
  // array.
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
  // The second call is at 90 - 60 = 30 degrees.
  int w = int(256 * std::sin(30 * M_PI / 180));
  // The faded value is cut to 5 bits and widened again for the comparison. A weight of 127 or 128
  // gives 15 of 31, read back as 123.
  int red = (w * 255 / 256) * 31 / 255 * 255 / 31;
  EXPECT_EQ(Red(10, 10), red);
  // Outside the white picture. The clear above painted this pixel with colour 3, so black shows
  // that it was taken from the copy.
  EXPECT_EQ(Red(639, 479), 0);  // black where the copy was black
  // Weight 256 takes the source unchanged. White returns, so the steps have not altered the screen
  // copy itself.
  ASSERT_TRUE(DDFade_UnPal(&BackBuffer, 256, 0, 0, 0, &ScreenCopySD));
  EXPECT_EQ(Red(10, 10), 255);
}

// The fade as it was first written: one table per channel, each pixel looked up channel by
// channel. The fast rows must give these pixels for every picture, weight and fade colour.
void TableFade(std::vector<BYTE>& target, int targetPitch, const std::vector<BYTE>& source, int sourcePitch, int w,
               int h, int bpp, const PixelFormatInfo& f, int weight, BYTE r, BYTE g, BYTE b) {
  // Weight 256 gives the value and 0 the fade colour. The division rounds towards zero, which
  // differs from a shift when the sum is negative: -3 * 255 / 256 is -2, a shift by 8 gives -3.
  auto blend = [weight](int fade, int value) { return (fade * (256 - weight) + weight * value) / 256; };
  auto channel = [](DWORD p, int shift, int max) { return (p >> shift) & DWORD(max); };
  if (bpp == 16) {
    std::vector<WORD> tables[3];
    const int shifts[3] = {f.nShiftR, f.nShiftG, f.nShiftB}, maxima[3] = {f.nMaxR, f.nMaxG, f.nMaxB};
    const BYTE fades[3] = {r, g, b};
    // Each entry widens the channel value to 0..255, blends it, narrows it and moves it into
    // place. For a 5-bit channel at weight 128 towards black, 31 becomes 255, then 127, then 15.
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v <= maxima[c]; ++v)
        tables[c].push_back(WORD(blend(fades[c], v * 255 / maxima[c]) * maxima[c] / 255 << shifts[c]));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Pixels are put together from bytes, low byte first, so no alignment is assumed.
        DWORD p = DWORD(source[size_t(y) * sourcePitch + 2 * x]) | DWORD(source[size_t(y) * sourcePitch + 2 * x + 1]) << 8;
        // Bits outside the three channels, such as an alpha bit, are not carried over and come out
        // 0.
        WORD out = WORD(tables[0][channel(p, f.nShiftR, f.nMaxR)] | tables[1][channel(p, f.nShiftG, f.nMaxG)] |
                        tables[2][channel(p, f.nShiftB, f.nMaxB)]);
        target[size_t(y) * targetPitch + 2 * x] = BYTE(out);
        target[size_t(y) * targetPitch + 2 * x + 1] = BYTE(out >> 8);
      }
    return;
  }
  BYTE tables[3][256];
  for (int v = 0; v < 256; ++v) {
    // The rows are stored blue, green, red, so table 0 is the blue one. The BYTE cast wraps for
    // weights outside 0 to 256: weight 300 on value 255 with fade 0 gives 298, stored as 42.
    tables[0][v] = BYTE(blend(b, v));
    tables[1][v] = BYTE(blend(g, v));
    tables[2][v] = BYTE(blend(r, v));
  }
  for (int y = 0; y < h; ++y) {
    const BYTE* src = source.data() + size_t(y) * sourcePitch;
    BYTE* dst = target.data() + size_t(y) * targetPitch;
    for (int x = 0; x < 4 * w; x += 4) {
      dst[x] = tables[0][src[x]];
      dst[x + 1] = tables[1][src[x + 1]];
      dst[x + 2] = tables[2][src[x + 2]];
      // The fourth byte comes from the source unblended.
      dst[x + 3] = src[x + 3];
    }
  }
}

// The bytes of a surface's rows, its pitch in bytes beside them.
std::vector<BYTE> SurfaceBytes(SURFACEDATA* lpSD, int& pitch) {
  SDLock lock;
  // A failed lock leaves the pitch unset and returns no bytes, so the caller has to test for an
  // empty result.
  if (!lock.Lock(lpSD)) return {};
  // The lock counts its pitch in pixels.
  pitch = lock.m_nPitch * lock.m_nBytes;
  const BYTE* first = lock.Row(0);
  // Takes whole pitches, padding included, so a later comparison also notices writes past the end
  // of a row.
  return std::vector<BYTE>(first, first + size_t(pitch) * lpSD->nHeight);
}

void FillRandom(SURFACEDATA* lpSD, std::mt19937& random) {
  SDLock lock;
  ASSERT_TRUE(lock.Lock(lpSD));
  // Fills the visible width and leaves the padding as it is.
  for (int y = 0; y < lpSD->nHeight; ++y) {
    BYTE* row = lock.Row(y);
    for (int x = 0; x < lpSD->nWidth * lock.m_nBytes; ++x) row[x] = BYTE(random());
  }
}

TEST_F(DDEffectTest, FadeGivesThePixelsOfTheTableFadeOverRandomPictures) {
  // A fixed seed, so a failing picture comes back on the next run.
  std::mt19937 random(1601);
  // The fields are the shifts of red, green, blue and alpha, then their maxima in the same order.
  const PixelFormatInfo kX1R5G5B5 = {10, 5, 0, 15, 31, 31, 31, 0};
  const PixelFormatInfo kB5G6R5 = {0, 5, 11, 16, 31, 63, 31, 0};  // blue on top: the channel-by-channel rows
  const PixelFormatInfo kR4G4B4 = {8, 4, 0, 16, 15, 15, 15, 0};
  for (int bpp : {32, 16}) {
    SCOPED_TRACE(bpp);
    ASSERT_TRUE(Start(false, bpp));
    // The format is a global that the test overwrites below, so the original is kept to be put
    // back.
    const PixelFormatInfo shown = TexturePixelFormat;
    std::vector<PixelFormatInfo> formats = {shown};
    if (bpp == 16) formats.insert(formats.end(), {kX1R5G5B5, kB5G6R5, kR4G4B4});
    // Whole frames, pictures of many pixels with widths that leave a remainder, and small ones.
    ASSERT_TRUE(DDCreateSurface(&surfaces_[1], 203, 97, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&surfaces_[2], 211, 90, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&surfaces_[3], 37, 5, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
    ASSERT_TRUE(DDCreateSurface(&surfaces_[4], 3, 9, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
    // Target first, then source. Their sizes differ, so just the overlap may change: 203 x 97 from
    // 211 x 90 blends 203 x 90 pixels, and the last pair 3 x 5.
    const std::pair<SURFACEDATA*, SURFACEDATA*> pairs[] = {{&BackBuffer, &ScreenCopySD},
                                                           {&surfaces_[1], &surfaces_[2]},
                                                           {&surfaces_[2], &surfaces_[1]},
                                                           {&surfaces_[3], &surfaces_[4]}};
    for (const PixelFormatInfo& format : formats) {
      // The surfaces stay as created; the fade is told to read the same 16 bits in another layout.
      TexturePixelFormat = format;
      for (int round = 0; round < 9; ++round) {
        for (auto [target, source] : pairs) {
          if (target == &BackBuffer && round % 2) continue;  // whole frames every other round
          // The ends, their neighbours and two weights outside 0 to 256. Rounds 6 to 8 take a
          // random weight from 0 to 256.
          const int weights[] = {0, 256, 1, 255, -3, 300};
          int weight = round < 6 ? weights[round] : int(random() % 257);
          BYTE r = BYTE(random()), g = BYTE(random()), b = BYTE(random());
          if (weight < 0) r = g = b = 0;  // sums below zero, which the division rounds towards zero
          FillRandom(source, random);
          FillRandom(target, random);
          int targetPitch = 0, sourcePitch = 0;
          // The expected picture starts as the target's own bytes, so pixels outside the overlap
          // have to survive the fade.
          std::vector<BYTE> expected = SurfaceBytes(target, targetPitch);
          const std::vector<BYTE> from = SurfaceBytes(source, sourcePitch);
          ASSERT_FALSE(expected.empty());
          TableFade(expected, targetPitch, from, sourcePitch, std::min(target->nWidth, source->nWidth),
                    std::min(target->nHeight, source->nHeight), bpp, format, weight, r, g, b);
          ASSERT_TRUE(DDFade_UnPal(target, weight, r, g, b, source));
          int pitch = 0;
          std::vector<BYTE> faded = SurfaceBytes(target, pitch);
          ASSERT_EQ(faded.size(), expected.size());
          size_t wrong = 0, first = 0;
          // The increment runs at each wrong byte, but its old value is 0 just once, so first
          // keeps the earliest position.
          for (size_t i = 0; i < faded.size(); ++i)
            if (faded[i] != expected[i] && !wrong++) first = i;
          ASSERT_EQ(wrong, 0u) << "format " << format.nShiftR << "/" << format.nMaxG << ", " << target->nWidth
                               << " x " << target->nHeight << " from " << source->nWidth << " x " << source->nHeight
                               << ", weight " << weight << ", fade " << int(r) << " " << int(g) << " " << int(b)
                               << ": first at byte " << first;
        }
      }
    }
    TexturePixelFormat = shown;
    DDUnInit();
  }
}

TEST(DDPalTest, BlendAndRotate) {
  PALETTEENTRY source[256], out[256];
  // Red rises, green falls and blue runs at half speed, so swapped channels or entries would show.
  for (int i = 0; i < 256; ++i) source[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
  DDPalBlend(out, 0, 255, 256, 10, 20, 30, source);
  EXPECT_EQ(out[100].peRed, 100);
  EXPECT_EQ(out[100].peGreen, 155);
  // The source flags are 0; the blend sets PC_RESERVED itself.
  EXPECT_EQ(out[100].peFlags, PC_RESERVED);
  DDPalBlend(out, 0, 255, 0, 10, 20, 30, source);
  EXPECT_EQ(out[100].peRed, 10);
  EXPECT_EQ(out[100].peBlue, 30);
  DDPalBlend(out, 0, 255, 128, 0, 0, 0, source);
  EXPECT_EQ(out[200].peRed, 100);

  // A global, set for the rotation and returned to 0 at the end because this test has no fixture
  // to do it.
  DDBpp = 32;
  // Direction 0 moves entries up by one and wraps the last one, 199, to 192. Entry 191 held 95
  // after the blend above, so 191 shows that entries outside the range are copied.
  DDPalRotate(out, 192, 199, 1, 0, source);
  EXPECT_EQ(out[192].peRed, 199);
  for (int i = 193; i <= 199; ++i) EXPECT_EQ(out[i].peRed, i - 1);
  EXPECT_EQ(out[191].peRed, 191);
  EXPECT_EQ(out[200].peRed, 200);
  // Direction 1 moves entries down: 192 takes 195, and 199 wraps round to 194.
  DDPalRotate(out, 192, 199, 3, 1, source);
  EXPECT_EQ(out[192].peRed, 195);
  EXPECT_EQ(out[199].peRed, 194);
  // Source and target are the same array, so entry 3 has to be read before it is overwritten.
  DDPalRotate(source, 0, 3, 1, 0, source);  // in place
  EXPECT_EQ(source[0].peRed, 3);
  EXPECT_EQ(source[1].peRed, 0);
  // The source now begins 3, 0, 1, 2, and a plain copy keeps the 3 in front.
  DDPalRotate(out, 0, 3, 1, 5, source);  // another direction only copies
  EXPECT_EQ(out[0].peRed, 3);
  DDBpp = 0;
}

TEST_F(DDEffectTest, StripesDrawWholeStripsShiftedInTurn) {
  StartWhite(true, 32);
  DDClearSurface(&BackBuffer, 5);
  // 60 rows hold seven whole strips of 8. Each strip moves by 4, the first to the right and the
  // next to the left.
  ASSERT_EQ(DDStripeBlt(&BackBuffer, 100, 100, 64, 60, 8, 4, &surfaces_[1], 0, 0, DDBLT_OPAQUE, 0), 7);
  EXPECT_EQ(RgbOf(&BackBuffer, 104, 101), 0xFFFFFFu);    // first strip shifted right
  EXPECT_EQ(RgbOf(&BackBuffer, 103, 101), PaletteColour(5));
  EXPECT_EQ(RgbOf(&BackBuffer, 96, 109), 0xFFFFFFu);     // second strip shifted left
  EXPECT_EQ(RgbOf(&BackBuffer, 160, 109), PaletteColour(5));
  EXPECT_EQ(RgbOf(&BackBuffer, 110, 157), PaletteColour(5));  // the last four rows stay undrawn
  EXPECT_EQ(DDStripeBlt(&BackBuffer, 0, 0, 64, 100, 8, 0, &surfaces_[1], 0, 0, DDBLT_OPAQUE, 0), 12);
  // A strip height of 0 cannot divide the picture and counts as one strip.
  EXPECT_EQ(DDStripeBlt(&BackBuffer, 0, 0, 64, 64, 0, 4, &surfaces_[1], 0, 0, DDBLT_OPAQUE, 1), 1);
}

TEST_F(DDEffectTest, WaveShiftsEachStrip) {
  StartWhite(true, 32);
  DDClearSurface(&BackBuffer, 5);
  // Here a strip size of 0 draws nothing, unlike the stripes above.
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
  // The frame lies outside the image: with thickness 2 it spans x 98 to 141 and y 98 to 131, and
  // leaves the image's own pixels uncovered.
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
      // PaletteColour is 0xRRGGBB, taken apart here into the entry's red, green and blue.
      oldColours[i] = {BYTE(o >> 16), BYTE(o >> 8), BYTE(o), 0};
      newColours[i] = {BYTE(n >> 16), BYTE(n >> 8), BYTE(n), 0};
    }
    // A 16-bit surface keeps 5 bits of each channel, so the expected colour is reduced the same
    // way.
    auto Shown = [bpp](uint32_t rgb) { return bpp == 16 ? At5Bits(rgb) : rgb; };
    // The new colours come before the old ones. The rectangle from -4 with width 10 covers columns
    // 0 to 5, and its height of 100 is cut to the 8 rows.
    ASSERT_TRUE(DDChangeColor(lpSD, -4, 0, 10, 100, newColours, oldColours, 2));
    EXPECT_EQ(RgbOf(lpSD, 0, 0), Shown(PaletteColour(30)));
    EXPECT_EQ(RgbOf(lpSD, 1, 0), Shown(PaletteColour(31)));
    EXPECT_EQ(PixelOf(lpSD, 2, 0), 0u);
    EXPECT_EQ(RgbOf(lpSD, 5, 5), Shown(PaletteColour(30)));
    EXPECT_EQ(RgbOf(lpSD, 6, 5), Shown(PaletteColour(20)));  // outside the rectangle
    // A replaced pixel stays opaque.
    EXPECT_EQ(PixelOf(lpSD, 0, 0) >> 24, 255u);
    DDUnInit();
  }
}

}  // namespace
