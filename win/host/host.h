// What the window system of the host provides to user32. The host lives on the thread that owns
// the windows and runs when that thread takes messages.
#pragma once
#include <windows.h>

#include <string>

namespace wincore {

// Called by PeekMessageA, GetMessageA and WaitMessage: the host takes its own events and shows
// finished frames.
void host_pump();
void host_window_created(HWND hwnd);
void host_window_destroyed(HWND hwnd);
// Starts SDL's video on the calling thread, the host's thread; false without a display (or when
// headless) or on another thread.
bool host_start_video();
// Shows a message box to a person when there is a display; false when there is none.
bool host_show_message_box(const std::string& text_utf8, const std::string& caption_utf8, unsigned type,
                           int* answer);

}  // namespace wincore
