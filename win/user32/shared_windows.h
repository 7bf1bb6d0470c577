// Top-level windows seen across the processes of one user: each process lists its windows in
// the shared folder, so that FindWindowA finds another copy's window, GetWindowThreadProcessId
// names its process, and WM_COPYDATA reaches it (written to the receiving process's inbox and
// handed to the window by the thread that owns it).
#pragma once
#include <windows.h>

#include <string>

namespace wincore {

void share_window(HWND hwnd, const std::string& class_name, const std::string& title_sjis);
void unshare_window(HWND hwnd);
void update_shared_title(HWND hwnd, const std::string& title_sjis);

// A window of another process, by class (case-insensitive, or any when null) and title (or any).
HWND find_shared_window(const char* class_name, const char* title_sjis);
bool is_foreign_window(HWND hwnd);
// The process of a window of another process; false when it is not listed any more.
bool foreign_window_process(HWND hwnd, DWORD* pid);
// Sends WM_COPYDATA to a window of another process and waits for its answer; 0 when the window
// or its process goes away first.
LRESULT send_foreign_copydata(HWND hwnd, WPARAM wParam, const COPYDATASTRUCT* data);
// Hands this thread's windows the messages other processes have sent them.
void deliver_foreign_messages();

}  // namespace wincore
