// Message boxes: answered by the test control when a test scripts them, shown by the host when
// there is a display, and otherwise written to the standard error with the default button taken.
#include <windows.h>

#include <cstdio>

#include "core/control_internal.h"
#include "core/threads.h"
#include "host/host.h"
#include "text/sjis.h"

namespace {

int default_button(UINT type) {
  unsigned index = (type & MB_DEFMASK) >> 8;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return index == 1 ? IDCANCEL : IDOK;
    case MB_ABORTRETRYIGNORE: return index == 1 ? IDRETRY : index == 2 ? IDIGNORE : IDABORT;
    case MB_YESNOCANCEL: return index == 1 ? IDNO : index == 2 ? IDCANCEL : IDYES;
    case MB_YESNO: return index == 1 ? IDNO : IDYES;
    case MB_RETRYCANCEL: return index == 1 ? IDCANCEL : IDRETRY;
    default: return IDOK;
  }
}

}  // namespace

int WINAPI MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  wincore::check_terminated();
  std::string text = wincore::sjis_to_utf8(lpText ? lpText : "");
  std::string caption = wincore::sjis_to_utf8(lpCaption ? lpCaption : "Error");
  int answer = 0;
  if (wincore::scripted_message_box(text, caption, uType, &answer)) return answer;
  if (wincore::host_show_message_box(text, caption, uType, &answer)) return answer;
  answer = default_button(uType);
  std::fprintf(stderr, "[message box] %s: %s (answered %d)\n", caption.c_str(), text.c_str(), answer);
  return answer;
}
