// GDI text on DirectDraw surfaces: fonts as objects, colours and background modes, Shift-JIS
// text in its cells at 16 and 8 bits, extents and metrics.
#include <gtest/gtest.h>

#include <ddraw.h>

#include <string>
#include <vector>

#include "control.h"
#include "text/sjis.h"

namespace {

std::string Sjis(const char* utf8) { return wincore::utf8_to_sjis(utf8); }

class GdiTextTest : public testing::Test {
 protected:
  void SetUp() override {
    wincontrol::reset();
    wincontrol::reset_graphics();
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
    font_ = CreateFontA(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "");
    ASSERT_NE(font_, nullptr);
  }
  // GoogleTest runs this even after a fatal failure in SetUp, hence the null checks. The surface
  // goes before the DirectDraw object, whose last Release must report zero, so a reference left
  // over by a test fails here.
  void TearDown() override {
    if (surface_) surface_->Release();
    if (font_) {
      EXPECT_TRUE(DeleteObject(font_));
    }
    if (dd_) {
      EXPECT_EQ(dd_->Release(), 0u);
    }
  }

  void MakeSurface(int w, int h, int bpp) {
    wincontrol::set_desktop_bpp(16);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = DWORD(w);
    d.dwHeight = DWORD(h);
    d.ddpfPixelFormat.dwSize = sizeof d.ddpfPixelFormat;
    d.ddpfPixelFormat.dwRGBBitCount = DWORD(bpp);
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    ASSERT_EQ(dd_->CreateSurface(&d, &surface_, nullptr), DD_OK);
    // Pixels16 takes its loop bounds from these, so they must match the surface just created.
    width_ = w;
    height_ = h;
  }

  // The surface's pixels as raw 16-bit values, row after row.
  std::vector<uint16_t> Pixels16() {
    DDSURFACEDESC2 l{};
    l.dwSize = sizeof l;
    EXPECT_EQ(surface_->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
    std::vector<uint16_t> out;
    // lPitch counts bytes and can exceed the visible row, so it is halved to step in 16-bit
    // values. The copy drops any padding: pixel (x, y) ends up at y * width_ + x.
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        out.push_back(static_cast<const uint16_t*>(l.lpSurface)[y * (l.lPitch / 2) + x]);
    surface_->Unlock(nullptr);
    return out;
  }

  // The zeroed DDBLTFX makes the fill colour 0, which is black at 16 bits and entry 0 at 8 bits.
  // The tests rely on that to tell drawn pixels from untouched ones.
  void Clear() {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    ASSERT_EQ(surface_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }

  IDirectDraw7* dd_ = nullptr;
  IDirectDrawSurface7* surface_ = nullptr;
  HFONT font_ = nullptr;
  int width_ = 0, height_ = 0;
};

TEST_F(GdiTextTest, TransparentTextInTheTextColourWithinItsCells) {
  MakeSurface(64, 32, 16);
  Clear();
  HDC dc = nullptr;
  ASSERT_EQ(surface_->GetDC(&dc), DD_OK);
  EXPECT_NE(SelectObject(dc, font_), nullptr);
  // Both setters return the previous value, so these lines also check a fresh context's defaults:
  // opaque background and black text.
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetTextColor(dc, RGB(255, 0, 0)), 0u);
  std::string text = Sjis("漢a");
  ASSERT_TRUE(TextOutA(dc, 4, 8, text.c_str(), int(text.size())));
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size));
  // The kanji takes two bytes and a 16-pixel cell, the letter one byte and 8 pixels: 16 + 8 = 24.
  // Drawn at (4, 8), the text may therefore touch only x 4 to 27 and y 8 to 23.
  EXPECT_EQ(size.cx, 24);
  EXPECT_EQ(size.cy, 16);
  // The surface stays locked while its context is out, so the release must come before Pixels16
  // locks it.
  surface_->ReleaseDC(dc);

  std::vector<uint16_t> px = Pixels16();
  int red = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      uint16_t v = px[size_t(y) * 64 + x];
      // 0xF800 is full red in 5-6-5. Allowing no third value rules out blended glyph edges.
      ASSERT_TRUE(v == 0 || v == 0xF800) << x << "," << y << " " << v;
      if (v) {
        red++;
        ASSERT_TRUE(x >= 4 && x < 28 && y >= 8 && y < 24) << x << "," << y;
      }
    }
  EXPECT_GT(red, 20);
}

