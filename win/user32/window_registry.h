// The stand-in's windows: what user32 keeps for each HWND. The host mirrors these onto its real
// window; the geometry calls read and write them.
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <string>

namespace wincore {

struct Window {
  HWND handle = nullptr;
  std::string class_name;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
  DWORD owner_thread = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  RECT rect{};    // outer rectangle, screen coordinates
  RECT client{};  // client rectangle: 0, 0, width, height
  RECT frame{};   // what the frame adds on each side, as last laid out (a style change waits for it)
  std::string title_sjis;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  std::map<int, LONG_PTR> longs;  // GWL_USERDATA and the window's extra values
  void* host = nullptr;            // the host's own data for the real window
};

// Calls fn with the window under the registry lock; false for an unknown window. fn must not
// call back into user32.
bool with_window(HWND hwnd, const std::function<void(Window&)>& fn);

// The first shown window, which takes the keyboard's messages; null when none is shown.
HWND focus_window();

// Every window handle, in creation order.
std::vector<HWND> all_windows();

// A window of the stand-in's own (a dialog, the test control's editor) that the host does not
// show: no WM_CREATE, no real window. Owner thread 0 means that a send to it runs on the sender.
HWND create_plain_window(const std::string& class_name, const std::string& title_sjis, WNDPROC proc, DWORD style,
                         RECT rect, DWORD owner_thread);
void destroy_plain_window(HWND hwnd);

}  // namespace wincore
