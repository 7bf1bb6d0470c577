#include "platform/window.h"

HWND hWndMain = nullptr;
