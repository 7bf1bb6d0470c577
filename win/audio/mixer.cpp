/*
 * Sums the attached sources into one 16-bit stereo stream. Sound is pulled by SDL's callback, by a
 * timed thread when there is no sound card, or by a direct call to mix_into; all three meet in
 * mix_locked, which also feeds the capture. One mutex guards the source list, the manual flag and
 * the capture, and callers of attach, detach and attached must already hold it through lock().
 */
#include "audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/capture.h"

namespace winaudio {
namespace {

constexpr int kDeviceFrames = 512;

struct State {
  std::mutex mutex;
  // Borrowed pointers: an owner must detach its source before destroying it, or the next mix calls
  // a dead object.
  std::vector<Source*> sources;
  std::vector<float> accumulator;
  std::once_flag opened;
  std::atomic<SDL_AudioDeviceID> device = 0;
  std::atomic<bool> missing = false;
  std::thread null_device;  // mixing without a sound card
  std::atomic<bool> closing = false;
  bool manual = false;
  WavCapture capture;
};

void close_at_exit();

// Never destroyed: sources owned by global objects detach during static destruction.
State& state() {
  static State* s = [] {
    State* created = new State;
    if (const char* v = std::getenv("KORV_SOUND_DEVICE")) created->missing = std::string(v) == "none";
    if (const char* v = std::getenv("KORV_SOUND_CAPTURE")) created->capture.open(v);
    std::atexit(close_at_exit);
    return created;
  }();
  return *s;
}

// The order matters. The closing flag must be set before the join, or the null device's loop would
// not end. The mutex is taken only after both mixing threads have stopped, since each needs it to
// finish its period. The capture closes last, so its header counts everything mixed; State is
// never destroyed, so no destructor would do it.
void close_at_exit() {
  State& s = state();
  s.closing = true;
  if (s.null_device.joinable()) s.null_device.join();
  if (s.device) SDL_CloseAudioDevice(s.device);
  s.device = 0;
  std::lock_guard guard(s.mutex);
  s.capture.close();
}

void mix_locked(State& s, int16_t* out, int frames) {
  s.accumulator.assign(static_cast<size_t>(frames) * kChannels, 0.0f);
  // Each source is mixed once, and its return value decides whether it stays. A source must not
  // attach or detach anything from inside mix, as the list is being walked.
  std::erase_if(s.sources, [&](Source* source) { return !source->mix(s.accumulator.data(), frames); });
  for (size_t i = 0; i < s.accumulator.size(); ++i) {
    // Sources add up before clipping: two at 0.75 make 1.5, which is held to 1.0 and written as
    // 32767.
    float v = std::clamp(s.accumulator[i], -1.0f, 1.0f) * 32767.0f;
    out[i] = static_cast<int16_t>(std::lrint(v));
  }
  s.capture.write(out, frames);
}

void device_callback(void*, Uint8* stream, int bytes) {
  State& s = state();
  std::lock_guard guard(s.mutex);
  int frames = bytes / static_cast<int>(sizeof(int16_t) * kChannels);
  // Silence goes out and the sources are left untouched, so manual calls to mix_into find them
  // where they stood.
  if (s.manual) {
    std::fill(stream, stream + bytes, 0);
    return;
  }
  mix_locked(s, reinterpret_cast<int16_t*>(stream), frames);
}

SDL_AudioDeviceID open_on_current_driver() {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kDeviceFrames;
  want.callback = device_callback;
  SDL_AudioSpec have{};
  // The final 0 allows no format changes: SDL converts for the card, and the callback can count on
  // 16-bit stereo at kRate.
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

// The null device takes a period of sound at each deadline counted from its start, so that the
// sound keeps the clock's time (SDL's dummy driver sleeps whole milliseconds a period and runs 2
// to 3% fast).
void run_null_device(State& s) {
  using Clock = std::chrono::steady_clock;
  std::vector<int16_t> out(static_cast<size_t>(kDeviceFrames) * kChannels);
  const Clock::time_point start = Clock::now();
  for (uint64_t periods = 1; !s.closing; ++periods) {
    // The first deadline falls 512 / 44100 s, about 11.61 ms, after the start.
    std::this_thread::sleep_until(start + std::chrono::nanoseconds(periods * kDeviceFrames * 1'000'000'000ULL / kRate));
    std::lock_guard guard(s.mutex);
    if (!s.manual) mix_locked(s, out.data(), kDeviceFrames);
  }
}

void open_device(State& s) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "audio: SDL audio start failed: %s\n", SDL_GetError());
    return;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  SDL_AudioDeviceID device = driver && std::string(driver) == "dummy" ? 0 : open_on_current_driver();
  if (!device) {
    // Without a sound card the sound is still mixed, in time, and dropped.
    if (!driver || std::string(driver) != "dummy")
      std::fprintf(stderr, "audio: no sound card (%s); mixing to the null device\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.null_device = std::thread(run_null_device, std::ref(s));
    return;
  }
  s.device = device;
  SDL_PauseAudioDevice(device, 0);
}

}  // namespace

std::unique_lock<std::mutex> lock() { return std::unique_lock(state().mutex); }

// Called without the lock: SDL's first callback may run (and take the lock) while it opens.
bool device_available() {
  State& s = state();
  if (s.missing) return false;
  // The opening is tried once per process, so a failure is not retried. While missing is set this
  // line is not reached, and the device can still open later.
  std::call_once(s.opened, open_device, std::ref(s));
  return s.device != 0 || s.null_device.joinable();
}

void attach(Source* source) {
  State& s = state();
  // A source listed twice would be mixed twice per period, sounding louder and running at double
  // speed.
  if (std::find(s.sources.begin(), s.sources.end(), source) == s.sources.end()) s.sources.push_back(source);
}

void detach(Source* source) { std::erase(state().sources, source); }

bool attached(const Source* source) {
  const State& s = state();
  return std::find(s.sources.begin(), s.sources.end(), source) != s.sources.end();
}

void mix_into(int16_t* out, int frames) {
  State& s = state();
  std::lock_guard guard(s.mutex);
  mix_locked(s, out, frames);
}

void set_missing(bool missing) { state().missing = missing; }

void set_manual(bool manual) {
  State& s = state();
  std::lock_guard guard(s.mutex);
  s.manual = manual;
}

bool start_capture(const char* path) {
  State& s = state();
  std::lock_guard guard(s.mutex);
  return s.capture.open(path);
}

void end_capture() {
  State& s = state();
  std::lock_guard guard(s.mutex);
  s.capture.close();
}

}  // namespace winaudio
