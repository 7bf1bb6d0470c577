// The yardstick of the graphics benchmarks: one memcpy of a 640 x 480 x 32-bit frame, timed in
// the same run, so that a benchmark's ratio to it holds on a busy or a quiet machine.
#pragma once
#include <benchmark/benchmark.h>

namespace benchbase {

// The fastest of a few timed frame copies, in seconds.
double FrameCopySeconds();

// The wall-clock time since the clock was made, in seconds.
class RunClock {
 public:
  RunClock();
  double Seconds() const;

 private:
  long long m_nStart;
};

// Adds the counter "x_frame_copy": the time of one iteration (the loop's time on `clock`, made
// just before the loop, over its iterations) divided by the time of one frame copy.
void ReportAgainstFrameCopy(benchmark::State& state, const RunClock& clock);

}  // namespace benchbase
