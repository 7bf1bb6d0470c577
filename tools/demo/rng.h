// The demo game's one random generator: a fixed seed for each picture and sound, so that every run
// writes the same bytes.
#pragma once
#include <cstdint>

class Rng {
 public:
  explicit Rng(uint32_t nSeed) : m_nState(nSeed ? nSeed : 1) {}
  uint32_t Next() {
    m_nState ^= m_nState << 13;
    m_nState ^= m_nState >> 17;
    m_nState ^= m_nState << 5;
    return m_nState;
  }
  int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }
  double Unit() { return (Next() & 0xFFFFFF) / 16777216.0; }

 private:
  uint32_t m_nState;
};
