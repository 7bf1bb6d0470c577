// What the graphics interfaces hand to the host: finished pictures, full-screen switches, and
// the window facts they read. Pictures may come from any thread; the host shows them on the
// thread that owns the window.
#pragma once
#include <windef.h>

#include <cstdint>

#include "pixel/surface.h"

namespace winhost {

// A finished picture of the window's client area. `new_frame` counts it as a presented frame
// (Present, Flip, a copy to the primary surface); a palette change only refreshes the picture.
// With `vsync` the call returns at the display's next refresh.
void present(HWND window, const winpixel::Surface& picture, bool new_frame, bool vsync);
void set_fullscreen(HWND window, bool fullscreen, int width, int height);

// The client area's size, and its top-left corner in screen co-ordinates.
bool client_size(HWND window, int& width, int& height);
POINT client_origin(HWND window);

int display_refresh_rate();
// Returns at the display's next refresh.
void wait_for_vertical_blank();

}  // namespace winhost
