/*
 * Turns keyboard and joystick state into one frame's direction and button bits. Poll and
 * PollCustom exclude each other through the enable flag of the shared KeyConfig: the one that does
 * not apply returns 0 and leaves the bits alone. Repeat and Trigger then thin those bits in place,
 * so they must run after the poll, once for each fresh reading. InitButtonMasks has to run before
 * Poll can see joystick buttons, because the masks start as zero.
 */
#include "platform/pad.h"

#include <cstdio>
#include <cstring>

CustomKey KeyConfig;

namespace {

// Axis positions run from 0 to 65535, so both limits lie 10000 from their end and a stick resting
// near 32767 counts as neither.
constexpr DWORD kAxisLow = 10000;   // at or below: left or up
constexpr DWORD kAxisHigh = 55535;  // at or above: right or down

// The built-in keys of button bits 0-7.
constexpr int kButtonKeys[8] = {'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};

// Only the top bit tells that the key is down now; the other bits are ignored.
bool KeyDown(int nVk) { return (GetAsyncKeyState(nVk) & 0x8000) != 0; }

// Goes from the last byte to the first, so 2C 01 gives 0x012C = 300; a value holds at most 4
// bytes.
uint32_t ReadLE(const unsigned char* p, int nBytes) {
  uint32_t value = 0;
  for (int i = nBytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

int32_t ReadInt(const unsigned char* p) { return static_cast<int32_t>(ReadLE(p, 4)); }

}  // namespace

// Values are stored unchecked; PollCustom bounds the counts and device numbers when it uses them.
bool LoadCustomKey(const char* pszPath, CustomKey* pKey) {
  FILE* fp = nullptr;
  if (fopen_s(&fp, pszPath, "rb") != 0 || !fp) return false;
  // A binding left all zero by a short file means joystick 0 with an empty mask, which never
  // counts as pressed.
  unsigned char bytes[CUSTOMKEY_FILE_SIZE] = {};
  fread(bytes, 1, sizeof bytes, fp);
  bool bReadError = ferror(fp) != 0;
  fclose(fp);
  if (bReadError) return false;  // the caller keeps the defaults; the record is left as it was
  for (int k = 0; k < CUSTOMKEY_BINDS; ++k) {
    // A binding takes 8 bytes, so binding 4 starts at 32 and the counts follow the twelfth at 96.
    const unsigned char* p = bytes + 8 * k;
    pKey->Bind[k].nDevice = ReadInt(p);
    pKey->Bind[k].wCode = static_cast<uint16_t>(ReadLE(p + 4, 2));
    pKey->Bind[k].wReserved = static_cast<uint16_t>(ReadLE(p + 6, 2));
  }
  pKey->nBindCount = ReadInt(bytes + 96);
  pKey->nJoyCount = ReadInt(bytes + 100);
  pKey->bEnable = ReadInt(bytes + 104);
  return true;
}

// Uses the same keys as Poll and leaves the map switched off, so Poll stays in charge.
void DefaultCustomKey(CustomKey* pKey) {
  static const uint16_t kCodes[CUSTOMKEY_BINDS] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, 'Z', 'X',
                                                   'C',     'V',      'A',   'S',     'D', 'F'};
  for (int k = 0; k < CUSTOMKEY_BINDS; ++k) pKey->Bind[k] = {CUSTOMKEY_KEYBOARD, kCodes[k], 0};
  pKey->nBindCount = CUSTOMKEY_BINDS;
  pKey->nJoyCount = 1;
  pKey->bEnable = 0;
}

void Pad::InitButtonMasks() {
  for (int i = 0; i < 8; ++i) m_wJoyMask[i] = static_cast<uint16_t>(1 << i);
}

// False means that `pInfo` holds no usable reading.
bool Pad::ReadJoystick(int nJoystick, int nRetryBase, JOYINFOEX* pInfo) {
  if (nJoystick < 0 || nJoystick >= JOYSTICKS) return false;
  // The countdown starts at 0, so the first call asks the driver at once.
  if (!m_bJoyPresent[nJoystick] && m_nJoyRetry[nJoystick] >= 1) {
    --m_nJoyRetry[nJoystick];
    return false;
  }
  std::memset(pInfo, 0, sizeof *pInfo);
  pInfo->dwSize = sizeof *pInfo;
  pInfo->dwFlags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
  if (joyGetPosEx(static_cast<UINT>(nJoystick), pInfo) != JOYERR_NOERROR) {
    m_bJoyPresent[nJoystick] = 0;
    // With a base of 30, the next 60 calls return early and the 61st asks again.
    m_nJoyRetry[nJoystick] = nRetryBase * 2;
    return false;
  }
  m_bJoyPresent[nJoystick] = 1;
  return true;
}

// The whole code must match, so a button mask such as 1 is no axis.
bool Pad::CheckAxis(const JOYINFOEX& info, uint16_t wCode) {
  switch (wCode) {
    case JOYAXIS_LEFT: return info.dwXpos <= kAxisLow;
    case JOYAXIS_RIGHT: return info.dwXpos >= kAxisHigh;
    case JOYAXIS_UP: return info.dwYpos <= kAxisLow;
    case JOYAXIS_DOWN: return info.dwYpos >= kAxisHigh;
    default: return false;
  }
}

int Pad::Poll(int nJoystick, int nSource, int nRetryBase) {
  if (KeyConfig.bEnable) return 0;
  m_wDir = 0;
  m_wButton = 0;
  JOYINFOEX info;
  // The read comes before the source test, so presence and countdown are kept up to date even for
  // a keyboard-only poll.
  if (ReadJoystick(nJoystick, nRetryBase, &info) && (nSource & PAD_SOURCE_JOYSTICK)) {
    if (CheckAxis(info, JOYAXIS_LEFT)) m_wDir |= PAD_LEFT;
    else if (CheckAxis(info, JOYAXIS_RIGHT)) m_wDir |= PAD_RIGHT;
    if (CheckAxis(info, JOYAXIS_UP)) m_wDir |= PAD_UP;
    else if (CheckAxis(info, JOYAXIS_DOWN)) m_wDir |= PAD_DOWN;
    for (int i = 0; i < 8; ++i)
      if (info.dwButtons & m_wJoyMask[i]) m_wButton |= static_cast<uint16_t>(1 << i);
  }
  if (!(nSource & PAD_SOURCE_KEYBOARD)) return 1;
  // The keyboard fills in only what the joystick left empty, directions and buttons separately.
  if (m_wDir == 0) {
    if (KeyDown(VK_LEFT)) m_wDir |= PAD_LEFT;
    if (KeyDown(VK_RIGHT)) m_wDir |= PAD_RIGHT;
    if (KeyDown(VK_UP)) m_wDir |= PAD_UP;
    if (KeyDown(VK_DOWN)) m_wDir |= PAD_DOWN;
  }
  if (m_wButton == 0) {
    for (int i = 0; i < 8; ++i)
      if (KeyDown(kButtonKeys[i])) m_wButton |= static_cast<uint16_t>(1 << i);
  }
  return 1;
}

int Pad::PollCustom(int nMaps, int nRetryBase) {
  const CustomKey& key = KeyConfig;
  if (nMaps < 1 || !key.bEnable) return 0;
  JOYINFOEX info[JOYSTICKS];
  bool read[JOYSTICKS] = {};
  int nJoyCount = key.nJoyCount < JOYSTICKS ? key.nJoyCount : JOYSTICKS;
  for (int j = 0; j < nJoyCount; ++j) read[j] = ReadJoystick(j, nRetryBase, &info[j]);

  // A direction binding may name an axis code or a button mask; for a button binding the code is
  // only a mask. Joysticks that gave no reading count as not pressed.
  auto pressed = [&](const CustomKeyBind& bind, bool bDirection) {
    if (bind.nDevice == CUSTOMKEY_KEYBOARD) return KeyDown(bind.wCode);
    if (bind.nDevice < 0 || bind.nDevice >= nJoyCount || !read[bind.nDevice]) return false;
    const JOYINFOEX& reading = info[bind.nDevice];
    return (bDirection && CheckAxis(reading, bind.wCode)) || (bind.wCode & reading.dwButtons) != 0;
  };

  m_wDir = 0;
  m_wButton = 0;
  if (pressed(key.Bind[0], true)) m_wDir |= PAD_LEFT;
  else if (pressed(key.Bind[1], true)) m_wDir |= PAD_RIGHT;
  if (pressed(key.Bind[2], true)) m_wDir |= PAD_UP;
  else if (pressed(key.Bind[3], true)) m_wDir |= PAD_DOWN;
  int nBinds = key.nBindCount < CUSTOMKEY_BINDS ? key.nBindCount : CUSTOMKEY_BINDS;
  // Binding 4 sets bit 0 and binding 11 sets bit 7.
  for (int b = 4; b < nBinds; ++b)
    if (pressed(key.Bind[b], false)) m_wButton |= static_cast<uint16_t>(1 << (b - 4));
  return 1;
}

// Both values count calls of Repeat.
void Pad::SetRepeat(int nDelay, int nInterval) {
  m_nRepeatDelay = nDelay;
  m_nRepeatInterval = nInterval;
}

// A new direction passes at once, then is held back until the count reaches the delay and is a
// multiple of the interval. With delay 18 and interval 5, it passes again on calls 20, 25 and 30
// after the press.
void Pad::Repeat() {
  m_wHistory = static_cast<uint16_t>((m_wHistory << 4) | (m_wDir & 0xF));
  int32_t nInterval = m_nRepeatInterval < 1 ? 1 : m_nRepeatInterval;  // a new pad has none yet
  auto axis = [&](uint16_t wBits, int32_t* pCount) {
    uint16_t now = m_wDir & wBits;
    uint16_t before = (m_wHistory >> 4) & wBits;
    // An idle axis is not counted, so that the count cannot run over in a long idle run.
    if (now != before || now == 0) {
      *pCount = 0;
      return;
    }
    ++*pCount;
    if (!(*pCount >= m_nRepeatDelay && *pCount % nInterval == 0)) m_wDir &= static_cast<uint16_t>(~wBits);
  };
  axis(PAD_LEFT | PAD_RIGHT, &m_nRepeatH);
  axis(PAD_UP | PAD_DOWN, &m_nRepeatV);
}

// After the first report, masked buttons are cleared until all of them are up: with mask 3,
// pressing bit 1 while bit 0 is held reports nothing. Buttons outside the mask pass unchanged, and
// mask 0 means all eight. The pad has one latch, shared by whatever masks are used.
void Pad::Trigger(int nMask) {
  uint16_t mask = nMask == 0 ? 0xFF : static_cast<uint16_t>(nMask & 0xFF);
  uint16_t held = m_wButton & mask;
  if (m_nTriggerLatch == 0) {
    if (held) m_nTriggerLatch = 1;  // the group's first press: every masked button of it counts
    return;
  }
  m_wButton &= static_cast<uint16_t>(~mask);
  if (!held) m_nTriggerLatch = 0;
}
