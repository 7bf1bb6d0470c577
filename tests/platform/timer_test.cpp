// Frame pacing against the test clock, the FPS count and the frame-sequence animator.
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "control.h"
#include "platform/ddinit.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    wincontrol::use_real_clock();
    lpDTCon = nullptr;
  }
};

// One test, since the pacing state lives for the whole program.
TEST_F(TimerTest, FrameWaitLetsFramesThroughAtLeast16MsApartAt60AcrossTheClockWrap) {
  wincontrol::set_clock(1000);
  ASSERT_TRUE(FrameWait(60));
  std::vector<DWORD> passed;
  for (int ms = 0; ms < 100; ++ms) {
    wincontrol::advance_clock(1);
    if (FrameWait(60)) passed.push_back(timeGetTime());
  }
  ASSERT_EQ(passed.size(), 6u);
  for (size_t i = 1; i < passed.size(); ++i) EXPECT_EQ(passed[i] - passed[i - 1], 16u);
  EXPECT_TRUE(FrameWait(0));

  // Walk to 8 ms before the wrap in steps the comparison can tell apart (under 2^31 ms), letting a
  // frame through after each, then cross it.
  for (DWORD target : {0x55555555u, 0xAAAAAAAAu, 0xFFFFFFF8u}) {
    wincontrol::advance_clock(target - timeGetTime());
    ASSERT_TRUE(FrameWait(60));
  }
  wincontrol::advance_clock(10);  // 2 after the wrap
  EXPECT_FALSE(FrameWait(60));
  wincontrol::advance_clock(6);
  EXPECT_TRUE(FrameWait(60));
}

TEST_F(TimerTest, FrameWaitD3DSpacesFramesEvenlyAndCatchesUp) {
  EXPECT_TRUE(FrameWaitD3D(60));  // no Direct3D back end: always
  int context = 0;
  lpDTCon = reinterpret_cast<DTCONTEXT*>(&context);
  wincontrol::set_clock(5000);
  std::vector<DWORD> passed;
  while (passed.size() < 60) {
    while (passed.size() < 60 && FrameWaitD3D(60)) passed.push_back(timeGetTime() - 5000);
    wincontrol::advance_clock(1);
  }
  // Frame k of a window is due (1000.0 / 60) x k ms after the window's start, in doubles.
  for (size_t k = 0; k < passed.size(); ++k)
    EXPECT_EQ(passed[k], static_cast<DWORD>(std::ceil(1000.0 / 60 * static_cast<double>(k)))) << k;
  // The 60th frame opened a new window; 100 ms late, the frames due by then pass at once.
  wincontrol::advance_clock(100);
  int burst = 0;
  while (FrameWaitD3D(60)) ++burst;
  EXPECT_EQ(burst, 7);
}

TEST_F(TimerTest, FpsIsZeroDuringTheFirstSecondThenCountsFrames) {
  wincontrol::set_clock(0);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(GetFPS(true), 0);
    wincontrol::advance_clock(33);
  }
  EXPECT_EQ(GetFPS(true), 0);  // 990 ms
  wincontrol::advance_clock(33);
  EXPECT_EQ(GetFPS(true), 31);  // the window closes at 1023 ms with 31 frames counted
  EXPECT_EQ(GetFPS(false), 31);
  FrameStart();
  wincontrol::advance_clock(7);
  EXPECT_EQ(GetFrameTime(true), 7u);
  wincontrol::advance_clock(7);
  EXPECT_EQ(GetFrameTime(false), 7u);
}

TEST_F(TimerTest, FrameAnimLoopsHoldsAndJumps) {
  FrameAnimEntry loop[] = {{3, 2, 0}, {4, 2, 0}, {-2, 0, 0}};
  FrameAnimEntry hold[] = {{7, 1, 0}, {8, 2, 0}, {-1, 0, 0}};
  FrameAnimEntry jump[] = {{9, 1, 0}, {-3, 1, 0}};
  FrameAnimEntry* table[] = {loop, hold, jump};
  FrameAnim anim;
  anim.m_ppTable = table;

  anim.Start(0);
  std::vector<int> cells;
  for (int i = 0; i < 6; ++i) cells.push_back(anim.Advance());
  EXPECT_EQ(cells, (std::vector<int>{3, 4, 4, 3, 3, 4}));

  anim.Start(1);
  cells.clear();
  for (int i = 0; i < 5; ++i) cells.push_back(anim.Advance());
  EXPECT_EQ(cells, (std::vector<int>{8, 8, 8, 8, 8}));

  anim.Start(2);
  EXPECT_EQ(anim.Advance(), 7);  // entry -3 jumps to sequence 1
  EXPECT_EQ(anim.m_nSequence, 1);
}

}  // namespace
