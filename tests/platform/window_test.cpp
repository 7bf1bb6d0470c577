// The window wrapper over the stand-in's windows: the outer size from the client size and style,
// centring, moving, client sizes and the track sizes, as the game's start-up uses them.
#include "platform/window.h"

#include <gtest/gtest.h>

#include "control.h"
#include "platform/log.h"
#include "support/tempdir.h"

namespace {

// Exercises the window wrapper against live windows, with data flowing both ways: the wrapper's
// geometry gives the size to create and the drag limits, and WM_SIZE makes it read the window's
// sizes back. WrapperProc reaches the wrapper through the global current, which the fixture sets
// before a window exists and clears before destroying it. Tests that need a window call Start,
// which computes the geometry, creates the window and centres it; others use the geometry alone.
// The last test calls GameWindow::Dispatch directly and needs no window.
constexpr DWORD kGameStyle = WS_POPUPWINDOW | WS_DLGFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Null outside a test's lifetime; WrapperProc then leaves messages to DefWindowProcA.
WindowBase* current = nullptr;

// What the game's procedure does with the wrapper (WM_GETMINMAXINFO answered as with DirectDraw).
LRESULT CALLBACK WrapperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (current) {
    // Stored on every message because CreateWindowExA sends some before it returns, when Start has
    // not yet assigned the handle.
    current->m_hWnd = hwnd;
    if (msg == WM_SIZE) {
      current->RefreshStyle();
      return 0;
    }
    if (msg == WM_GETMINMAXINFO) {
      current->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class WindowTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    wincontrol::reset();
    // A window class stays registered for the process and registering the same name again fails,
    // so the static initialiser does it once for the whole run.
    static bool registered = [] {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = WrapperProc;
      wc.lpszClassName = "WrapperTest";
      return RegisterClassExA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    current = &window;
  }
  void TearDown() override {
    // Cleared first, since DestroyWindow sends messages and WrapperProc would otherwise keep
    // writing into the wrapper while its window goes away.
    current = nullptr;
    if (window.m_hWnd) DestroyWindow(window.m_hWnd);
    wincontrol::reset();
    TempDirTest::TearDown();
  }

  // Start-up's steps 6 to 8: geometry, the window off screen, centred.
  void Start(DWORD style = kGameStyle) {
    // Client size, minimum and maximum client size, then the style. This has to precede the
    // creation, which takes the outer size computed here, not the client size.
    window.InitGeometry(640, 480, 100, 100, 640, 480, style, 0, 0, 0, 0, 0);
    HWND hwnd = CreateWindowExA(0, "WrapperTest", "", style, 9999, 9999, window.m_nOuterW, window.m_nOuterH, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    window.m_hWnd = hwnd;
    window.CenterOnDesktop();
  }

  // A client rectangle starts at 0, 0, so its right and bottom are the width and height. Outer
  // gives screen coordinates, where the size is a difference.
  RECT Client() const {
    RECT r{};
    GetClientRect(window.m_hWnd, &r);
    return r;
  }
  RECT Outer() const {
    RECT r{};
    GetWindowRect(window.m_hWnd, &r);
    return r;
  }

  // The test framework builds a new fixture object for each test, so each one starts with a fresh
  // wrapper.
  WindowBase window;
};

TEST_F(WindowTest, GameStyleGivesAnExact640By480ClientArea) {
  Start();
  EXPECT_EQ(window.m_nOuterW, 640 + 2 * GetSystemMetrics(SM_CXDLGFRAME));
  EXPECT_EQ(window.m_nOuterH, 480 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME));
  EXPECT_EQ(window.m_nFrameT, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME));
  RECT client = Client();
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_EQ(window.m_rcView.top, 0);
  EXPECT_EQ(window.m_rcView.right, 640);
  EXPECT_EQ(window.m_rcView.bottom, 480);
}

TEST_F(WindowTest, CentredOnTheDesktop) {
  // On the 640 by 480 desktop the outer window is larger than the screen because the frame comes
  // on top of the client area, so the expected corner is negative.
  for (SIZE desktop : {SIZE{1920, 1080}, SIZE{1280, 720}, SIZE{640, 480}}) {
    wincontrol::set_desktop_size(desktop.cx, desktop.cy);
    Start();
    RECT outer = Outer();
    EXPECT_EQ(outer.left, (desktop.cx - window.m_nOuterW) / 2) << desktop.cx;
    EXPECT_EQ(outer.top, (desktop.cy - window.m_nOuterH) / 2) << desktop.cx;
    EXPECT_EQ(window.m_nPosX, outer.left);
    int x = 0, y = 0;
    window.GetPosition(&x, &y);
    EXPECT_EQ(x, outer.left);
    EXPECT_EQ(y, outer.top);
    DestroyWindow(window.m_hWnd);
    // Cleared after the destruction, not before: current is still set, so the messages sent
    // meanwhile store the handle again. Left in place, it would make TearDown destroy the window a
    // second time.
    window.m_hWnd = nullptr;
  }
}

TEST_F(WindowTest, ThickFrameGrowsTheOuterSizeAndBoundsTheDrag) {
  Start();
  window.AddStyle(WS_THICKFRAME);
  // The client size the wrapper aims for stays 640 by 480; only the frame share of the outer size
  // changes with the style.
  EXPECT_EQ(window.m_nOuterW, 640 + 2 * GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(window.m_nOuterH, 480 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME));
  window.Move(10, 20);
  RECT client = Client();
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);

