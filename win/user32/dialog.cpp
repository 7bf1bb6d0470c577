// Modal dialogs from the program's resource script: the dialog procedure gets WM_INITDIALOG,
// then the dialog is answered by the test control's script, shown by the host when there is a
// display, or (headless, unscripted) answered with its default push button.
#include <windows.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "control.h"
#include "core/control_internal.h"
#include "core/threads.h"
#include "host/host.h"
#include "text/sjis.h"
#include "user32/dialog_state.h"
#include "user32/geometry.h"
#include "user32/resources.h"
#include "user32/window_registry.h"

namespace wincore {
namespace {

constexpr DWORD kErrorResourceNameNotFound = 1814;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Guards the map only, not the dialogs it points to. Like the map, it is never freed, so it stays
// usable during program exit.
std::mutex& dialogs_mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

// The pointers lead to objects on the stack of DialogBoxParamA, which erases its entry before it
// returns.
std::map<HWND, ModalDialog*>& open_dialogs() {
  static auto* m = new std::map<HWND, ModalDialog*>;
  return *m;
}

// Forwards to the program's procedure while the dialog is registered; messages during creation or
// destruction of the window get 0.
LRESULT CALLBACK dialog_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ModalDialog* dialog = find_dialog(hwnd);
  return dialog ? dialog->proc(hwnd, message, wParam, lParam) : 0;
}

const char* kind_name(DialogControl::Kind kind) {
  switch (kind) {
    case DialogControl::Picture: return "picture";
    case DialogControl::Group: return "group";
    case DialogControl::Radio: return "radio";
    case DialogControl::Check: return "check";
    case DialogControl::Push: return "push";
    case DialogControl::DefPush: return "default";
    default: return "static";
  }
}

// Copies the dialog as it stands at the call, so later changes to texts or checks do not reach the
// record; clicks and result are added by the caller.
wincontrol::DialogRecord snapshot(const ModalDialog& dialog) {
  wincontrol::DialogRecord record{dialog.resource, {}, {}, {}, 0};
  std::string caption;
  with_window(dialog.hwnd, [&](Window& w) { caption = w.title_sjis; });
  record.caption_utf8 = sjis_to_utf8(caption);
  for (const DialogItem& item : dialog.items)
    record.controls.push_back({item.control.id, kind_name(item.control.kind), sjis_to_utf8(item.text_sjis), item.checked});
  return record;
}

int default_button(const ModalDialog& dialog) {
  for (const DialogItem& item : dialog.items)
    if (item.control.kind == DialogControl::DefPush) return item.control.id;
  // Returned even when no control has this id; click() still reports it to the procedure.
  return IDOK;
}

}  // namespace

// The lock ends with the return, so the pointer is good only while the dialog's DialogBoxParamA
// call is running.
ModalDialog* find_dialog(HWND hwnd) {
  std::lock_guard lock(dialogs_mutex());
  auto it = open_dialogs().find(hwnd);
  return it == open_dialogs().end() ? nullptr : it->second;
}

DialogItem* ModalDialog::item(int id) {
  for (DialogItem& i : items)
    if (i.control.id == id) return &i;
  return nullptr;
}

