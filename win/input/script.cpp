// The test control's scripted input: keys and joystick states that take effect at a frame.
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <variant>
#include <vector>

#include "control.h"
#include "core/control_internal.h"
#include "input/input.h"
#include "input/state.h"
#include "user32/window_registry.h"

namespace wininput {
namespace {

struct KeyChange {
  int vk;
  bool down;
};
struct JoystickChange {
  unsigned joystick;
  wincontrol::JoystickState state;
};
struct CloseBox {};
struct Scripted {
  uint64_t frame;
  std::variant<KeyChange, JoystickChange, CloseBox> change;
};

struct Script {
  // Guards frame and pending. It is taken before the input state's own mutex, so code holding the
  // state mutex must not call into the script.
  std::mutex mutex;
  uint64_t frame = 0;
  std::vector<Scripted> pending;  // in the order given; applied when their frame has come
};

// A scripted key also reaches the shown window as the keyboard's message, as a pressed key would.
void apply(const KeyChange& k) {
  // The key state changes before the message is posted, so a program that reads the key while
  // handling the message already sees the new state.
  press_scripted(k.vk, k.down);
  // Without a window just the key state changes. A press carries repeat count 1; a release also
  // sets bits 30 and 31, previously down and now going up, hence 0xC0000001.
  if (HWND focus = wincore::focus_window())
    PostMessageA(focus, k.down ? WM_KEYDOWN : WM_KEYUP, WPARAM(k.vk), k.down ? 1 : LPARAM(0xC0000001u));
}

// The close box of the shown window, clicked.
void apply(const CloseBox&) {
  // Posted, not sent, so the window procedure does not run here while the script's mutex is held.
  if (HWND focus = wincore::focus_window()) PostMessageA(focus, WM_CLOSE, 0, 0);
}

void apply(const JoystickChange& c) {
  update_joystick(c.joystick, [&](Joystick& j) {
    if (!c.state.attached) {
      // Resetting the whole slot also clears attached and scripted, which frees the id for a
      // device.
      j = Joystick{};
      return;
    }
    j.attached = true;
    // Lets reset_state tell this joystick from a real device and detach it.
    j.scripted = true;
    j.axes[0] = c.state.x;
    j.axes[1] = c.state.y;
    j.buttons = c.state.buttons;
    j.axis_count = 2;
    j.button_count = 32;
    j.name = "Scripted joystick";
  });
}

// Runs the changes due by the current frame, in the order they were given.
void apply_due(Script& s) {
  // Changes not yet due are collected here and become the new list, keeping their order. At frame
  // 3, entries for 2 and 3 run and one for 4 stays, wherever they stand in the list.
  std::vector<Scripted> later;
  for (const Scripted& e : s.pending) {
    if (e.frame <= s.frame) std::visit([](const auto& c) { apply(c); }, e.change);
    else later.push_back(e);
  }
  s.pending = std::move(later);
}

int parse_vk(const std::string& text) {
  // A single letter or digit names its key, so "a" gives 0x41 and "5" gives 0x35. Code 5 itself
  // has to be written "0x05", as longer text is read as a decimal, hex or octal number.
  if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0])))
    return std::toupper(static_cast<unsigned char>(text[0]));
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 0));
}

void read_environment(Script& s) {
  if (const char* v = std::getenv("KORV_KEYS")) {
    for (const std::string& item : wincore::split_list(v, ',')) {
      std::vector<std::string> f = wincore::split_list(item, ':');
      // Entries are frame:close or frame:key:d. For example "10:A:d,12:A:u" holds A from frame 10
      // until 12; a third field other than "d" means release.
      if (f.size() == 2 && f[1] == "close") s.pending.push_back({std::strtoull(f[0].c_str(), nullptr, 10), CloseBox{}});
      if (f.size() != 3) continue;
      s.pending.push_back({std::strtoull(f[0].c_str(), nullptr, 10), KeyChange{parse_vk(f[1]), f[2] == "d"}});
    }
  }
  if (const char* v = std::getenv("KORV_PADS")) {
    for (const std::string& item : wincore::split_list(v, ',')) {
      // Entries are frame:id:off or frame:id:x:y:buttons. "5:0:0:65535:3" moves joystick 0 to x 0
      // and y 65535 at frame 5 with its first two buttons held.
      std::vector<std::string> f = wincore::split_list(item, ':');
      wincontrol::JoystickState state;
      if (f.size() == 3 && f[2] == "off") state.attached = false;
      else if (f.size() == 5) {
        state.x = static_cast<uint32_t>(std::strtoul(f[2].c_str(), nullptr, 0));
        state.y = static_cast<uint32_t>(std::strtoul(f[3].c_str(), nullptr, 0));
        state.buttons = static_cast<uint32_t>(std::strtoul(f[4].c_str(), nullptr, 0));
      } else continue;
      s.pending.push_back({std::strtoull(f[0].c_str(), nullptr, 10),
                           JoystickChange{static_cast<unsigned>(std::strtoul(f[1].c_str(), nullptr, 10)), state}});
    }
  }
  // Applies what is due at frame 0 straight away. No lock is needed, as no other thread can reach
  // the script until its initialisation ends.
  apply_due(s);
}

Script& script() {
  // The static initialiser runs once even if several threads arrive together, and the object is
  // never deleted, so late callers at exit still find it.
  static Script* s = [] {
    Script* created = new Script;
    read_environment(*created);
    return created;
  }();
  return *s;
}

void add(uint64_t frame, std::variant<KeyChange, JoystickChange, CloseBox> change) {
  Script& s = script();
  std::lock_guard lock(s.mutex);
  s.pending.push_back({frame, change});
  // A change for the current or an earlier frame takes effect before this call returns.
  apply_due(s);
}

}  // namespace

void load_environment_script() { script(); }

void on_frame_presented() {
  Script& s = script();
  std::lock_guard lock(s.mutex);
  // Counted first, so a change for frame 1 lands with the first presented frame.
  ++s.frame;
  apply_due(s);
}

}  // namespace wininput

namespace wincontrol {

void script_key(uint64_t frame, int vk, bool down) { wininput::add(frame, wininput::KeyChange{vk, down}); }

void script_close_box(uint64_t frame) { wininput::add(frame, wininput::CloseBox{}); }

void script_joystick(uint64_t frame, unsigned joystick, const JoystickState& state) {
  wininput::add(frame, wininput::JoystickChange{joystick, state});
}

void step_frames(unsigned count) {
  for (unsigned i = 0; i < count; ++i) wininput::on_frame_presented();
}

uint64_t presented_frames() {
  wininput::Script& s = wininput::script();
  std::lock_guard lock(s.mutex);
  return s.frame;
}

void clear_input_script() {
  wininput::Script& s = wininput::script();
  std::lock_guard lock(s.mutex);
  // The frame count is kept, so frames scripted afterwards still count from the start of the run.
  // The lock is held across both steps so that no due change lands between them.
  s.pending.clear();
  wininput::reset_state();
}

}  // namespace wincontrol
