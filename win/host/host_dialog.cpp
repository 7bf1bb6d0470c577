// Dialogs on the display.
#include "control.h"
#include "user32/dialog_state.h"

namespace wincore {

bool host_run_dialog(ModalDialog&) {
  if (wincontrol::headless()) return false;
  return false;
}

}  // namespace wincore