  // Dragging the frame goes through the track sizes the wrapper answers.
  struct Case {
    int outer_w, outer_h, client_w, client_h;
  };
  int fw = window.m_nFrameL + window.m_nFrameR, fh = window.m_nFrameT + window.m_nFrameB;
  // An outer 2000 is held to the 640 by 480 maximum and 50 is raised to the 100 by 100 minimum,
  // both counted in client pixels. The last case lies between the limits, so 300 + fw gives
  // exactly 300.
  for (const Case& c : {Case{2000, 2000, 640, 480}, Case{50, 50, 100, 100}, Case{300 + fw, 200 + fh, 300, 200}}) {
    ASSERT_TRUE(SetWindowPos(window.m_hWnd, nullptr, 10, 20, c.outer_w, c.outer_h, SWP_NOZORDER));
    client = Client();
    EXPECT_EQ(client.right, c.client_w) << c.outer_w;
    EXPECT_EQ(client.bottom, c.client_h) << c.outer_w;
    EXPECT_EQ(window.m_rcClient.right, c.client_w);  // refreshed on WM_SIZE
  }
}

TEST_F(WindowTest, SetClientSizeKeepsTheTopLeft) {
  // The two styles have different frame metrics, so the same client request has to be turned into
  // an outer size with the frame of the style in use.
  for (DWORD style : {kGameStyle, static_cast<DWORD>(kGameStyle | WS_THICKFRAME)}) {
    Start(style);
    window.Move(40, 30);
    window.SetClientSize(320, 240);
    RECT outer = Outer(), client = Client();
    EXPECT_EQ(outer.left, 40);
    EXPECT_EQ(outer.top, 30);
    EXPECT_EQ(client.right, 320) << std::hex << style;
    EXPECT_EQ(client.bottom, 240) << std::hex << style;
    EXPECT_EQ(outer.right - outer.left, window.m_nOuterW);
    DestroyWindow(window.m_hWnd);
    window.m_hWnd = nullptr;
  }
}

TEST_F(WindowTest, TrackSizesIncludeTheFrame) {
  window.InitGeometry(640, 480, 100, 100, 640, 480, kGameStyle, 0, 0, 0, 0, 0);
  MINMAXINFO info{};
  // No window is created: the answer comes from InitGeometry's numbers alone. The maximum equals
  // the current outer size because the start size and the maximum client size are both 640 by 480.
  window.OnGetMinMaxInfo(&info);
  EXPECT_EQ(info.ptMinTrackSize.x, 100 + window.m_nFrameL + window.m_nFrameR);
  EXPECT_EQ(info.ptMinTrackSize.y, 100 + window.m_nFrameT + window.m_nFrameB);
  EXPECT_EQ(info.ptMaxTrackSize.x, window.m_nOuterW);
  EXPECT_EQ(info.ptMaxTrackSize.y, window.m_nOuterH);
}

