// The host: real windows on the display through SDL2, or none (headless). SDL wants its windows
// and renderers on one thread: the thread that made the first window owns them, and the pump
// that its message calls run (PeekMessageA, GetMessageA, WaitMessage, modal loops) shows the
// pictures the game threads handed over, mirrors the registry's windows onto the real ones and
// turns SDL events into window messages. Headless, the same pictures stay in memory only.
#include "host/host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "core/threads.h"
#include "host/graphics_control.h"
#include "host/host_window.h"
#include "input/input.h"
#include "text/sjis.h"
#include "user32/geometry.h"
#include "user32/window_registry.h"

namespace wincore {
namespace {

// Pairs each window of the registry with an SDL window and carries state both ways between them.
// Other threads only leave pictures, full-screen requests and the cursor flag in Host under its
// mutex; host_pump(), on the owning thread, picks them up. One pump first drains SDL's events,
// then mirrors the registry, then draws the fresh pictures, so a window has its place and size
// before its picture appears. Window procedures are called with the mutex released, because they
// may call back into functions that lock it.
struct RealWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_width = 0, texture_height = 0;
  // What was last applied from the registry, so that only changes are mirrored.
  POINT origin{-100000, -100000};
  SIZE size{0, 0};
  bool visible = false, minimized = false, fullscreen = false, resizable = false;
  std::string title;
};

// Copying a Picture copies a pointer, not the pixels, so it is cheap to do under the lock.
// show_picture() sets `fresh` and the pump clears it; a repaint after exposure draws the picture
// whatever the flag says.
struct Picture {
  std::shared_ptr<const std::vector<uint32_t>> pixels;
  int width = 0, height = 0;
  bool fresh = false;
};

struct Host {
  std::mutex mutex;  // guards pictures, fullscreen requests and the flags below
  DWORD thread = 0;  // the thread that owns the real windows
  bool sdl = false;
  std::map<HWND, RealWindow> windows;  // touched only on the owning thread
  std::map<HWND, Picture> pictures;
  // The wanted state, which mirror() compares with RealWindow::fullscreen, the state last applied.
  std::map<HWND, bool> fullscreen;
  bool active = false;
  bool cursor_visible = true;
  // The value last given to SDL_ShowCursor, so that the pump calls it only on a change.
  bool cursor_applied = true;
  // Set while host_pump() runs. A window procedure called from the pump may take messages itself,
  // which would enter the pump again.
  bool pumping = false;
};

Host& host() {
  static Host* h = new Host;
  return *h;
}

bool display_available() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

bool start_sdl(Host& h) {
  // Callers may call this as often as they like. After a failure `sdl` stays false, so the next
  // call tries again.
  if (h.sdl) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "host: no display (%s); running headless\n", SDL_GetError());
    return false;
  }
  // SDL reads this hint when a texture is created, so it has to be set before draw() makes the
  // first one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  h.sdl = true;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) wincore::set_desktop_size(mode.w, mode.h);
  return true;
}

void draw(RealWindow& r, const Picture& p) {
  if (!r.renderer || !p.pixels) return;
  // The texture is kept from frame to frame and made anew only when the picture's size changes.
  // The logical size is set along with it, since it depends on the same two numbers.
  if (!r.texture || r.texture_width != p.width || r.texture_height != p.height) {
    if (r.texture) SDL_DestroyTexture(r.texture);
    r.texture = SDL_CreateTexture(r.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, p.width, p.height);
    r.texture_width = p.width;
    r.texture_height = p.height;
    // Scaled to the window; a display of another shape (full screen) keeps the picture's shape.
    SDL_RenderSetLogicalSize(r.renderer, p.width, p.height);
  }
  if (!r.texture) return;
  // The pitch is in bytes: rows are packed with 4 bytes a pixel, so a picture 640 wide has 2560
  // bytes a row.
  SDL_UpdateTexture(r.texture, nullptr, p.pixels->data(), p.width * 4);
  // Clearing also paints the bars beside the picture when its shape differs from the window's.
  SDL_RenderClear(r.renderer);
  SDL_RenderCopy(r.renderer, r.texture, nullptr, nullptr);
  SDL_RenderPresent(r.renderer);
}

HWND window_of(Host& h, Uint32 sdl_id) {
  for (auto& [hwnd, r] : h.windows)
    if (r.window && SDL_GetWindowID(r.window) == sdl_id) return hwnd;
  return nullptr;
}

