/*
 * Keeps what a test scripts in one process-wide State and hands it to the platform's calls. The
 * first use of state() builds it from the environment; setters then replace values under the
 * mutex, while take_fault and scripted_message_box use them up. Clock, version, input and desktop
 * settings live in other modules, so the calls for them are passed on, and reset covers both
 * kinds.
 */
#include "control.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

#include "core/clock.h"
#include "core/control_internal.h"
#include "ole32/dxdiag_provider.h"
#include "user32/geometry.h"

namespace wincore {

// Empty items are dropped, so "6,,7," gives "6" and "7", and an empty text gives an empty list.
std::vector<std::string> split_list(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace wincore

namespace wincontrol {
namespace {

const char* const kDefaultDdiText = "9";

struct State {
  std::mutex mutex;
  std::vector<int> answers;
  size_t next_answer = 0;
  std::vector<MessageBoxRecord> boxes;
  std::map<std::string, int> faults;
  int show_command = 10;  // SW_SHOWDEFAULT
  std::string ddi_text = kDefaultDdiText;
};

void read_environment(State& s) {
  if (const char* v = std::getenv("KORV_MSGBOX_ANSWERS"))
    for (const std::string& a : wincore::split_list(v, ',')) s.answers.push_back(std::atoi(a.c_str()));
  if (const char* v = std::getenv("KORV_FAULTS")) {
    for (const std::string& f : wincore::split_list(v, ',')) {
      size_t colon = f.find(':');
      // Without a colon, substr takes the whole item and the count is 1: "Lock:2,Reset" sets Lock
      // to 2 and Reset to 1.
      s.faults[f.substr(0, colon)] = colon == std::string::npos ? 1 : std::atoi(f.c_str() + colon + 1);
    }
  }
  if (const char* v = std::getenv("KORV_SHOW_COMMAND")) s.show_command = std::atoi(v);
  if (const char* v = std::getenv("KORV_CLOCK_START")) wincore::clock_set(static_cast<uint32_t>(std::strtoul(v, nullptr, 10)));
}

State& state() {
  // Never deleted, so calls made during process exit still find it. The initialiser runs once even
  // when threads race here, so read_environment takes no lock.
  static State* s = [] {
    State* created = new State;
    read_environment(*created);
    return created;
  }();
  return *s;
}

}  // namespace

void script_message_box_answers(std::vector<int> answers) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.answers = std::move(answers);
  s.next_answer = 0;
}

void clear_message_box_script() { script_message_box_answers({}); }

std::vector<MessageBoxRecord> message_boxes() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.boxes;
}

void clear_message_box_records() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.boxes.clear();
}

void set_clock(uint32_t milliseconds) { wincore::clock_set(milliseconds); }
void advance_clock(uint32_t milliseconds) { wincore::clock_advance(milliseconds); }
void use_real_clock() { wincore::clock_use_real(); }
bool clock_is_manual() { return wincore::clock_is_manual(); }

void inject_fault(const std::string& name, int count) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.faults[name] = count;
}

void clear_faults() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.faults.clear();
}

// A count of 2 gives true, true, then false; a negative count is never lowered, so it lasts until
// replaced or cleared.
bool take_fault(const std::string& name) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.faults.find(name);
  if (it == s.faults.end() || it->second == 0) return false;
  if (it->second > 0) --it->second;
  return true;
}

int show_command() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.show_command;
}

// Answers and faults that came from the environment are dropped too, while show_command keeps its
// value. The inner block frees the mutex before other modules are called.
void reset() {
  State& s = state();
  {
    std::lock_guard lock(s.mutex);
    s.answers.clear();
    s.next_answer = 0;
    s.boxes.clear();
    s.faults.clear();
    s.ddi_text = std::string(kDefaultDdiText);
  }
  wincore::set_reported_version(6, 1, 2);
  wincore::clock_use_real();
  clear_input_script();
  wincore::reset_desktop_override();
}

void set_windows_version(unsigned major, unsigned minor, unsigned platform_id) {
  wincore::set_reported_version(major, minor, platform_id);
}

void set_display_ddi_version_text(const std::string& text) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.ddi_text = text;
}

std::string display_ddi_version_text() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.ddi_text;
}

int dxdiag_providers_created() { return wincom::dxdiag_providers_created(); }

}  // namespace wincontrol

namespace wincore {

// With answers 6 and 7, next_answer goes 0, 1, 2 and stays there while min holds the index at 1,
// giving 6, 7, 7. The empty check must come first, because size() - 1 would wrap. On false,
// nothing is recorded and *answer is untouched.
bool scripted_message_box(const std::string& text_utf8, const std::string& caption_utf8, unsigned type, int* answer) {
  wincontrol::State& s = wincontrol::state();
  std::lock_guard lock(s.mutex);
  if (s.answers.empty()) return false;
  *answer = s.answers[std::min(s.next_answer, s.answers.size() - 1)];
  if (s.next_answer < s.answers.size()) ++s.next_answer;
  s.boxes.push_back({text_utf8, caption_utf8, type, *answer});
  return true;
}

}  // namespace wincore
