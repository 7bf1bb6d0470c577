// A modal dialog while it runs: its controls' texts and check states, which the dialog calls
// read and write and the host draws.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "user32/resources.h"

namespace wincore {

struct DialogItem {
  DialogControl control;
  std::string text_sjis;
  bool checked;
};

struct ModalDialog {
  HWND hwnd = nullptr;
  int resource = 0;
  const DialogTemplate* tpl = nullptr;
  DLGPROC proc = nullptr;
  std::vector<DialogItem> items;
  bool ended = false;
  INT_PTR result = 0;

  DialogItem* item(int id);
  // What a click does: a radio button is selected in its group, a check box toggled, and the
  // procedure gets WM_COMMAND for the control (an id without a control, such as IDCANCEL, too).
  void click(int id);
};

ModalDialog* find_dialog(HWND hwnd);

// Dialog units to pixels for the dialog's font: the 9-point face of the platform drawn as a 10-pixel
// Japanese face, whose base units are 7 x 13 pixels.
inline SIZE dialog_pixels(int du_x, int du_y) { return SIZE{du_x * 7 / 4, du_y * 13 / 8}; }

// Shows the dialog to a person and runs it until it ends; false when there is no display.
bool host_run_dialog(ModalDialog& dialog);

}  // namespace wincore
