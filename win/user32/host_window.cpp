// user32 calls about the window as the host shows it: showing and minimising, the caption,
// finding windows, the cursor, display settings, painting and device contexts.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "control.h"
#include "core/control_internal.h"
#include "core/threads.h"
#include "gdi32/objects.h"
#include "host/graphics_control.h"
#include "host/host_window.h"
#include "input/state.h"
#include "user32/shared_windows.h"
#include "user32/window_registry.h"

namespace {

// Comparing the lengths first keeps a[i] and b[i] in range. The casts matter for bytes above 0x7F:
// as negative char values they would be undefined input to tolower.
bool same_name_ignoring_case(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A display count, not a flag. It starts at 0, which is visible; one hide makes it -1, and after
// two hides it takes two shows to bring the cursor back.
std::atomic<int> cursor_count{0};

}  // namespace

// The new state is settled in one visit to the registry and copied out. Messages and host calls
// follow after the kernel mutex is released, because SendMessageA takes it again. The result is
// the earlier visibility, not success.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  bool was_visible = false;
  bool minimized = false, maximized = false, size_changed = false;
  RECT client{};
  bool found = wincore::with_window(hWnd, [&](wincore::Window& w) {
    was_visible = w.visible;
    bool was_minimized = w.minimized, was_maximized = w.maximized;
    switch (nCmdShow) {
      // The minimised and maximised flags stay as they are, so a later SW_SHOW brings the window
      // back in the same placement.
      case SW_HIDE: w.visible = false; break;
      case SW_SHOWMINIMIZED:
      case SW_MINIMIZE:
      case SW_SHOWMINNOACTIVE:
        // The maximised flag is not cleared, so a window can carry both flags at once; the WM_SIZE
        // kind below therefore tests for minimised first.
        w.visible = true;
        w.minimized = true;
        break;
      case SW_SHOWMAXIMIZED:
        w.visible = true;
        w.minimized = false;
        w.maximized = true;
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        w.visible = true;
        w.minimized = false;
        w.maximized = false;
        break;
      default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE, SW_SHOWDEFAULT keep the placement
        w.visible = true;
        break;
    }
    if (w.visible) w.style |= WS_VISIBLE;
    else w.style &= ~static_cast<DWORD>(WS_VISIBLE);
    // Both placement bits are cleared and rebuilt from the flags, so that GetWindowLongA reports
    // the same state as IsIconic and IsZoomed.
    w.style = (w.style & ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE)) | (w.minimized ? WS_MINIMIZE : 0) |
              (w.maximized ? WS_MAXIMIZE : 0);
    minimized = w.minimized;
    maximized = w.maximized;
    size_changed = was_minimized != w.minimized || was_maximized != w.maximized;
    client = w.client;
  });
  if (!found) return FALSE;
  // Sent only on the change from hidden to shown; showing a visible window again sends nothing.
  if (!was_visible && nCmdShow != SW_HIDE) SendMessageA(hWnd, WM_SHOWWINDOW, TRUE, 0);
  if (size_changed) {
    WPARAM kind = minimized ? SIZE_MINIMIZED : maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageA(hWnd, WM_SIZE, kind, minimized ? 0 : MAKELPARAM(client.right, client.bottom));
  }
  // Showing a window activates the program; minimising it by SW_MINIMIZE passes the focus on,
  // while SW_SHOWMINNOACTIVE and the other no-activate commands leave it where it is.
  bool activates = nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOW || nCmdShow == SW_SHOWMAXIMIZED ||
                   nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWDEFAULT || nCmdShow == SW_SHOWMINIMIZED;
  if (activates) winhost::set_active(true);
  if (nCmdShow == SW_MINIMIZE || nCmdShow == SW_HIDE) winhost::set_active(false);
  return was_visible ? TRUE : FALSE;
}

// An unknown handle leaves the flag false, so it reads as not minimised and sets no error.
BOOL WINAPI IsIconic(HWND hWnd) {
  bool minimized = false;
  wincore::with_window(hWnd, [&](wincore::Window& w) { minimized = w.minimized; });
  return minimized;
}

BOOL WINAPI IsZoomed(HWND hWnd) {
  bool maximized = false;
  wincore::with_window(hWnd, [&](wincore::Window& w) { maximized = w.maximized; });
  return maximized;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  bool top_level = false;
  // A null string is stored as an empty title. The class test is carried out in a flag so that the
  // shared title is updated after the kernel mutex is released.
  if (!wincore::with_window(hWnd, [&](wincore::Window& w) {
        w.title_sjis = lpString ? lpString : "";
        top_level = w.class_name != "#32770";
      }))
    return FALSE;
  if (top_level) wincore::update_shared_title(hWnd, lpString ? lpString : "");
  return TRUE;
}

