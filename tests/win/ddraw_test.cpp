// DirectDraw 7: a window's primary with a clipper, full screen with a flip chain and an 8-bit
// palette that recolours the shown picture, blits with keys and fills, surface loss and
// restore, display modes and the reference counts of the release check.
#include <gtest/gtest.h>

#include <ddraw.h>

#include "control.h"

namespace {

// WS_POPUPWINDOW includes WS_BORDER, and WS_BORDER with WS_DLGFRAME makes WS_CAPTION, so the
// window has a title bar whose height make_window has to add.
constexpr DWORD kStyle = WS_POPUPWINDOW | WS_DLGFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

HWND make_window() {
  // A window class name can be registered only once per process, so the static initialiser runs
  // this for the first test and later tests reuse the result.
  static bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "DDrawTest";
    return RegisterClassExA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  // The outer size that gives a 640 x 480 client area, as the game window computes it.
  int w = 640 + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  int h = 480 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  return CreateWindowExA(0, "DDrawTest", "", kStyle, 100, 50, w, h, nullptr, nullptr, nullptr, nullptr);
}

// Gives each test a fresh window and DirectDraw object. The surfaces that Offscreen and Primary
// return belong to the test, which must release them, and whatever else it creates from dd_,
// before TearDown checks the last reference.
class DDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The control state outlives a single test, and the tests expect exact numbers such as one
    // presented frame, so it is reset before anything is created.
    wincontrol::reset();
    wincontrol::reset_graphics();
    window_ = make_window();
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp stopped it early, so dd_ can still be null
    // here.
    if (dd_) {
      // Surfaces and palettes hold references on the object, as ReleaseReportsWhatIsStillHeld
      // shows, so one forgotten Release in a test makes this count non-zero.
      EXPECT_EQ(dd_->Release(), 0u) << "a DirectDraw object was leaked";
    }
    DestroyWindow(window_);
  }

  // No pixel format is given, so the surface takes that of the display mode. The memory argument
  // is or-ed into the caps; with 0 the choice between video and system memory is left to
  // DirectDraw.
  IDirectDrawSurface7* Offscreen(int w, int h, DWORD memory = 0) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = DWORD(w);
    d.dwHeight = DWORD(h);
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | memory;
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &s, nullptr), DD_OK);
    return s;
  }

  // With backs above zero this builds a complex flip chain, whose back buffer is then fetched with
  // GetAttachedSurface. With zero it is a plain primary that is drawn to with Blt.
  IDirectDrawSurface7* Primary(DWORD backs = 0) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | (backs ? DDSD_BACKBUFFERCOUNT : 0);
    d.dwBackBufferCount = backs;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | (backs ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0);
    IDirectDrawSurface7* s = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &s, nullptr), DD_OK);
    return s;
  }

  // A null rectangle fills the whole surface. The value is a raw pixel in the surface's own
  // format: 0x102030 is a colour at 32 bits, but 1 is a palette index at 8 bits. A failed ASSERT
  // here leaves only this helper, not the calling test.
  static void Fill(IDirectDrawSurface7* s, RECT* r, DWORD value) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = value;
    ASSERT_EQ(s->Blt(r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  }

  // Fetches the last frame anew on each call, so a palette change made after the flip is seen.
  // Rows follow each other without padding: in a 640-wide frame (10, 20) is element 20 * 640 + 10
  // = 12810. The mask drops the unused top byte.
  static uint32_t Pixel(int x, int y) {
    wincontrol::Frame f = wincontrol::last_presented_frame();
    return f.pixels.at(size_t(y) * f.width + x) & 0xFFFFFF;
  }

  HWND window_ = nullptr;
  IDirectDraw7* dd_ = nullptr;
};

