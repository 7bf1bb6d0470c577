// The input the stand-in keeps for the program: keys, mouse buttons and position, joysticks.
// The host thread writes it (SDL events, scripted input at presented frames); the game threads
// read consistent copies through these calls, never the live SDL state.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace wininput {

inline constexpr unsigned kJoystickSlots = 16;  // the platform's joystick ids 0..15
inline constexpr uint32_t kAxisCentre = 32767;

struct Joystick {
  bool attached = false;
  uint32_t axes[6] = {kAxisCentre, kAxisCentre, kAxisCentre, kAxisCentre, kAxisCentre, kAxisCentre};  // X Y Z R U V, 0..65535
  uint32_t buttons = 0;  // bit i: button i + 1
  unsigned button_count = 0;
  unsigned axis_count = 0;
  std::string name;
  bool scripted = false;  // set by the test control rather than by a device
};

// Keys by virtual-key code: a physical key (by SDL scancode) and a scripted key are counted
// apart, so that releasing one does not release the other.
void press_scancode(int sdl_scancode, bool down);
void press_scripted(int vk, bool down);
void press_mouse_button(int vk, bool down);
bool key_down(int vk);  // the generic shift, control and alt keys follow either side
void release_all_scripted();

void set_cursor_position(int x, int y);
void cursor_position(int* x, int* y);

// Joysticks by platform id; false for an id out of range.
bool update_joystick(unsigned id, const std::function<void(Joystick&)>& change);
bool joystick(unsigned id, Joystick* out);
// Puts an attached joystick at the lowest free id; -1 when all are taken.
int attach_joystick(const Joystick& joystick);

// Takes up the input scripted in the environment (once), so that what is due at frame 0 is
// there before the program's first reading.
void load_environment_script();

// Releases every key and button and detaches the scripted joysticks (the test control's reset).
void reset_state();

}  // namespace wininput