// A window sized by its frame stays within the track sizes its procedure answers.
void limit_size_by_track_sizes(HWND hwnd, RealWindow& r) {
  SIZE desktop = wincore::desktop_size();
  MINMAXINFO info{};
  // Filled in before the message, so a procedure that leaves the structure alone gets the desktop
  // as its upper limit. The lower limit stays 0 and is raised to 1 below.
  info.ptMaxTrackSize = {desktop.cx, desktop.cy};
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  RECT frame{};
  wincore::with_window(hwnd, [&](wincore::Window& w) { frame = w.frame; });
  // Track sizes include the frame, while SDL's limits are for the client area. A least width of
  // 320 with frame edges of 4 and 4 gives 320 - 8 = 312.
  int across = frame.left + frame.right, down = frame.top + frame.bottom;
  SDL_SetWindowMinimumSize(r.window, std::max(1, int(info.ptMinTrackSize.x) - across),
                           std::max(1, int(info.ptMinTrackSize.y) - down));
  SDL_SetWindowMaximumSize(r.window, std::max(1, int(info.ptMaxTrackSize.x) - across),
                           std::max(1, int(info.ptMaxTrackSize.y) - down));
}

// Registry -> real window: position, size, visibility, minimising, caption, frame, full screen.
void mirror(Host& h, HWND hwnd, RealWindow& r) {
  // The registry's values are copied out first and the SDL calls made afterwards, outside
  // with_window(). When it returns false, the real window stays as it is.
  POINT origin{};
  SIZE size{};
  bool visible = false, minimized = false, resizable = false;
  std::string title;
  if (!wincore::with_window(hwnd, [&](wincore::Window& w) {
        // SDL places a window by its client area, the registry by its outer edge. With rect.left
        // 100 and a left frame of 4 the origin is 104; moved_by_user() subtracts the same 4 on the
        // way back.
        origin = {w.rect.left + w.frame.left, w.rect.top + w.frame.top};
        size = {w.client.right - w.client.left, w.client.bottom - w.client.top};
        visible = w.visible;
        minimized = w.minimized;
        resizable = (w.style & WS_THICKFRAME) != 0;
        title = w.title_sjis;
      }))
    return;
  bool fullscreen = false;
  {
    std::lock_guard lock(h.mutex);
    // A window nobody made a request for gets an entry here with the value false.
    fullscreen = h.fullscreen[hwnd];
  }
  if (fullscreen != r.fullscreen) {
    if (fullscreen) {
      // Covering the display first serves an X server without a window manager, which would
      // leave a full-screen window where it was.
      SDL_DisplayMode mode;
      if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(r.window), &mode) == 0) {
        SDL_SetWindowBordered(r.window, SDL_FALSE);
        SDL_SetWindowPosition(r.window, 0, 0);
        SDL_SetWindowSize(r.window, mode.w, mode.h);
      }
      SDL_SetWindowFullscreen(r.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(r.window, 0);
      SDL_SetWindowBordered(r.window, SDL_TRUE);
      // Neither value matches a real place or size, so the two blocks below apply both again in
      // this same call.
      r.origin = {-100000, -100000};  // the window's own place and size again
      r.size = {0, 0};
    }
    r.fullscreen = fullscreen;
  }
  // An empty client area is not passed on, as SDL wants positive sizes; the window keeps its last
  // one. Recording the size here also makes sized_by_user() ignore the event that SDL reports for
  // this very change.
  if (!r.fullscreen && (size.cx != r.size.cx || size.cy != r.size.cy) && size.cx > 0 && size.cy > 0) {
    SDL_SetWindowSize(r.window, size.cx, size.cy);
    r.size = size;
  }
  if (!r.fullscreen && (origin.x != r.origin.x || origin.y != r.origin.y)) {
    SDL_SetWindowPosition(r.window, origin.x, origin.y);
    r.origin = origin;
  }
  if (resizable != r.resizable) {
    SDL_SetWindowResizable(r.window, resizable ? SDL_TRUE : SDL_FALSE);
    r.resizable = resizable;
    // The limits are asked for when the window becomes resizable, not on every pump.
    if (resizable) limit_size_by_track_sizes(hwnd, r);
  }
  if (title != r.title) {
    SDL_SetWindowTitle(r.window, wincore::sjis_to_utf8(title).c_str());
    r.title = title;
  }
  // The real window is created hidden, so its first showing happens here, after size, place and
  // caption have been set above.
  if (visible != r.visible) {
    if (visible) {
      SDL_ShowWindow(r.window);
      SDL_RaiseWindow(r.window);
    } else {
      SDL_HideWindow(r.window);
    }
    r.visible = visible;
  }
  if (minimized != r.minimized) {
    if (minimized) SDL_MinimizeWindow(r.window);
    else SDL_RestoreWindow(r.window);
    // Recorded so that the event SDL sends for this change finds the flag already set, and
    // window_event() sends no second WM_SIZE.
    r.minimized = minimized;
  }
}

