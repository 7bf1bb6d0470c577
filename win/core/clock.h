// The stand-in's millisecond clock: the machine's monotonic clock, or a clock that only the
// test control moves.
#pragma once
#include <cstdint>

namespace wincore {

uint32_t clock_now();  // milliseconds, wrapping at 32 bits like the platform's tick count
void clock_set(uint32_t ms);
void clock_advance(uint32_t ms);
void clock_use_real();
bool clock_is_manual();

// Waits for `ms` milliseconds: real sleep, or an advance of the manual clock. A thread that owns
// a window but does not present (a program's message loop, also before the first frame, while
// the game thread starts and seeds its random numbers) only yields, so that the manual clock
// moves with the threads that make the frames and a run is the same frame by frame however the
// threads are scheduled.
void clock_sleep(uint32_t ms);
void clock_mark_presenting_thread();
void clock_mark_window_thread();

}  // namespace wincore