// A null class or title matches anything; the class ignores case, the title must match exactly.
// The handles are a snapshot, so a window destroyed during the loop simply fails its lookup.
// Handles come in ascending order, so the oldest match wins.
HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  wincore::ensure_control_windows();
  for (HWND hwnd : wincore::all_windows()) {
    bool match = false;
    wincore::with_window(hwnd, [&](wincore::Window& w) {
      match = (!lpClassName || same_name_ignoring_case(w.class_name, lpClassName)) &&
              (!lpWindowName || w.title_sjis == lpWindowName);
    });
    if (match) return hwnd;
  }
  // Other processes' windows are asked only after this process has no match.
  if (HWND other = wincore::find_shared_window(lpClassName, lpWindowName)) return other;
  SetLastError(0);
  return nullptr;
}

int WINAPI ShowCursor(BOOL bShow) {
  // The count is changed and read in one atomic step, so two threads calling at once each get
  // their own value.
  int count = bShow ? ++cursor_count : --cursor_count;
  winhost::set_cursor_visible(count >= 0);
  return count;
}

BOOL WINAPI SetCursorPos(int X, int Y) {
  wininput::set_cursor_position(X, Y);
  return TRUE;
}

// The display keeps its size; a depth or refresh rate it offers is taken (a test only asks).
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags) {
  // A null mode returns before the fault check, so it does not use up a fault set for this call.
  if (!lpDevMode) return DISP_CHANGE_SUCCESSFUL;
  if (wincontrol::take_fault("ChangeDisplaySettings")) return DISP_CHANGE_BADMODE;
  DWORD fields = lpDevMode->dmFields;
  // Every check comes before the first change, so a refused mode leaves depth and rate untouched.
  // A field bit outside these four is refused rather than ignored.
  if (fields & ~DWORD(DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY)) return DISP_CHANGE_BADMODE;
  if ((fields & DM_BITSPERPEL) && lpDevMode->dmBitsPerPel != 16 && lpDevMode->dmBitsPerPel != 32)
    return DISP_CHANGE_BADMODE;
  // 60 is accepted at any time, and so is the rate in force: at 144 Hz, 60 and 144 pass and 75 is
  // refused.
  if ((fields & DM_DISPLAYFREQUENCY) && lpDevMode->dmDisplayFrequency != 60 &&
      int(lpDevMode->dmDisplayFrequency) != wingfx::refresh_rate())
    return DISP_CHANGE_BADMODE;
  if ((fields & (DM_PELSWIDTH | DM_PELSHEIGHT))) {
    std::fprintf(stderr, "user32: ChangeDisplaySettingsA does not change the desktop's size\n");
    return DISP_CHANGE_BADMODE;
  }
  // A test request has passed the same checks by now and stops short of the changes.
  if (dwFlags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  if (fields & DM_BITSPERPEL) wincontrol::set_desktop_bpp(int(lpDevMode->dmBitsPerPel));
  if (fields & DM_DISPLAYFREQUENCY) wincontrol::set_display_refresh_rate(int(lpDevMode->dmDisplayFrequency));
  return DISP_CHANGE_SUCCESSFUL;
}

HDC WINAPI GetDC(HWND hWnd) {
  // A null window is allowed and passed on; only a non-null handle that names no window is
  // refused.
  if (hWnd && !IsWindow(hWnd)) return nullptr;
  return wingdi::create_window_dc(hWnd);
}

// The window argument is ignored. The window_dc test keeps a context that did not come from a
// window from being deleted here.
int WINAPI ReleaseDC(HWND, HDC hDC) {
  wingdi::DcObject* dc = wingdi::find_dc(hDC);
  if (!dc || !dc->window_dc) return 0;
  return DeleteDC(hDC) ? 1 : 0;
}

// No update region is kept, so the paint rectangle is the whole client area. The context made here
// lasts until EndPaint releases it.
HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (!lpPaint || !IsWindow(hWnd)) return nullptr;
  std::memset(lpPaint, 0, sizeof *lpPaint);
  GetClientRect(hWnd, &lpPaint->rcPaint);
  lpPaint->hdc = wingdi::create_window_dc(hWnd);
  return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
  if (!lpPaint) return FALSE;
  // A null window will do, because ReleaseDC goes by the context alone.
  ReleaseDC(nullptr, lpPaint->hdc);
  return TRUE;
}