TEST_F(GdiTextTest, OpaqueModeFillsTheTextBoxWithTheBackgroundColour) {
  MakeSurface(40, 20, 16);
  Clear();
  HDC dc = nullptr;
  ASSERT_EQ(surface_->GetDC(&dc), DD_OK);
  SelectObject(dc, font_);
  SetBkColor(dc, RGB(0, 0, 255));
  SetTextColor(dc, RGB(255, 255, 255));
  // The background mode is left at its opaque default. Two half-width cells from (2, 2) give a box
  // of 16 x 16, covering 2 to 17 both ways.
  ASSERT_TRUE(TextOutA(dc, 2, 2, "AB", 2));
  surface_->ReleaseDC(dc);
  std::vector<uint16_t> px = Pixels16();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      bool inside = x >= 2 && x < 18 && y >= 2 && y < 18;
      uint16_t v = px[size_t(y) * 40 + x];
      // Comparing the two booleans tests both directions: inside, each pixel is blue or white;
      // outside, none is.
      EXPECT_EQ(inside, v == 0x001F || v == 0xFFFF) << x << "," << y;
    }
}

TEST_F(GdiTextTest, PalettedSurfaceTakesTheEntryOfTheTextColour) {
  // At 8 bits the system sets the palette entry of its text colour before drawing.
  MakeSurface(32, 16, 8);
  PALETTEENTRY entries[256] = {};
  // The one entry equal to the text colour; the others are black, so ink has to come out as index
  // 190.
  entries[190] = {0x12, 0xF0, 0xE0, 0};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
  ASSERT_EQ(surface_->SetPalette(palette), DD_OK);
  Clear();
  HDC dc = nullptr;
  ASSERT_EQ(surface_->GetDC(&dc), DD_OK);
  SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0x12, 0xF0, 0xE0));
  std::string text = Sjis("あ");
  ASSERT_TRUE(TextOutA(dc, 0, 0, text.c_str(), 2));
  surface_->ReleaseDC(dc);
  DDSURFACEDESC2 l{};
  l.dwSize = sizeof l;
  ASSERT_EQ(surface_->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
  int ink = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // One byte per pixel here, so the pitch is used undivided and the value read is a palette
      // index.
      uint8_t v = static_cast<const uint8_t*>(l.lpSurface)[y * l.lPitch + x];
      EXPECT_TRUE(v == 0 || v == 190) << int(v);
      ink += v == 190;
    }
  surface_->Unlock(nullptr);
  EXPECT_GT(ink, 10);
  palette->Release();
}

TEST_F(GdiTextTest, MetricsAndTheContextsDefaults) {
  HDC memory = CreateCompatibleDC(nullptr);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(memory, &tm));  // the system font of a new context
  EXPECT_EQ(tm.tmHeight, 16);
  SelectObject(memory, font_);
  ASSERT_TRUE(GetTextMetricsA(memory, &tm));
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
  EXPECT_EQ(tm.tmAveCharWidth, 8);
  EXPECT_EQ(tm.tmMaxCharWidth, 16);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // the bit means variable pitch
  EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);

  HFONT large = CreateFontA(30, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                            "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");  // ＭＳ ゴシック
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(SelectObject(memory, large), font_);
  SIZE size{};
  std::string text = Sjis("全角ｶﾅ");
  ASSERT_TRUE(GetTextExtentPoint32A(memory, text.c_str(), int(text.size()), &size));
  // Two full-width characters of 30 and two half-width katakana of 15 make 90.
  EXPECT_EQ(size.cx, 2 * 30 + 2 * 15);
  EXPECT_EQ(size.cy, 30);
  // Text goes only onto surfaces: a memory context's bitmap is refused, not pretended drawn.
  EXPECT_FALSE(TextOutA(memory, 0, 0, "A", 1));
  // A font should not be deleted while a context has it selected, so the first font goes back in
  // before the large one is deleted.
  SelectObject(memory, font_);
  EXPECT_TRUE(DeleteObject(large));
  DeleteDC(memory);

  EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
  EXPECT_EQ(SetBkMode(nullptr, TRANSPARENT), 0);
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "A", 1));
  EXPECT_EQ(CreateFontA(16, 0, 900, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, ""), nullptr);  // rotated
}

}  // namespace
