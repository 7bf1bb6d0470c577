// What one piece of work costs: its wall time and how far it raised the process's peak memory
// (each test runs in a process of its own, so the peak before it is the test's own).
#pragma once
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <time.h>

struct Cost {
  double seconds;
  long peak_growth_mb;
};

inline long PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

template <class F>
Cost MeasureCost(F work) {
  const long before = PeakMemoryKb();
  // <chrono> cannot be built for the system's code page: the monotonic clock is read directly.
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  work();
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
  return {seconds, (PeakMemoryKb() - before) / 1024};
}

// The bound every damaged file keeps to: refused within a second and 64 MB.
inline void ExpectCheap(const Cost& cost) {
  EXPECT_LT(cost.seconds, 1.0);
  EXPECT_LT(cost.peak_growth_mb, 64);
}