// Composes a picture off screen with a keyed and a stretched copy of one sprite, shows it with a
// single blit to the clipped primary, and then checks pixels of the presented frame.
TEST_F(DDrawTest, WindowPresentCopiesTheBackBufferIntoTheClientArea) {
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  IDirectDrawSurface7* primary = Primary();
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, window_), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  primary->GetPixelFormat(&pf);
  EXPECT_EQ(pf.dwRGBBitCount, 32u);
  EXPECT_EQ(pf.dwRBitMask, 0xFF0000u);

  IDirectDrawSurface7* back = Offscreen(640, 480);
  IDirectDrawSurface7* sprite = Offscreen(4, 4, DDSCAPS_SYSTEMMEMORY);
  Fill(back, nullptr, 0x102030);
  Fill(sprite, nullptr, 0xFF00FF);
  // The right and bottom edges are exclusive, so this covers pixels 1 and 2 each way: a 2 x 2
  // green centre inside a one-pixel magenta border.
  RECT inner{1, 1, 3, 3};
  Fill(sprite, &inner, 0x00FF00);
  DDCOLORKEY key{0xFF00FF, 0xFF00FF};
  ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  ASSERT_EQ(back->BltFast(10, 20, sprite, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
  // The 4 x 4 sprite doubles to 8 x 8, so sprite pixel k lands on 100 + 2k and 101 + 2k. Green
  // therefore covers 102 to 105, and 106 is border again. Without DDBLT_KEYSRC the colour key is
  // ignored.
  RECT stretched{100, 100, 108, 108};
  ASSERT_EQ(back->Blt(&stretched, sprite, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // BltFast does not clip: 638 + 4 = 642 passes the right edge at 640, so the call is refused
  // instead of drawing two columns.
  EXPECT_EQ(back->BltFast(638, 0, sprite, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDRECT);

  // The window's client area in screen co-ordinates, as the window procedure keeps it.
  RECT client;
  GetClientRect(window_, &client);
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  RECT screen{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  // In a window the primary stands for the whole desktop, hence the screen rectangle. The
  // presented frame holds the client area alone, so the checks below use back buffer co-ordinates.
  ASSERT_EQ(primary->Blt(&screen, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(wincontrol::presented_frame_count(), 1);
  wincontrol::Frame f = wincontrol::last_presented_frame();
  EXPECT_EQ(f.width, 640);
  EXPECT_EQ(f.height, 480);
  EXPECT_EQ(Pixel(0, 0), 0x102030u);
  EXPECT_EQ(Pixel(10, 20), 0x102030u);  // keyed
  EXPECT_EQ(Pixel(11, 21), 0x00FF00u);
  EXPECT_EQ(Pixel(100, 100), 0xFF00FFu);  // stretched, not keyed
  EXPECT_EQ(Pixel(102, 102), 0x00FF00u);
  EXPECT_EQ(Pixel(106, 106), 0xFF00FFu);

  sprite->Release();
  back->Release();
  clipper->Release();
  primary->Release();
}

TEST_F(DDrawTest, EightBitFullScreenFlipsAndRecoloursAtOnce) {
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT), DD_OK);
  ASSERT_EQ(dd_->SetDisplayMode(640, 480, 8, 0, 0), DD_OK);
  IDirectDrawSurface7* primary = Primary(1);
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, {0}};
  IDirectDrawSurface7* back = nullptr;
  ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
  // The entries not set here stay black. PC_RESERVED marks a colour that will be animated, and
  // DDPCAPS_ALLOW256 lets the program define all 256 entries.
  PALETTEENTRY entries[256] = {};
  entries[1] = {255, 0, 0, PC_RESERVED};
  entries[2] = {0, 0, 255, PC_RESERVED};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
  ASSERT_EQ(primary->SetPalette(palette), DD_OK);

  Fill(back, nullptr, 1);
  RECT box{10, 10, 20, 20};
  Fill(back, &box, 2);
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT | DDFLIP_NOVSYNC), DD_OK);
  EXPECT_EQ(wincontrol::presented_frame_count(), 1);
  EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(15, 15), 0x0000FFu);
  PALETTEENTRY green{0, 255, 0, PC_RESERVED};
  // Starts at entry 1 and changes one entry, so pixels holding index 1 turn from red to green
  // while their stored values stay the same.
  ASSERT_EQ(palette->SetEntries(0, 1, 1, &green), DD_OK);
  EXPECT_EQ(Pixel(0, 0), 0x00FF00u);  // shown at once, without a new frame
  EXPECT_EQ(wincontrol::presented_frame_count(), 1);
  EXPECT_EQ(wincontrol::graphics_call_count("Flip"), 1);

  DWORD hz = 0;
  dd_->GetMonitorFrequency(&hz);
  EXPECT_EQ(hz, 60u);
  palette->Release();
  back->Release();
  primary->Release();
  dd_->RestoreDisplayMode();
}

TEST_F(DDrawTest, RefusedRefreshRateFallsBackToTheDefaultRate) {
  // The display mode may only be changed at the exclusive level, so this call has to come before
  // SetCooperativeLevel.
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 16, 60, 0), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  wincontrol::inject_fault("SetDisplayMode.RefreshRate");
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 16, 60, 0), DDERR_UNSUPPORTEDMODE);
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  // The refused depth leaves the 16-bit mode in force, so the primary made next has 5, 6 and 5
  // bits for red, green and blue.
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 24, 0, 0), DDERR_UNSUPPORTEDMODE);
  IDirectDrawSurface7* primary = Primary(1);
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  primary->GetPixelFormat(&pf);
  EXPECT_EQ(pf.dwRBitMask, 0xF800u);
  EXPECT_EQ(pf.dwGBitMask, 0x07E0u);
  EXPECT_EQ(pf.dwBBitMask, 0x001Fu);
  primary->Release();
}

