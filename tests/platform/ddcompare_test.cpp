// The same picture drawn through Direct3D and through DirectDraw at 8, 16 and 32 bits per pixel
// agrees pixel for pixel (at 16 bits, within the colours that the depth can show).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dd_fixture.h"

namespace {

class DDCompareTest : public DDFixture {
 protected:
  // An 8-bit 64 x 32 sheet in the palette's colours: index 0 (transparent) on a diagonal band,
  // other cells of 4 x 4 pixels in distinct colours.
  std::string SheetBitmap() {
    testbmp::Image image = IndexedImage(64, 64, 0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        image.pixels[size_t(y) * 64 + x] = (x + y) % 9 == 0 ? 0 : uint32_t(10 + x / 4 + 16 * (y / 4) % 230);
    return Bitmap("bmp/Sheet.bmp", image);
  }

  void DrawPicture(SURFACEDATA* lpSheet) {
    DDClearSurface(&BackBuffer, 3);
    DDFillRect(&BackBuffer, 10, 10, 100, 50, 17);
    DDFillRect(&BackBuffer, -5, 200, 30, 30, 200);
    DDBlt(&BackBuffer, 120, 10, 64, 32, lpSheet, 0, 0, DDBLT_OPAQUE);
    DDBlt(&BackBuffer, 120, 60, 64, 32, lpSheet, 0, 16, DDBLT_COLORKEY);
    DDBlt(&BackBuffer, -10, 100, 64, 64, lpSheet, 0, 0, DDBLT_COLORKEY);
    DDBlt(&BackBuffer, 600, 450, 64, 64, lpSheet, 0, 0, DDBLT_COLORKEY);
    DDTextOut(&BackBuffer, 200, 200, 4, 4, lpSheet, "AB\n12");
    DDDrawWindow(&BackBuffer, 300, 300, 60, 40, lpSheet, 2, 9);
    DDDrawFrame(&BackBuffer, 250, 20, 50, 50, 3, 40);
    DDStripeBlt(&BackBuffer, 400, 100, 64, 32, 8, 3, lpSheet, 0, 0, DDBLT_COLORKEY, 0);
    DDStripeBlt(&BackBuffer, 400, 200, 64, 32, 8, 3, lpSheet, 0, 0, DDBLT_COLORKEY, 1);
    DDWaveBlt(&BackBuffer, 480, 300, 64, 64, 1, 6.5, 30, 4, lpSheet, 0, 0, DDBLT_COLORKEY, 0);
  }

  // The picture as 8-bit RGB values.
  std::vector<DWORD> Picture(bool d3d, int bpp, int windowed) {
    EXPECT_TRUE(Start(d3d, bpp, windowed));
    LoadPalette();
    std::string sheet = SheetBitmap();
    EXPECT_EQ(DDCreateSurfaceFromFile(&surfaces_[1], sheet.c_str(), 1, DDBpp, 0, 0, 0, 0, 0, 0, 0), 0);
    DrawPicture(&surfaces_[1]);
    std::vector<DWORD> pixels;
    SDLock lock;
    EXPECT_TRUE(lock.Lock(&BackBuffer));
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) pixels.push_back(ToRgb(lock.Pixel(x, y)));
    lock.Unlock();
    format_ = TexturePixelFormat;
    if (d3d) {
      DDPresent(60);
      wincontrol::save_last_frame((dir_ / "picture.png").string());
    }
    DDUnInit();
    return pixels;
  }

  DWORD ToRgb(DWORD p) const {
    if (DDBpp == 8) {
      const PALETTEENTRY& e = DDPalette[p];
      return DWORD(e.peRed) << 16 | DWORD(e.peGreen) << 8 | e.peBlue;
    }
    if (DDBpp == 32) return p & 0xFFFFFF;
    const PixelFormatInfo& f = TexturePixelFormat;
    auto ch = [&](int s, int m) { return ((p >> s) & DWORD(m)) * 255 / DWORD(m); };
    return ch(f.nShiftR, f.nMaxR) << 16 | ch(f.nShiftG, f.nMaxG) << 8 | ch(f.nShiftB, f.nMaxB);
  }

  // An 8-bit colour as the last started depth shows it.
  DWORD Quantized(DWORD rgb, int bpp) const {
    if (bpp != 16) return rgb;
    // DirectDraw's 16-bit pictures come through GDI, which narrows by the top bits.
    auto ch = [](DWORD v, int m) { return (v >> (m == 63 ? 2 : 3)) * 255 / DWORD(m); };
    return ch(rgb >> 16 & 0xFF, format_.nMaxR) << 16 | ch(rgb >> 8 & 0xFF, format_.nMaxG) << 8 |
           ch(rgb & 0xFF, format_.nMaxB);
  }

  PixelFormatInfo format_ = {};
};

TEST_F(DDCompareTest, BackEndsDrawTheSamePicture) {
  std::vector<DWORD> reference = Picture(true, 32, 1);
  struct Case {
    int bpp, windowed;
  } cases[] = {{32, 1}, {16, 1}, {8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "DirectDraw " << c.bpp << " bpp");
    std::vector<DWORD> picture = Picture(false, c.bpp, c.windowed);
    ASSERT_EQ(picture.size(), reference.size());
    int differing = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
      if (picture[i] == Quantized(reference[i], c.bpp)) continue;
      if (differing++ < 5)
        ADD_FAILURE() << "pixel (" << i % 640 << "," << i / 640 << "): " << std::hex << picture[i] << " against "
                      << reference[i];
    }
    EXPECT_EQ(differing, 0);
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "picture.png"));
  if (const char* keep = std::getenv("KORV_KEEP_FRAME")) std::filesystem::copy_file(dir_ / "picture.png", keep,
                                                                                     std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
