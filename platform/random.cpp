#include "platform/random.h"

namespace {
// A thread that never seeds starts from 1, as the C runtime does.
thread_local unsigned int randomState = 1;
}  // namespace

void SeedRandom(unsigned int seed) { randomState = seed; }

int Random() {
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int>((randomState >> 16) & 0x7FFF);
}

bool RollPercent(int p) { return p >= Random() % 100 + 1; }
