// Start and release of both back ends, the scene bracket, render targets and the Direct3D end of
// frame, through the stand-in's faults and call counters.
#include <gtest/gtest.h>

#include "platform/dd_fixture.h"

namespace {

using DDInitTest = DDFixture;

TEST_F(DDInitTest, Direct3DAt24BitsFailsAndDirectDrawThenStarts) {
  EXPECT_FALSE(Start(true, 24));
  EXPECT_NE(lpDTCon, nullptr);  // the context exists until the release
  // A failed start also needs the release, which clears the context before the other back end is
  // tried.
  DDUnInit();
  EXPECT_EQ(lpDTCon, nullptr);
  EXPECT_EQ(lpD3D, nullptr);
  EXPECT_EQ(DDStarted, 0);
  // A windowed DirectDraw start takes its depth from the desktop, so the desktop is set first.
  wincontrol::set_desktop_bpp(32);
  ASSERT_TRUE(DDInit(0, hWnd_, 640, 480, 32, 0, 1, 1, 60, 0, surfaces_, table_, kSurfaces));
  EXPECT_EQ(lpDTCon, nullptr);
  EXPECT_NE(lpDDCon, nullptr);
  EXPECT_EQ(DDStarted, 1);
}

TEST_F(DDInitTest, Direct3DStartsWithItsFormatsAndScreenSurfaces) {
  // The back buffer format depends on depth and window mode, the texture format on depth alone.
  // Full screen at 16 bits pairs an R5G6B5 back buffer with textures that have one alpha bit.
  struct Case {
    int bpp, windowed;
    D3DFORMAT back;
    PixelFormatInfo texture;
  } cases[] = {
      {32, 1, D3DFMT_X8R8G8B8, {16, 8, 0, 24, 255, 255, 255, 255}},
      {16, 1, D3DFMT_A1R5G5B5, {10, 5, 0, 15, 31, 31, 31, 1}},
      {16, 0, D3DFMT_R5G6B5, {10, 5, 0, 15, 31, 31, 31, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bpp, windowed " << c.windowed);
    ASSERT_TRUE(Start(true, c.bpp, c.windowed));
    EXPECT_EQ(lpDTCon->BackFormat, c.back);
    EXPECT_EQ(std::memcmp(&TexturePixelFormat, &c.texture, sizeof c.texture), 0);
    EXPECT_STREQ(BackBuffer.szSurfaceType, "BackBuffer");
    EXPECT_STREQ(VirBackBuffer.szSurfaceType, "VirBackBuffer");
    EXPECT_STREQ(WorkSD.szSurfaceType, "WorkSD");
    EXPECT_EQ(lpDTCon->lpIdleTarget, &VirBackBuffer);
    // The serials follow the order of creation.
    EXPECT_EQ(BackBuffer.lpDT->nSerial, 0);
    EXPECT_EQ(VirBackBuffer.lpDT->nSerial, 1);
    EXPECT_EQ(WorkSD.lpDT->nSerial, 2);
    EXPECT_EQ(lpDTCon->AlphaOp, D3DTOP_SELECTARG1);
    EXPECT_EQ(lpDTCon->dwDrawColor, 0xFFFFFFFFu);
    // Two surfaces are listed after the start and none after the release, so one left over from an
    // earlier case would show here.
    ASSERT_EQ(SurfaceList.size(), 2u);
    EXPECT_EQ(DDIsFullBack(&BackBuffer), c.windowed == 0);
    DDUnInit();
    EXPECT_TRUE(SurfaceList.empty());
  }
  // Written by the last case, the full-screen one; the log outlives the release.
  EXPECT_NE(Log().find("Device HAL-HARD\nR5G6B5\n"), std::string::npos);
}

TEST_F(DDInitTest, Direct3DStartFaults) {
  // Refusing hardware vertex processing does not fail the start: it goes on with software
  // processing and logs HAL-SOFT.
  wincontrol::inject_fault("CreateDevice.HardwareVertexProcessing");
  ASSERT_TRUE(Start(true, 32));
  EXPECT_NE(Log().find("Device HAL-SOFT\nX8R8G8B8\n"), std::string::npos);
  DDUnInit();

  // With device creation itself refused there is no mode left to fall back to.
  wincontrol::inject_fault("CreateDevice", -1);
  EXPECT_FALSE(Start(true, 32));
  DDUnInit();
  wincontrol::clear_faults();

  wincontrol::inject_fault("Direct3DCreate9");
  EXPECT_FALSE(Start(true, 32));
  // The message says that the video card does not support DirectX 9.
  EXPECT_NE(Log().find("ビデオカードがDirectX9をサポートしていません！"), std::string::npos);
}

TEST_F(DDInitTest, WindowedVSyncAsksFor60HzAndGoesOnWhenRefused) {
  // The refused mode change must not fail the start, and presents must still wait for the display.
  wincontrol::inject_fault("ChangeDisplaySettings", -1);
  ASSERT_TRUE(Start(true, 32, 1, 1));
  EXPECT_EQ(lpDTCon->d3dpp.PresentationInterval, UINT(D3DPRESENT_INTERVAL_DEFAULT));
  DDUnInit();
  wincontrol::clear_faults();
  ASSERT_TRUE(Start(true, 32, 1, 0));
  // Without vertical sync a present does not wait.
  EXPECT_EQ(lpDTCon->d3dpp.PresentationInterval, UINT(D3DPRESENT_INTERVAL_IMMEDIATE));
}

TEST_F(DDInitTest, OneBeginScenePerFrame) {
  ASSERT_TRUE(Start(true, 32));
  // Counted from here, so calls made during the start do not matter.
  int before = Count("BeginScene");
  for (int frame = 0; frame < 3; ++frame) {
    // The first draw opens the scene; the second fill and the explicit call find it open.
    // DDPresent closes it, so three frames make three device calls.
    DDFillRectColor(&BackBuffer, 0, 0, 10, 10, 0xFFFF0000);
    DDFillRectColor(&BackBuffer, 10, 0, 10, 10, 0xFF00FF00);
    EXPECT_TRUE(DDBeginScene());
    ASSERT_TRUE(DDPresent(60));
  }
  EXPECT_EQ(Count("BeginScene") - before, 3);
  EXPECT_EQ(wincontrol::presented_frame_count(), 3);
  wincontrol::Frame frame = wincontrol::last_presented_frame();
  // Pixels 5 and 15 of the top row lie in the first and second fill. The mask drops the byte above
  // red.
  EXPECT_EQ(frame.pixels[5] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(frame.pixels[15] & 0xFFFFFF, 0x00FF00u);
}

TEST_F(DDInitTest, RefusedBeginSceneIsReportedAndDrawsNothing) {
  ASSERT_TRUE(Start(true, 32));
  // Two refusals are needed: one for the direct call and one for the fill, which tries to open the
  // scene again.
  wincontrol::inject_fault("BeginScene", 2);
  EXPECT_FALSE(DDBeginScene());
  EXPECT_EQ(DDFillRectColor(&BackBuffer, 0, 0, 10, 10, 0xFFFF0000), 0);
  EXPECT_NE(Log().find("BeginScene Err"), std::string::npos);
}

TEST_F(DDInitTest, RenderTargetRefusedWithoutDeviceCall) {
  ASSERT_TRUE(Start(true, 32));
  SURFACEDATA& texture = surfaces_[0];
  // A system-memory texture cannot be a render target. The next check uses a slot that holds no
  // surface.
  ASSERT_TRUE(DDCreateSurface(&texture, 32, 32, 0, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
  int before = Count("SetRenderTarget");
  EXPECT_FALSE(DDSetRenderTarget(&texture));
  EXPECT_FALSE(DDSetRenderTarget(&surfaces_[1]));  // no part at all
  // Both were turned down before reaching the device, so its current target is undisturbed.
  EXPECT_EQ(Count("SetRenderTarget"), before);
  EXPECT_TRUE(DDSetRenderTarget(&WorkSD));
  EXPECT_EQ(Count("SetRenderTarget"), before + 1);
}

TEST_F(DDInitTest, WithoutDirect3DThePresentAndSettersDoNothing) {
  // These calls run before a start, when there is no Direct3D context, and must return without
  // touching one.
  EXPECT_TRUE(DDPresent(60));
  EXPECT_FALSE(DDBeginScene());
  DDResetDrawColor();
  DDSetAlphaOp(D3DTOP_MODULATE);
  EXPECT_FALSE(DDIsFullBack(&BackBuffer));
  ASSERT_TRUE(Start(true, 32));
  // Written directly, so the reset has something to undo. The resting state is opaque white, alpha
  // from the first argument and colour modulated.
  lpDTCon->dwDrawColor = 0x80FFFFFF;
  DDResetDrawColor();
  EXPECT_EQ(lpDTCon->dwDrawColor, 0xFFFFFFFFu);
  DDSetAlphaOp(D3DTOP_MODULATE);
  EXPECT_EQ(lpDTCon->AlphaOp, D3DTOP_MODULATE);
  DDResetAlphaOp();
  EXPECT_EQ(lpDTCon->AlphaOp, D3DTOP_SELECTARG1);
  lpDTCon->ColorOp = D3DTOP_SELECTARG1;
  DDResetColorOp();
  EXPECT_EQ(lpDTCon->ColorOp, D3DTOP_MODULATE);
}

TEST(DDCheckInitErrorTest, KnownCodesFail) {
  for (int code : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12}) EXPECT_FALSE(DDCheckInitError(code)) << code;
  // 8 and 9 sit between the failing codes but pass, so the test is for listed codes and not for a
  // range.
  for (int code : {0, 8, 9, 13, -1}) EXPECT_TRUE(DDCheckInitError(code)) << code;
}

TEST_F(DDInitTest, VirtualBackBufferRedirectsToTheBackBuffer) {
  SURFACEDATA* lpSD = &VirBackBuffer;
  // Changes the caller's pointer in place. Only the virtual back buffer is swapped; WorkSD stays.
  DDRedirectBackBuffer(lpSD);
  EXPECT_EQ(lpSD, &BackBuffer);
  lpSD = &WorkSD;
  DDRedirectBackBuffer(lpSD);
  EXPECT_EQ(lpSD, &WorkSD);
}

}  // namespace

namespace {

using DDDirectDrawInitTest = DDFixture;

TEST_F(DDDirectDrawInitTest, FullScreenRefusedRefreshRateFallsBack) {
  // Only the requested refresh rate is refused, so the start sets the mode without it and
  // succeeds.
  wincontrol::inject_fault("SetDisplayMode.RefreshRate", -1);
  ASSERT_TRUE(DDInit(0, hWnd_, 640, 480, 16, 1, 0, 1, 60, 1, surfaces_, table_, kSurfaces));
  EXPECT_EQ(GetWindowLongA(hWnd_, GWL_STYLE), LONG(WS_POPUP));
  EXPECT_EQ(GetWindowLongA(hWnd_, GWL_EXSTYLE), LONG(WS_EX_TOPMOST));
  EXPECT_EQ(PrimarySD.nWidth, 640);
  EXPECT_EQ(ScreenCopySD.nMemoryKind, 1);
  EXPECT_NE(lpDDPal, nullptr);
  // R5G6B5 from the primary's masks.
  EXPECT_EQ(TexturePixelFormat.nShiftR, 11);
  EXPECT_EQ(TexturePixelFormat.nMaxG, 63);
  EXPECT_EQ(TexturePixelFormat.nShiftB, 0);
  DDUnInit();
  // Now the mode itself is refused, which leaves no fallback and fails the start.
  wincontrol::inject_fault("SetDisplayMode", -1);
  EXPECT_FALSE(DDInit(0, hWnd_, 640, 480, 16, 1, 0, 1, 60, 1, surfaces_, table_, kSurfaces));
  EXPECT_NE(Log().find("SetDisplayMode Err"), std::string::npos);
}

TEST_F(DDDirectDrawInitTest, StartFailuresByStep) {
  // Each fault is paired with the window mode used to reach it: the clipper steps with a window,
  // the attached surface and the cooperative level full screen.
  struct Case {
    const char* fault;
    int windowed;
    const char* line;
  } cases[] = {
      {"DirectDrawCreateEx", 1, "DirectDrawCreateEx Err"}, {"SetCooperativeLevel", 0, "SetCooperativeLevel Err"},
      {"CreateSurface", 0, "Primary CreateSurface Err"},   {"GetAttachedSurface", 0, "GetAttachedSurface Err"},
      {"CreatePalette", 1, "CreatePalette Err"},           {"SetPalette", 0, "SetPalette Err"},
      {"CreateClipper", 1, "CreateClipper Err"},           {"SetHWnd", 1, "SetHWnd Err"},
      {"SetClipper", 1, "SetClipper Err"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    wincontrol::inject_fault(c.fault, -1);
    // Keeps the desktop at the requested 8 bits, since windowed starts follow the desktop.
    wincontrol::set_desktop_bpp(8);
    EXPECT_FALSE(DDInit(0, hWnd_, 640, 480, 8, 0, c.windowed, 1, 60, 0, surfaces_, table_, kSurfaces));
    EXPECT_NE(Log().find(c.line), std::string::npos);
    EXPECT_EQ(DDStarted, 0);
    wincontrol::clear_faults();
    // The failing step may come after objects were already made, so the release has to cope with a
    // half-finished start.
    DDUnInit();
    EXPECT_EQ(lpDDCon, nullptr);  // a released back end reads as not active
  }
}

TEST_F(DDDirectDrawInitTest, WindowTakesTheClientAreaAndTheDesktopDepth) {
  // Client area and desktop depth both differ from the 640 x 480 at 32 bits asked for below, so
  // the checks show which of them wins.
  MoveWindow(hWnd_, 40, 30, 320, 240, FALSE);
  wincontrol::set_desktop_bpp(16);
  ASSERT_TRUE(DDInit(0, hWnd_, 640, 480, 32, 0, 1, 1, 60, 0, surfaces_, table_, kSurfaces));
  EXPECT_EQ(DDBpp, 16);
  EXPECT_EQ(BackBuffer.nWidth, 320);
  EXPECT_EQ(BackBuffer.nHeight, 240);
  EXPECT_EQ(DDClientRect.left, 40);
  // Screen coordinates: top 30 plus height 240.
  EXPECT_EQ(DDClientRect.bottom, 270);
  EXPECT_NE(lpDDPal, nullptr);
  EXPECT_NE(lpDDClipper, nullptr);
}

TEST_F(DDDirectDrawInitTest, FullScreenMessageBoxGoesThroughTheLayer) {
  EXPECT_EQ(MesBox("a", "b", MB_OK), IDOK);  // before the start: the system's box
  ASSERT_TRUE(DDInit(0, hWnd_, 640, 480, 16, 0, 0, 1, 60, 0, surfaces_, table_, kSurfaces));
  // ShowCursor returns the new count. Getting 0 means it was -1, hidden, and the next line puts it
  // back.
  EXPECT_EQ(ShowCursor(TRUE), 0);  // hidden by the start
  ShowCursor(FALSE);
  wincontrol::script_message_box_answers({IDYES});
  EXPECT_EQ(MesBox("text", "caption", MB_YESNO), IDYES);
  // A result below 1 means the count was negative before this call, so the cursor was hidden
  // again.
  EXPECT_LT(ShowCursor(TRUE), 1);  // hidden again after the box
  ShowCursor(FALSE);
  // The box shown before the start is the first entry, so the full-screen one is at index 1.
  ASSERT_EQ(wincontrol::message_boxes().size(), 2u);
  EXPECT_EQ(wincontrol::message_boxes()[1].text_utf8, "text");
  DDUnInit();
  EXPECT_EQ(DDStarted, 0);
  // The answer scripted above still applies, although this box offers just OK.
  EXPECT_EQ(MesBox("after", "b", MB_OK), IDYES);  // after the release: the system's box again
}

}  // namespace

namespace {

using DDDisplayReportTest = DDFixture;

TEST_F(DDDisplayReportTest, DisplayLinesOfEachBackEnd) {
  wincontrol::set_display_refresh_rate(75);
  ASSERT_TRUE(DDInit(0, hWnd_, 640, 480, 16, 0, 0, 1, 60, 0, surfaces_, table_, kSurfaces));
  ASSERT_TRUE(WriteDisplayReport(true));
  std::string log = Log();
  size_t mode = log.find("Mode : Fullscreen\nBpp : 16\nVRAM Total : ");
  // The later searches begin at this position, so they match lines of this report and not earlier
  // text.
  ASSERT_NE(mode, std::string::npos) << log;
  EXPECT_NE(log.find("MB\nVRAM Free : ", mode), std::string::npos);
  EXPECT_NE(log.find("MB\nRR : 75\n", mode), std::string::npos);
  DDUnInit();
  ASSERT_TRUE(Start(true, 32));
  ASSERT_TRUE(WriteDisplayReport(true));
  // The log still holds the first report with its VRAM lines, so the search for VRAM starts at the
  // second one.
  size_t window = Log().find("Mode : Window\nBpp : 32\n");
  ASSERT_NE(window, std::string::npos);
  EXPECT_EQ(Log().find("VRAM", window), std::string::npos);  // no DirectDraw object with Direct3D
}

}  // namespace
