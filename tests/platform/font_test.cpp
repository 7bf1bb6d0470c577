// The game's fonts on both back ends: the fixed cells of half- and full-width characters, the
// full-width space, letter icons, windows and boxes sized to their text, the 10000 centring,
// bounded formatting, the DirectDraw atlases (preload, growth, a full sheet, restore), device
// loss, release; and a frame of the three fonts for viewing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "platform/font_fixture.h"

namespace {

class FontTest : public FontFixture, public testing::WithParamInterface<FontBackEnd> {
 protected:
  void SetUp() override {
    FontFixture::SetUp();
    StartFonts(GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(BackEnds, FontTest, testing::ValuesIn(kFontBackEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FontTest, CharactersTakeFixedCellsHalfWidthTwoPixelsIn) {
  Font& font = GameFont[0];
  Ink one = Drawn(font, "漢", 10, 20);
  ASSERT_FALSE(one.empty());
  // Ink is the font's colour: palette number 190 for font 0, 191 for font 1.
  EXPECT_TRUE(SameShown(RgbOf(&BackBuffer, one.begin()->first, one.begin()->second), 190));
  EXPECT_EQ(Within(one, 10, 20, 26, 36), one) << "a full-width glyph stays in its cell";
  Ink two = Drawn(font, "漢漢", 10, 20);
  Ink expected = one;
  expected.merge(Shifted(one, 16, 0));
  EXPECT_EQ(two, expected);
  // The full-width space advances one cell and draws nothing.
  Ink spaced = Drawn(font, "漢　漢", 10, 20);
  expected = one;
  expected.merge(Shifted(one, 32, 0));
  EXPECT_EQ(spaced, expected);

  Ink half = Drawn(font, "X", 10, 20);
  ASSERT_FALSE(half.empty());
  EXPECT_EQ(Within(half, 12, 20, 20, 36), half) << "a half-width glyph sits 2 pixels into its cell";
  expected = half;
  expected.merge(Shifted(half, 16, 0));
  EXPECT_EQ(Drawn(font, "XX", 10, 20), expected);
  // A line feed starts the next row of cells.
  expected = half;
  expected.merge(Shifted(one, 0, 16));
  EXPECT_EQ(Drawn(font, "X\n漢", 10, 20), expected);

  Ink second = Drawn(GameFont[1], "漢", 10, 20);
  EXPECT_EQ(second, one);
  EXPECT_TRUE(SameShown(RgbOf(&BackBuffer, second.begin()->first, second.begin()->second), 191));
}

TEST_P(FontTest, LargeFontHasItsOwnCells) {
  Ink one = Drawn(GameFont[2], "漢", 0, 0);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(Within(one, 0, 0, 30, 30), one);
  Ink two = Drawn(GameFont[2], "漢漢", 0, 0);
  Ink expected = one;
  expected.merge(Shifted(one, 32, 0));
  EXPECT_EQ(two, expected);
}

TEST_P(FontTest, LowerCaseLettersShowTheirIcons) {
  DDClearSurface(&BackBuffer, kBackground);
  GameFont[0].DrawText(&BackBuffer, 40, 50, "abc");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RgbOf(&BackBuffer, 40 + 16 * i + 5, 50 + 7), Shown(kIconColor + i)) << "icon " << i;
    EXPECT_EQ(RgbOf(&BackBuffer, 40 + 16 * i, 50), Shown(kBackground)) << "the icon's keyed pixel";
  }
  EXPECT_EQ(InkOf(0, 0, 640, 479), InkOf(40, 50, 88, 66));
  // Upper-case letters and the other fonts' letters (icons not switched on there) stay letters.
  Ink letters = Drawn(GameFont[0], "ABC", 40, 50);
  EXPECT_LT(letters.size(), 3u * 16 * 16 / 2);
}

TEST_P(FontTest, WindowsAndBoxesSizedToTheTextAndCentredOnTheWindowBitmap) {
  Font& font = GameFont[0];
  DDClearSurface(&BackBuffer, kBackground);
  // Two lines of 5 and 3 full-width characters, indent 16: a window 16 + 80 by 32.
  font.DrawTextBox(&BackBuffer, 100, 100, 0, 0, "あいうえお\nかきく", 16);
  EXPECT_EQ(RgbOf(&BackBuffer, 100, 100), Shown(kWindowColor));
  EXPECT_EQ(RgbOf(&BackBuffer, 195, 131), Shown(kWindowColor));
  EXPECT_EQ(RgbOf(&BackBuffer, 196, 131), Shown(189)) << "the border right of the window";
  EXPECT_EQ(RgbOf(&BackBuffer, 195, 132), Shown(189)) << "the border below the window";
  EXPECT_EQ(RgbOf(&BackBuffer, 99, 99), Shown(189));
  Ink text = InkOf(100, 100, 196, 132);
  std::erase_if(text, [&](auto p) { return RgbOf(&BackBuffer, p.first, p.second) == Shown(kWindowColor); });
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(Within(text, 116, 100, 196, 132), text) << "the text starts 16 pixels in";
  EXPECT_FALSE(Within(text, 116, 116, 196, 132).empty()) << "the second line";

  // 10000 centres on the window bitmap (640 x 200), not on the 640 x 480 destination.
  DDClearSurface(&BackBuffer, kBackground);
  font.DrawWindow(&BackBuffer, 10000, 10000, 40, 20);
  EXPECT_EQ(RgbOf(&BackBuffer, 300, 90), Shown(kWindowColor));
  EXPECT_EQ(RgbOf(&BackBuffer, 299, 89), Shown(189));
  EXPECT_EQ(RgbOf(&BackBuffer, 340, 110), Shown(189));
  DDClearSurface(&BackBuffer, kBackground);
  Font::DrawTextBoxF(font, &BackBuffer, 10000, 30, 0, 0, "%s%d", "ＨＰ", 42);  // 4 cells: 64 x 16
  EXPECT_EQ(RgbOf(&BackBuffer, 320 - 32, 30), Shown(kWindowColor));
  EXPECT_EQ(RgbOf(&BackBuffer, 320 - 33, 30), Shown(189));
  EXPECT_EQ(RgbOf(&BackBuffer, 320 + 32, 30), Shown(189));
  int w = 0, h = 0;
  font.Measure("ＨＰ42\n\n", w, h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48) << "a text ending in a line feed counts its empty last line";
}

// Formatting into the 256-byte buffer cuts a too-long text between characters: a kanji whose
// lead byte would be the buffer's last is left out whole, not drawn as a stray byte.
TEST_P(FontTest, FormattedTextIsCutAtACharacterBoundary) {
  std::string lines;
  for (int i = 0; i < 25; ++i) lines += "         \n";  // 250 bytes, 25 lines
  auto cell = [&](const std::string& spaces) {
    DDClearSurface(&BackBuffer, kBackground);
    Font::DrawTextF(GameFont[0], &BackBuffer, 0, 0, "%s%s%s", lines.c_str(), spaces.c_str(), "漢");
    return InkOf(0, 400, 200, 416);
  };
  Ink fits = cell("   ");  // the kanji takes bytes 253 and 254: drawn at x 48
  ASSERT_FALSE(fits.empty());
  EXPECT_EQ(Within(fits, 48, 400, 64, 416), fits);
  EXPECT_TRUE(cell("    ").empty());  // bytes 254 and 255: no room for the trail byte
}

TEST_P(FontTest, ReleaseTwiceThenMakeAgain) {
  Ink before = Drawn(GameFont[0], "漢X", 10, 20);
  GameFont[0].Release();
  GameFont[0].Release();
  EXPECT_EQ(GameFont[0].m_lpFastFont_Half, nullptr);
  EXPECT_EQ(GameFont[0].DrawText(&BackBuffer, 0, 0, "A"), 0);
  ASSERT_TRUE(CreateFonts(GameFont, descs_, 1));
  GameFont[0].m_bIcons = 1;
  EXPECT_EQ(Drawn(GameFont[0], "漢X", 10, 20), before);
  EXPECT_EQ(std::count(FontList.begin(), FontList.end(), &GameFont[0]), 1);
}

TEST_P(FontTest, FrameOfTheThreeFontsIsWrittenForViewing) {
  DDClearSurface(&BackBuffer, 40);
  GameFont[0].DrawTextBox(&BackBuffer, 24, 24, 0, 0, "ステータス　Lv 12\nＨＰ 120/120 ＳＰ  35/ 40\nこうげき 35 まもり 20", 16);
  GameFont[1].DrawTextBox(&BackBuffer, 24, 100, 0, 0, "第二の色の文字　ｶﾀｶﾅ ABC\nabc は記号", 16);
  GameFont[0].DrawText(&BackBuffer, 24, 150, "アイコン: abcdef xyz");
  GameFont[2].DrawTextBox(&BackBuffer, 10000, 300, 0, 0, "大きな文字", 0);
  Font::DrawTextF(GameFont[0], &BackBuffer, 24, 200, "所持金 %6dS  置換:\x80\xA0\xFD", 12345);
  ASSERT_TRUE(PresentFrame());
  std::string path = testing::TempDir() + "font_frame_" + GetParam().name + ".png";
  ASSERT_TRUE(wincontrol::save_last_frame(path));
  std::printf("frame: %s\n", path.c_str());
}

// Without the symbol sheet the letter-icon switch has nothing to show: letters are letters.
class FontWithoutIconsTest : public FontFixture, public testing::WithParamInterface<FontBackEnd> {
 protected:
  void SetUp() override {
    FontFixture::SetUp();
    StartFonts(GetParam(), false);
  }
};

INSTANTIATE_TEST_SUITE_P(BackEnds, FontWithoutIconsTest, testing::Values(kFontBackEnds[0], kFontBackEnds[1]),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FontWithoutIconsTest, LettersAreDrawnAsLetters) {
  ASSERT_EQ(GameFont[0].m_bIcons, 1);
  Ink letters = Drawn(GameFont[0], "abc", 40, 50);
  ASSERT_FALSE(letters.empty());
  EXPECT_EQ(Within(letters, 42, 50, 82, 66), letters);
  for (auto [x, y] : letters) ASSERT_TRUE(SameShown(RgbOf(&BackBuffer, x, y), 190)) << x << "," << y;
  Ink a = Drawn(GameFont[0], "a", 40, 50);
  EXPECT_EQ(Within(letters, 40, 50, 56, 66), a);
}

// The DirectDraw atlases: glyphs copied from them look as those drawn through GDI.
class FastFontTest : public FontFixture, public testing::WithParamInterface<FontBackEnd> {
 protected:
  void SetUp() override {
    FontFixture::SetUp();
    StartFonts(GetParam());
    plain_.Create("", 0, 16, 16, 16, 190, &surfaces_[2], 1, 189, nullptr, 0);
  }
  void TearDown() override {
    plain_.Release();
    FontList.erase(std::remove(FontList.begin(), FontList.end(), &plain_), FontList.end());
    FontFixture::TearDown();
  }
  Font plain_ = {};
};

INSTANTIATE_TEST_SUITE_P(DirectDraw, FastFontTest, testing::Values(kFontBackEnds[1], kFontBackEnds[3]),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FastFontTest, AtlasGlyphsMatchGdiGlyphsAndTheSheetFillsUpTo960) {
  Font& fast = GameFont[0];
  ASSERT_NE(fast.m_lpFastFont_Half, nullptr);
  ASSERT_NE(fast.m_lpFastFont_FullAdd, nullptr);
  EXPECT_EQ(fast.m_lpFastFont_FullAdd->nCount, 256) << "the preload list";
  EXPECT_EQ(fast.m_lpFastFont_FullAdd->nCapacity, 960);
  fast.m_bIcons = 0;
  // Preloaded, single-byte (a half-width katakana from its own cell), new, and mixed.
  for (const char* text : {"あア０Ａ", "ｱｶｻ", "漢字鬱", "A1漢ｱ", "~\x5C"}) {
    EXPECT_EQ(Drawn(fast, text, 10, 20), Drawn(plain_, text, 10, 20)) << text;
  }
  EXPECT_EQ(fast.m_lpFastFont_FullAdd->nCount, 256 + 3);

  // Fill the sheet with distinct kanji (lead 0x88-0x8B), then keep drawing new ones.
  std::string many;
  for (int lead = 0x88; lead <= 0x8B; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail)
      if (trail != 0x7F) many += {char(lead), char(trail)};
  for (size_t i = 0; i < many.size(); i += 60) fast.DrawText(&BackBuffer, 0, 0, many.substr(i, 60).c_str());
  EXPECT_EQ(fast.m_lpFastFont_FullAdd->nCount, 960) << "no eviction: the sheet stays full";
  for (const char* text : {"\x92\x40\x93\x40", "漢\x92\x41あ"}) {
    EXPECT_EQ(Drawn(fast, text, 10, 20), Drawn(plain_, text, 10, 20)) << "drawn without the atlas";
  }
}

// At 8 bpp GDI maps the text colour onto the shown palette, which a fade has darkened: a glyph
// added to the atlas then is still drawn in the font's palette number, and the fade's entry is
// put back afterwards.
class PalettedFastFontTest : public FastFontTest {};

INSTANTIATE_TEST_SUITE_P(DirectDraw, PalettedFastFontTest, testing::Values(kFontBackEnds[3]),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PalettedFastFontTest, GlyphsAddedDuringAFadeKeepTheFontsPaletteNumber) {
  PALETTEENTRY faded = {3, 2, 1, 0};
  DDBasePalette[190] = faded;
  ASSERT_EQ(lpDDPal->SetEntries(0, 190, 1, &faded), DD_OK);
  FastFont* full = GameFont[0].m_lpFastFont_FullAdd;
  int before = full->nCount;
  GameFont[0].DrawText(&BackBuffer, 0, 0, "鬱");
  ASSERT_EQ(full->nCount, before + 1);
  const FastFontEntry& e = full->Entries.back();
  std::set<DWORD> values;
  SDLock lock;
  ASSERT_TRUE(lock.Lock(&full->Sheet));
  for (int y = e.y; y < e.y + 16; ++y)
    for (int x = e.x; x < e.x + 16; ++x) values.insert(lock.Pixel(x, y));
  lock.Unlock();
  EXPECT_EQ(values, (std::set<DWORD>{0, 190}));
  PALETTEENTRY shown = {};
  lpDDPal->GetEntries(0, 190, 1, &shown);
  EXPECT_EQ(std::memcmp(&shown, &faded, sizeof shown), 0) << "the fade's colour is shown again";
}

TEST_P(FastFontTest, LostSurfacesAreRestoredAndTheAtlasesRedrawn) {
  Font& fast = GameFont[0];
  fast.m_bIcons = 0;
  Ink before = Drawn(fast, "あ漢ｱA", 10, 20);
  wincontrol::inject_fault("DirectDraw.SurfaceLost");
  DDClearSurface(&BackBuffer, kBackground);  // finds every surface lost
  ASSERT_TRUE(DDRestore());
  EXPECT_EQ(Drawn(fast, "あ漢ｱA", 10, 20), before);
}

class FontD3DTest : public FontFixture {
 protected:
  void SetUp() override {
    FontFixture::SetUp();
    StartFonts(kFontBackEnds[0]);
  }
};

TEST_F(FontD3DTest, DeviceLossResetsTheFontsAndTextDrawsAgain) {
  Ink before = Drawn(GameFont[0], "あ漢ｱA", 10, 20);
  ASSERT_FALSE(before.empty());
  wincontrol::inject_fault("Present.DeviceLost");
  DDPresent(60);
  EXPECT_FALSE(DDRestoreSurface());  // still lost
  ASSERT_TRUE(DDRestoreSurface());
  EXPECT_EQ(Drawn(GameFont[0], "あ漢ｱA", 10, 20), before);
}

}  // namespace

// A destination in system memory is drawn through the work surface; the same glyphs land.
TEST_F(FontD3DTest, TextOntoASystemMemorySurfaceMatchesTheBackBuffer) {
  SURFACEDATA system = {};
  ASSERT_TRUE(DDCreateSurface(&system, 64, 32, 1, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
  DDFillRect(&system, 0, 0, 64, 32, kBackground);
  GameFont[0].DrawText(&system, 10, 8, "漢Xa");
  Ink onSystem = InkOf(&system, 0, 0, 63, 31);
  Ink onBack = Drawn(GameFont[0], "漢Xa", 10, 8, 63, 31);
  DDReleaseSurfaceObjects(&system);
  ASSERT_FALSE(onBack.empty());
  EXPECT_EQ(onSystem, onBack);
}

// Atlases are a DirectDraw matter at start-up, yet a Direct3D font may have them: each glyph
// then opens its own drawing pass, and the copies look as the glyphs drawn directly.
TEST_F(FontD3DTest, AtlasesWorkOnDirect3DToo) {
  Font fast = {};
  ASSERT_TRUE(fast.Create("", 0, 16, 16, 16, 190, &surfaces_[2], 1, 189, nullptr, 1));
  ASSERT_NE(fast.m_lpFastFont_FullAdd, nullptr);
  EXPECT_EQ(fast.m_lpFastFont_FullAdd->nCapacity, 32 * 32);
  for (const char* text : {"あア０Ａ", "ｱｶｻ", "漢字鬱"}) {
    EXPECT_EQ(Drawn(fast, text, 10, 20), Drawn(GameFont[0], text, 10, 20)) << text;
  }
  EXPECT_EQ(fast.m_lpFastFont_FullAdd->nCount, 256 + 3);
  fast.Release();
  FontList.erase(std::remove(FontList.begin(), FontList.end(), &fast), FontList.end());
}

// A font whose work surface cannot be made fails the fonts' creation and closes the program.
class FontCreateTest : public DDFixture {};

TEST_F(FontCreateTest, FontsThatCannotBeMadeFailAndCloseTheWindow) {
  ASSERT_TRUE(Start(false, 32));
  FontDesc desc[1];
  std::memcpy(desc, FontDescTable, sizeof desc);
  wincontrol::inject_fault("CreateSurface", -1);
  EXPECT_FALSE(CreateFonts(GameFont, desc, 1));
  wincontrol::clear_faults();
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, hWnd_, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  GameFont[0].Release();
}
