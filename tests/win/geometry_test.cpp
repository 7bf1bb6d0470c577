// Window geometry of the stand-in: frame sizes per style, moving and sizing with the messages
// the platform sends, the desktop, and the window's long values.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "control.h"

namespace {

// Creates windows of several styles, moves, sizes and restyles them, and compares the resulting
// rectangles and messages with the system metrics. The window procedure appends move, size and
// track-size messages to a global list, which is emptied before each test and again after each
// window is created, so it holds what the test's own calls caused. A switch lets the procedure
// answer the track-size question itself; otherwise the default procedure does. The remaining tests
// cover the desktop's size, the window's long values and visibility.
struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Seen> seen;
bool answerMinMax = false;
// Read only while answerMinMax is set. SetUp clears that flag but not these, so a test that sets
// the flag must fill both first.
POINT minTrack{}, maxTrack{};

// Records before handling, so the list keeps arrival order. For WM_GETMINMAXINFO the stored lParam
// is a pointer valid only during the call; later code must not follow it.
LRESULT CALLBACK GeometryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOVE || msg == WM_SIZE || msg == WM_GETMINMAXINFO) seen.push_back({msg, wParam, lParam});
  if (msg == WM_GETMINMAXINFO && answerMinMax) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize = minTrack;
    info->ptMaxTrackSize = maxTrack;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

constexpr DWORD kGameStyle = 0x80CB0000;  // popup window, dialog frame, minimise and maximise boxes

class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wincontrol::reset();
    // A class name can be registered only once per process, so the static initialiser runs for the
    // first test and later ones reuse its result.
    static bool registered = [] {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = GeometryProc;
      wc.lpszClassName = "GeometryTest";
      return RegisterClassExA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    seen.clear();
    answerMinMax = false;
  }
  void TearDown() override {
    for (HWND h : windows_) DestroyWindow(h);
    wincontrol::reset();
  }

  // The handle is kept for TearDown to destroy. Creation messages are dropped so that tests see
  // only what follows. A fatal ASSERT cannot be used in a function that returns a value, hence
  // EXPECT.
  HWND Create(DWORD style, int x, int y, int w, int h) {
    HWND hwnd = CreateWindowExA(0, "GeometryTest", "", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    windows_.push_back(hwnd);
    seen.clear();
    return hwnd;
  }

  static std::vector<UINT> Messages() {
    std::vector<UINT> m;
    for (const Seen& s : seen) m.push_back(s.msg);
    return m;
  }

  std::vector<HWND> windows_;
};

TEST_F(GeometryTest, FrameOfEachStyleAgreesWithTheMetrics) {
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  const int dlg = GetSystemMetrics(SM_CXDLGFRAME), thick = GetSystemMetrics(SM_CXFRAME);
  const int border = GetSystemMetrics(SM_CXBORDER);
  // The cases use one number for the sides and the bottom, which holds only if horizontal and
  // vertical frame sizes agree.
  ASSERT_EQ(GetSystemMetrics(SM_CYDLGFRAME), dlg);
  ASSERT_EQ(GetSystemMetrics(SM_CYFRAME), thick);
  struct Case {
    DWORD style;
    int left, top;  // what the frame adds on the left and at the top (sides are equal)
  };
  // A thick frame replaces the dialog frame rather than adding to it, so the second case expects
  // thick alone on each side.
  const Case cases[] = {
      {kGameStyle, dlg, caption + dlg},
      {kGameStyle | WS_THICKFRAME, thick, caption + thick},
      {WS_OVERLAPPEDWINDOW, thick, caption + thick},
      {WS_POPUP, 0, 0},
      {WS_POPUP | WS_BORDER, border, border},
      {WS_POPUP | WS_DLGFRAME, dlg, dlg},
  };
  for (const Case& c : cases) {
    // The width gains the frame twice; the height gains the top part and a bottom equal to the
    // left. With a frame of 3 and a caption of 23, a 640 x 480 client needs 646 x 509 outside.
    int w = 640 + 2 * c.left, h = 480 + c.top + c.left;
    HWND hwnd = Create(c.style, 100, 50, w, h);
    RECT client{}, outer{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    ASSERT_TRUE(GetWindowRect(hwnd, &outer));
    EXPECT_EQ(client.right, 640) << std::hex << c.style;
    EXPECT_EQ(client.bottom, 480) << std::hex << c.style;
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.bottom, 50 + h);
    POINT p{0, 0};
    ASSERT_TRUE(ClientToScreen(hwnd, &p));
    EXPECT_EQ(p.x, 100 + c.left) << std::hex << c.style;
    EXPECT_EQ(p.y, 50 + c.top) << std::hex << c.style;
  }
}

TEST_F(GeometryTest, MovingSendsWmMoveWithTheClientOrigin) {
  // Starts far from the target but at the same size, so the next call changes the position alone
  // and no WM_SIZE is due.
  HWND hwnd = Create(kGameStyle, 9999, 9999, 646, 509);
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 200, 100, 646, 509, SWP_NOZORDER));
  ASSERT_EQ(Messages(), std::vector<UINT>{WM_MOVE});  // no track sizes asked of a fixed popup
  // The message carries the client corner, not the window's: 3 pixels of frame on the left, 3 + 23
  // with the caption at the top.
  EXPECT_EQ(LOWORD(seen[0].lParam), 200 + 3);
  EXPECT_EQ(HIWORD(seen[0].lParam), 100 + 26);
  seen.clear();
  // SWP_NOSIZE makes the 1 x 1 irrelevant, and the position is the current one.
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 200, 100, 1, 1, SWP_NOZORDER | SWP_NOSIZE));
  EXPECT_TRUE(seen.empty());  // nothing changed
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 646);
}

