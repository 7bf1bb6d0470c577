#include "host/presenter.h"

#include <algorithm>
#include <mutex>

#include "core/clock.h"
#include "host/graphics_control.h"
#include "host/host_window.h"
#include "input/input.h"
#include "user32/window_registry.h"

namespace winhost {
namespace {

// Vertical sync: each present waits for the next refresh slot of the clock (the manual clock
// of the tests moves instead of waiting).
void wait_for_refresh() {
  static std::mutex mutex;
  static uint32_t base = 0;
  static int64_t frames = 0;
  std::lock_guard lock(mutex);
  const int rate = std::max(1, wingfx::refresh_rate());
  const int32_t period = 1000 / rate + 1;
  uint32_t now = wincore::clock_now();
  // Refreshes fall at base + k x 1000 / rate; a present far off that beat starts a new one.
  uint32_t target = base + uint32_t(frames * 1000 / rate);
  if (int32_t(target - now) < -period || int32_t(target - now) > period) {
    base = target = now;
    frames = 0;
  }
  if (int32_t(target - now) > 0) wincore::clock_sleep(target - now);
  ++frames;
}

}  // namespace

void present(HWND window, const winpixel::Surface& picture, bool new_frame, bool vsync) {
  auto pixels = std::make_shared<const std::vector<uint32_t>>(winpixel::to_xrgb(picture));
  wingfx::store_frame(pixels, picture.width(), picture.height(), new_frame);
  show_picture(window, std::move(pixels), picture.width(), picture.height());
  if (!new_frame) return;
  wincore::clock_mark_presenting_thread();
  wininput::on_frame_presented();
  if (vsync) wait_for_refresh();
}

void set_fullscreen(HWND window, bool fullscreen, int, int) { request_fullscreen(window, fullscreen); }

bool client_size(HWND window, int& width, int& height) {
  return wincore::with_window(window, [&](wincore::Window& w) {
    width = w.client.right - w.client.left;
    height = w.client.bottom - w.client.top;
  });
}

POINT client_origin(HWND window) {
  POINT origin{0, 0};
  wincore::with_window(window, [&](wincore::Window& w) {
    origin = {w.rect.left + w.frame.left, w.rect.top + w.frame.top};
  });
  return origin;
}

int display_refresh_rate() { return wingfx::refresh_rate(); }

void wait_for_vertical_blank() { wait_for_refresh(); }

}  // namespace winhost
