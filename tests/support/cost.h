// What one piece of work costs: its wall time, how far it raised the process's peak memory, and
// how far it raised its peak address space (a request for gigabytes that are never touched shows
// only there). Each test runs in a process of its own, so the peaks before it are its own.
#pragma once
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <fstream>
#include <string>

struct Cost {
  double seconds;
  long peak_growth_mb;
  long address_space_growth_mb;
};

inline long PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

inline long PeakAddressSpaceKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kb = 0;
  while (status >> key) {
    if (key == "VmPeak:" && status >> kb) return kb;
    status.ignore(4096, '\n');
  }
  return 0;
}

template <class F>
Cost MeasureCost(F work) {
  const long memory = PeakMemoryKb(), address_space = PeakAddressSpaceKb();
  // <chrono> cannot be built for the system's code page: the monotonic clock is read directly.
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  work();
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
  return {seconds, (PeakMemoryKb() - memory) / 1024, (PeakAddressSpaceKb() - address_space) / 1024};
}

// The bound every damaged file keeps to: refused within a second and 64 MB, without asking for
// as much as a gigabyte (a new thread's allocator arena alone reserves 64 MB of address space).
inline void ExpectCheap(const Cost& cost) {
  EXPECT_LT(cost.seconds, 1.0);
  EXPECT_LT(cost.peak_growth_mb, 64);
  EXPECT_LT(cost.address_space_growth_mb, 1024);
}
