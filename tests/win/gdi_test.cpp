// GDI bitmaps: LoadImageA of BMP files into DIB sections that keep depth and colour table,
// the object queries, copies into DirectDraw surfaces (straight and mirrored) and the device
// capabilities the graphics layer reads.
#include <gtest/gtest.h>

#include <ddraw.h>
#include <windows.h>

#include "control.h"
#include "support/bmpfile.h"
#include "support/tempdir.h"

namespace {

class GdiTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    wincontrol::reset();
    wincontrol::reset_graphics();
  }

  HBITMAP Load(const testbmp::Image& image, bool top_down, const std::string& name = "bmp/Pic.bmp") {
    std::vector<uint8_t> bytes = testbmp::encode(image, top_down);
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
    return static_cast<HBITMAP>(LoadImageA(nullptr, "BMP\\pic.bmp", IMAGE_BITMAP, 0, 0,
                                           LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  }
};

struct DepthCase {
  int bpp;
  int width;
  bool top_down;
};

class GdiDepth : public GdiTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(GdiDepth, DibSectionKeepsDepthTableAndBottomUpRows) {
  const DepthCase& c = GetParam();
  testbmp::Image image = testbmp::pattern(c.width, 5, c.bpp);
  HBITMAP bitmap = Load(image, c.top_down);
  ASSERT_NE(bitmap, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(bitmap, sizeof ds, &ds), int(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, c.width);
  EXPECT_EQ(ds.dsBm.bmHeight, 5);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bpp);
  EXPECT_EQ(ds.dsBm.bmWidthBytes % 4, 0);
  EXPECT_EQ(ds.dsBmih.biHeight, 5);  // bottom-up whatever the file's order
  ASSERT_NE(ds.dsBm.bmBits, nullptr);
  const uint8_t* bottom_row = static_cast<const uint8_t*>(ds.dsBm.bmBits);
  if (c.bpp == 8) {
    EXPECT_EQ(bottom_row[1], image.index(1, 4));
  }
  if (c.bpp == 24) {
    EXPECT_EQ(bottom_row[0], uint8_t(image.pixels[size_t(4 * c.width)]));
  }
  if (c.bpp <= 8) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ASSERT_NE(old, nullptr);
    RGBQUAD table[256];
    ASSERT_EQ(GetDIBColorTable(dc, 0, 256, table), UINT(1 << c.bpp));
    EXPECT_EQ(table[1].rgbRed, uint8_t(image.colors[1] >> 16));
    EXPECT_EQ(table[1].rgbBlue, uint8_t(image.colors[1]));
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  EXPECT_TRUE(DeleteObject(bitmap));
}

INSTANTIATE_TEST_SUITE_P(Table, GdiDepth,
                         ::testing::Values(DepthCase{1, 9, false}, DepthCase{4, 5, false}, DepthCase{8, 3, false},
                                           DepthCase{8, 7, true}, DepthCase{24, 5, false}, DepthCase{32, 3, true}));

TEST_F(GdiTest, MissingOrDamagedFilesGiveNoBitmapAndAnError) {
  EXPECT_EQ(LoadImageA(nullptr, "bmp\\none.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  WriteFile("bmp/pic.bmp", "BM not really");
  EXPECT_EQ(LoadImageA(nullptr, "bmp\\pic.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION), nullptr);
}

// Copies a 24-bit bitmap into a 16-bit DirectDraw surface through the surface's DC, whole and
// then cell by cell mirrored with negative extents, as the graphics layer's bitmap copy does.
TEST_F(GdiTest, BitBltAndMirroredStretchBltIntoASurface) {
  testbmp::Image image = testbmp::pattern(8, 2, 24);
  HBITMAP bitmap = Load(image, false);
  ASSERT_NE(bitmap, nullptr);
  IDirectDraw7* dd = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
  wincontrol::set_desktop_bpp(16);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.dwWidth = 8;
  d.dwHeight = 2;
  d.ddpfPixelFormat.dwSize = sizeof d.ddpfPixelFormat;
  d.ddpfPixelFormat.dwRGBBitCount = 16;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface7* surface = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &surface, nullptr), DD_OK);

  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, bitmap);
  HDC target = nullptr;
  ASSERT_EQ(surface->GetDC(&target), DD_OK);
  EXPECT_EQ(GetDeviceCaps(target, BITSPIXEL), 16);
  ASSERT_TRUE(BitBlt(target, 0, 0, 8, 2, source, 0, 0, SRCCOPY));
  surface->ReleaseDC(target);
  auto read = [&](int x, int y) {
    DDSURFACEDESC2 l{};
    l.dwSize = sizeof l;
    EXPECT_EQ(surface->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
    uint16_t v = static_cast<const uint16_t*>(l.lpSurface)[y * (l.lPitch / 2) + x];
    surface->Unlock(nullptr);
    return v;
  };
  // GDI keeps the top bits of each channel.
  auto as565 = [](uint32_t rgb) { return uint16_t((rgb >> 19) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb & 0xFF) >> 3); };
  EXPECT_EQ(read(0, 0), as565(image.pixels[0]));
  EXPECT_EQ(read(7, 1), as565(image.pixels[15]));

  // Cells of 4 pixels, each copied onto its own place flipped left-right: the origin of a
  // negative width is the cell's last pixel.
  ASSERT_EQ(surface->GetDC(&target), DD_OK);
  for (int cell = 0; cell < 2; ++cell)
    ASSERT_TRUE(StretchBlt(target, cell * 4 + 3, 0, -4, 2, source, cell * 4, 0, 4, 2, SRCCOPY));
  surface->ReleaseDC(target);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(read(x, y), as565(image.pixels[y * 8 + x / 4 * 4 + 3 - x % 4])) << x;

  // The same flip of the surface onto itself, through one device context, flips it back.
  ASSERT_EQ(surface->GetDC(&target), DD_OK);
  ASSERT_TRUE(StretchBlt(target, 7, 1, -8, -2, target, 0, 0, 8, 2, SRCCOPY));
  surface->ReleaseDC(target);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(read(x, y), as565(image.pixels[(1 - y) * 8 + (7 - x) / 4 * 4 + 3 - (7 - x) % 4])) << x;

  EXPECT_FALSE(DeleteObject(bitmap));  // still selected
  SelectObject(source, old);
  DeleteDC(source);
  EXPECT_TRUE(DeleteObject(bitmap));
  surface->Release();
  EXPECT_EQ(dd->Release(), 0u);
}

// The pixels of row 0 of a 32-bit DIB section as 0xRRGGBB.
std::vector<uint32_t> FirstRow(HBITMAP bitmap) {
  DIBSECTION ds{};
  EXPECT_EQ(GetObjectA(bitmap, sizeof ds, &ds), int(sizeof ds));
  const auto* bits = static_cast<const uint32_t*>(ds.dsBm.bmBits) + size_t(ds.dsBm.bmHeight - 1) * ds.dsBm.bmWidth;
  return std::vector<uint32_t>(bits, bits + ds.dsBm.bmWidth);
}

// StretchBlt of one 8-pixel row (colours p0 .. p7) into a cleared row, or onto itself: a
// negative extent at x covers x - |w| + 1 to x, and a copy onto itself reads its source first.
TEST_F(GdiTest, StretchBltNegativeExtentsCountBackFromTheOriginPixel) {
  struct Case {
    const char* name;
    int dx, dw, sx, sw;
    bool in_place;
    std::vector<int> expected;  // source pixel of each destination pixel, -1 untouched
  } cases[] = {
      {"mirrored at the left", 3, -4, 0, 4, false, {3, 2, 1, 0, -1, -1, -1, -1}},
      {"mirrored at the right", 7, -4, 4, 4, false, {-1, -1, -1, -1, 7, 6, 5, 4}},
      {"mirrored and stretched", 7, -8, 0, 4, false, {3, 3, 2, 2, 1, 1, 0, 0}},
      {"source read backwards", 0, 4, 3, -4, false, {3, 2, 1, 0, -1, -1, -1, -1}},
      {"cell mirrored in place", 3, -4, 0, 4, true, {3, 2, 1, 0, 4, 5, 6, 7}},
      {"row mirrored in place", 7, -8, 0, 8, true, {7, 6, 5, 4, 3, 2, 1, 0}},
      {"shifted onto itself", 2, 6, 0, 6, true, {0, 1, 0, 1, 2, 3, 4, 5}},
  };
  testbmp::Image image = testbmp::pattern(8, 1, 32);
  for (const Case& c : cases) {
    HBITMAP from = Load(image, false);
    HBITMAP to = c.in_place ? from : Load(testbmp::Image{8, 1, 32, {}, std::vector<uint32_t>(8, 0)}, false);
    ASSERT_TRUE(from && to);
    HDC source = CreateCompatibleDC(nullptr), target = c.in_place ? source : CreateCompatibleDC(nullptr);
    SelectObject(source, from);
    SelectObject(target, to);
    ASSERT_TRUE(StretchBlt(target, c.dx, 0, c.dw, 1, source, c.sx, 0, c.sw, 1, SRCCOPY)) << c.name;
    std::vector<uint32_t> want;
    for (int k : c.expected) want.push_back(k < 0 ? 0 : image.pixels[size_t(k)]);
    EXPECT_EQ(FirstRow(to), want) << c.name;
    if (target != source) DeleteDC(target);
    DeleteDC(source);
    DeleteObject(from);
    if (to != from) DeleteObject(to);
  }
}

// A 32-bit bitmap whose masks put red in the lowest byte and blue in the third: GetObjectA says
// BI_BITFIELDS with the masks, and copies out of it and into it keep every colour.
TEST_F(GdiTest, BitFieldBitmapReportsItsMasksAndEveryCopyHonoursThem) {
  const uint32_t masks[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
  testbmp::Image image = testbmp::pattern(8, 1, 32);
  std::vector<uint8_t> bytes = testbmp::encode_bitfields(image, masks);
  WriteFile("bmp/Fields.bmp", std::string(bytes.begin(), bytes.end()));
  auto load = [] {
    return static_cast<HBITMAP>(
        LoadImageA(nullptr, "bmp\\Fields.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  };
  HBITMAP fields = load();
  ASSERT_NE(fields, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(fields, sizeof ds, &ds), int(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biCompression, DWORD(BI_BITFIELDS));
  EXPECT_EQ(std::vector<DWORD>(ds.dsBitfields, ds.dsBitfields + 3), std::vector<DWORD>(masks, masks + 3));
  // A plain 32-bit bitmap says BI_RGB.
  HBITMAP plain = Load(image, false);
  ASSERT_EQ(GetObjectA(plain, sizeof ds, &ds), int(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biCompression, DWORD(BI_RGB));

  // Out of it into a plain bitmap, then back into a cleared bit-field bitmap.
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  SelectObject(a, fields);
  HBITMAP cleared = load();
  SelectObject(b, plain);
  ASSERT_TRUE(BitBlt(b, 0, 0, 8, 1, a, 0, 0, SRCCOPY));
  EXPECT_EQ(FirstRow(plain), image.pixels);
  SelectObject(a, cleared);
  ASSERT_TRUE(StretchBlt(a, 0, 0, 8, 1, b, 0, 0, 8, 1, SRCCOPY));
  EXPECT_EQ(FirstRow(cleared), FirstRow(fields));
  DeleteDC(a);
  DeleteDC(b);
  for (HBITMAP h : {fields, plain, cleared}) DeleteObject(h);
}

TEST_F(GdiTest, WindowDeviceContextReportsTheDesktopDepth) {
  for (int bpp : {16, 32}) {
    wincontrol::set_desktop_bpp(bpp);
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), bpp);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  }
  EXPECT_NE(GetStockObject(LTGRAY_BRUSH), nullptr);
  EXPECT_TRUE(DeleteObject(GetStockObject(LTGRAY_BRUSH)));  // stock objects are never deleted
  EXPECT_NE(GetStockObject(LTGRAY_BRUSH), nullptr);
}

}  // namespace
