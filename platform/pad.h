// Pads: one player's directions and buttons per frame, from the keyboard and joysticks, through
// the built-in keys or the player's key map, with key repeat and one report per press.
#pragma once
#include <windows.h>

#include <cstdint>

// Direction bits of `Pad::m_wDir`.
enum : uint16_t { PAD_LEFT = 1, PAD_RIGHT = 2, PAD_UP = 4, PAD_DOWN = 8 };

// Source flags of `Pad::Poll`.
enum { PAD_SOURCE_JOYSTICK = 1, PAD_SOURCE_KEYBOARD = 2 };

// One binding of the key map: a key of the keyboard or a joystick's axis direction or buttons.
struct CustomKeyBind {
  int32_t nDevice;  // CUSTOMKEY_KEYBOARD, or the number of a joystick
  uint16_t wCode;   // a virtual-key code, a JOYAXIS_* code or a dwButtons mask
  uint16_t wReserved;
};

enum { CUSTOMKEY_KEYBOARD = 8, CUSTOMKEY_BINDS = 12, CUSTOMKEY_FILE_SIZE = 108 };
enum : uint16_t { JOYAXIS_LEFT = 256, JOYAXIS_RIGHT = 512, JOYAXIS_UP = 1024, JOYAXIS_DOWN = 2048 };

// The key map, as user_data\CustomKey.dat stores it (little-endian). Bindings 0-3 are left,
// right, up and down; binding 4 + j is button bit j.
struct CustomKey {
  CustomKeyBind Bind[CUSTOMKEY_BINDS];
  int32_t nBindCount;  // bindings in use; more than 12 counts as 12
  int32_t nJoyCount;   // joysticks 0 to nJoyCount - 1 are polled
  int32_t bEnable;     // 0: the built-in keys are used
};
static_assert(sizeof(CustomKey) == CUSTOMKEY_FILE_SIZE);

extern CustomKey KeyConfig;

// Reads up to 108 bytes of the file; bytes a short file lacks read as 0. False, with the record
// untouched, when the file cannot be opened or read.
bool LoadCustomKey(const char* pszPath, CustomKey* pKey);
void DefaultCustomKey(CustomKey* pKey);

class Pad {
 public:
  // Each joystick the platform numbers keeps its own reading state, so that one that answers is
  // read every frame while a missing one is only asked again after its countdown.
  enum { JOYSTICKS = 16 };

  uint16_t m_wDir = 0;      // after Repeat: the directions that count this frame
  uint16_t m_wButton = 0;   // after Trigger: the buttons newly pressed this frame
  uint16_t m_wHistory = 0;  // raw directions of recent frames, four bits each, latest lowest
  int32_t m_nRepeatH = 0;
  int32_t m_nRepeatV = 0;
  int32_t m_nRepeatDelay = 0;
  int32_t m_nRepeatInterval = 0;
  int32_t m_nTriggerLatch = 0;
  uint16_t m_wJoyMask[8] = {};
  int32_t m_bJoyPresent[JOYSTICKS] = {};
  int32_t m_nJoyRetry[JOYSTICKS] = {};

  void InitButtonMasks();
  // Built-in mapping; 0 without touching the pad while the key map is switched on.
  int Poll(int nJoystick, int nSource, int nRetryBase);
  // The key map; 0 without touching the pad while it is switched off. KeyConfig is the only key
  // map, whatever the number asked.
  int PollCustom(int nMaps, int nRetryBase);
  static bool CheckAxis(const JOYINFOEX& info, uint16_t wCode);
  void SetRepeat(int nDelay, int nInterval);
  void Repeat();
  void Trigger(int nMask);

 private:
  bool ReadJoystick(int nJoystick, int nRetryBase, JOYINFOEX* pInfo);
};
