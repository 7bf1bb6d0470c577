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
  auto as565 = [](uint32_t rgb) {
    return uint16_t(((rgb >> 16 & 0xFF) * 31 / 255) << 11 | ((rgb >> 8 & 0xFF) * 63 / 255) << 5 |
                    (rgb & 0xFF) * 31 / 255);
  };
  EXPECT_EQ(read(0, 0), as565(image.pixels[0]));
  EXPECT_EQ(read(7, 1), as565(image.pixels[15]));

  // Cells of 4 pixels, each copied onto itself flipped left-right.
  ASSERT_EQ(surface->GetDC(&target), DD_OK);
  for (int cell = 0; cell < 2; ++cell)
    ASSERT_TRUE(StretchBlt(target, cell * 4 + 4, 0, -4, 2, source, cell * 4, 0, 4, 2, SRCCOPY));
  surface->ReleaseDC(target);
  EXPECT_EQ(read(0, 0), as565(image.pixels[3]));
  EXPECT_EQ(read(3, 0), as565(image.pixels[0]));
  EXPECT_EQ(read(4, 1), as565(image.pixels[8 + 7]));

  EXPECT_FALSE(DeleteObject(bitmap));  // still selected
  SelectObject(source, old);
  DeleteDC(source);
  EXPECT_TRUE(DeleteObject(bitmap));
  surface->Release();
  EXPECT_EQ(dd->Release(), 0u);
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
