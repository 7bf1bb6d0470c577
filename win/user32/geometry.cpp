// Window geometry: positions and sizes of the registry's windows, the frame sizes of each style,
// the desktop, and the messages the platform sends when a window is moved or sized.
#include "user32/geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "control.h"
#include "user32/window_registry.h"

namespace {

constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorInvalidIndex = 1413;

// Frame and bar sizes of the platform's classic look at 96 dots per inch.
constexpr int kCaption = 23;
constexpr int kBorder = 1;
constexpr int kDialogFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kMenu = 20;
constexpr int kMinTrackWidth = 136;
constexpr int kMinTrackHeight = 39;

// The registry holds no entry for this handle, so the functions here that accept it must test for
// it before they look a window up.
const HWND kDesktop = reinterpret_cast<HWND>(0x10008);  // below every handle the registry gives

// Two sizes are kept apart so that a host report never overwrites an override. An override width
// of 0 means that none is set. The struct has its own mutex, separate from the kernel mutex that
// guards the windows.
struct Desktop {
  std::mutex mutex;
  SIZE host{1920, 1080};
  SIZE override{0, 0};
};

// Built once, on first use, and never deleted, so it stays usable while the process is shutting
// down. The environment is read at that moment only; a later change to the variable has no effect.
Desktop& desktop() {
  static Desktop* d = [] {
    Desktop* created = new Desktop;
    int w = 0, h = 0;
    // Both numbers must parse and be positive: "800x600" sets the override, while "800x" yields
    // one number and "800x0" a zero height, so both leave the host's size in force.
    if (const char* v = std::getenv("KORV_DESKTOP"); v && std::sscanf(v, "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
      created->override = SIZE{w, h};
    return created;
  }();
  return *d;
}

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

// The platform asks a window for its track sizes only when it can be sized by its frame or is
// an overlapped window.
bool asks_min_max(DWORD style) { return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD)); }

// Fills in what a window gets if it does not answer WM_GETMINMAXINFO. With a sizing frame on a
// 1920 x 1080 desktop, side is 4, so the maximised size is 1928 x 1088 at (-4, -4).
void default_min_max(DWORD style, MINMAXINFO* info) {
  SIZE screen = wincore::desktop_size();
  int side = wincore::frame_for_style(style).left;  // a maximised window hides its sides
  *info = MINMAXINFO{};
  info->ptMaxSize = POINT{screen.cx + 2 * side, screen.cy + 2 * side};
  info->ptMaxPosition = POINT{-side, -side};
  info->ptMinTrackSize = POINT{kMinTrackWidth, kMinTrackHeight};
  info->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
}

}  // namespace

namespace wincore {

// The widest frame wins, so the order of the tests matters. WS_CAPTION contains the WS_DLGFRAME
// bit, so a captioned window without a sizing frame gets 3 on each side and 3 + 23 = 26 on top;
// with WS_THICKFRAME it gets 4 and 27.
RECT frame_for_style(DWORD style) {
  RECT f{0, 0, 0, 0};
  int side = 0;
  if (style & WS_THICKFRAME) side = kSizingFrame;
  else if (style & WS_DLGFRAME) side = kDialogFrame;
  else if (style & WS_BORDER) side = kBorder;
  f.left = f.right = f.top = f.bottom = side;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask keeps a
  // window that has just one of them from gaining a caption's height.
  if ((style & WS_CAPTION) == WS_CAPTION) f.top += kCaption;
  return f;
}

void set_desktop_size(int width, int height) {
  Desktop& d = desktop();
  std::lock_guard lock(d.mutex);
  d.host = SIZE{width, height};
}

SIZE desktop_size() {
  Desktop& d = desktop();
  std::lock_guard lock(d.mutex);
  // The width alone decides whether the override counts, so an override with a width of 0 or less
  // behaves as if it were not set.
  return d.override.cx > 0 ? d.override : d.host;
}

void reset_desktop_override() {
  Desktop& d = desktop();
  std::lock_guard lock(d.mutex);
  d.override = SIZE{0, 0};
}

}  // namespace wincore

