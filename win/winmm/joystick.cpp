// The joysticks as the platform's multimedia library reports them, from the kept joystick state.
#include <mmsystem.h>

#include <bit>
#include <cstring>

#include "input/state.h"
#include "text/sjis.h"

namespace {

// The device's name in the program's code page, cut at a character boundary to fit.
void copy_name(const std::string& utf8, char* dst, size_t size) {
  // With a size of 4 there is room for 3 bytes: "AB" followed by a two-byte character stops at
  // "AB" rather than keeping half of the character. The size must be at least 1 for the final
  // zero.
  std::string sjis = wincore::utf8_to_sjis(utf8);
  size_t n = 0;
  while (n < sjis.size()) {
    size_t len = wincore::is_sjis_lead(static_cast<unsigned char>(sjis[n])) && n + 1 < sjis.size() ? 2 : 1;
    if (n + len > size - 1) break;
    n += len;
  }
  std::memcpy(dst, sjis.data(), n);
  dst[n] = '\0';
}

}  // namespace

// Counts the slots, whether or not a joystick is attached to them.
UINT WINAPI joyGetNumDevs() { return wininput::kJoystickSlots; }

MMRESULT WINAPI joyGetDevCapsA(UINT_PTR uJoyID, LPJOYCAPSA pjc, UINT cbjc) {
  if (!pjc || cbjc < sizeof(JOYCAPSA)) return MMSYSERR_INVALPARAM;
  wininput::Joystick j;
  if (uJoyID >= wininput::kJoystickSlots || !wininput::joystick(static_cast<unsigned>(uJoyID), &j) || !j.attached)
    return JOYERR_PARMS;
  std::memset(pjc, 0, sizeof(JOYCAPSA));
  copy_name(j.name, pjc->szPname, sizeof pjc->szPname);
  UINT* ranges[] = {&pjc->wXmax, &pjc->wYmax, &pjc->wZmax, &pjc->wRmax, &pjc->wUmax, &pjc->wVmax};
  // The minimums stay 0 from the memset, so each axis spans 0 to 65535. Both tables here have six
  // entries, so axis_count must not exceed 6.
  for (unsigned a = 0; a < j.axis_count; ++a) *ranges[a] = 65535;
  // X and Y have no capability flag, hence the two zeros.
  const UINT has[] = {0, 0, JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
  for (unsigned a = 0; a < j.axis_count; ++a) pjc->wCaps |= has[a];
  pjc->wNumButtons = j.button_count;
  pjc->wMaxButtons = 32;
  pjc->wNumAxes = j.axis_count;
  pjc->wMaxAxes = 6;
  pjc->wPeriodMin = 10;
  pjc->wPeriodMax = 1000;
  return JOYERR_NOERROR;
}

MMRESULT WINAPI joyGetPosEx(UINT uJoyID, LPJOYINFOEX pji) {
  if (!pji) return MMSYSERR_INVALPARAM;
  if (pji->dwSize != sizeof(JOYINFOEX) || uJoyID >= wininput::kJoystickSlots) return JOYERR_PARMS;
  wininput::Joystick j;
  wininput::joystick(uJoyID, &j);
  if (!j.attached) return JOYERR_UNPLUGGED;
  DWORD* positions[] = {&pji->dwXpos, &pji->dwYpos, &pji->dwZpos, &pji->dwRpos, &pji->dwUpos, &pji->dwVpos};
  // The request flags for X, Y, Z, R, U and V are consecutive bits, so a shift by the axis index
  // selects each. Fields not asked for are left untouched.
  for (unsigned a = 0; a < 6; ++a)
    if (pji->dwFlags & (JOY_RETURNX << a)) *positions[a] = j.axes[a];
  if (pji->dwFlags & JOY_RETURNBUTTONS) {
    pji->dwButtons = j.buttons;
    // This is how many buttons are down, not which one: a mask of binary 101 gives 2.
    pji->dwButtonNumber = static_cast<DWORD>(std::popcount(j.buttons));
  }
  if (pji->dwFlags & JOY_RETURNPOV) pji->dwPOV = JOY_POVCENTERED;
  return JOYERR_NOERROR;
}
