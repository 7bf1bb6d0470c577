/*
 * Keeps one process-wide record of keys, mouse and joysticks behind a single mutex, so writers and
 * readers on different threads see whole updates. Physical, scripted and mouse presses are stored
 * apart and combined when a key is read. Readers of keys and joysticks first load the
 * environment's script, before taking the mutex, because that loading writes to this same state.
 * Joystick changes run as callbacks under the lock, and readers receive a copy.
 */
#include "input/state.h"

#include <SDL.h>

#include <array>
#include <mutex>

#include <winuser.h>

#include "input/input.h"

namespace wininput {
namespace {

struct State {
  std::mutex mutex;
  // Remembers each physical key separately, so repeats can be told from new presses before the
  // per-code counts change.
  std::array<bool, SDL_NUM_SCANCODES> scancode_down{};
  std::array<uint8_t, 256> physical{};  // physical keys held per code (two keys can share one)
  std::array<bool, 256> scripted{};
  std::array<bool, 256> mouse{};
  int cursor_x = 0, cursor_y = 0;
  std::array<Joystick, kJoystickSlots> joysticks{};
};

State& state() {
  static State* s = new State;
  return *s;
}

// Expects a code already checked by valid_vk, since it indexes the arrays directly, and the mutex
// held.
bool held(const State& s, int vk) { return s.physical[vk] > 0 || s.scripted[vk] || s.mouse[vk]; }

// The generic code of a sided key stands for the left one when a test scripts it.
int sided(int vk) {
  switch (vk) {
    case VK_SHIFT: return VK_LSHIFT;
    case VK_CONTROL: return VK_LCONTROL;
    case VK_MENU: return VK_LMENU;
    default: return vk;
  }
}

// Excludes 0, the result for a key without a code, and keeps indexes within the 256-entry arrays.
bool valid_vk(int vk) { return vk > 0 && vk < 256; }

}  // namespace

void press_scancode(int sdl_scancode, bool down) {
  if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return;
  int vk = vk_from_scancode(sdl_scancode);
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.scancode_down[sdl_scancode] == down) return;  // the host's auto-repeat
  s.scancode_down[sdl_scancode] = down;
  if (vk == 0) return;
  // With both Return and keypad Enter down the count is 2; one release leaves 1 and the code stays
  // held. The check below keeps the unsigned count from wrapping under zero.
  if (down) ++s.physical[vk];
  else if (s.physical[vk] > 0) --s.physical[vk];
}

void press_scripted(int vk, bool down) {
  if (!valid_vk(vk)) return;
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.scripted[sided(vk)] = down;
}

void press_mouse_button(int vk, bool down) {
  if (!valid_vk(vk)) return;
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.mouse[vk] = down;
}

bool key_down(int vk) {
  if (!valid_vk(vk)) return false;
  // Must come before the lock: the first call may apply scripted keys through press_scripted,
  // which locks the same non-recursive mutex and would deadlock.
  load_environment_script();
  State& s = state();
  std::lock_guard lock(s.mutex);
  switch (vk) {
    case VK_SHIFT: return held(s, VK_LSHIFT) || held(s, VK_RSHIFT);
    case VK_CONTROL: return held(s, VK_LCONTROL) || held(s, VK_RCONTROL);
    case VK_MENU: return held(s, VK_LMENU) || held(s, VK_RMENU);
    default: return held(s, vk);
  }
}

void release_all_scripted() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.scripted.fill(false);
}

void set_cursor_position(int x, int y) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.cursor_x = x;
  s.cursor_y = y;
}

void cursor_position(int* x, int* y) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  *x = s.cursor_x;
  *y = s.cursor_y;
}

bool update_joystick(unsigned id, const std::function<void(Joystick&)>& change) {
  if (id >= kJoystickSlots) return false;
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Runs with the mutex held, so the callback must not call back into this state's functions.
  change(s.joysticks[id]);
  return true;
}

bool joystick(unsigned id, Joystick* out) {
  if (id >= kJoystickSlots) return false;
  load_environment_script();
  State& s = state();
  std::lock_guard lock(s.mutex);
  *out = s.joysticks[id];
  return true;
}

int attach_joystick(const Joystick& joystick) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  for (unsigned id = 0; id < kJoystickSlots; ++id) {
    // Scripted joysticks count as attached too, so a device is placed around them.
    if (s.joysticks[id].attached) continue;
    s.joysticks[id] = joystick;
    s.joysticks[id].attached = true;
    return static_cast<int>(id);
  }
  return -1;
}

void reset_state() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Cleared together with the counts. If a key is still held during the reset, its later release
  // matches the cleared flag and is ignored.
  s.scancode_down.fill(false);
  s.physical.fill(0);
  s.scripted.fill(false);
  s.mouse.fill(false);
  s.cursor_x = s.cursor_y = 0;
  // Joysticks backed by devices keep their slots, because the event code still maps their instance
  // ids to these ids.
  for (Joystick& j : s.joysticks)
    if (j.scripted) j = Joystick{};
}

}  // namespace wininput