namespace wincontrol {

// Same name as the wincore function but a different field: this writes the override, which hides
// the host's size until reset_desktop_override clears it.
void set_desktop_size(int width, int height) {
  Desktop& d = desktop();
  std::lock_guard lock(d.mutex);
  d.override = SIZE{width, height};
}

}  // namespace wincontrol

// The size is read once, before the switch. An index without a case is reported on stderr and
// gives 0, which a caller cannot tell from a real zero.
int WINAPI GetSystemMetrics(int nIndex) {
  SIZE screen = wincore::desktop_size();
  switch (nIndex) {
    case SM_CXSCREEN: return screen.cx;
    case SM_CYSCREEN: return screen.cy;
    case SM_CXFULLSCREEN: return screen.cx;
    // The height left under a caption bar: 1080 - 23 = 1057.
    case SM_CYFULLSCREEN: return screen.cy - kCaption;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kSizingFrame;
    case SM_CYMENU: return kMenu;
    case SM_CXMINTRACK: return kMinTrackWidth;
    case SM_CYMINTRACK: return kMinTrackHeight;
    case SM_CXMAXTRACK: return screen.cx + 2 * kSizingFrame;
    case SM_CYMAXTRACK: return screen.cy + 2 * kSizingFrame;
    default:
      std::fprintf(stderr, "GetSystemMetrics: index %d is not provided\n", nIndex);
      return 0;
  }
}

HWND WINAPI GetDesktopWindow() { return kDesktop; }

// The desktop's window and client rectangles are both the whole screen.
static BOOL read_rect(HWND hWnd, LPRECT lpRect, RECT wincore::Window::*field) {
  if (!lpRect) return FALSE;
  if (hWnd == kDesktop) {
    SIZE screen = wincore::desktop_size();
    *lpRect = RECT{0, 0, screen.cx, screen.cy};
    return TRUE;
  }
  // The member pointer picks the window or the client rectangle, and the copy is made while
  // with_window holds the kernel mutex, so the four numbers belong together.
  if (!wincore::with_window(hWnd, [&](wincore::Window& w) { *lpRect = w.*field; })) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) { return read_rect(hWnd, lpRect, &wincore::Window::rect); }

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) { return read_rect(hWnd, lpRect, &wincore::Window::client); }

// The client area starts inside the frame, so both the window's corner and the frame are added.
// For a window at (100, 50) with a sizing frame and caption, client point (0, 0) becomes (104,
// 77). On the desktop the two coordinate systems are the same, so the point is left alone.
BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  if (hWnd == kDesktop) return TRUE;
  if (!wincore::with_window(hWnd, [&](wincore::Window& w) {
        lpPoint->x += w.rect.left + w.frame.left;
        lpPoint->y += w.rect.top + w.frame.top;
      })) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  return TRUE;
}

