// The main window of the game and its wrapper: the window's outer size follows from the client
// size the game wants and the style, so that the client area is exactly the logical picture.
#pragma once
#include <windows.h>

// The main window's handle, to which every fatal path posts WM_CLOSE.
extern HWND hWndMain;

// The last recorded state of the mouse (the game takes no mouse input).
struct MouseState {
  POINT pt;
  int bLeft;
  int bRight;
};

// Flags of `WindowBase::UpdateMouse`.
enum { MOUSE_POSITION = 1, MOUSE_LEFT = 2, MOUSE_RIGHT = 4, MOUSE_ALL = 7 };

class WindowBase {
 public:
  HWND m_hWnd = nullptr;  // stored again with every message the procedure receives
  HINSTANCE m_hInstance = nullptr;
  WORD m_wWindowId = 0;
  int m_nInstValue1 = 0;
  int m_nInstValue2 = 0;
  WNDPROC m_pfnWndProc = nullptr;
  int m_nPosX = 0;  // the last position given to Move
  int m_nPosY = 0;
  RECT m_rcView{};  // the part of the client area the game draws into (left, top, width, height)
  MouseState m_Mouse{};
  RECT m_rcClient{};
  int m_nMinW = 0, m_nMinH = 0;  // client sizes
  int m_nMaxW = 0, m_nMaxH = 0;
  int m_nOuterW = 0, m_nOuterH = 0;
  DWORD m_dwStyle = 0;
  int m_nFrameL = 0, m_nFrameR = 0, m_nFrameT = 0, m_nFrameB = 0;  // what the style adds around the client
  int m_bMenu = 0;
  int m_nToolbarRows = 0;
  int m_nStatusBar = 0;
  int m_nReserved = 0;
  int m_nScrollBars = 0;
  HWND m_hWndChild = nullptr;  // receives WM_SIZE when set

  virtual ~WindowBase() = default;
  virtual void OnCommand(WPARAM, LPARAM) {}
  virtual void OnMouseMove(WPARAM, LPARAM) {}
  virtual void OnLButtonDown(WPARAM, LPARAM) {}
  virtual void OnRButtonDown(WPARAM, LPARAM) {}
  virtual void OnLButtonUp(WPARAM, LPARAM) {}
  virtual void OnRButtonUp(WPARAM, LPARAM) {}
  virtual LRESULT WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
  // Hands a message to its handler above, then to WndProc.
  virtual LRESULT Dispatch(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  virtual void OnPaint() {}

  void InitGeometry(int nClientW, int nClientH, int nMinW, int nMinH, int nMaxW, int nMaxH, DWORD dwStyle, int bMenu,
                    int nToolbarRows, int nStatusBar, int nReserved, int nScrollBars);
  void CalcFrame();
  void RefreshStyle();
  void AddStyle(DWORD dwBits);
  void Move(int x, int y);
  void CenterOnDesktop();
  void SetClientSize(int w, int h);
  void GetPosition(int* pX, int* pY);
  void OnGetMinMaxInfo(MINMAXINFO* pInfo);
  void UpdateMouse(int nFlags);
};

// The one game window. Its message procedure is the game's own and is defined with the rest of
// the game's window handling, which therefore also holds this class's table of virtual
// operations (WndProc is its first out-of-line virtual); every other member is defined here in
// the header, so that the platform library needs nothing of the game.
class GameWindow : public WindowBase {
 public:
  int m_bCreated = 0;       // set on WM_CREATE by the procedure
  int m_bFirstMessage = 0;  // set by the procedure on the first message it handles

  GameWindow() { Reset(); }
  LRESULT WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  ~GameWindow() override = default;
  LRESULT Dispatch(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = WindowBase::Dispatch(hWnd, uMsg, wParam, lParam);
    if (uMsg == WM_CREATE) OnCreate();
    return result;
  }
  virtual void OnCreate() {}

  void Reset() {
    m_hWnd = nullptr;
    m_hInstance = nullptr;
    m_rcView = RECT{};
    m_nPosX = m_nPosY = 0;
    m_bCreated = 0;
    m_bFirstMessage = 0;
  }
  // Nothing reads these values; the module instance is the main window's.
  void SetInstance(WORD wId, int nValue1, int nValue2) {
    m_wWindowId = wId;
    m_nInstValue1 = nValue1;
    m_nInstValue2 = nValue2;
    m_hInstance = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(GetWindowLongA(hWndMain, GWL_HINSTANCE)));
  }
};

extern GameWindow MainWindow;
