#include "host/presenter.h"

#include <algorithm>
#include <mutex>

#include "core/clock.h"
#include "host/graphics_control.h"

namespace winhost {
namespace {

// The scripted-input frame counter moves once per presented frame.
void notify_input_of_frame() {}

// Headless pacing of vertical sync: each present waits for the next refresh slot of the clock.
void wait_for_refresh() {
  static std::mutex mutex;
  static uint32_t next = 0;
  std::lock_guard lock(mutex);
  uint32_t period = uint32_t(1000 / std::max(1, wingfx::refresh_rate()));
  uint32_t now = wincore::clock_now();
  if (int32_t(next - now) > int32_t(period) || int32_t(next - now) < -int32_t(period)) next = now;
  if (int32_t(next - now) > 0) wincore::clock_sleep(next - now);
  next += period;
}

}  // namespace

void present(HWND, const winpixel::Surface& picture, bool new_frame, bool vsync) {
  std::vector<uint32_t> pixels = winpixel::to_xrgb(picture);
  wingfx::store_frame(picture.width(), picture.height(), pixels.data(), new_frame);
  if (new_frame) notify_input_of_frame();
  if (vsync && new_frame) wait_for_refresh();
}

void set_fullscreen(HWND, bool, int, int) {}

bool client_size(HWND, int& width, int& height) {
  width = 640;
  height = 480;
  return true;
}

POINT client_origin(HWND) { return {0, 0}; }

int display_refresh_rate() { return wingfx::refresh_rate(); }

}  // namespace winhost
