// Compiler intrinsics of the platform: CPUID and the time-stamp counter. On a processor without
// them, CPUID reports no leaves and the counter stands at 0.
#pragma once
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
inline void __cpuid(int info[4], int leaf) {
  uint32_t a, b, c, d;
  __asm__ __volatile__("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(leaf), "c"(0));
  info[0] = static_cast<int>(a);
  info[1] = static_cast<int>(b);
  info[2] = static_cast<int>(c);
  info[3] = static_cast<int>(d);
}
inline uint64_t __rdtsc() {
  uint32_t low, high;
  __asm__ __volatile__("rdtsc" : "=a"(low), "=d"(high));
  return (static_cast<uint64_t>(high) << 32) | low;
}
#else
inline void __cpuid(int info[4], int) { info[0] = info[1] = info[2] = info[3] = 0; }
inline uint64_t __rdtsc() { return 0; }
#endif
