// The graphics block of the test control.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "control.h"
#include "host/graphics_control.h"
#include "pixel/bmp.h"

namespace {

// Keeps one set of graphics settings, call counts and the last shown picture, which the test
// control writes and the graphics interfaces read. Both sides reach it through locked(), which
// holds the single mutex for the length of one callback. The first use of state() creates the set
// and reads the environment, so later setters override what the environment gave. A new frame
// enters through store_frame(), which records it, counts it, and after releasing the mutex may
// write it to a file.
struct GraphicsState {
  std::mutex mutex;
  int desktop_bpp = 32;
  wingfx::TextureCaps caps{false, false, 4096, 4096};
  int refresh_rate = 60;
  bool headless = false;
  std::map<std::string, int> counts;
  std::shared_ptr<const std::vector<uint32_t>> last;
  int last_width = 0, last_height = 0;
  int frames = 0;
  std::map<int, std::string> saves;  // frame number -> file (KORV_SAVE_FRAMES)
  std::string times_path;            // KORV_FRAME_TIMES
  std::vector<int64_t> times_us;     // when each frame was presented, on the monotonic clock
};

bool has_display() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) return false;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

void read_environment(GraphicsState& s) {
  const char* headless = std::getenv("KORV_HEADLESS");
  // Either reason is enough: a non-zero KORV_HEADLESS, or no usable display. KORV_HEADLESS=0
  // therefore does not turn windows on where there is no display.
  s.headless = (headless && std::atoi(headless) != 0) || !has_display();
  if (const char* bpp = std::getenv("KORV_DESKTOP_BPP")) s.desktop_bpp = std::atoi(bpp);
  if (const char* saves = std::getenv("KORV_SAVE_FRAMES")) {
    std::string list = saves;
    // With "3:a.bmp,10:b.png" the first comma is at 7, so the item is "3:a.bmp" and the scan goes
    // on at 8; the second item has no comma after it and ends the loop. The result is saves[3] =
    // "a.bmp" and saves[10] = "b.png". An item without a colon is skipped, and a repeated number
    // keeps its last file.
    for (size_t at = 0; at < list.size();) {
      size_t end = list.find(',', at);
      std::string item = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
      size_t colon = item.find(':');
      if (colon != std::string::npos) s.saves[std::atoi(item.c_str())] = item.substr(colon + 1);
      at = end == std::string::npos ? list.size() : end + 1;
    }
  }
}

GraphicsState& state();

// One line per presented frame: its number and the monotonic clock in microseconds.
void write_frame_times() {
  GraphicsState& s = state();
  std::lock_guard lock(s.mutex);
  FILE* file = std::fopen(s.times_path.c_str(), "w");
  if (!file) return;
  for (size_t i = 0; i < s.times_us.size(); ++i) std::fprintf(file, "%zu %lld\n", i + 1, (long long)s.times_us[i]);
  std::fclose(file);
}

GraphicsState& state() {
  // The object is never freed, so it still exists when write_frame_times() runs at exit. The
  // environment is read without the mutex because no other thread can get the pointer before this
  // initialiser returns.
  static GraphicsState* s = [] {
    auto* created = new GraphicsState;
    read_environment(*created);
    if (const char* times = std::getenv("KORV_FRAME_TIMES")) {
      created->times_path = times;
      std::atexit(write_frame_times);
    }
    return created;
  }();
  return *s;
}

template <class F>
auto locked(F f) {
  // The callback must not call locked() or anything built on it, since std::mutex cannot be locked
  // twice by one thread. The result is returned by value, taken before the mutex is released.
  GraphicsState& s = state();
  std::lock_guard lock(s.mutex);
  return f(s);
}

}  // namespace

