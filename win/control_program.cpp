// The test control's part for the program's start: scripted dialogs and their records, and the
// editor window that records the notices of a test play.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "control.h"
#include "core/control_internal.h"
#include "text/sjis.h"
#include "core/session.h"
#include "user32/shared_windows.h"
#include "user32/window_registry.h"

namespace wincontrol {
namespace {

// The mutex guards the answers, records, notices and the editor handle. The two log paths are set
// while program_state builds the object and do not change afterwards; an empty path means no log.
struct ProgramState {
  std::mutex mutex;
  std::vector<std::vector<int>> answers;
  size_t next_answer = 0;
  std::vector<DialogRecord> dialogs;
  std::string dialog_log;
  HWND editor = nullptr;
  std::vector<EditorNotice> notices;
  std::string editor_log;
};

ProgramState& program_state() {
  static ProgramState* s = [] {
    auto* created = new ProgramState;
    if (const char* v = std::getenv("KORV_DIALOG_ANSWERS")) {
      // Semicolons part the dialogs and commas the clicks: "108,109;1001" scripts two answers,
      // {108, 109} and {1001}. Since split_list drops empty items, an answer without clicks has to
      // be written as a lone ",".
      for (const std::string& answer : wincore::split_list(v, ';')) {
        std::vector<int> clicks;
        for (const std::string& id : wincore::split_list(answer, ',')) clicks.push_back(std::atoi(id.c_str()));
        created->answers.push_back(clicks);
      }
    }
    if (const char* v = std::getenv("KORV_DIALOG_LOG")) created->dialog_log = v;
    if (const char* v = std::getenv("KORV_EDITOR_LOG")) created->editor_log = v;
    return created;
  }();
  return *s;
}

// The file is opened and closed for each line, so a line can be read by others as soon as this
// returns. If the file cannot be opened, the line is dropped silently.
void append_line(const std::string& path, const std::string& line) {
  if (path.empty()) return;
  if (FILE* fp = std::fopen(path.c_str(), "a")) {
    std::fprintf(fp, "%s\n", line.c_str());
    std::fclose(fp);
  }
}

// Messages other than WM_COPYDATA return before the mutex is touched. open_editor_window depends
// on this, since it creates the window with that mutex held and the mutex cannot be locked twice
// by one thread. The data is copied because the sender's buffer is only valid while the message is
// handled.
LRESULT CALLBACK editor_proc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA || !lParam) return 0;
  const auto* copied = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  EditorNotice notice{copied->dwData, {}, static_cast<uintptr_t>(wParam)};
  if (copied->lpData && copied->cbData)
    notice.data.assign(static_cast<const uint8_t*>(copied->lpData),
                       static_cast<const uint8_t*>(copied->lpData) + copied->cbData);
  int32_t first = 0;
  // memcpy avoids reading an int32 from a byte buffer through a cast pointer. Data shorter than
  // four bytes is logged as 0, though the notice still keeps the bytes.
  if (notice.data.size() >= sizeof first) std::memcpy(&first, notice.data.data(), sizeof first);
  ProgramState& s = program_state();
  std::lock_guard lock(s.mutex);
  s.notices.push_back(notice);
  append_line(s.editor_log, std::to_string(notice.data_kind) + " " + std::to_string(first) + " " +
                                (notice.window ? "1" : "0"));
  return 1;
}

}  // namespace

void script_dialog_answers(std::vector<std::vector<int>> answers) {
  ProgramState& s = program_state();
  std::lock_guard lock(s.mutex);
  s.answers = std::move(answers);
  s.next_answer = 0;
}

std::vector<DialogRecord> dialogs() {
  ProgramState& s = program_state();
  std::lock_guard lock(s.mutex);
  return s.dialogs;
}

void clear_dialogs() {
  ProgramState& s = program_state();
  std::lock_guard lock(s.mutex);
  s.dialogs.clear();
}

void open_editor_window() {
  ProgramState& s = program_state();
  std::lock_guard lock(s.mutex);
  // A second call keeps the window that is already open, along with its notices.
  if (s.editor) return;
  s.editor = wincore::create_plain_window("Korvanth_Editor", "Korvanth", editor_proc, WS_POPUP, RECT{0, 0, 1, 1}, 0);
  wincore::share_window(s.editor, "Korvanth_Editor", "Korvanth");
}

void set_runtime_dir(const std::string& path) { wincore::set_session_dir(path); }

void close_editor_window() {
  HWND editor;
  {
    ProgramState& s = program_state();
    std::lock_guard lock(s.mutex);
    // The handle is taken out under the lock but destroyed after it is freed, so the window can
    // still handle messages while it goes. A repeated call finds nullptr and destroys nothing.
    editor = s.editor;
    s.editor = nullptr;
    s.notices.clear();
  }
  if (editor) wincore::destroy_plain_window(editor);
}

std::vector<EditorNotice> editor_notices() {
  ProgramState& s = program_state();
  std::lock_guard lock(s.mutex);
  return s.notices;
}

}  // namespace wincontrol

namespace wincore {

bool scripted_dialog(std::vector<int>* clicks) {
  wincontrol::ProgramState& s = wincontrol::program_state();
  std::lock_guard lock(s.mutex);
  // Returning false leaves *clicks alone and tells the caller that no answer is scripted.
  // Otherwise the index stops at the last answer: {A}, {B} gives A, B, B.
  if (s.answers.empty()) return false;
  *clicks = s.answers[std::min(s.next_answer, s.answers.size() - 1)];
  if (s.next_answer < s.answers.size()) ++s.next_answer;
  return true;
}

void record_dialog(const wincontrol::DialogRecord& record) {
  wincontrol::ProgramState& s = wincontrol::program_state();
  std::lock_guard lock(s.mutex);
  s.dialogs.push_back(record);
  // A log line looks like: dialog 101 "Setup" 1000:push:"OK":0 clicks 1000 result 1. The mutex
  // stays held through the write, so lines from several threads keep the order of the records.
  std::string line = "dialog " + std::to_string(record.resource) + " \"" + record.caption_utf8 + "\"";
  for (const auto& c : record.controls)
    line += " " + std::to_string(c.id) + ":" + c.kind + ":\"" + c.text_utf8 + "\":" + (c.checked ? "1" : "0");
  line += " clicks";
  for (int click : record.clicks) line += " " + std::to_string(click);
  line += " result " + std::to_string(record.result);
  wincontrol::append_line(s.dialog_log, line);
}

void ensure_control_windows() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The mutex is not taken here, because open_editor_window locks it itself. As this runs once,
    // an editor closed later is not opened again by it.
    if (!wincontrol::program_state().editor_log.empty()) wincontrol::open_editor_window();
  });
}

}  // namespace wincore
