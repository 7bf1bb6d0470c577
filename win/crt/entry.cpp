// The process entry: hands control to the program's WinMain with the show command that the
// launcher chose (the platform's start-up information; here KORV_SHOW_COMMAND).
#include <windows.h>

#include "control.h"

int main() {
  static char empty_command_line[] = "";
  return WinMain(nullptr, nullptr, empty_command_line, wincontrol::show_command());
}
