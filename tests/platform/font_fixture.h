// A started graphics layer with the game's three fonts made as start-up makes them: the palette,
// a 640 x 200 window bitmap (game surface 2) and a letter-icon sheet (game surface 5), the atlases on with
// DirectDraw and off with Direct3D, font 0 with its letter icons. Helpers read the ink of text.
#pragma once
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "platform/dd_fixture.h"
#include "platform/font.h"

struct FontBackEnd {
  bool d3d;
  int bpp;
  int windowed;
  const char* name;
};

inline const FontBackEnd kFontBackEnds[] = {
    {true, 32, 1, "D3D32"}, {false, 16, 1, "DD16"}, {false, 32, 1, "DD32"}, {false, 8, 0, "DD8"}};

class FontFixture : public DDFixture {
 protected:
  static constexpr int kWindowColor = 5;
  static constexpr int kBackground = 3;
  static constexpr int kIconColor = 20;  // letter i's icon is palette number 20 + i
  using Ink = std::set<std::pair<int, int>>;

  void StartFonts(const FontBackEnd& backEnd, bool withIcons = true) {
    ASSERT_TRUE(Start(backEnd.d3d, backEnd.bpp, backEnd.windowed));
    LoadPalette();
    std::string window = IndexedBitmap("bmp/Window.bmp", 640, 200, kWindowColor);
    ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[2], window.c_str(), 0, DDBpp, 0, 0, 0, 0, 0, 0, 0), 0);
    if (withIcons) {
      testbmp::Image icons = IndexedImage(26 * 16, 16, 0);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 26 * 16; ++x)
          icons.pixels[size_t(y) * icons.width + x] = x % 16 == 0 && y == 0 ? 0 : uint32_t(kIconColor + x / 16);
      std::string path = Bitmap("bmp/Symbol.bmp", icons);
      ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[5], path.c_str(), 1, DDBpp, 0, 0, 0, 0, 0, 0, 0), 0);
    }
    std::memcpy(descs_, FontDescTable, sizeof descs_);
    descs_[0].nFastFont = descs_[1].nFastFont = backEnd.d3d ? 0 : 1;
    ASSERT_TRUE(CreateFonts(GameFont, descs_, 3));
    GameFont[0].m_bIcons = 1;
    GameFont[0].m_bCenter = 0;
  }

  void TearDown() override {
    for (Font& font : GameFont) font.Release();
    for (SURFACEDATA& sd : surfaces_) DDReleaseSurfaceObjects(&sd);
    DDFixture::TearDown();
  }

  // The points of a rectangle of a surface whose pixel differs from the background fill (the
  // surface's bottom-right pixel, which the tests leave alone).
  Ink InkOf(SURFACEDATA* lpSD, int x0, int y0, int x1, int y1) {
    Ink ink;
    SDLock lock;
    if (!lock.Lock(lpSD)) return ink;
    DWORD background = lock.Pixel(lpSD->nWidth - 1, lpSD->nHeight - 1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (lock.Pixel(x, y) != background) ink.insert({x, y});
    return ink;
  }
  Ink InkOf(int x0, int y0, int x1, int y1) { return InkOf(&BackBuffer, x0, y0, x1, y1); }

  // Clears the back buffer and draws one text with a font; the ink of the area it may cover.
  Ink Drawn(Font& font, const char* text, int x, int y, int x1 = 640, int y1 = 479) {
    DDClearSurface(&BackBuffer, kBackground);
    font.DrawText(&BackBuffer, x, y, text);
    return InkOf(0, 0, x1, y1);
  }

  static Ink Shifted(const Ink& ink, int dx, int dy) {
    Ink out;
    for (auto [x, y] : ink) out.insert({x + dx, y + dy});
    return out;
  }
  static Ink Within(const Ink& ink, int x0, int y0, int x1, int y1) {
    Ink out;
    for (auto [x, y] : ink)
      if (x >= x0 && x < x1 && y >= y0 && y < y1) out.insert({x, y});
    return out;
  }

  // Shows the back buffer as the frame's end does: Direct3D presents, DirectDraw copies it to the
  // screen (the window's client area in a window).
  bool PresentFrame() {
    if (lpDTCon) return DDPresent(60);
    RECT* area = DDWindowed ? &DDClientRect : nullptr;
    return SUCCEEDED(PrimarySD.lpDDS->lpSurface->Blt(area, BackBuffer.lpDDS->lpSurface, nullptr, DDBLT_WAIT, nullptr));
  }

  // A palette number's colour as the started depth shows it.
  DWORD Shown(int n) {
    DWORD rgb = PaletteColour(n);
    if (DDBpp != 16) return rgb;
    const PixelFormatInfo& f = TexturePixelFormat;
    // GDI narrows a colour to a 16-bit surface by its top bits.
    auto ch = [](DWORD v, int m) { return (v >> (m == 63 ? 2 : 3)) * 255 / DWORD(m); };
    return ch(rgb >> 16 & 0xFF, f.nMaxR) << 16 | ch(rgb >> 8 & 0xFF, f.nMaxG) << 8 | ch(rgb & 0xFF, f.nMaxB);
  }

  // Text colours at 16 bpp pass through GDI's 8-bit colour and come back unchanged.
  bool SameShown(DWORD rgb, int n) { return rgb == Shown(n); }

  FontDesc descs_[3];
};
