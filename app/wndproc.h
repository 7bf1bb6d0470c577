// The main window's procedure, the game thread's body and the notices that a test play sends to
// the editor.
#pragma once
#include <windows.h>

// The editor's window and what a notice carries.
extern const char EditorClassName[];
extern const char EditorWindowName[];
enum { NOTICE_ENDED = 0, NOTICE_STARTED = 1 };

// The window class's procedure: every message goes through the game window object.
LRESULT CALLBACK MainWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

DWORD WINAPI GameThreadProc(LPVOID lpParameter);

void NotifyEditorStart();
// nResult 1 normal, 0 failure; once a failure has been told, every later end says failure.
void NotifyEditorEnd(int nResult);
// The game window whose handle every notice carries, kept past the window's destruction.
void SetNoticeWindow(HWND hWnd);
