// The per-thread random sequence and the percentage roll.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int> Draw(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(Random());
  return v;
}

TEST(Random, KnownSequenceAndOneSequencePerThread) {
  const std::vector<int> seedOne = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  SeedRandom(1);
  EXPECT_EQ(Draw(8), seedOne);

  // Another thread's draws do not disturb this thread's sequence, and an unseeded thread starts
  // as if seeded with 1.
  SeedRandom(1);
  std::vector<int> first = Draw(4);
  std::vector<int> other;
  std::thread t([&] { other = Draw(8); });
  t.join();
  std::vector<int> rest = Draw(4);
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, seedOne);
  EXPECT_EQ(other, seedOne);
}

TEST(Random, StaysWithinRange) {
  SeedRandom(12345);
  for (int i = 0; i < 100000; ++i) {
    int r = Random();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

TEST(RollPercent, BoundsAlwaysDecide) {
  SeedRandom(7);
  int hits50 = 0;
  for (int i = 0; i < 10000; ++i) {
    ASSERT_FALSE(RollPercent(0));
    ASSERT_FALSE(RollPercent(-5));
    ASSERT_TRUE(RollPercent(100));
    ASSERT_TRUE(RollPercent(250));
    hits50 += RollPercent(50);
  }
  EXPECT_NEAR(hits50, 5000, 300);
}

}  // namespace
