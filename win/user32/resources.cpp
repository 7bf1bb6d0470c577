// The resource script is read as the platform's resource compiler reads its dialogs: a header
// line "<id> DIALOGEX x, y, w, h", CAPTION and FONT lines, then the controls between BEGIN and
// END. Other statements are skipped.
#include "user32/resources.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

// Defined by the program when it has resources.
extern "C" const char korv_resource_script[] __attribute__((weak));

namespace wincore {
namespace {

// The words of one line: quoted strings (with "" for a quote), numbers and names; commas and
// "|" separate them.
std::vector<std::string> split_line(const std::string& line) {
  // A quoted word keeps its opening quote as a marker and loses its closing one, so "OK" becomes
  // "OK with one leading quote. That is how later steps tell text from a name or number. An
  // unclosed quote runs to the end of the line.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == '"') {
      std::string text = "\"";
      for (++i; i < line.size(); ++i) {
        if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
          text.push_back('"');
          ++i;
        } else if (line[i] == '"') {
          ++i;
          break;
        } else {
          text.push_back(line[i]);
        }
      }
      words.push_back(text);
    } else if (c == ',' || c == '|' || std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else {
      size_t start = i;
      while (i < line.size() && line[i] != ',' && line[i] != '|' && line[i] != '"' &&
             !std::isspace(static_cast<unsigned char>(line[i])))
        ++i;
      words.push_back(line.substr(start, i - start));
    }
  }
  return words;
}

bool quoted(const std::string& word) { return !word.empty() && word[0] == '"'; }
// Words that do not start with a number give 0, so a symbolic id such as IDC_NAME reads as 0,
// while -1 stays -1.
int number(const std::string& word) { return std::atoi(word.c_str()); }

// The match is exact and case-sensitive. A quoted text cannot match a style name, because its
// first character is the quote marker.
bool has_word(const std::vector<std::string>& words, const char* name) {
  for (const std::string& w : words)
    if (w == name) return true;
  return false;
}

// A control statement, or false when the line is none.
bool parse_control(const std::vector<std::string>& w, DialogControl* control) {
  static const std::map<std::string, DialogControl::Kind> kinds = {
      {"LTEXT", DialogControl::Static},       {"GROUPBOX", DialogControl::Group},
      {"AUTORADIOBUTTON", DialogControl::Radio}, {"AUTOCHECKBOX", DialogControl::Check},
      {"PUSHBUTTON", DialogControl::Push},    {"DEFPUSHBUTTON", DialogControl::DefPush}};
  // The short form needs seven words: keyword, text, id, x, y, width and height.
  if (w.size() < 7 || !quoted(w[1])) return false;
  control->text_sjis = w[1].substr(1);
  control->id = number(w[2]);
  size_t at = 3;
  // CONTROL also names a class and at least one style, hence nine words. The style names are
  // tested before the class, since a "Button" without one of the known styles falls back to a push
  // button.
  if (w[0] == "CONTROL") {
    if (w.size() < 9) return false;
    if (has_word(w, "BS_AUTORADIOBUTTON")) control->kind = DialogControl::Radio;
    else if (has_word(w, "BS_AUTOCHECKBOX")) control->kind = DialogControl::Check;
    else if (has_word(w, "BS_DEFPUSHBUTTON")) control->kind = DialogControl::DefPush;
    else if (has_word(w, "BS_GROUPBOX")) control->kind = DialogControl::Group;
    else if (has_word(w, "SS_BITMAP")) control->kind = DialogControl::Picture;
    else if (w[3] == "\"Button") control->kind = DialogControl::Push;
    else control->kind = DialogControl::Static;
    // The number of styles varies, so the position is counted from the end. CONTROL "On", 5,
    // "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 20, 60, 12 gives ten words, so at is 6 and x is
    // 10.
    at = w.size() - 4;
  } else {
    auto kind = kinds.find(w[0]);
    if (kind == kinds.end()) return false;
    control->kind = kind->second;
  }
  control->x = number(w[at]);
  control->y = number(w[at + 1]);
  control->w = number(w[at + 2]);
  control->h = number(w[at + 3]);
  return true;
}

// Reads line by line with two pieces of state: the dialog being filled, and whether its BEGIN has
// been seen. Lines outside a dialog are dropped.
std::map<int, DialogTemplate> parse_script(const char* script) {
  std::map<int, DialogTemplate> dialogs;
  DialogTemplate* open = nullptr;
  bool in_body = false;
  std::string text = script ? script : "";
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> w = split_line(text.substr(pos, end - pos));
    pos = end + 1;
    if (w.empty() || w[0][0] == '#' || w[0].rfind("//", 0) == 0) continue;
    if (w.size() >= 6 && (w[1] == "DIALOGEX" || w[1] == "DIALOG")) {
      // The pointer stays valid while more dialogs are added, because map nodes do not move. A
      // repeated id reopens the same entry and adds to its controls.
      open = &dialogs[number(w[0])];
      open->id = number(w[0]);
      open->w = number(w[4]);
      open->h = number(w[5]);
      in_body = false;
    } else if (!open) {
      continue;
    } else if (w[0] == "CAPTION" && w.size() > 1 && quoted(w[1])) {
      open->caption_sjis = w[1].substr(1);
    } else if (w[0] == "FONT" && w.size() > 1) {
      open->font_points = number(w[1]);
    } else if (w[0] == "BEGIN" || w[0] == "{") {
      in_body = true;
    } else if (w[0] == "END" || w[0] == "}") {
      open = nullptr;
    } else if (in_body) {
      // A fresh control for each line, because parse_control may fill in text and id before it
      // returns false.
      DialogControl control;
      if (parse_control(w, &control)) open->controls.push_back(control);
    }
  }
  return dialogs;
}

}  // namespace

const DialogTemplate* find_dialog_template(int id) {
  // Parsed once, on the first call, and never freed, so the returned pointers stay valid until the
  // process ends. The weak symbol has a null address when the program defines no script, which
  // gives an empty map.
  static const std::map<int, DialogTemplate>* dialogs =
      new std::map<int, DialogTemplate>(parse_script(&korv_resource_script ? korv_resource_script : nullptr));
  auto it = dialogs->find(id);
  return it == dialogs->end() ? nullptr : &it->second;
}

}  // namespace wincore

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR) {
  // Every icon the program asks for is the stand-in's one icon; the host's window shows none.
  static int icon;
  // The address serves only as a distinct handle that is not null.
  return reinterpret_cast<HICON>(&icon);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) {
  static int cursor;
  return reinterpret_cast<HCURSOR>(&cursor);
}
