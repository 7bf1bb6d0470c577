// The road files' reader: what the runner hands the stand-in for each step.
#include <gtest/gtest.h>

#include "e2e/road.h"

namespace e2e {
namespace {

// One text covers most of the steps, and the expected key events follow from its clock: 10 after
// the wait, 18 after the first tap, 29 after the hold, 45 after two taps of 8 frames and 85 after
// two of 20.
TEST(RoadFile, StepsMoveTheFrameClockAndBecomeScriptedInput) {
  Road road;
  std::string error;
  ASSERT_TRUE(ParseRoad("# a note\n"
                        "wait 10      # the title fades in\n"
                        "press Z      # new game\n"
                        "shot camp    # the camp\n"
                        "hold RIGHT 5 # walk\n"
                        "press DOWN 2 # two rows down\n"
                        "press Z 2 20 # two confirms, 20 frames apart\n"
                        "see camp 1 2 palette 7   # a pixel\n"
                        "see camp 0 0 4 3 palette 9 # a block\n"
                        "close        # the close box\n"
                        "restart      # again\n"
                        "ini Direct3D 0 # DirectDraw\n"
                        "wait 3       # a moment\n"
                        "same camp camp2 # as before\n"
                        "report Direct3D 初期化 # a report line\n"
                        "exit 1       # refused\n",
                        road, error))
      << error;
  ASSERT_EQ(road.starts.size(), 2u);
  const Start& a = road.starts[0];
  EXPECT_EQ(a.keys, (std::vector<std::string>{"10:90:d", "12:90:u", "18:39:d", "23:39:u", "29:40:d", "31:40:u",
                                                "37:40:d", "39:40:u", "45:90:d", "47:90:u",
                                                "65:90:d", "67:90:u", "85:close"}));
  ASSERT_EQ(a.shots.size(), 1u);
  // A shot takes the clock as it stands and does not move it: 10 + 8 = 18.
  EXPECT_EQ(a.shots[0].frame, 18u);
  ASSERT_EQ(a.looks.size(), 2u);
  EXPECT_EQ(a.looks[1].w, 4);
  EXPECT_EQ(a.looks[1].palette, 9);
  EXPECT_EQ(a.looks[1].line, 9);
  EXPECT_EQ(a.frames, 85u);
  const Start& b = road.starts[1];
  // The clock starts again after the restart; carried over, it would be 88.
  EXPECT_EQ(b.frames, 3u);
  EXPECT_EQ(b.ini, (std::vector<std::pair<std::string, std::string>>{{"Direct3D", "0"}}));
  // The space before the "#" is cut off, while the one inside the text stays.
  EXPECT_EQ(b.report, std::vector<std::string>{"Direct3D 初期化"});
  EXPECT_EQ(b.exit_code, 1);
}

// Messages are compared whole, including the line number. In the palette case a good first line
// shows that the count moves on, and "jump " keeps the space that stood before its "#".
TEST(RoadFile, RefusesWhatIsNotARoad) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"wait 10\n", "line 1: a step without its comment"},
      {"wait 10 #\n", "line 1: a step without its comment"},
      {"press ENTER # no such key\n", "line 1: unknown key ENTER"},
      {"shot title # nothing presented yet\n", "line 1: no frame is presented before the first wait"},
      {"wait 1 # ok\nsee a 1 2 palette 300 # out of the palette\n", "line 2: a palette number is 0 to 255"},
      {"jump # no such step\n", "line 1: not a step: jump "},
      {"press Z 3 2 # a tap shorter than its key's hold\n", "line 1: press KEY [COUNT [EVERY]], EVERY above 2"},
  };
  for (const Case& c : cases) {
    // A road and an error of its own for each case keep one case's message from passing for
    // another's.
    Road road;
    std::string error;
    EXPECT_FALSE(ParseRoad(c.text, road, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Covers each way a name is resolved: a single character, with lower case raised, the table, and
// the function keys, where F7 is 0x70 + 6 and F13 lies past the last one accepted.
TEST(RoadFile, KeyNames) {
  EXPECT_EQ(KeyCode("z"), 'Z');
  EXPECT_EQ(KeyCode("7"), '7');
  EXPECT_EQ(KeyCode("ESCAPE"), 0x1B);
  EXPECT_EQ(KeyCode("F7"), 0x76);
  EXPECT_EQ(KeyCode("F13"), 0);
}

}  // namespace
}  // namespace e2e
