/*
 * Derives a window's borders, outer size and drawing area from its style and client size, and
 * routes its messages to handlers. InitGeometry stores the inputs and CalcFrame works out the
 * rest; Move, SetClientSize and OnGetMinMaxInfo then rely on those stored results, so geometry
 * must be set up before they run. CalcFrame has to run again whenever the style or client size
 * changes.
 */
#include "platform/window.h"

#include "platform/log.h"

HWND hWndMain = nullptr;

namespace {

constexpr int kToolbarRowHeight = 28;
constexpr int kStatusBarHeight = 20;

}  // namespace

LRESULT WindowBase::Dispatch(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Stored before any handler runs, so a handler can already use m_hWnd.
  m_hWnd = hWnd;
  switch (uMsg) {
    case WM_COMMAND: OnCommand(wParam, lParam); break;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); break;
    case WM_LBUTTONDOWN: OnLButtonDown(wParam, lParam); break;
    case WM_RBUTTONDOWN: OnRButtonDown(wParam, lParam); break;
    case WM_LBUTTONUP: OnLButtonUp(wParam, lParam); break;
    case WM_RBUTTONUP: OnRButtonUp(wParam, lParam); break;
    case WM_PAINT: OnPaint(); break;
    default: break;
  }
  return WndProc(hWnd, uMsg, wParam, lParam);
}

void WindowBase::InitGeometry(int nClientW, int nClientH, int nMinW, int nMinH, int nMaxW, int nMaxH, DWORD dwStyle,
                              int bMenu, int nToolbarRows, int nStatusBar, int nReserved, int nScrollBars) {
  m_dwStyle = dwStyle;
  m_bMenu = bMenu;
  m_nToolbarRows = nToolbarRows;
  m_nStatusBar = nStatusBar;
  m_nReserved = nReserved;
  m_nScrollBars = nScrollBars;
  // The bars are added to the wanted client, minimum and maximum heights: two toolbar rows with
  // status bar 1 add 2 * 28 + 20 = 76 pixels. A status value other than 1 or 2 adds none.
  int nBars = nToolbarRows * kToolbarRowHeight + (nStatusBar == 1 || nStatusBar == 2 ? kStatusBarHeight : 0);
  m_rcClient = RECT{0, 0, nClientW, nClientH + nBars};
  m_nMinW = nMinW;
  m_nMinH = nMinH + nBars;
  m_nMaxW = nMaxW;
  m_nMaxH = nMaxH + nBars;
  CalcFrame();
}

void WindowBase::CalcFrame() {
  // Cleared first because the top border is summed from caption, frame and menu, and this method
  // runs repeatedly.
  m_nFrameL = m_nFrameR = m_nFrameT = m_nFrameB = 0;
  if (m_dwStyle & WS_CAPTION) m_nFrameT += GetSystemMetrics(SM_CYCAPTION);
  // The sizing frame is tested first, because WS_CAPTION contains the WS_DLGFRAME bit and a
  // resizable window with a caption has both.
  if (m_dwStyle & WS_THICKFRAME) {
    m_nFrameL = m_nFrameR = GetSystemMetrics(SM_CXFRAME);
    m_nFrameT += GetSystemMetrics(SM_CYFRAME);
    m_nFrameB = GetSystemMetrics(SM_CYFRAME);
  } else if (m_dwStyle & WS_DLGFRAME) {
    m_nFrameL = m_nFrameR = GetSystemMetrics(SM_CXDLGFRAME);
    m_nFrameT += GetSystemMetrics(SM_CYDLGFRAME);
    m_nFrameB = GetSystemMetrics(SM_CYDLGFRAME);
  }
  if (m_bMenu) m_nFrameT += GetSystemMetrics(SM_CYMENU);
  int nClientW = m_rcClient.right - m_rcClient.left;
  int nClientH = m_rcClient.bottom - m_rcClient.top;
  m_nOuterW = nClientW + m_nFrameL + m_nFrameR;
  m_nOuterH = nClientH + m_nFrameT + m_nFrameB;
  int nToolbar = m_nToolbarRows * kToolbarRowHeight;
  m_rcView = RECT{0, nToolbar, nClientW, nClientH - nToolbar};
}

void WindowBase::RefreshStyle() {
  m_dwStyle = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE));
  GetClientRect(m_hWnd, &m_rcClient);
  CalcFrame();
}

void WindowBase::AddStyle(DWORD dwBits) {
  SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE)) | dwBits));
  RefreshStyle();
}

// Also resizes the window to the stored outer size, so CalcFrame must have run before.
void WindowBase::Move(int x, int y) {
  SetWindowPos(m_hWnd, HWND_TOP, x, y, m_nOuterW, m_nOuterH, SWP_NOZORDER);
  m_nPosX = x;
  m_nPosY = y;
  CalcFrame();
}

void WindowBase::CenterOnDesktop() {
  RECT rcDesktop{}, rcWindow{};
  GetWindowRect(GetDesktopWindow(), &rcDesktop);
  GetWindowRect(m_hWnd, &rcWindow);
  // Half the space left over goes on each side: a 640-pixel-wide window on a 1,920-pixel desktop
  // lands at x = 640.
  Move((rcDesktop.right - (rcWindow.right - rcWindow.left)) / 2, (rcDesktop.bottom - (rcWindow.bottom - rcWindow.top)) / 2);
}

// Here h is the whole client height: unlike InitGeometry, no bar heights are added. The top left
// corner stays in place.
void WindowBase::SetClientSize(int w, int h) {
  m_rcClient = RECT{0, 0, w, h};
  RECT rcWindow{};
  GetWindowRect(m_hWnd, &rcWindow);
  SetWindowPos(m_hWnd, HWND_TOP, rcWindow.left, rcWindow.top, w + m_nFrameL + m_nFrameR, h + m_nFrameT + m_nFrameB,
               SWP_NOZORDER);
  CalcFrame();
}

void WindowBase::GetPosition(int* pX, int* pY) {
  RECT rcWindow{};
  GetWindowRect(m_hWnd, &rcWindow);
  *pX = rcWindow.left;
  *pY = rcWindow.top;
}

void WindowBase::OnGetMinMaxInfo(MINMAXINFO* pInfo) {
  // Windows tracks outer sizes, so the borders are added to the client limits, whose heights
  // already include the bars.
  pInfo->ptMinTrackSize = POINT{m_nMinW + m_nFrameL + m_nFrameR, m_nMinH + m_nFrameT + m_nFrameB};
  pInfo->ptMaxTrackSize = POINT{m_nMaxW + m_nFrameL + m_nFrameR, m_nMaxH + m_nFrameT + m_nFrameB};
}

void WindowBase::UpdateMouse(int nFlags) {
  if (nFlags & MOUSE_POSITION) {
    POINT pt{};
    if (GetCursorPos(&pt)) m_Mouse.pt = pt;
    else TraceLog("GetCursorPos失敗！");
  }
  // The high bit means the button is down now; the other bits are ignored.
  if (nFlags & MOUSE_LEFT) m_Mouse.bLeft = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
  if (nFlags & MOUSE_RIGHT) m_Mouse.bRight = (GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0;
}
