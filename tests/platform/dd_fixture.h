// A started graphics layer for tests: a 640 x 480 window on the headless host, the report log in a
// fresh folder, message boxes answered, and helpers that write bitmaps and read pixels back.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "control.h"
#include "platform/dddraw.h"
#include "platform/ddeffect.h"
#include "platform/ddinit.h"
#include "platform/ddrestore.h"
#include "platform/ddsurface.h"
#include "platform/log.h"
#include "platform/window.h"
#include "support/bmpfile.h"
#include "support/tempdir.h"

class DDFixture : public TempDirTest {
 protected:
  static constexpr int kSurfaces = 23;

  void SetUp() override {
    TempDirTest::SetUp();
    wincontrol::reset();
    wincontrol::reset_graphics();
    wincontrol::set_headless(true);
    wincontrol::script_message_box_answers({IDOK});
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc = {};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = DefWindowProcA;
      wc.lpszClassName = "DDFixture";
      RegisterClassExA(&wc);
      registered = true;
    }
    hWnd_ = CreateWindowExA(0, "DDFixture", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    hWndMain = hWnd_;
    ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
    std::memset(surfaces_, 0, sizeof surfaces_);
    std::memset(table_, 0, sizeof table_);
  }

  void TearDown() override {
    DDUnInit();
    std::memset(DDPalette, 0, sizeof DDPalette);
    std::memset(DDBasePalette, 0, sizeof DDBasePalette);
    DDColorKey = 0;
    DestroyWindow(hWnd_);
    hWndMain = nullptr;
    wincontrol::reset();
    wincontrol::reset_graphics();
    TempDirTest::TearDown();
  }

  bool Start(bool d3d, int bpp, int windowed = 1, int vsync = 0) {
    if (!d3d || windowed) wincontrol::set_desktop_bpp(bpp);
    return DDInit(d3d, hWnd_, 640, 480, bpp, vsync, windowed, 1, 60, vsync, surfaces_, table_, kSurfaces);
  }

  // Writes a bitmap below the folder; its Windows path is returned.
  std::string Bitmap(const std::string& name, const testbmp::Image& image, bool topDown = false) {
    std::vector<uint8_t> bytes = testbmp::encode(image, topDown);
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
    std::string path = name;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }

  // A 24-bit picture of one colour with a different top-left pixel.
  static testbmp::Image Solid(int w, int h, uint32_t rgb, int bpp = 24) {
    testbmp::Image image;
    image.width = w;
    image.height = h;
    image.bpp = bpp;
    image.pixels.assign(size_t(w) * h, rgb);
    return image;
  }

  // An 8-bit w x h picture in the palette's colours, every pixel of palette number n.
  static testbmp::Image IndexedImage(int w, int h, int n) {
    testbmp::Image image;
    image.width = w;
    image.height = h;
    image.bpp = 8;
    for (int i = 0; i < 256; ++i) image.colors.push_back(PaletteColour(i));
    image.pixels.assign(size_t(w) * h, uint32_t(n));
    return image;
  }
  std::string IndexedBitmap(const std::string& name, int w, int h, int n) {
    return Bitmap(name, IndexedImage(w, h, n));
  }

  // The palette bitmap: an 8-bit 16 x 24 picture whose top-left pixel is the transparent colour
  // (index 0) and whose 16 x 16 block at row 8 holds index i at block position i.
  std::string PaletteBitmap() {
    testbmp::Image image = IndexedImage(16, 24, 0);
    for (int i = 0; i < 256; ++i) image.pixels[size_t(8 + i / 16) * 16 + i % 16] = uint32_t(i);
    return Bitmap("bmp/Palette.bmp", image);
  }
  // Entry 0 is the transparent colour (magenta); the others are distinct, also at 5 bits per
  // channel.
  static uint32_t PaletteColour(int i) {
    if (i == 0) return 0xFF00FF;
    auto expand = [](uint32_t v5) { return v5 * 255 / 31; };
    return expand(uint32_t(i % 32)) << 16 | expand(uint32_t(i / 32 * 4 + 1)) << 8 | expand(uint32_t(i * 5 % 32));
  }

  // An 8-bit colour as a surface with 5 bits per channel holds it.
  static uint32_t At5Bits(uint32_t rgb) {
    auto ch = [](uint32_t v) { return v * 31 / 255 * 255 / 31; };
    return ch(rgb >> 16 & 0xFF) << 16 | ch(rgb >> 8 & 0xFF) << 8 | ch(rgb & 0xFF);
  }
  // Text as the stand-in records it (UTF-8), from a literal kept in UTF-8.
  static std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

  // Takes the palette and the transparent colour from the palette bitmap, as start-up does.
  void LoadPalette() {
    std::string path = PaletteBitmap();
    ASSERT_TRUE(DDLoadPaletteFromFile(DDPalette, path.c_str()));
    std::memcpy(DDBasePalette, DDPalette, sizeof DDPalette);
    ASSERT_TRUE(DDSetTransmit(path.c_str()));
  }

  // The pixel of a surface as X8R8G8B8 (alpha of Direct3D textures kept).
  DWORD PixelOf(SURFACEDATA* lpSD, int x, int y) {
    SDLock lock;
    if (!lock.Lock(lpSD)) return 0xDEADBEEF;
    DWORD p = lock.Pixel(x, y);
    if (lock.m_nBytes == 4) return p;
    if (lock.m_nBytes == 1) {
      const PALETTEENTRY& e = DDPalette[p];
      return DWORD(e.peRed) << 16 | DWORD(e.peGreen) << 8 | e.peBlue;
    }
    const PixelFormatInfo& f = (lpSD == &BackBuffer && lpDTCon && !DDWindowed) ? BackPixelFormat : TexturePixelFormat;
    auto ch = [&](int s, int m) { return m ? ((p >> s) & DWORD(m)) * 255 / DWORD(m) : 0; };
    DWORD a = f.nMaxA ? ch(f.nShiftA, f.nMaxA) : 0;
    return a << 24 | ch(f.nShiftR, f.nMaxR) << 16 | ch(f.nShiftG, f.nMaxG) << 8 | ch(f.nShiftB, f.nMaxB);
  }
  DWORD RgbOf(SURFACEDATA* lpSD, int x, int y) { return PixelOf(lpSD, x, y) & 0xFFFFFF; }

  int Count(const char* name) { return wincontrol::graphics_call_count(name); }
  // The report log with its line ends as the program wrote them.
  std::string Log() {
    std::string text = ReadFile("Report_Game.txt");
    std::erase(text, '\r');
    return text;
  }

  HWND hWnd_ = nullptr;
  SURFACEDATA surfaces_[kSurfaces];
  SurfaceLoadInfo table_[kSurfaces];
};