// Moves and sizes made by the person at the window go back into the registry, with the
// messages the platform sends for them.
void moved_by_user(HWND hwnd, RealWindow& r, int x, int y) {
  // An equal position is the echo of mirror()'s own SDL_SetWindowPosition and needs no message.
  if (x == r.origin.x && y == r.origin.y) return;
  // Both the record and the registry change before WM_MOVE goes out. The procedure then reads the
  // new rectangle, and the next mirror() sees no difference to push back to the display.
  r.origin = {x, y};
  wincore::with_window(hwnd, [&](wincore::Window& w) {
    int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    w.rect.left = x - w.frame.left;
    w.rect.top = y - w.frame.top;
    w.rect.right = w.rect.left + width;
    w.rect.bottom = w.rect.top + height;
  });
  SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
}

void sized_by_user(HWND hwnd, RealWindow& r, int width, int height) {
  // In full screen the reported size is the display's, not the window's own, so the registry must
  // not take it over.
  if (r.fullscreen || (width == r.size.cx && height == r.size.cy)) return;
  r.size = {width, height};
  wincore::with_window(hwnd, [&](wincore::Window& w) {
    w.client = RECT{0, 0, width, height};
    // The outer rectangle grows from its fixed top left corner: with left 100, frame edges 4 and 4
    // and a client width of 800, right becomes 100 + 4 + 800 + 4 = 908.
    w.rect.right = w.rect.left + w.frame.left + width + w.frame.right;
    w.rect.bottom = w.rect.top + w.frame.top + height + w.frame.bottom;
  });
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

void window_event(Host& h, const SDL_WindowEvent& e) {
  HWND hwnd = window_of(h, e.windowID);
  if (!hwnd) return;
  RealWindow& r = h.windows[hwnd];
  switch (e.event) {
    // This only asks: the real window stays until host_window_destroyed() is called for it.
    case SDL_WINDOWEVENT_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      winhost::set_active(true);
      // The window that gains the focus is asked for its palette at any depth, but the other
      // windows hear of a change only on an 8-bit desktop. wParam names the window with the focus,
      // so a procedure can recognise its own change.
      SendMessageA(hwnd, WM_QUERYNEWPALETTE, 0, 0);
      if (wingfx::desktop_bpp() == 8)
        for (HWND other : wincore::all_windows()) SendMessageA(other, WM_PALETTECHANGED, WPARAM(hwnd), 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST: winhost::set_active(false); break;
    case SDL_WINDOWEVENT_MOVED: moved_by_user(hwnd, r, e.data1, e.data2); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: sized_by_user(hwnd, r, e.data1, e.data2); break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // True already when mirror() did the minimising; the registry and the procedure are told
      // only when it came from the display.
      if (!r.minimized) {
        r.minimized = true;
        wincore::with_window(hwnd, [](wincore::Window& w) { w.minimized = true; });
        SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (r.minimized) {
        r.minimized = false;
        wincore::with_window(hwnd, [](wincore::Window& w) { w.minimized = false; });
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.size.cx, r.size.cy));
      }
      break;
    case SDL_WINDOWEVENT_EXPOSED: {
      SendMessageA(hwnd, WM_PAINT, 0, 0);
      Picture p;
      {
        std::lock_guard lock(h.mutex);
        // Copied after WM_PAINT, so a picture that the procedure handed over while painting is the
        // one drawn. Without any picture the entry is empty and draw() returns at once.
        p = h.pictures[hwnd];
      }
      auto still = h.windows.find(hwnd);  // the paint may have closed the window
      if (still != h.windows.end()) draw(still->second, p);
      break;
    }
    default: break;
  }
}

void key_event(Host& h, const SDL_KeyboardEvent& e) {
  HWND hwnd = window_of(h, e.windowID);
  // A key event whose window is not in the map goes to the first window in handle order rather
  // than being lost.
  if (!hwnd && !h.windows.empty()) hwnd = h.windows.begin()->first;
  int vk = wininput::vk_from_scancode(e.keysym.scancode);
  if (!hwnd || !vk) return;
  // The direction also sets the top bits of lParam. For scan code 4 the low 32 bits are 0x00040001
  // on the first press, 0x40040001 on a repeat and 0xC0040001 on release.
  bool down = e.type == SDL_KEYDOWN;
  // Keys pressed with Alt, and F10 with or without it, travel as the platform's system key
  // messages.
  bool system = (e.keysym.mod & KMOD_ALT) || vk == VK_F10;
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // lParam: repeat count 1, the scan code, the previous state (repeats) and the transition.
  LPARAM l = 1 | (LPARAM(e.keysym.scancode & 0xFF) << 16) | (e.repeat || !down ? LPARAM(1) << 30 : 0) |
             (down ? 0 : LPARAM(1) << 31);
  PostMessageA(hwnd, message, WPARAM(vk), l);
}

}  // namespace

