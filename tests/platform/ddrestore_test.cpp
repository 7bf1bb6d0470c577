// Recovery after lost video memory: the Direct3D reset with every surface made again, and the
// DirectDraw restore at the start of a frame.
#include <gtest/gtest.h>

#include "platform/dd_fixture.h"

namespace {

int fontCalls[3];

class DDRestoreTest : public DDFixture {
 protected:
  void SetUp() override {
    DDFixture::SetUp();
    fontCalls[0] = fontCalls[1] = fontCalls[2] = 0;
    DDSetFontRecovery({[] { ++fontCalls[0]; }, [] { ++fontCalls[1]; }, [] { ++fontCalls[2]; }});
  }
  void TearDown() override {
    DDSetFontRecovery({});
    DDFixture::TearDown();
  }
  // A bitmap surface (1), an empty keyed render target (2) and a system-memory bitmap (3).
  void LoadSurfaces(bool d3d, int bpp, int windowed) {
    ASSERT_TRUE(Start(d3d, bpp, windowed));
    LoadPalette();
    std::string path = IndexedBitmap("bmp/Title.bmp", 32, 32, 12);
    table_[1].Set(path.c_str(), 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0, 0, 0);
    table_[2].Set("E", 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0, 64, 64);
    table_[3].Set(path.c_str(), 0, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0, 0, 0);
    int numbers[] = {1, 2, 3};
    ASSERT_TRUE(DDLoadSurfaces(surfaces_, numbers, 3));
    DDClearSurface(&surfaces_[2], 9);
    ASSERT_EQ(RgbOf(&surfaces_[2], 5, 5), PaletteColour(9));
  }
};

TEST_F(DDRestoreTest, LostDeviceIsResetWhenItCanBe) {
  LoadSurfaces(true, 32, 0);
  IDirect3DTexture9* systemTexture = surfaces_[3].lpDT->lpTexture;
  wincontrol::inject_fault("Present.DeviceLost");
  wincontrol::inject_fault("TestCooperativeLevel.Lost");
  EXPECT_FALSE(DDPresent(60));
  EXPECT_TRUE(IsIconic(hWnd_));
  EXPECT_FALSE(DDRestoreSurface());  // still lost
  EXPECT_FALSE(DDRestoreSurface());  // lost once more
  EXPECT_EQ(surfaces_[1].lpDT->lpTexture, nullptr);
  EXPECT_EQ(fontCalls[0], 2);
  EXPECT_EQ(fontCalls[1], 0);
  ASSERT_TRUE(DDRestoreSurface());
  EXPECT_EQ(fontCalls[1], 1);
  EXPECT_EQ(fontCalls[2], 1);
  EXPECT_FALSE(IsIconic(hWnd_));
  EXPECT_EQ(RgbOf(&surfaces_[1], 5, 5), PaletteColour(12));  // the bitmap again
  EXPECT_EQ(surfaces_[1].bContentLost, 0);
  EXPECT_EQ(surfaces_[2].bContentLost, 1);
  EXPECT_EQ(PixelOf(&surfaces_[2], 5, 5), lpDTCon->dwKey32);  // empty: cleared to the key colour
  EXPECT_EQ(surfaces_[3].lpDT->lpTexture, systemTexture);    // system memory survives
  EXPECT_EQ(VirBackBuffer.bContentLost, 1);
  EXPECT_NE(WorkSD.lpDT->lpTexture, nullptr);
  // Drawing goes on into the back buffer after the reset.
  DDBlt(&BackBuffer, 0, 0, 32, 32, &surfaces_[1], 0, 0, DDBLT_OPAQUE);
  ASSERT_TRUE(DDPresent(60));
  EXPECT_EQ(wincontrol::last_presented_frame().pixels[5 * 640 + 5] & 0xFFFFFF, PaletteColour(12));
}

TEST_F(DDRestoreTest, FailedResetIsTriedAgain) {
  LoadSurfaces(true, 32, 1);
  wincontrol::inject_fault("Present.DeviceLost");
  EXPECT_FALSE(DDPresent(60));
  EXPECT_FALSE(IsIconic(hWnd_));  // a window is not minimised
  EXPECT_FALSE(DDRestoreSurface());
  wincontrol::inject_fault("Reset");
  EXPECT_FALSE(DDRestoreSurface());
  ASSERT_TRUE(DDRestoreSurface());
  EXPECT_EQ(RgbOf(&surfaces_[1], 5, 5), PaletteColour(12));
}

TEST_F(DDRestoreTest, EachBackEndAnswersOnlyForItself) {
  LoadSurfaces(true, 32, 1);
  EXPECT_TRUE(DDRestore());
  DDUnInit();
  LoadSurfaces(false, 32, 1);
  EXPECT_TRUE(DDRestoreSurface());
}

TEST_F(DDRestoreTest, DirectDrawRestoresLostSurfaces) {
  LoadSurfaces(false, 32, 0);
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(fontCalls[2], 0);  // nothing was lost
  wincontrol::inject_fault("DirectDraw.SurfaceLost");
  EXPECT_TRUE(DDRestore());
  EXPECT_EQ(fontCalls[2], 1);
  EXPECT_EQ(RgbOf(&surfaces_[1], 5, 5), PaletteColour(12));  // copied again from its bitmap
  EXPECT_EQ(surfaces_[2].bContentLost, 1);
  EXPECT_EQ(surfaces_[1].bContentLost, 0);
  EXPECT_EQ(surfaces_[3].bContentLost, 0);
  EXPECT_EQ(RgbOf(&surfaces_[3], 5, 5), PaletteColour(12));  // system memory kept its pixels
}

// A primary made in another display mode cannot be restored: the frame is told so.
TEST_F(DDRestoreTest, DirectDrawPrimaryOfAnotherModeFails) {
  LoadSurfaces(false, 32, 0);
  wincontrol::inject_fault("DirectDraw.SurfaceLost");
  wincontrol::inject_fault("Restore.WrongMode");
  EXPECT_FALSE(DDRestore());
  EXPECT_EQ(fontCalls[2], 0);
  EXPECT_TRUE(DDRestore());  // a later Restore that works repairs it
  EXPECT_EQ(fontCalls[2], 1);
}

TEST_F(DDRestoreTest, EightBitRestoreShowsTheWorkingPalette) {
  LoadSurfaces(false, 8, 0);
  DDBasePalette[7] = {1, 2, 3, PC_RESERVED};
  wincontrol::inject_fault("DirectDraw.SurfaceLost");
  EXPECT_TRUE(DDRestore());
  PALETTEENTRY shown[256];
  ASSERT_EQ(lpDDPal->GetEntries(0, 0, 256, shown), DD_OK);
  EXPECT_EQ(shown[7].peRed, 1);
  EXPECT_EQ(shown[7].peBlue, 3);
}

}  // namespace
