/*
 * Gives the time either from the steady clock or from a shared counter, as the manual flag says.
 * In manual mode a sleep moves the counter instead of waiting, depending on the calling thread's
 * marks.
 */
#include "core/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace wincore {
namespace {

std::atomic<bool> manual{false};
std::atomic<uint32_t> manual_now{0};
thread_local bool presenting_thread = false;
thread_local bool window_thread = false;

uint32_t real_now() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

uint32_t clock_now() { return manual ? manual_now.load() : real_now(); }

void clock_set(uint32_t ms) {
  // The value is stored before the flag, so a thread that sees manual mode does not read the older
  // counter.
  manual_now = ms;
  manual = true;
}

void clock_advance(uint32_t ms) { manual_now += ms; }
void clock_use_real() { manual = false; }
bool clock_is_manual() { return manual; }

void clock_mark_presenting_thread() { presenting_thread = true; }

void clock_mark_window_thread() { window_thread = true; }

void clock_sleep(uint32_t ms) {
  if (manual) {
    // The presenting mark outweighs the window mark, and a thread with neither also advances the
    // clock.
    if (presenting_thread || !window_thread) manual_now += ms;
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace wincore
