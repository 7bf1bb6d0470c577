// The common controls: the program uses none of them beyond their start-up call.
#include <windows.h>
#include <commctrl.h>

void WINAPI InitCommonControls() {}