TEST_F(WindowTest, BarsAndMenuInTheGeometry) {
  window.InitGeometry(200, 100, 50, 50, 400, 300, WS_POPUP | WS_DLGFRAME, 1, 2, 1, 0, 0);
  // The bars add 2 * 28 + 20 = 76 pixels, which makes the client height 176 and raises the minimum
  // 50 and the maximum 300 by the same amount. The menu is counted in the top frame instead.
  EXPECT_EQ(window.m_rcClient.bottom, 100 + 2 * 28 + 20);
  EXPECT_EQ(window.m_nMinH, 50 + 76);
  EXPECT_EQ(window.m_nMaxH, 300 + 76);
  EXPECT_EQ(window.m_rcView.top, 56);
  EXPECT_EQ(window.m_rcView.bottom, 176 - 56);
  // Either bit of WS_CAPTION counts as a caption here.
  EXPECT_EQ(window.m_nFrameT,
            GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(window.m_nOuterW, 200 + 2 * GetSystemMetrics(SM_CXDLGFRAME));
}

TEST_F(WindowTest, MouseStateAndAFailingCursorQuery) {
  WriteFile("EC_Game.txt", "");  // the trace log appends once a run has started it
  TraceLogInit(1, "EC_Game.txt");
  wincontrol::script_key(0, VK_LBUTTON, true);
  // A position the cursor query does not return, so a kept value can be told from a newly read
  // one.
  window.m_Mouse.pt = POINT{5, 6};
  // The fault hits a single call: the first update keeps 5 and writes one line to the trace log,
  // the second succeeds and reads 0. The button state is updated even when the position fails.
  wincontrol::inject_fault("GetCursorPos");
  window.UpdateMouse(MOUSE_ALL);
  EXPECT_EQ(window.m_Mouse.pt.x, 5);  // kept when the position cannot be read
  EXPECT_EQ(window.m_Mouse.bLeft, 1);
  EXPECT_EQ(window.m_Mouse.bRight, 0);
  EXPECT_EQ(ReadFile("EC_Game.txt"), "GetCursorPos\x8E\xB8\x94\x73\x81\x49\r\n");
  window.UpdateMouse(MOUSE_ALL);
  EXPECT_EQ(window.m_Mouse.pt.x, 0);
  TraceLogInit(0, "EC_Game.txt");
}

}  // namespace

// The game defines its window's procedure with its own window handling; this program has only
// the platform, so it gives the game window a procedure of its own.
LRESULT GameWindow::WndProc(HWND, UINT uMsg, WPARAM, LPARAM) {
  if (uMsg == WM_CREATE) m_bCreated = 1;
  // An arbitrary result that lets the test see that Dispatch passes the procedure's return value
  // through unchanged.
  return 7;
}

namespace {

struct CountingWindow : GameWindow {
  int nCreates = 0;
  void OnCreate() override { ++nCreates; }
};

TEST_F(WindowTest, GameWindowDispatchesToItsProcedureThenOnCreate) {
  CountingWindow game;
  EXPECT_EQ(game.m_hWnd, nullptr);
  // Not a real window. Dispatch only has to record the handle and hand it on, and the procedure
  // above ignores it.
  HWND hwnd = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(game.Dispatch(hwnd, WM_CREATE, 0, 0), 7);
  EXPECT_EQ(game.m_hWnd, hwnd);
  EXPECT_EQ(game.m_bCreated, 1);
  EXPECT_EQ(game.nCreates, 1);
  EXPECT_EQ(game.Dispatch(hwnd, WM_PAINT, 0, 0), 7);
  // Still 1 after WM_PAINT: the OnCreate hook runs for WM_CREATE alone of the two messages.
  EXPECT_EQ(game.nCreates, 1);
  game.SetInstance(1, 0, 0);
  EXPECT_EQ(game.m_wWindowId, 1);
  game.Reset();
  EXPECT_EQ(game.m_hWnd, nullptr);
  EXPECT_EQ(game.m_bCreated, 0);
}

}  // namespace