// The check state changes before the procedure is called, so a handler that asks
// IsDlgButtonChecked sees the new state.
void ModalDialog::click(int id) {
  DialogItem* clicked = item(id);
  if (clicked && clicked->control.kind == DialogControl::Radio) {
    // Every radio button of the dialog counts as one group.
    for (DialogItem& i : items)
      if (i.control.kind == DialogControl::Radio) i.checked = &i == clicked;
  } else if (clicked && clicked->control.kind == DialogControl::Check) {
    clicked->checked = !clicked->checked;
  }
  // Clicks on texts, pictures and group frames send nothing.
  if (!clicked || clicked->control.kind == DialogControl::Push || clicked->control.kind == DialogControl::DefPush ||
      clicked->control.kind == DialogControl::Radio || clicked->control.kind == DialogControl::Check)
    proc(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

}  // namespace wincore

INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR lpTemplateName, HWND, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  int resource = static_cast<int>(reinterpret_cast<uintptr_t>(lpTemplateName));
  // Only integer ids, which Win32 passes as pointer values below 0x10000, are looked up; a
  // template given by name ends as not found.
  const wincore::DialogTemplate* tpl =
      reinterpret_cast<uintptr_t>(lpTemplateName) < 0x10000 ? wincore::find_dialog_template(resource) : nullptr;
  if (!tpl || !lpDialogFunc) {
    SetLastError(tpl ? ERROR_INVALID_PARAMETER : wincore::kErrorResourceNameNotFound);
    return -1;
  }
  wincore::ModalDialog dialog;
  dialog.resource = resource;
  dialog.tpl = tpl;
  dialog.proc = lpDialogFunc;
  // The items are copies, so the program's changes leave the template as it was. The list does not
  // grow afterwards, which keeps pointers from item() valid.
  for (const wincore::DialogControl& control : tpl->controls) dialog.items.push_back({control, control.text_sjis, false});
  // The template's size is the client area, to which the frame is added: 200 x 100 units make 350
  // x 162 pixels.
  SIZE size = wincore::dialog_pixels(tpl->w, tpl->h);
  RECT frame = wincore::frame_for_style(wincore::kDialogStyle);
  RECT rect{0, 0, size.cx + frame.left + frame.right, size.cy + frame.top + frame.bottom};
  dialog.hwnd = wincore::create_plain_window("#32770", tpl->caption_sjis, wincore::dialog_window_proc,
                                             wincore::kDialogStyle, rect, wincore::current_thread_id());
  {
    // Has to come before WM_INITDIALOG, because the procedure's calls such as CheckDlgButton find
    // the dialog through this map.
    std::lock_guard lock(wincore::dialogs_mutex());
    wincore::open_dialogs()[dialog.hwnd] = &dialog;
  }
  lpDialogFunc(dialog.hwnd, WM_INITDIALOG, 0, dwInitParam);

  wincontrol::DialogRecord record = wincore::snapshot(dialog);
  std::vector<int> clicks;
  if (wincore::scripted_dialog(&clicks)) {
    for (int id : clicks) {
      if (dialog.ended) break;
      dialog.click(id);
    }
  } else if (!wincore::host_run_dialog(dialog)) {
    // Neither a script nor a display: the default button is clicked and the answer is noted on
    // stderr.
    int button = wincore::default_button(dialog);
    std::fprintf(stderr, "[dialog %d] %s (answered %d)\n", resource, record.caption_utf8.c_str(), button);
    clicks = {button};
    dialog.click(button);
  }
  // A dialog that its procedure did not end is closed as its close box closes it.
  if (!dialog.ended) dialog.click(IDCANCEL);
  // A procedure may ignore IDCANCEL as well; ending the dialog here with result 0 lets the call
  // return.
  if (!dialog.ended) {
    dialog.ended = true;
    dialog.result = 0;
  }
  record.clicks = clicks;
  record.result = dialog.result;
  wincore::record_dialog(record);
  {
    std::lock_guard lock(wincore::dialogs_mutex());
    // Removed before the window is destroyed, so messages sent by the destruction no longer reach
    // the program's procedure.
    wincore::open_dialogs().erase(dialog.hwnd);
  }
  wincore::destroy_plain_window(dialog.hwnd);
  return dialog.result;
}

// Only marks the dialog and keeps the result; the window goes when DialogBoxParamA finishes. A
// second call replaces the result.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  wincore::ModalDialog* dialog = wincore::find_dialog(hDlg);
  if (!dialog) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  dialog->ended = true;
  dialog->result = nResult;
  return TRUE;
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  wincore::ModalDialog* dialog = wincore::find_dialog(hDlg);
  wincore::DialogItem* item = dialog ? dialog->item(nIDButton) : nullptr;
  if (!item) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Sets this one item without clearing other radio buttons; a value other than BST_CHECKED counts
  // as unchecked.
  item->checked = uCheck == BST_CHECKED;
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  wincore::ModalDialog* dialog = wincore::find_dialog(hDlg);
  wincore::DialogItem* item = dialog ? dialog->item(nIDButton) : nullptr;
  // An unknown dialog or control reads as unchecked and sets no error.
  return item && item->checked ? BST_CHECKED : BST_UNCHECKED;
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  wincore::ModalDialog* dialog = wincore::find_dialog(hDlg);
  wincore::DialogItem* item = dialog ? dialog->item(nIDDlgItem) : nullptr;
  if (!item) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A null string empties the text.
  item->text_sjis = lpString ? lpString : "";
  return TRUE;
}
