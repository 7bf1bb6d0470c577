// The key state and the cursor position as the host and the test control left them.
#include <winuser.h>

#include "control.h"
#include "input/state.h"

SHORT WINAPI GetAsyncKeyState(int vKey) { return wininput::key_down(vKey) ? static_cast<SHORT>(0x8000) : 0; }

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint || wincontrol::take_fault("GetCursorPos")) return FALSE;
  int x = 0, y = 0;
  wininput::cursor_position(&x, &y);
  lpPoint->x = x;
  lpPoint->y = y;
  return TRUE;
}
