// The roads of tests/e2e/roads played by the real program, headless, on the demo game, with a
// manual clock so that every run presents the same frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "e2e/roadplay.h"

namespace e2e {
namespace {

struct RoadCase {
  const char* road;
  const char* name;     // of the test
  const char* before;   // road steps put before the file's, such as System.ini keys
  std::map<std::string, std::string> env;
  std::vector<std::string> after = {};  // roads whose first starts are played first, in turn
};

class Roads : public ::testing::TestWithParam<RoadCase> {};

TEST_P(Roads, PlayAsWritten) {
#ifndef KORV_PROGRAM
  GTEST_SKIP() << "the program is not built";
#else
  const RoadCase& c = GetParam();
  Road road = LoadRoad(c.road, FirstStartsOf(c.after) + c.before);
  ASSERT_FALSE(road.starts.empty());
  std::string folder = (std::filesystem::temp_directory_path() /
                        ("korv-e2e-" + std::string(c.name) + "-" + std::to_string(getpid()))).string();
#ifdef KORV_SANITIZED
  const int kStartTimeoutMs = 540000;  // a sanitized program draws a frame many times slower
#else
  const int kStartTimeoutMs = 120000;
#endif
  RoadResult result = PlayRoad(KORV_PROGRAM, road, folder, c.env, kStartTimeoutMs);
  for (const std::string& failure : result.failures) ADD_FAILURE() << c.road << ".road, " << failure;
  for (const ChildRun& run : result.runs)
    std::printf("%s: %.2f s, peak resident %ld kB\n", c.name, run.seconds, run.peak_rss_kb);
  if (!HasFailure()) std::filesystem::remove_all(folder);
  else std::printf("the road's folder is kept: %s\n", folder.c_str());
#endif
}

INSTANTIATE_TEST_SUITE_P(E2E, Roads,
                         ::testing::Values(RoadCase{"title", "Title", "", {}}, RoadCase{"main", "Main", "", {}},
                                           RoadCase{"retreat", "Retreat", "", {}},
                                           RoadCase{"forest", "Forest", "", {}, {"main"}},
                                           RoadCase{"castle", "Castle", "", {}, {"main", "forest"}},
                                           RoadCase{"lost", "Lost", "", {}, {"main"}},
                                           RoadCase{"tour", "Direct3D16", "ini Bpp 16 # a 16-bit window\n",
                                                    {{"KORV_DESKTOP_BPP", "16"}}},
                                           RoadCase{"tour", "DirectDraw32", "ini Direct3D 0 # DirectDraw\n", {}},
                                           RoadCase{"tour", "DirectDraw16",
                                                    "ini Direct3D 0 # DirectDraw\nini Bpp 16 # at 16 bits\n",
                                                    {{"KORV_DESKTOP_BPP", "16"}}},
                                           RoadCase{"tour", "DirectDraw8FullScreen",
                                                    "ini Direct3D 0 # DirectDraw\nini WindowMode 0 # full screen\n"
                                                    "ini Bpp 8 # with a palette\n",
                                                    {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