// Works in two registry visits with the size query between them. SendMessageA takes the kernel
// mutex itself, and that mutex is not recursive, so no message may be sent from inside a
// with_window callback. The second handle, the z-order, is not used.
BOOL WINAPI SetWindowPos(HWND hWnd, HWND, int X, int Y, int cx, int cy, UINT uFlags) {
  DWORD style = 0;
  RECT rect{};
  if (hWnd == kDesktop || !wincore::with_window(hWnd, [&](wincore::Window& w) {
        style = w.style;
        rect = w.rect;
      })) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  if (uFlags & SWP_NOMOVE) {
    X = rect.left;
    Y = rect.top;
  }
  if (uFlags & SWP_NOSIZE) {
    cx = width(rect);
    cy = height(rect);
  } else if (asks_min_max(style)) {
    MINMAXINFO info;
    // The defaults go in first because the window procedure may change only some fields, or none.
    default_min_max(style, &info);
    SendMessageA(hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The minimum is applied last and so wins over a smaller maximum. With the defaults on a 1920
    // wide desktop, a width of 100 becomes 136 and 3000 becomes 1928.
    cx = std::max(std::min(cx, static_cast<int>(info.ptMaxTrackSize.x)), static_cast<int>(info.ptMinTrackSize.x));
    cy = std::max(std::min(cy, static_cast<int>(info.ptMaxTrackSize.y)), static_cast<int>(info.ptMinTrackSize.y));
  }
  // Windows that are not asked for track sizes, such as plain popups, reach this point unclamped,
  // and a negative size would turn the rectangle inside out.
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);

  bool moved = false, sized = false, maximized = false;
  RECT client{};
  POINT origin{};
  // The window is looked up again because its procedure may have destroyed it during the query. In
  // that case the callback does not run, the flags stay false and no message follows.
  wincore::with_window(hWnd, [&](wincore::Window& w) {
    RECT before_client = w.client;
    // Must be taken before rect and frame are overwritten. It is the client area's corner, so a
    // new frame width counts as a move even when the window's own corner stays put.
    POINT before_origin{w.rect.left + w.frame.left, w.rect.top + w.frame.top};
    bool resized = cx != width(w.rect) || cy != height(w.rect);
    w.rect = RECT{X, Y, X + cx, Y + cy};
    // The client area is laid out again, with the current style, only when the frame is asked
    // to change or the size changes: a style set alone keeps the old frame until then.
    if (resized || (uFlags & SWP_FRAMECHANGED)) {
      w.frame = wincore::frame_for_style(w.style);
      w.client = RECT{0, 0, std::max(0, cx - static_cast<int>(w.frame.left + w.frame.right)),
                      std::max(0, cy - static_cast<int>(w.frame.top + w.frame.bottom))};
    }
    // The visible flag and the WS_VISIBLE bit are changed together, since other calls read one or
    // the other. If both flags are given, showing wins.
    if (uFlags & SWP_SHOWWINDOW) {
      w.visible = true;
      w.style |= WS_VISIBLE;
    } else if (uFlags & SWP_HIDEWINDOW) {
      w.visible = false;
      w.style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    client = w.client;
    origin = POINT{w.rect.left + w.frame.left, w.rect.top + w.frame.top};
    moved = origin.x != before_origin.x || origin.y != before_origin.y;
    sized = width(client) != width(before_client) || height(client) != height(before_client);
    maximized = w.maximized;
  });
  // The messages go out after the new state is stored and the mutex released, so a handler that
  // calls GetClientRect sees the new size. WM_MOVE carries the client area's corner, not the
  // window's.
  if (moved) SendMessageA(hWnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (sized)
    SendMessageA(hWnd, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(width(client), height(client)));
  return TRUE;
}

// Neither SWP_NOMOVE nor SWP_NOSIZE is passed, so position and size both apply. SWP_FRAMECHANGED
// is missing too, so a changed style reaches the frame only if the size changes as well.
BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, HWND_TOP, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

// Reads the value at nIndex and, when a new one is given, replaces it; the old value either way.
static LONG window_long(HWND hWnd, int nIndex, const LONG* pNew) {
  LONG value = 0;
  // Kept apart from the lookup's result so that a dead window and an unknown index give different
  // error codes.
  bool known = true;
  if (!wincore::with_window(hWnd, [&](wincore::Window& w) {
        switch (nIndex) {
          case GWL_STYLE:
            value = static_cast<LONG>(w.style);
            if (pNew) {
              w.style = static_cast<DWORD>(*pNew);
              // Keeps the flag in step with the style bit. Frame and client rectangle stay as they
              // are until SetWindowPos lays them out again.
              w.visible = (w.style & WS_VISIBLE) != 0;
            }
            break;
          case GWL_EXSTYLE:
            value = static_cast<LONG>(w.ex_style);
            if (pNew) w.ex_style = static_cast<DWORD>(*pNew);
            break;
          case GWL_HINSTANCE:
            // The stand-in's module handles fit in the 32 bits the program keeps.
            value = static_cast<LONG>(reinterpret_cast<intptr_t>(w.instance));
            if (pNew) w.instance = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(*pNew));
            break;
          case GWL_USERDATA:
            value = static_cast<LONG>(w.longs[GWL_USERDATA]);
            if (pNew) w.longs[GWL_USERDATA] = *pNew;
            break;
          default: known = false;
        }
      })) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  if (!known) {
    SetLastError(kErrorInvalidIndex);
    return 0;
  }
  // A 0 here can be a real value as well as a failure, and success does not clear the last error.
  // A caller that must tell them apart has to clear it before the call.
  return value;
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) { return window_long(hWnd, nIndex, nullptr); }

LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) { return window_long(hWnd, nIndex, &dwNewLong); }