TEST_F(GeometryTest, SizingAsksTheTrackSizesAndSendsWmSize) {
  HWND hwnd = Create(kGameStyle | WS_THICKFRAME, 0, 0, 648, 511);
  answerMinMax = true;
  minTrack = {108, 131};
  maxTrack = {648, 511};
  struct Case {
    int cx, cy, want_w, want_h;  // outer size asked, client size given
  };
  // Thick frames take 8 from the width and 31 from the height. 328 x 271 lies within the limits
  // and leaves 320 x 240; 2000 x 2000 is cut to 648 x 511, leaving 640 x 480; 10 x 10 is raised to
  // 108 x 131, leaving 100 x 100. Each case differs from the size before it, so WM_SIZE is always
  // due.
  const Case cases[] = {{328, 271, 320, 240}, {2000, 2000, 640, 480}, {10, 10, 100, 100}};
  for (const Case& c : cases) {
    seen.clear();
    ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, c.cx, c.cy, SWP_NOZORDER | SWP_NOMOVE));
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_GETMINMAXINFO, WM_SIZE})) << c.cx;
    EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(LOWORD(seen[1].lParam), c.want_w);
    EXPECT_EQ(HIWORD(seen[1].lParam), c.want_h);
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, c.want_w);
    EXPECT_EQ(client.bottom, c.want_h);
  }
}

TEST_F(GeometryTest, DefaultTrackSizesWhenTheWindowLeavesThem) {
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 300, 300);
  ASSERT_TRUE(MoveWindow(hwnd, 0, 0, 5000, 1, TRUE));
  RECT r{};
  GetWindowRect(hwnd, &r);
  // The window sits at (0, 0), so right and bottom equal its width and height: 5000 is cut to the
  // maximum and 1 raised to the minimum.
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXMAXTRACK));
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYMINTRACK));
}

TEST_F(GeometryTest, AStyleChangeWaitsForTheNextLayout) {
  HWND hwnd = Create(kGameStyle, 0, 0, 646, 509);
  LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  EXPECT_EQ(static_cast<DWORD>(style) & ~static_cast<DWORD>(WS_VISIBLE), kGameStyle);
  EXPECT_EQ(SetWindowLongA(hwnd, GWL_STYLE, style | WS_THICKFRAME), style);
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 640);  // the old frame stands until the window is laid out again
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED));
  GetClientRect(hwnd, &client);
  // The outer size stays 646 x 509 while each side grows from 3 to 4: 646 - 8 = 638 and 509 - 31 =
  // 478. The client corner shifts by a pixel too, which is why WM_MOVE comes along with WM_SIZE.
  EXPECT_EQ(client.right, 638);
  EXPECT_EQ(client.bottom, 478);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
}

TEST_F(GeometryTest, DesktopSizeFromTheHostOrTheTestControl) {
  HWND desktop = GetDesktopWindow();
  RECT r{};
  ASSERT_TRUE(GetWindowRect(desktop, &r));
  EXPECT_EQ(r.right, 1920);
  EXPECT_EQ(r.bottom, 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  wincontrol::set_desktop_size(1280, 720);
  ASSERT_TRUE(GetClientRect(desktop, &r));
  EXPECT_EQ(r.right, 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
  EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 720 - GetSystemMetrics(SM_CYCAPTION));
  EXPECT_FALSE(SetWindowPos(desktop, nullptr, 0, 0, 1, 1, 0));
  wincontrol::reset();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
}

TEST_F(GeometryTest, WindowLongs) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 10, 10);
  EXPECT_EQ(SetWindowLongA(hwnd, GWL_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_USERDATA), 1234);
  EXPECT_EQ(SetWindowLongA(hwnd, GWL_EXSTYLE, 0x8), 0);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_EXSTYLE), 0x8);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_HINSTANCE), 0);
  // Zero is also a valid long value, so only the last error tells failure apart; it is cleared
  // first to keep an old code from counting.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongA(hwnd, 12345), 0);
  EXPECT_EQ(GetLastError(), 1413u);
  EXPECT_EQ(GetWindowLongA(reinterpret_cast<HWND>(0x7777), GWL_STYLE), 0);
  EXPECT_EQ(GetLastError(), 1400u);
  RECT r{};
  EXPECT_FALSE(GetWindowRect(reinterpret_cast<HWND>(0x7777), &r));
  EXPECT_FALSE(SetWindowPos(reinterpret_cast<HWND>(0x7777), nullptr, 0, 0, 1, 1, 0));
}

TEST_F(GeometryTest, ShowAndHideThroughSetWindowPos) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 10, 10);
  // The flags leave place and size alone, so only the visible bit of the style may change.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
  EXPECT_FALSE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE);
}

}  // namespace
