#include "platform/ddinit.h"

#include "platform/window.h"

int DDStarted = 0;
int DDWindowed = 1;
DTCONTEXT* lpDTCon = nullptr;
DDCONTEXT* lpDDCon = nullptr;

int DDMesBox(const char* lpText, const char* lpCaption, UINT uType) {
  return MessageBoxA(hWndMain, lpText, lpCaption, uType);
}
