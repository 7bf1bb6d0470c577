#include "host/host.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace wincore {
namespace {

bool display_available() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

struct Button {
  int id;
  const char* label;
};

std::vector<Button> buttons_for(unsigned type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

}  // namespace

void host_pump() {}
void host_window_created(HWND) {}
void host_window_destroyed(HWND) {}

bool host_show_message_box(const std::string& text_utf8, const std::string& caption_utf8, unsigned type,
                           int* answer) {
  if (!display_available()) return false;
  std::vector<Button> buttons = buttons_for(type);
  size_t default_index = ((type & MB_DEFMASK) >> 8) < buttons.size() ? (type & MB_DEFMASK) >> 8 : 0;
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    if (i == default_index) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i].id == IDCANCEL || buttons[i].id == IDNO || buttons.size() == 1)
      flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back({flags, buttons[i].id, buttons[i].label});
  }
  Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
  unsigned icon = type & 0xF0;
  if (icon == MB_ICONHAND) kind = SDL_MESSAGEBOX_ERROR;
  else if (icon == MB_ICONEXCLAMATION) kind = SDL_MESSAGEBOX_WARNING;
  SDL_MessageBoxData box{kind, nullptr, caption_utf8.c_str(), text_utf8.c_str(), static_cast<int>(data.size()),
                         data.data(), nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return false;
  *answer = pressed < 0 ? buttons[default_index].id : pressed;
  return true;
}

}  // namespace wincore