TEST_F(DDrawTest, LostVideoSurfacesLoseTheirPixelsAndRestore) {
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  IDirectDrawSurface7* primary = Primary();
  IDirectDrawSurface7* video = Offscreen(8, 8);
  IDirectDrawSurface7* system = Offscreen(8, 8, DDSCAPS_SYSTEMMEMORY);
  Fill(video, nullptr, 0x123456);
  Fill(system, nullptr, 0x123456);
  // Injected after both fills, so that each surface has known pixels to lose or to keep.
  wincontrol::inject_fault("DirectDraw.SurfaceLost");
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(system->IsLost(), DD_OK);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  EXPECT_EQ(video->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  // A lost destination is enough to fail the blit, although the system memory source is still
  // intact.
  EXPECT_EQ(video->BltFast(0, 0, system, nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);
  // Restore gives a surface its memory back but not its contents, and each surface is restored by
  // its own call.
  ASSERT_EQ(primary->Restore(), DD_OK);
  ASSERT_EQ(video->Restore(), DD_OK);
  ASSERT_EQ(video->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(*static_cast<uint32_t*>(d.lpSurface), 0u);  // the pixels are gone
  video->Unlock(nullptr);
  ASSERT_EQ(system->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(*static_cast<uint32_t*>(d.lpSurface) & 0xFFFFFF, 0x123456u);
  system->Unlock(nullptr);
  system->Release();
  video->Release();
  primary->Release();
}

TEST_F(DDrawTest, ReleaseReportsWhatIsStillHeld) {
  IDirectDrawSurface7* s = Offscreen(4, 4);
  IDirectDrawPalette* p = nullptr;
  PALETTEENTRY entries[256] = {};
  dd_->CreatePalette(DDPCAPS_8BIT, entries, &p, nullptr);
  // The AddRef and Release pair reads the count without changing it: three references become four
  // and then three again.
  dd_->AddRef();
  EXPECT_EQ(dd_->Release(), 3u);  // the object itself, the surface and the palette
  s->Release();
  p->Release();
}

TEST_F(DDrawTest, VideoMemoryFullPutsSurfacesInSystemMemory) {
  // The count of 2 covers both creations below: the first leaves the memory open and falls back to
  // system memory, the second insists on video memory and fails.
  wincontrol::inject_fault("CreateSurface.VideoMemory", 2);
  IDirectDrawSurface7* s = Offscreen(4, 4);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  s->GetSurfaceDesc(&d);
  EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
  s->Release();
  // GetSurfaceDesc has filled the description, so it is cleared before it is used as a request
  // again.
  d = {};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  d.dwWidth = d.dwHeight = 4;
  d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
  EXPECT_EQ(dd_->CreateSurface(&d, &s, nullptr), DDERR_OUTOFVIDEOMEMORY);
}

}  // namespace