namespace wincontrol {

int presented_frame_count() {
  return locked([&](GraphicsState& s) { return s.frames; });
}

Frame last_presented_frame() {
  return locked([&](GraphicsState& s) {
    Frame f;
    // Without a stored picture the frame stays as constructed; save_last_frame() sees its empty
    // pixels and returns false.
    if (!s.last) return f;
    f.width = s.last_width;
    f.height = s.last_height;
    f.pixels = *s.last;
    return f;
  });
}

bool save_last_frame(const std::string& path) {
  Frame frame = last_presented_frame();
  if (frame.pixels.empty()) return false;
  // The length test comes first because size() - 4 would wrap round for a shorter path. Only
  // ".bmp" and ".BMP" select BMP; other endings, ".Bmp" among them, give PNG.
  bool bmp = path.size() >= 4 && (path.compare(path.size() - 4, 4, ".bmp") == 0 ||
                                  path.compare(path.size() - 4, 4, ".BMP") == 0);
  std::vector<uint8_t> bytes = bmp ? winpixel::encode_bmp(frame.pixels.data(), frame.width, frame.height)
                                   : winpixel::encode_png(frame.pixels.data(), frame.width, frame.height);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, because buffered bytes may fail only when they are flushed.
  return std::fclose(file) == 0 && ok;
}

void set_headless(bool headless) {
  locked([&](GraphicsState& s) { s.headless = headless; });
}

bool headless() { return wingfx::headless(); }

void set_desktop_bpp(int bpp) {
  locked([&](GraphicsState& s) {
    s.desktop_bpp = bpp;
  });
}

void set_texture_caps(bool pow2, bool square_only, int max_width, int max_height) {
  locked([&](GraphicsState& s) {
    s.caps = {pow2, square_only, max_width, max_height};
  });
}

void set_display_refresh_rate(int hertz) {
  locked([&](GraphicsState& s) {
    s.refresh_rate = hertz;
  });
}

int graphics_call_count(const std::string& name) {
  return locked([&](GraphicsState& s) {
    auto it = s.counts.find(name);
    return it == s.counts.end() ? 0 : it->second;
  });
}

void reset_graphics() {
  locked([&](GraphicsState& s) {
    // These repeat the initial values in GraphicsState, so change both together. The headless flag
    // and the frames chosen for saving are left as they are.
    s.desktop_bpp = 32;
    s.caps = {false, false, 4096, 4096};
    s.refresh_rate = 60;
    s.counts.clear();
    s.last.reset();
    s.frames = 0;
  });
}

}  // namespace wincontrol

namespace wingfx {

TextureCaps texture_caps() {
  return locked([&](GraphicsState& s) { return s.caps; });
}

int desktop_bpp() {
  return locked([&](GraphicsState& s) { return s.desktop_bpp; });
}

int refresh_rate() {
  return locked([&](GraphicsState& s) { return s.refresh_rate; });
}

bool headless() {
  return locked([&](GraphicsState& s) { return s.headless; });
}

void count_call(const char* name) {
  locked([&](GraphicsState& s) {
    ++s.counts[name];
  });
}

void store_frame(std::shared_ptr<const std::vector<uint32_t>> pixels, int width, int height, bool new_frame) {
  // Only the file name leaves the callback. save_last_frame() takes the same mutex, so calling it
  // in here would deadlock.
  std::string save_to = locked([&](GraphicsState& s) {
    s.last = std::move(pixels);
    s.last_width = width;
    s.last_height = height;
    // A picture that is not a new frame still replaces the last one, but gets no time, no number
    // and no file.
    if (!new_frame) return std::string();
    if (!s.times_path.empty()) {
      using namespace std::chrono;
      s.times_us.push_back(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    }
    // The count goes up before the lookup, so the first new frame is number 1 in KORV_SAVE_FRAMES.
    auto it = s.saves.find(++s.frames);
    return it == s.saves.end() ? std::string() : it->second;
  });
  if (!save_to.empty() && !wincontrol::save_last_frame(save_to))
    std::fprintf(stderr, "host: the frame could not be written to %s\n", save_to.c_str());
}

}  // namespace wingfx
