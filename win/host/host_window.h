// What the host keeps of the windows between user32's calls and its own event pump.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace winhost {

// The program is active while one of its windows has the focus; a change sends
// WM_ACTIVATEAPP to every window of the program.
void set_active(bool active);
bool active();

// The cursor shows while the ShowCursor count is 0 or more.
void set_cursor_visible(bool visible);

// Hands a finished picture (X8R8G8B8 rows) to the thread that shows the window.
void show_picture(HWND window, std::shared_ptr<const std::vector<uint32_t>> pixels, int width, int height);
// Full screen: the window covers the display.
void request_fullscreen(HWND window, bool fullscreen);

}  // namespace winhost
