// The stand-in's window geometry as the rest of the stand-in needs it: the frame a style puts
// around the client area, and the desktop's size that the host reports.
#pragma once
#include <windows.h>

namespace wincore {

// What the frame of a window of this style adds on each side of its client area (the caption
// counts to the top), with the sizes that GetSystemMetrics reports.
RECT frame_for_style(DWORD style);

// The host's display size; until it reports one (or without a display) 1920 x 1080. The test
// control's size, when set, stands above it.
void set_desktop_size(int width, int height);
SIZE desktop_size();
void reset_desktop_override();

}  // namespace wincore
