// The mixer without a sound card: the null device takes the mixed sound at the rate of the clock.
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <string>

#include "control.h"
#include "support/tempdir.h"

namespace {

class MixerTest : public TempDirTest {};

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Over two seconds the frames mixed match the time passed within 1%: the capture starts and ends
// between whole periods of 512 frames (0.3% each), and SDL's own null device runs 2 to 3% fast.
TEST_F(MixerTest, TheNullDeviceMixesInStepWithTheClock) {
  ASSERT_TRUE(winaudio::device_available());
  ASSERT_TRUE(wincontrol::capture_sound((dir_ / "out.wav").string()));
  const double start = Now();
  usleep(2'000'000);
  wincontrol::end_sound_capture();
  const double seconds = Now() - start;
  const double frames = static_cast<double>(ReadFile("out.wav").size() - 44) / 4;
  EXPECT_NEAR(frames / (seconds * winaudio::kRate), 1.0, 0.01) << frames << " frames in " << seconds << " s";
}

}  // namespace