void host_pump() {
  Host& h = host();
  // Does nothing before SDL runs, on a thread that does not own the windows, or inside another
  // pump, so callers need not check.
  if (!h.sdl || wincore::current_thread_id() != h.thread || h.pumping) return;
  h.pumping = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_WINDOWEVENT: window_event(h, e.window); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        wininput::on_sdl_event(e);
        key_event(h, e.key);
        break;
      default: wininput::on_sdl_event(e); break;
    }
  }
  // A window procedure may destroy windows while they are mirrored: walk the handles, not the map.
  std::vector<HWND> handles;
  for (auto& entry : h.windows) handles.push_back(entry.first);
  for (HWND hwnd : handles) {
    // Looked up anew each time, because mirroring an earlier window may have run a procedure that
    // erased this one.
    auto it = h.windows.find(hwnd);
    if (it != h.windows.end()) mirror(h, hwnd, it->second);
  }
  std::vector<std::pair<HWND, Picture>> fresh;
  bool cursor = true;
  {
    // The flag is cleared under the same lock that copies the picture. One handed over during the
    // drawing below is thus marked fresh again and drawn by the next pump.
    std::lock_guard lock(h.mutex);
    for (auto& [hwnd, p] : h.pictures)
      if (p.fresh) {
        fresh.emplace_back(hwnd, p);
        p.fresh = false;
      }
    cursor = h.cursor_visible;
  }
  for (auto& [hwnd, p] : fresh) {
    auto it = h.windows.find(hwnd);
    if (it != h.windows.end()) draw(it->second, p);
  }
  if (cursor != h.cursor_applied) {
    SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
    h.cursor_applied = cursor;
  }
  h.pumping = false;
}

void host_window_created(HWND hwnd) {
  Host& h = host();
  if (wingfx::headless()) return;
  // The first thread to get here becomes the owner and stays it. Windows of other threads get no
  // real counterpart.
  if (!h.thread) h.thread = wincore::current_thread_id();
  if (h.thread != wincore::current_thread_id() || !start_sdl(h)) return;
  SIZE size{640, 480};
  wincore::with_window(hwnd, [&](wincore::Window& w) {
    // At least 1 by 1, since a registry window may have an empty client area.
    size = {std::max<LONG>(1, w.client.right - w.client.left), std::max<LONG>(1, w.client.bottom - w.client.top)};
  });
  RealWindow r;
  r.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.cx, size.cy, SDL_WINDOW_HIDDEN);
  if (!r.window) {
    std::fprintf(stderr, "host: no window on the display (%s)\n", SDL_GetError());
    return;
  }
  // The size is recorded because the window was created with it. The origin keeps its impossible
  // start value, so the first mirror() sets the position.
  r.size = size;
  r.renderer = SDL_CreateRenderer(r.window, -1, 0);
  // Falls back to the software renderer. If that fails as well, the window exists without a
  // picture, as draw() returns on a null renderer.
  if (!r.renderer) r.renderer = SDL_CreateRenderer(r.window, -1, SDL_RENDERER_SOFTWARE);
  h.windows[hwnd] = r;
}

