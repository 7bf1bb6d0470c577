// The figures of the whole game's run: the main road's frames against one copy of a 640 x 480
// frame in the same run, the start-up to the first title frame, the resident memory, and a
// hundred starts and quits in a row.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "e2e/roadplay.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The process id keeps test processes running at the same time out of each other's folders.
// Without KORV_PROGRAM the test bodies that call this are compiled out, hence maybe_unused.
[[maybe_unused]] std::string FolderFor(const char* name) {
  return (fs::temp_directory_path() / ("korv-e2e-" + std::string(name) + "-" + std::to_string(getpid()))).string();
}

// The median time of one copy of a 640 x 480 frame of 32-bit pixels, in microseconds.
[[maybe_unused]] double FrameCopyMicroseconds() {
  std::vector<uint32_t> a(640 * 480, 0x123456), b(640 * 480);
  std::vector<double> times;
  for (int i = 0; i < 201; ++i) {
    double t = NowSeconds();
    std::memcpy(b.data(), a.data(), a.size() * sizeof a[0]);
    times.push_back((NowSeconds() - t) * 1e6);
    a[size_t(i)] = b[size_t(i) + 1];  // keeps the copies from being merged away
  }
  // Index 100 is the middle of 201 times; nth_element places that one value correctly without
  // sorting the rest.
  std::nth_element(times.begin(), times.begin() + 100, times.end());
  return times[100];
}

#if !defined(KORV_PROGRAM) || defined(KORV_SANITIZED)
// GTEST_SKIP returns from the test body, so a sanitized build compiles the code below it but does
// not run it.
#define SKIP_FIGURES() GTEST_SKIP() << "the figures are of the optimised program"
#else
#define SKIP_FIGURES()
#endif

TEST(Figures, MainRoad) {
  SKIP_FIGURES();
#ifdef KORV_PROGRAM
  std::string folder = FolderFor("figures");
  RoadResult result = PlayRoad(KORV_PROGRAM, LoadRoad("main"), folder);
  ASSERT_TRUE(result.failures.empty()) << result.failures.front();
  double copy_us = FrameCopyMicroseconds();
  std::ifstream in(fs::path(folder) / "frametimes.txt");
  std::vector<double> at;
  // Each line holds a frame number and a time in microseconds; only the time is kept.
  for (long long frame = 0, us = 0; in >> frame >> us;) at.push_back(double(us));
  // Besides proving that the road was played at length, this guards the front, back and middle
  // elements read below, which need at least two times.
  ASSERT_GT(at.size(), 1000u);
  std::vector<double> frames;
  // The times are points on the clock, so n of them give n - 1 frame durations.
  for (size_t i = 1; i < at.size(); ++i) frames.push_back(at[i] - at[i - 1]);
  std::sort(frames.begin(), frames.end());
  double median = frames[frames.size() / 2], slowest = frames.back();
  // Both times must be on the monotonic clock: a first frame at 5250000 us and a start at 5.0 s
  // give 250 ms.
  double startup_ms = (at.front() / 1e6 - result.runs[0].started) * 1e3;
  long peak_kb = result.runs[0].peak_rss_kb;
  std::printf("main road: %zu frames; one 640 x 480 frame copy %.1f us\n", at.size(), copy_us);
  std::printf("median frame %.0f us (%.1f copies), slowest %.0f us (%.1f copies)\n", median, median / copy_us,
              slowest, slowest / copy_us);
  std::printf("start-up to the first title frame %.1f ms (%.0f copies); peak resident %.1f MB\n", startup_ms,
              startup_ms * 1e3 / copy_us, peak_kb / 1024.0);
  RecordProperty("median_frame_us", int(median));
  RecordProperty("slowest_frame_us", int(slowest));
  RecordProperty("startup_ms", int(startup_ms));
  RecordProperty("peak_resident_kb", int(peak_kb));
  // The limit is in kB: 150 * 1024 = 153600.
  EXPECT_LT(peak_kb, 150 * 1024) << "the main road's resident memory";
  fs::remove_all(folder);
#endif
}

TEST(Figures, AHundredStartsAndQuits) {
  SKIP_FIGURES();
#ifdef KORV_PROGRAM
  Road road = LoadRoad("title");
  std::string folder = FolderFor("cycles");
  // PlayRoad wipes and lays out the folder, so it must make the first start; the 99 starts after
  // it run directly in the folder it leaves.
  RoadResult first = PlayRoad(KORV_PROGRAM, road, folder);
  ASSERT_TRUE(first.failures.empty()) << first.failures.front();
  long first_kb = first.runs[0].peak_rss_kb, most_kb = first_kb;
  Start start = road.starts[0];
  // Only the keys and the clock start are passed on, in PlayRoad's format. No KORV_SAVE_FRAMES is
  // set here, so these starts ask for no frames.
  std::map<std::string, std::string> env = {{"KORV_KEYS", ""}, {"KORV_CLOCK_START", "1000"}};
  for (const std::string& k : start.keys) env["KORV_KEYS"] += (env["KORV_KEYS"].empty() ? "" : ",") + k;
  for (int i = 1; i < 100; ++i) {
    ChildRun run = RunChild(KORV_PROGRAM, folder, env, 60000);
    ASSERT_EQ(run.exit_code, 0) << "start " << i + 1;
    most_kb = std::max(most_kb, run.peak_rss_kb);
  }
  std::printf("100 starts and quits: peak resident %ld kB at the first, %ld kB at the most\n", first_kb, most_kb);
  // The largest peak may exceed the first by a tenth: a first peak of 50000 kB allows 55000.
  EXPECT_LE(most_kb, first_kb + first_kb / 10) << "a later start grew beyond the first";
  fs::remove_all(folder);
#endif
}

}  // namespace
}  // namespace e2e
