// comctl32: the common controls.
#pragma once
#include <windef.h>

void WINAPI InitCommonControls();