void host_window_destroyed(HWND hwnd) {
  Host& h = host();
  {
    // The shared entries go on whichever thread this is called; the SDL objects below are touched
    // on the owning thread only.
    std::lock_guard lock(h.mutex);
    h.pictures.erase(hwnd);
    h.fullscreen.erase(hwnd);
  }
  if (wincore::current_thread_id() != h.thread) return;
  auto it = h.windows.find(hwnd);
  if (it == h.windows.end()) return;
  // Innermost first: the texture belongs to the renderer, and the renderer to the window.
  if (it->second.texture) SDL_DestroyTexture(it->second.texture);
  if (it->second.renderer) SDL_DestroyRenderer(it->second.renderer);
  SDL_DestroyWindow(it->second.window);
  h.windows.erase(it);
}

namespace {

struct Button {
  int id;
  const char* label;
};

// The order matters, because the default button in `type` is chosen by position. Unlisted types
// get a single OK.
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

bool host_start_video() {
  Host& h = host();
  if (!display_available() || wingfx::headless()) return false;
  // Claims ownership if no window has done so yet; start_sdl() is then reached only on the owning
  // thread.
  if (!h.thread) h.thread = current_thread_id();
  return h.thread == current_thread_id() && start_sdl(h);
}

bool host_show_message_box(const std::string& text_utf8, const std::string& caption_utf8, unsigned type,
                           int* answer) {
  if (!display_available() || wingfx::headless()) return false;
  std::vector<Button> buttons = buttons_for(type);
  // The default button is a zero-based index in the bits of MB_DEFMASK: MB_DEFBUTTON2 is 0x100,
  // which gives 1, the second button. An index past the last button falls back to the first.
  size_t default_index = ((type & MB_DEFMASK) >> 8) < buttons.size() ? (type & MB_DEFMASK) >> 8 : 0;
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    if (i == default_index) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Esc answers with Cancel or No, or with the only button there is. Abort, Retry and Ignore
    // have none of these, so there no button gets the flag.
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
  // SDL reports -1 when the box was closed without a button; the answer is then the default
  // button's id. If the box cannot be shown, `answer` is left untouched.
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return false;
  *answer = pressed < 0 ? buttons[default_index].id : pressed;
  return true;
}

}  // namespace wincore

namespace winhost {

void set_active(bool active) {
  wincore::Host& h = wincore::host();
  {
    std::lock_guard lock(h.mutex);
    // An unchanged state sends nothing, so WM_ACTIVATEAPP goes out once for each change.
    if (h.active == active) return;
    h.active = active;
  }
  // Sent to the calling thread's windows; other threads' windows get it in their queues, so
  // that no thread waits here for another to take messages.
  DWORD me = wincore::current_thread_id();
  for (HWND hwnd : wincore::all_windows()) {
    // Stays 0 if the window has gone since the list was taken, which leads to the posting branch.
    DWORD owner = 0;
    wincore::with_window(hwnd, [&](wincore::Window& w) { owner = w.owner_thread; });
    if (owner == me) SendMessageA(hwnd, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    else PostMessageA(hwnd, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
  }
}

bool active() {
  wincore::Host& h = wincore::host();
  std::lock_guard lock(h.mutex);
  return h.active;
}

void set_cursor_visible(bool visible) {
  wincore::Host& h = wincore::host();
  std::lock_guard lock(h.mutex);
  // Only noted here; the pump makes the SDL call on the owning thread.
  h.cursor_visible = visible;
}

void show_picture(HWND window, std::shared_ptr<const std::vector<uint32_t>> pixels, int width, int height) {
  wincore::Host& h = wincore::host();
  std::lock_guard lock(h.mutex);
  if (!h.sdl || !window) return;
  // Replaces a picture that has not been drawn yet, so a slow pump skips to the newest. The pump
  // reads the pixels later without this lock, so the caller must not alter the buffer after
  // handing it over.
  h.pictures[window] = {std::move(pixels), width, height, true};
}

void request_fullscreen(HWND window, bool fullscreen) {
  wincore::Host& h = wincore::host();
  std::lock_guard lock(h.mutex);
  // Takes effect when the owning thread next pumps and mirror() compares it with the applied
  // state.
  h.fullscreen[window] = fullscreen;
}

}  // namespace winhost
