/*
 * Times code with the performance counter and expresses a benchmark loop as a multiple of one
 * frame-sized memcpy. A RunClock stores its start tick when built, and the report divides the time
 * since then by the iteration count and by a freshly measured copy.
 */
#include "frame_copy.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace benchbase {

double FrameCopySeconds() {
  std::vector<uint32_t> from(640 * 480, 0x123456), to(640 * 480);
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  double best = 1e9;
  for (int round = 0; round < 50; ++round) {
    QueryPerformanceCounter(&start);
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    QueryPerformanceCounter(&end);
    // Keeping the minimum drops rounds that were slowed by other work on the machine.
    best = std::min(best, double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart));
  }
  return best;
}

namespace {
long long Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}
}  // namespace

RunClock::RunClock() : m_nStart(Ticks()) {}

double RunClock::Seconds() const {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(Ticks() - m_nStart) / double(frequency.QuadPart);
}

void ReportAgainstFrameCopy(benchmark::State& state, const RunClock& clock) {
  // The clock is read before the copies are timed, so they do not count as loop time. The floor of
  // 1 prevents a division by zero.
  const double perIteration = clock.Seconds() / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["x_frame_copy"] = perIteration / FrameCopySeconds();
}

}  // namespace benchbase
