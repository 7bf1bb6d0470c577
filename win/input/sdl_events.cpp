// SDL's keyboard, mouse and joystick events turned into the platform's key and joystick state.
// Runs on the host thread, which owns SDL's joystick objects.
#include <winuser.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "input/input.h"
#include "input/state.h"

namespace wininput {
namespace {

// Keys by their position on the keyboard, as the platform's US and Japanese layouts code them.
int table_vk(int scancode) {
  // Within a run both numberings rise together, so an offset is enough: SDL_SCANCODE_C is two past
  // A and gives 'A' + 2, or 'C'.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
  // SDL places 0 after 9 while the character codes place it before 1, so 0 needs its own case
  // below. The keypad digits are split for the same reason.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return VK_F1 + (scancode - SDL_SCANCODE_F1);
  // Separate from the first twelve because SDL's scancodes jump between F12 and F13, although the
  // virtual-key codes continue.
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return VK_F13 + (scancode - SDL_SCANCODE_F13);
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return VK_NUMPAD1 + (scancode - SDL_SCANCODE_KP_1);
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;  // the same key position as the backslash
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_INTERNATIONAL1: return VK_OEM_102;  // the Japanese ro key
    case SDL_SCANCODE_INTERNATIONAL3: return VK_OEM_5;    // the Japanese yen key
    case SDL_SCANCODE_INTERNATIONAL2: return VK_KANA;
    case SDL_SCANCODE_INTERNATIONAL4: return VK_CONVERT;
    case SDL_SCANCODE_INTERNATIONAL5: return VK_NONCONVERT;
    case SDL_SCANCODE_LANG5: return VK_KANJI;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    // Shares its code with the main Return key. The key state counts the keys held per code, so
    // releasing one leaves VK_RETURN down while the other is held.
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_COMMA: return VK_SEPARATOR;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_HELP: return VK_HELP;
    case SDL_SCANCODE_CLEAR: return VK_CLEAR;
    // Modifiers are reported by side; key_down combines the two sides when asked for the generic
    // code.
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    // Zero means no code. press_scancode still records such a scancode as down but changes no
    // virtual key.
    default: return 0;
  }
}

// SDL's joysticks as the platform numbers them: each new device takes the lowest free id.
struct Devices {
  // Guards both maps, which gain and lose their entries together. It is taken before the input
  // state's mutex, and that order must be kept.
  std::mutex mutex;
  // Keyed by SDL's instance id, which stays with a device while it is connected, unlike its device
  // index.
  std::map<SDL_JoystickID, unsigned> slot_of;
  std::map<SDL_JoystickID, SDL_Joystick*> handles;
};

Devices& devices() {
  static Devices* d = new Devices;
  return *d;
}

// Shifts the signed range to 0..65535: -32768 gives 0, 0 gives 32768 and 32767 gives 65535. The
// sum is an int, so it cannot overflow.
uint32_t platform_axis(Sint16 value) { return static_cast<uint32_t>(value + 32768); }

void attach(int device_index) {
  // The device index is used just to open the device. Later events name it by instance id, so that
  // id is fetched next and used as the key.
  SDL_Joystick* handle = SDL_JoystickOpen(device_index);
  if (!handle) return;
  SDL_JoystickID instance = SDL_JoystickInstanceID(handle);
  Devices& d = devices();
  std::lock_guard lock(d.mutex);
  if (d.handles.count(instance)) {
    SDL_JoystickClose(handle);  // SDL counts opens; the first one stands
    return;
  }
  Joystick j;
  // The upper bound fits the six-element axes array, and a negative error result from SDL becomes
  // 0. A device with eight axes keeps its first six.
  j.axis_count = static_cast<unsigned>(std::clamp(SDL_JoystickNumAxes(handle), 0, 6));
  // Limited to 32 because each button takes one bit of the buttons mask.
  j.button_count = static_cast<unsigned>(std::clamp(SDL_JoystickNumButtons(handle), 0, 32));
  // Reads the present position and buttons now, since SDL sends events for changes and a button
  // already held would otherwise go unnoticed.
  for (unsigned a = 0; a < j.axis_count; ++a) j.axes[a] = platform_axis(SDL_JoystickGetAxis(handle, a));
  for (unsigned b = 0; b < j.button_count; ++b)
    if (SDL_JoystickGetButton(handle, b)) j.buttons |= 1u << b;
  const char* name = SDL_JoystickName(handle);
  // SDL may return null for the name, which a std::string cannot be assigned from.
  j.name = name ? name : "";
  int id = attach_joystick(j);
  if (id < 0) {
    SDL_JoystickClose(handle);  // more devices than the platform numbers
    return;
  }
  // Recorded after a slot is secured, so a device that was turned away has no entry and its later
  // events are ignored.
  d.slot_of[instance] = static_cast<unsigned>(id);
  d.handles[instance] = handle;
}

void detach(SDL_JoystickID instance) {
  Devices& d = devices();
  std::lock_guard lock(d.mutex);
  auto it = d.slot_of.find(instance);
  // Not an error: a device that failed to open or found no free slot is unknown here.
  if (it == d.slot_of.end()) return;
  // Clearing the slot also clears attached, which makes the id available to the next device.
  update_joystick(it->second, [](Joystick& slot) { slot = Joystick{}; });
  SDL_JoystickClose(d.handles[instance]);
  d.handles.erase(instance);
  d.slot_of.erase(it);
}

void change(SDL_JoystickID instance, const std::function<void(Joystick&)>& fn) {
  Devices& d = devices();
  std::lock_guard lock(d.mutex);
  auto it = d.slot_of.find(instance);
  // Events from devices without a slot are dropped. The function passed in runs under both this
  // lock and the state's lock, so it should just edit the joystick it is given.
  if (it != d.slot_of.end()) update_joystick(it->second, fn);
}

int mouse_vk(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
    // Other buttons give 0, which press_mouse_button rejects as an invalid code.
    default: return 0;
  }
}

}  // namespace

int vk_from_scancode(int sdl_scancode) { return table_vk(sdl_scancode); }

void on_sdl_event(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Repeated key-down events are passed on as they come; press_scancode discards those that
      // change nothing.
      press_scancode(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      press_mouse_button(mouse_vk(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEMOTION: {
      int x = 0, y = 0;
      // The motion event's own coordinates are relative to the window, whereas the stored cursor
      // position is in screen coordinates, so the global position is asked for.
      SDL_GetGlobalMouseState(&x, &y);
      set_cursor_position(x, y);
      break;
    }
    case SDL_JOYDEVICEADDED:
      // In this event which is a device index; in the removal, axis and button events it is an
      // instance id. The two must not be interchanged.
      attach(e.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      detach(e.jdevice.which);
      break;
    case SDL_JOYAXISMOTION:
      // Keeps the index inside the six stored axes, matching the clamp made when the device was
      // attached.
      if (e.jaxis.axis < 6)
        change(e.jaxis.which, [&](Joystick& j) { j.axes[e.jaxis.axis] = platform_axis(e.jaxis.value); });
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      // A shift by 32 or more would be undefined for the 32-bit mask, so higher buttons are
      // ignored.
      if (e.jbutton.button < 32)
        change(e.jbutton.which, [&](Joystick& j) {
          uint32_t bit = 1u << e.jbutton.button;
          // Changes one bit and keeps the others: with buttons 0 and 2 held the mask is 5, and
          // releasing button 0 leaves 4.
          j.buttons = e.type == SDL_JOYBUTTONDOWN ? (j.buttons | bit) : (j.buttons & ~bit);
        });
      break;
    default:
      break;
  }
}

}  // namespace wininput
