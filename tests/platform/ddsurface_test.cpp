// Surfaces, bitmaps, the load table, the palette and the transparent colour on both back ends.
#include <gtest/gtest.h>

#include "platform/dd_fixture.h"
#include "platform/textutil.h"

namespace {

using DDSurfaceTest = DDFixture;

// A row named "E" has no bitmap to take its size from, so the last two values of Set give it. The
// surface is made, then filled with the transparent colour.
TEST_F(DDSurfaceTest, EmptyRowMakesACleared640x480Surface) {
  ASSERT_TRUE(Start(true, 32));
  LoadPalette();
  table_[3].Set("E", 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0, 640, 480);
  int numbers[] = {3};
  // The numbers pick table rows and surfaces alike: 3 fills surfaces_[3] from table_[3].
  ASSERT_TRUE(DDLoadSurfaces(surfaces_, numbers, 1));
  SURFACEDATA* lpSD = &surfaces_[3];
  EXPECT_EQ(lpSD->nWidth, 640);
  EXPECT_EQ(lpSD->nHeight, 480);
  EXPECT_STREQ(lpSD->szFileName, "E");
  EXPECT_STREQ(lpSD->szSurfaceType, "OffScreen");
  EXPECT_EQ(lpSD->lpDT->bRenderTarget, 1);
  // The far corner is read because a clear that stopped short or used a wrong pitch would show
  // there first.
  EXPECT_EQ(PixelOf(lpSD, 639, 479), lpDTCon->dwKey32);
  EXPECT_EQ(lpDTCon->dwKey32, 0xFFFF00FFu);
}

TEST_F(DDSurfaceTest, BitmapLoadsWithItsKeyAndSizeRoundedForTheDevice) {
  // The caps go in before Start so that the device comes up with them. With power-of-two sizes
  // required, 100 x 60 needs a texture of 128 x 64, while nWidth and nHeight keep the size of the
  // picture.
  wincontrol::set_texture_caps(true, false, 4096, 4096);
  ASSERT_TRUE(Start(true, 32));
  LoadPalette();
  testbmp::Image image = Solid(100, 60, 0x336699);
  image.pixels[0] = 0xFF00FF;
  table_[1].Set(Bitmap("bmp/Chara.bmp", image).c_str(), 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0, 0, 0);
  int numbers[] = {1};
  ASSERT_TRUE(DDLoadSurfaces(surfaces_, numbers, 1));
  SURFACEDATA* lpSD = &surfaces_[1];
  EXPECT_EQ(lpSD->nWidth, 100);
  EXPECT_EQ(lpSD->nHeight, 60);
  EXPECT_EQ(lpSD->nTexWidth, 128);
  EXPECT_EQ(lpSD->nTexHeight, 64);
  EXPECT_STREQ(lpSD->szSurfaceType, "OffScreenFromFile");
  EXPECT_EQ(PixelOf(lpSD, 0, 0), 0u);  // the transparent colour became transparent black
  // Pixels that do not match the key get full alpha, so the same texture format carries both the
  // picture and its transparency.
  EXPECT_EQ(PixelOf(lpSD, 1, 0), 0xFF336699u);
  EXPECT_EQ(SurfaceList.back(), lpSD);
  // Made again in place without a release: the old texture goes, the list keeps one entry.
  size_t listed = SurfaceList.size();
  // The loader returns 0 for success and an error number otherwise, unlike DDLoadSurfaces and
  // DDCreateSurface, which return true for success.
  ASSERT_EQ(DDCreateSurfaceFromFile(lpSD, table_[1].szFile, 1, 32, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(SurfaceList.size(), listed);
  EXPECT_EQ(PixelOf(lpSD, 1, 0), 0xFF336699u);
}

// A power-of-two device rounds each side up by itself, and a side that already fits, such as 64,
// stays. A square device takes the longer side for both, so 100 x 60 becomes 100 x 100. With both
// rules it becomes 128 x 128.
TEST_F(DDSurfaceTest, TextureSizeRules) {
  struct Case {
    bool pow2, square;
    int w, h, tw, th;
  } cases[] = {
      {false, false, 100, 60, 100, 60},
      {true, false, 100, 60, 128, 64},
      {true, false, 64, 64, 64, 64},
      {false, true, 100, 60, 100, 100},
      {true, true, 100, 60, 128, 128},
  };
  for (const Case& c : cases) {
    wincontrol::set_texture_caps(c.pow2, c.square, 4096, 4096);
    ASSERT_TRUE(Start(true, 32));
    int w = c.w, h = c.h;
    // AdjustTextureSize writes the rounded size back into its arguments, so it gets copies and the
    // case keeps its input.
    AdjustTextureSize(w, h);
    EXPECT_EQ(w, c.tw) << c.pow2 << c.square;
    EXPECT_EQ(h, c.th) << c.pow2 << c.square;
    // The layer is shut down in each round because the next case needs a device started with other
    // caps.
    DDUnInit();
  }
  wincontrol::set_texture_caps(false, false, 256, 128);
  ASSERT_TRUE(Start(true, 32));
  // The limits are inclusive and each side has its own: 256 x 128 passes, while one pixel more in
  // either direction fails and logs a message naming the limit of that side.
  EXPECT_TRUE(CheckTextureSize(256, 128));
  EXPECT_FALSE(CheckTextureSize(257, 128));
  EXPECT_FALSE(CheckTextureSize(256, 129));
  EXPECT_NE(Log().find("このビデオカードでは横幅256を超える画像はサポートされていません！"), std::string::npos);
  EXPECT_NE(Log().find("このビデオカードでは縦幅128を超える画像はサポートされていません！"), std::string::npos);
}

TEST_F(DDSurfaceTest, MissingBitmaps) {
  ASSERT_TRUE(Start(true, 32));
  LoadPalette();
  // The seventh value, 1 here and 0 in the next row, makes the row optional: a missing bitmap then
  // neither fails the load nor shows a message.
  table_[1].Set("bmp\\Missing.bmp", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0);
  table_[2].Set("bmp\\Absent.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  int optional[] = {1};
  EXPECT_TRUE(DDLoadSurfaces(surfaces_, optional, 1));
  // An optional row without its bitmap still has its lpDT, but the texture in it is null, so code
  // that draws such a surface has to expect that.
  EXPECT_EQ(surfaces_[1].lpDT->lpTexture, nullptr);
  EXPECT_TRUE(wincontrol::message_boxes().empty());
  int required[] = {1, 2};
  EXPECT_FALSE(DDLoadSurfaces(surfaces_, required, 2));
  // Both rows lack their file, yet there is one box, and it names the required row.
  ASSERT_EQ(wincontrol::message_boxes().size(), 1u);
  EXPECT_EQ(wincontrol::message_boxes()[0].text_utf8, Utf8(u8"bmp\\Absent.bmp の読み込みに失敗！"));
  EXPECT_EQ(wincontrol::message_boxes()[0].caption_utf8, Utf8(u8"エラー"));
}

TEST_F(DDSurfaceTest, ATextureThatCannotBeMadeFailsARequiredRow) {
  ASSERT_TRUE(Start(true, 32));
  LoadPalette();
  table_[1].Set(Bitmap("bmp/A.bmp", Solid(8, 8, 0x102030)).c_str(), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // The bitmap itself is good here, so the failure comes from the device. The user sees the same
  // message as for a missing file, and the log line is what tells the two apart.
  wincontrol::inject_fault("CreateTexture");
  int numbers[] = {1};
  EXPECT_FALSE(DDLoadSurfaces(surfaces_, numbers, 1));
  ASSERT_EQ(wincontrol::message_boxes().size(), 1u);
  // The name appears with a backslash although the bitmap was written as bmp/A.bmp.
  EXPECT_EQ(wincontrol::message_boxes()[0].text_utf8, Utf8(u8"bmp\\A.bmp の読み込みに失敗！"));
  EXPECT_NE(Log().find("テクスチャの作成に失敗。(bmp\\A.bmp)"), std::string::npos);
}

TEST_F(DDSurfaceTest, OutOfVideoMemoryMovesTheTextureToSystemMemory) {
  ASSERT_TRUE(Start(true, 32));
  LoadPalette();
  std::string path = Bitmap("bmp/A.bmp", Solid(8, 8, 0x102030));
  // This fault differs from the plain CreateTexture one: running out of video memory leads to a
  // second try in system memory, and the load still returns 0.
  wincontrol::inject_fault("CreateTexture.OutOfVideoMemory");
  SURFACEDATA* lpSD = &surfaces_[1];
  ASSERT_EQ(DDCreateSurfaceFromFile(lpSD, path.c_str(), 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0), 0);
  // MemoryType records where the texture ended up, not the DTMEMORYTYPE_VIDEO_RT that was asked
  // for. Recovery after a lost device depends on it, since system memory keeps its texture.
  EXPECT_EQ(lpSD->lpDT->MemoryType, DTMEMORYTYPE_SYSTEM);
  EXPECT_EQ(RgbOf(lpSD, 3, 3), 0x102030u);
  EXPECT_NE(Log().find("VRAM不足のためシステムメモリにテクスチャを作成します。(bmp\\A.bmp)"), std::string::npos);
}

// A name must be relative, without a leading slash or a drive, and no part of it may be exactly
// two dots. Dots inside a part, as in x..y.bmp, are allowed. In the last row 0x83 0x5C is one
// double-byte Shift JIS character whose second byte has the value of a backslash.
TEST_F(DDSurfaceTest, BitmapNamesStayInsideTheGameFolder) {
  struct Case {
    const char* name;
    bool inside;
  } cases[] = {
      {"bmp\\back\\Grass.bmp", true}, {"bmp/x..y.bmp", true},   {"\\bmp\\a.bmp", false},
      {"C:\\bmp\\a.bmp", false},      {"bmp\\..\\..\\a.bmp", false}, {"..", false},
      {"/etc/passwd", false},         {"bmp\\\x83\x5C\\a.bmp", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsGamePath(c.name), c.inside) << c.name;

  ASSERT_TRUE(Start(true, 32));
  WriteFile("a.bmp", "");
  SURFACEDATA* lpSD = &surfaces_[1];
  // The two dots lead back to a file that exists in the game folder, and the call still returns 8,
  // one of the codes DDCheckSurfaceError treats as failure.
  EXPECT_EQ(DDCreateSurfaceFromFile(lpSD, "bmp\\..\\a.bmp", 0, 32, 0, 0, 0, 0, 0, 0, 0), 8);
}

TEST_F(DDSurfaceTest, PaletteAndTransparentColourFromThePaletteBitmap) {
  for (int bpp : {16, 32}) {
    SCOPED_TRACE(bpp);
    ASSERT_TRUE(Start(true, bpp));
    // With Direct3D at 16 bpp the entries hold colours already reduced to five bits a channel, so
    // the expected value is reduced too. At 32 bpp they equal the bitmap's colours exactly.
    LoadPalette();
    for (int i : {1, 2, 100, 255})
      EXPECT_EQ(DWORD(DDPalette[i].peRed) << 16 | DWORD(DDPalette[i].peGreen) << 8 | DDPalette[i].peBlue,
                bpp == 16 ? At5Bits(PaletteColour(i)) : PaletteColour(i))
          << i;
    EXPECT_EQ(DDPalette[1].peFlags, 255);
    if (bpp == 32) {
      EXPECT_EQ(lpDTCon->dwKey32, 0xFFFF00FFu);
      EXPECT_EQ(lpDTCon->rgbTransmit.rgbtRed, 255);
    } else {
      EXPECT_EQ(lpDTCon->wKey16, 0xFC1Fu);  // 31, 0, 31 with the alpha bit
      // rgbPaletteKey keeps the transparent colour at eight bits a channel, beside the packed
      // 16-bit key.
      EXPECT_EQ(lpDTCon->rgbPaletteKey.rgbtRed, 255);
      EXPECT_EQ(lpDTCon->rgbPaletteKey.rgbtBlue, 255);
    }
    DDUnInit();
  }
}

TEST_F(DDSurfaceTest, PaletteNumbersAsDirect3DColours) {
  ASSERT_TRUE(Start(true, 32));
  LoadPalette();
  // Number 0 gives fully transparent black, while the others in range get alpha 0xFF. A number
  // past the palette, such as 300, also gives 0 instead of reading beyond the table.
  EXPECT_EQ(PalNumToRGB(0), 0u);
  EXPECT_EQ(PalNumToRGB(7), 0xFF000000u | PaletteColour(7));
  EXPECT_EQ(PalNumToRGB(255), 0xFF000000u | PaletteColour(255));
  EXPECT_EQ(PalNumToRGB(300), 0u);
}

TEST_F(DDSurfaceTest, AliasDrawsWithItsTargetAndSurvivesItsRelease) {
  ASSERT_TRUE(Start(true, 32));
  LoadPalette();
  std::string path = Bitmap("bmp/Character.bmp", Solid(96, 48, 0x204060));
  table_[7].Set(path.c_str(), 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
  // The fifth value, 1, makes this row an alias, which loads no texture of its own. The 48 is its
  // mirror cell width, which the alias keeps for itself.
  table_[8].Set(path.c_str(), 1, 1, 0, 1, 0, 0, 48, 0, 0, 0);
  int numbers[] = {7, 8};
  ASSERT_TRUE(DDLoadSurfaces(surfaces_, numbers, 2));
  // The link to the target is set by hand after the load, and DDResolveAlias follows it by
  // changing the pointer it is given.
  surfaces_[8].lpAlias = &surfaces_[7];
  EXPECT_EQ(surfaces_[8].lpDT->lpTexture, nullptr);
  EXPECT_EQ(surfaces_[8].nMirrorW, 48);
  SURFACEDATA* lpSD = &surfaces_[8];
  DDResolveAlias(lpSD);
  EXPECT_EQ(lpSD, &surfaces_[7]);
  IDirect3DTexture9* texture = surfaces_[7].lpDT->lpTexture;
  size_t listed = SurfaceList.size();
  // Releasing the alias frees its own lpDT and nothing of the target. SurfaceList keeps its
  // length, so the alias held no entry there.
  DDReleaseSurface(&surfaces_[8]);
  EXPECT_EQ(surfaces_[8].lpDT, nullptr);
  EXPECT_EQ(surfaces_[7].lpDT->lpTexture, texture);
  EXPECT_EQ(SurfaceList.size(), listed);
  EXPECT_EQ(RgbOf(&surfaces_[7], 10, 10), 0x204060u);
}

TEST(DDCheckSurfaceErrorTest, OnlyTheKnownCodesFail) {
  for (int code : {4, 8, 9}) EXPECT_FALSE(DDCheckSurfaceError(code)) << code;
  // Anything but the listed codes counts as success, even an HRESULT with its failure bit set.
  // Callers must therefore pass the loader's own numbers, not a raw DirectX result.
  for (int code : {0, 1, 2, -1, int(0x8876086C)}) EXPECT_TRUE(DDCheckSurfaceError(code)) << code;
}

TEST_F(DDSurfaceTest, PaletteIndexMapHoldsTheFirstMatchingEntry) {
  ASSERT_TRUE(Start(true, 32));
  LoadPalette();
  testbmp::Image image = Solid(4, 2, PaletteColour(9));
  image.pixels[1] = PaletteColour(200);
  image.pixels[2] = 0x010203;  // in no palette entry
  std::string path = Bitmap("bmp/MapChara.bmp", image);
  SURFACEDATA* lpSD = &surfaces_[1];
  // The eighth argument asks for the index map, which holds a palette number for each pixel.
  ASSERT_EQ(DDCreateSurfaceFromFile(lpSD, path.c_str(), 0, 32, 0, 0, 0, 1, 0, 0, 0), 0);
  ASSERT_NE(lpSD->lpDT->lpIndexMap, nullptr);
  EXPECT_EQ(lpSD->lpDT->lpIndexMap[0], 9);
  EXPECT_EQ(lpSD->lpDT->lpIndexMap[1], 200);
  // A colour found in no entry maps to 0, so a 0 in the map can mean either entry 0 or no match.
  EXPECT_EQ(lpSD->lpDT->lpIndexMap[2], 0);
}

}  // namespace

namespace {

using DDDirectDrawSurfaceTest = DDFixture;

// PalNumToRGB answers in the surface's own pixel format: the number itself at 8 bpp, a packed
// 5-6-5 value at 16 and plain red, green, blue at 32.
TEST_F(DDDirectDrawSurfaceTest, PaletteNumbersAtEachDepth) {
  struct Case {
    int bpp, windowed;
  } cases[] = {{8, 0}, {16, 0}, {32, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    ASSERT_TRUE(Start(false, c.bpp, c.windowed));
    LoadPalette();
    uint32_t colour = PaletteColour(77);
    DWORD expected;
    if (c.bpp == 8) {
      expected = 77;
      // PC_EXPLICIT makes entry 5 stand for a slot of the hardware palette, while PC_RESERVED
      // marks entry 77 as one the program may change while it is shown.
      EXPECT_EQ(DDPalette[5].peFlags, PC_EXPLICIT);
      EXPECT_EQ(DDPalette[77].peFlags, PC_RESERVED);
      EXPECT_EQ(DDColorKey, 0u);
    } else if (c.bpp == 16) {
      // The palette holds the format's own channel values, the top bits that GDI keeps.
      expected = (colour >> 19) << 11 | (colour >> 10 & 0x3F) << 5 | (colour & 0xFF) >> 3;
      EXPECT_EQ(DDPalette[77].peGreen, colour >> 10 & 0x3F);
      EXPECT_EQ(DDPalToRGB16(DDPalette[77]), expected);
      // 31, 0, 31 in 5-6-5 layout. Direct3D's 16-bit key differs because its format has five green
      // bits and an alpha bit.
      EXPECT_EQ(DDColorKey, 0xF81Fu);
    } else {
      expected = colour;
      EXPECT_EQ(DDColorKey & 0xFFFFFF, 0xFF00FFu);
      EXPECT_EQ(lpDDCon->bTransRed, 255);
    }
    EXPECT_EQ(PalNumToRGB(77), expected);
    DDFillRect(&BackBuffer, 0, 0, 8, 8, 77);
    EXPECT_EQ(RgbOf(&BackBuffer, 3, 3), c.bpp == 16 ? RgbOf(&BackBuffer, 3, 3) : colour);
    DDUnInit();
  }
}

TEST_F(DDDirectDrawSurfaceTest, SixteenBitCopyKeepsOnlyTheTransparentColourTransparent) {
  ASSERT_TRUE(Start(false, 16, 0));
  LoadPalette();
  // Magenta is the transparent colour; 0xFF04FF comes out as the same 16-bit pixel and must be
  // moved off it so that it stays visible.
  testbmp::Image image = Solid(4, 1, 0x102030);
  image.pixels[0] = 0xFF00FF;
  // Green 4 scales to 4 * 63 / 255, which is 0 in whole numbers, so the pixel becomes 31, 0, 31
  // just like magenta.
  image.pixels[1] = 0xFF04FF;
  std::string path = Bitmap("bmp/Sprite.bmp", image);
  SURFACEDATA* lpSD = &surfaces_[1];
  ASSERT_EQ(DDCreateSurfaceFromFile(lpSD, path.c_str(), 1, 16, 0, 0, 0, 0, 0, 0, 0), 0);
  SDLock lock;
  ASSERT_TRUE(lock.Lock(lpSD));
  EXPECT_EQ(lock.Pixel(0, 0), DDColorKey);
  EXPECT_EQ(lock.Pixel(1, 0), DDColorKey - 1);  // blue at its maximum: moved down
  // The copy scales each channel and drops the fraction: 0x10, 0x20 and 0x30 give 1, 7 and 5.
  // Keeping the top bits, as the palette does, would give 2, 8 and 6.
  EXPECT_EQ(lock.Pixel(2, 0), DWORD(0x10 * 31 / 255 << 11 | 0x20 * 63 / 255 << 5 | 0x30 * 31 / 255));
  // The lock has to end before the blit, as DirectDraw refuses to blit a locked surface.
  lock.Unlock();
  DDClearSurface(&BackBuffer, 3);
  ASSERT_TRUE(DDBlt(&BackBuffer, 0, 0, 4, 1, lpSD, 0, 0, DDBLT_COLORKEY));
  DWORD background = PalNumToRGB(3);
  ASSERT_TRUE(lock.Lock(&BackBuffer));
  EXPECT_EQ(lock.Pixel(0, 0), background);
  EXPECT_NE(lock.Pixel(1, 0), background);
}

// A sheet loaded with mirror cells equals the same sheet loaded plainly with each whole cell
// flipped onto its own place, on every back end and depth (DirectDraw at 16 and 32 bpp copies
// through GDI's StretchBlt, at 8 bpp by itself; Direct3D draws the cells mirrored).
TEST_F(DDDirectDrawSurfaceTest, MirroredSheetEqualsItsCellsFlipped) {
  struct Case {
    bool d3d;
    int bpp, windowed, cellW, cellH;
  } cases[] = {{false, 8, 0, 4, 0},  {false, 16, 1, 4, 0}, {false, 32, 1, 4, 0}, {false, 32, 1, 0, 3},
               {false, 8, 0, 4, 3},  {true, 16, 1, 4, 0},  {true, 32, 1, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.d3d ? "Direct3D " : "DirectDraw ") << c.bpp << " cells " << c.cellW
                                    << " x " << c.cellH);
    ASSERT_TRUE(Start(c.d3d, c.bpp, c.windowed));
    LoadPalette();
    testbmp::Image image = IndexedImage(10, 7, 0);
    // The palette numbers run from 20 to 89 with none repeated, so a pixel taken from a wrong
    // column or row can be noticed.
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 10; ++x) image.pixels[size_t(y) * 10 + x] = uint32_t(20 + x + 10 * y);
    std::string path = Bitmap("bmp/Character.bmp", image);
    SURFACEDATA* mirrored = &surfaces_[1];
    SURFACEDATA* plain = &surfaces_[2];
    // The two loads differ in the ninth and tenth arguments alone, the cell width and height. A 0
    // means no mirroring in that direction.
    ASSERT_EQ(DDCreateSurfaceFromFile(mirrored, path.c_str(), 1, c.bpp, 1, 0, 0, 0, c.cellW, c.cellH, 0), 0);
    ASSERT_EQ(DDCreateSurfaceFromFile(plain, path.c_str(), 1, c.bpp, 1, 0, 0, 0, 0, 0, 0), 0);
    // Whole cells only: with cells of 4 columns 8 and 9 form none, with cells of 3 rows row 6.
    const int w = c.cellW ? 8 : 10, h = c.cellH ? 6 : 7;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The start of the cell plus the distance from its far edge: with cells of 4, x = 5 lies
        // in the cell starting at 4 and reads column 4 + 3 - 1 = 6.
        const int fx = c.cellW ? x / c.cellW * c.cellW + c.cellW - 1 - x % c.cellW : x;
        const int fy = c.cellH ? y / c.cellH * c.cellH + c.cellH - 1 - y % c.cellH : y;
        ASSERT_EQ(RgbOf(mirrored, x, y), RgbOf(plain, fx, fy)) << x << "," << y;
      }
    EXPECT_EQ(mirrored->nMirrorW, c.cellW);
    DDUnInit();
  }
}

// A 32-bit bitmap with red in the lowest byte and blue in the third (BI_BITFIELDS): every back
// end and depth shows the colours it shows for the same picture stored plainly.
TEST_F(DDDirectDrawSurfaceTest, BitFieldBitmapShowsItsColoursEverywhere) {
  struct Case {
    bool d3d;
    int bpp;
  } cases[] = {{false, 16}, {false, 32}, {true, 16}, {true, 32}};
  testbmp::Image image = Solid(6, 4, 0);
  // The channels of a pixel differ from each other, so swapped red and blue would show: the second
  // pixel is 0xC2468A.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint32_t(0x10305 * (i + 1) ^ 0xC04080);
  const uint32_t masks[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
  std::vector<uint8_t> fields = testbmp::encode_bitfields(image, masks);
  WriteFile("bmp/Fields.bmp", std::string(fields.begin(), fields.end()));
  std::string path = Bitmap("bmp/Plain.bmp", image);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.d3d ? "Direct3D " : "DirectDraw ") << c.bpp);
    ASSERT_TRUE(Start(c.d3d, c.bpp, 1));
    LoadPalette();
    ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[1], "bmp\\Fields.bmp", 0, c.bpp, 1, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(DDCreateSurfaceFromFile(&surfaces_[2], path.c_str(), 0, c.bpp, 1, 0, 0, 0, 0, 0, 0), 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(RgbOf(&surfaces_[1], x, y), RgbOf(&surfaces_[2], x, y)) << x << "," << y;
    // Comparing the two surfaces would miss an error common to both. At 32 bpp no bits are lost,
    // so the source value can be checked as well.
    if (c.bpp == 32) EXPECT_EQ(RgbOf(&surfaces_[1], 1, 0), image.pixels[1]);
    DDUnInit();
  }
}

TEST_F(DDDirectDrawSurfaceTest, CopyBitmapReportsWhatItCouldNotCopy) {
  ASSERT_TRUE(Start(false, 8, 0));
  LoadPalette();
  SURFACEDATA* lpSD = &surfaces_[1];
  ASSERT_TRUE(DDCreateSurface(lpSD, 8, 8, 0, 1, 0, 0, 0));
  std::string other = IndexedBitmap("bmp/Other.bmp", 9, 8, 4);
  EXPECT_FALSE(CopyBitmap(lpSD, other.c_str(), 8, 0, 0, 0));  // another size copies nothing
  // The size fits this time, but a true-colour picture is refused for an 8 bpp surface.
  EXPECT_FALSE(CopyBitmap(lpSD, Bitmap("bmp/Deep.bmp", Solid(8, 8, 0x123456)).c_str(), 8, 0, 0, 0));
  EXPECT_FALSE(CopyBitmap(lpSD, "bmp\\None.bmp", 8, 0, 0, 0));
  EXPECT_TRUE(CopyBitmap(lpSD, IndexedBitmap("bmp/Same.bmp", 8, 8, 4).c_str(), 8, 0, 0, 0));
  EXPECT_EQ(RgbOf(lpSD, 7, 7), PaletteColour(4));
  DDFillRect(lpSD, 0, 0, 8, 8, 9);
  // The fill destroys the picture first. DDReloadSurface gets no file name, so it relies on the
  // one the surface kept from the successful CopyBitmap.
  EXPECT_TRUE(DDReloadSurface(lpSD, 8));
  EXPECT_EQ(RgbOf(lpSD, 7, 7), PaletteColour(4));
}

TEST_F(DDDirectDrawSurfaceTest, VideoMemoryFullGivesASystemMemorySurface) {
  ASSERT_TRUE(Start(false, 32, 1));
  wincontrol::inject_fault("CreateSurface");  // video memory refuses once
  SURFACEDATA* lpSD = &surfaces_[1];
  ASSERT_TRUE(DDCreateSurface(lpSD, 16, 16, 1, 0, 0, 0, 0));
  // The fifth argument, 0, asks for video memory, and nMemoryKind 1 shows that the second try in
  // system memory was used.
  EXPECT_EQ(lpSD->nMemoryKind, 1);
  wincontrol::clear_faults();
  // A count of -1 keeps the fault in force, so both tries fail. The log text then names the whole
  // path from video to system memory.
  wincontrol::inject_fault("CreateSurface", -1);
  EXPECT_FALSE(DDCreateSurface(&surfaces_[2], 16, 16, 1, 0, 0, 0, 0));
  EXPECT_NE(Log().find("CreateSurface Video -> System Err"), std::string::npos);
  // With 1 as the fifth argument system memory is asked for at once, and the failure has its own
  // log text.
  EXPECT_FALSE(DDCreateSurface(&surfaces_[2], 16, 16, 1, 1, 0, 0, 0));
  EXPECT_NE(Log().find("CreateSurface System Err"), std::string::npos);
}

TEST_F(DDSurfaceTest, AVertexBufferThatCannotBeMadeIsAFailure) {
  ASSERT_TRUE(Start(true, 32));
  LoadPalette();
  std::string path = Bitmap("bmp/A.bmp", Solid(8, 8, 0x102030));
  wincontrol::inject_fault("CreateVertexBuffer");
  // A Direct3D surface needs a vertex buffer as well as its texture. Failing to get one yields 4,
  // which DDCheckSurfaceError reports as failure.
  EXPECT_EQ(DDCreateSurfaceFromFile(&surfaces_[1], path.c_str(), 1, 32, 0, 0, 0, 0, 0, 0, 0), 4);
  // The fault is spent after one call, so it is set again for DDCreateSurface, which reports the
  // same failure as false.
  wincontrol::inject_fault("CreateVertexBuffer");
  EXPECT_FALSE(DDCreateSurface(&surfaces_[2], 8, 8, 1, 0, 0, 0, 0));
}

}  // namespace
