// The window as the host shows it, headless: activation when shown, minimising and restoring
// with their messages, captions, finding windows, the cursor count, display settings, painting.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "control.h"

namespace {

// Drives one captioned popup through showing, minimising, maximising, lookup by name and painting,
// and checks the state and messages that result. The window procedure stores activation, size and
// show messages in this global list, and tests clear it between steps to see what each call sent.
// The fixture creates the window hidden and hides it again before destroying it. Cursor count and
// display refresh rate are tested on the same fixture.
std::vector<MSG> g_seen;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_ACTIVATEAPP || msg == WM_SIZE || msg == WM_SHOWWINDOW) g_seen.push_back({hwnd, msg, w, l, 0, {0, 0}});
  return DefWindowProcA(hwnd, msg, w, l);
}

class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wincontrol::reset();
    wincontrol::reset_graphics();
    static bool registered = [] {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = RecordingProc;
      wc.lpszClassName = "Korvanth";
      return RegisterClassExA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    // The frame takes 6 from the width and 29 from the height, so 646 x 505 outside gives the 640
    // x 476 client area that the tests expect.
    window_ = CreateWindowExA(0, "Korvanth", "", WS_POPUPWINDOW | WS_DLGFRAME, 9999, 9999, 646, 505, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    g_seen.clear();
  }
  void TearDown() override {
    ShowWindow(window_, SW_HIDE);  // gives the activation back, so that the next test starts inactive
    DestroyWindow(window_);
  }
  std::vector<UINT> Seen() const {
    std::vector<UINT> m;
    for (const MSG& s : g_seen) m.push_back(s.message);
    return m;
  }
  HWND window_ = nullptr;
};

TEST_F(HostWindowTest, ShowingActivatesTheProgramAndMinimisingWithoutActivationKeepsIt) {
  // ShowWindow returns whether the window was visible before: false here, true for the minimise
  // below.
  EXPECT_FALSE(ShowWindow(window_, SW_SHOWDEFAULT));
  ASSERT_EQ(Seen(), (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATEAPP}));
  EXPECT_EQ(g_seen[1].wParam, WPARAM(TRUE));
  g_seen.clear();
  EXPECT_TRUE(ShowWindow(window_, SW_SHOWMINNOACTIVE));
  EXPECT_TRUE(IsIconic(window_));
  EXPECT_EQ(Seen(), (std::vector<UINT>{WM_SIZE}));
  EXPECT_EQ(g_seen[0].wParam, WPARAM(SIZE_MINIMIZED));
  g_seen.clear();
  // Minimising without activation left the program active, so restoring sends WM_SIZE and no
  // second WM_ACTIVATEAPP.
  ShowWindow(window_, SW_SHOWNORMAL);
  EXPECT_FALSE(IsIconic(window_));
  ASSERT_EQ(Seen(), (std::vector<UINT>{WM_SIZE}));
  EXPECT_EQ(g_seen[0].lParam, MAKELPARAM(640, 476));
  g_seen.clear();
  ShowWindow(window_, SW_MINIMIZE);
  // Unlike SW_SHOWMINNOACTIVE, this gives the activation away, so a deactivation follows the size
  // message.
  EXPECT_EQ(Seen(), (std::vector<UINT>{WM_SIZE, WM_ACTIVATEAPP}));
  EXPECT_EQ(g_seen[1].wParam, WPARAM(FALSE));
  ShowWindow(window_, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(window_));
  EXPECT_TRUE(GetWindowLongA(window_, GWL_STYLE) & WS_MAXIMIZE);
}

TEST_F(HostWindowTest, FindsWindowsByClassAndCaption) {
  ASSERT_TRUE(SetWindowTextA(window_, "\x83\x51\x81\x5B\x83\x80"));  // "ゲーム" in Shift-JIS
  // Class names match regardless of case, and a null caption accepts any title.
  EXPECT_EQ(FindWindowA("korvanth", nullptr), window_);
  EXPECT_EQ(FindWindowA("Korvanth", "\x83\x51\x81\x5B\x83\x80"), window_);
  EXPECT_EQ(FindWindowA("Korvanth", "other"), nullptr);
  EXPECT_EQ(FindWindowA("Korvanth_Editor", nullptr), nullptr);
}

TEST_F(HostWindowTest, CursorCountGoesBothWays) {
  // ShowCursor returns the count after the change, so taking one off gives the count before the
  // call. From 0 the four calls return 1, 0, -1 and 0.
  int start = ShowCursor(TRUE) - 1;
  EXPECT_EQ(ShowCursor(FALSE), start);
  EXPECT_EQ(ShowCursor(FALSE), start - 1);
  EXPECT_EQ(ShowCursor(TRUE), start);
  ASSERT_TRUE(SetCursorPos(12, 34));
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 34);
}

TEST_F(HostWindowTest, SixtyHertzIsTestedThenApplied) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_DISPLAYFREQUENCY;
  mode.dmDisplayFrequency = 60;
  // A rate other than the 60 asked for, so that a test-only call that did change the mode would
  // show.
  wincontrol::set_display_refresh_rate(75);
  EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  HDC desktop = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(desktop, VREFRESH), 75);  // a test changes nothing
  ReleaseDC(nullptr, desktop);
  EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  HDC dc = GetDC(window_);
  EXPECT_EQ(GetDeviceCaps(dc, VREFRESH), 60);
  ReleaseDC(window_, dc);
  // The same 60 Hz request succeeded above, so the refusal comes from the injected fault.
  wincontrol::inject_fault("ChangeDisplaySettings");
  EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_TEST), DISP_CHANGE_BADMODE);
  mode.dmDisplayFrequency = 85;
  EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_TEST), DISP_CHANGE_BADMODE);
}

TEST_F(HostWindowTest, PaintGivesTheClientAreaAndADeviceContext) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(ps.rcPaint.right, 640);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_TRUE(EndPaint(window_, &ps));
}

}  // namespace
