// The guarded element access and the text helpers.
#include "platform/vector.h"

#include <windows.h>

#include "platform/window.h"
#include "support/tempdir.h"
#include "platform/log.h"

namespace {

// Checks what Vector does with an index outside its range, then the limits of the two text
// helpers. The fixture opens the report log and the trace log before a test and stops the trace
// afterwards, and TakeCloses counts the close requests that bad accesses have posted. A bad access
// must therefore show up three ways: a line in both logs, a WM_CLOSE in the queue and a reference
// that can still be written. The FormatString and AddMessage tests need none of this and run
// without the fixture.
class VectorTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
    // The trace file exists whether or not an earlier test of this process wrote the first line.
    WriteFile("EC_Game.txt", "");
    TraceLogInit(1, "EC_Game.txt");
    hWndMain = nullptr;  // posts land in this thread's queue
  }
  void TearDown() override {
    TraceLogInit(0, "EC_Game.txt");
    TempDirTest::TearDown();
  }
  // Empties the thread's queue, dropping other messages too, so a later call counts only the
  // closes posted since this one.
  int TakeCloses() {
    int n = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) n += msg.message == WM_CLOSE;
    return n;
  }
};

TEST_F(VectorTest, BadIndexIsLoggedClosesAndHandsBackElementZero) {
  struct Case {
    int index;
    const char* line;
  } cases[] = {{3, "err Vector外参照 [3] ( 3 , 16 )"}, {-1, "err Vector外参照 [-1] ( 3 , 16 )"},
               {1000000, "err Vector外参照 [1000000] ( 3 , 16 )"}};
  std::string expected;
  for (const Case& c : cases) {
    // Rebuilt for each case because the write through the returned reference overwrites the 10 in
    // element 0. Index 3 equals the size and is the first one out of range.
    Vector<int> list{10, 20, 30};
    int& element = list.At(c.index);
    EXPECT_EQ(&element, &list[0]);
    element = 99;  // lands in element 0
    EXPECT_EQ(list[0], 99);
    EXPECT_EQ(list.size(), 3u);
    expected += std::string(c.line) + "\r\n";
  }
  EXPECT_EQ(ReadFile("Report_Game.txt"), expected);
  EXPECT_EQ(ReadFile("EC_Game.txt"), expected);
  EXPECT_EQ(TakeCloses(), 3);

  Vector<int> list{1, 2};
  EXPECT_EQ(list.At(1), 2);
  EXPECT_EQ(TakeCloses(), 0);
}

TEST_F(VectorTest, EmptyListHandsBackADetachedFreshElement) {
  Vector<std::string> names;
  std::string& first = names.At(0);
  EXPECT_EQ(first, "");
  // With no elements even index 0 is bad. The write goes to an object outside the list, so the
  // list stays empty and the next call hands back a blank string again.
  first = "written";
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(names.At(0), "");  // fresh again
  EXPECT_EQ(ReadFile("Report_Game.txt"),
            "err Vector外参照 [0] ( 0 , 16 )\r\nerr Vector外参照 [0] ( 0 , 16 )\r\n");
  EXPECT_EQ(TakeCloses(), 2);
}

TEST(FormatString, ReplacesTheTextAndKeepsTheLongestFittingResult) {
  std::string text = "old text that is longer";
  FormatString(text, "%d-%s", 5, "x");
  EXPECT_EQ(text, "5-x");
  FormatString(text, "%s!", text.c_str());  // formatting ends before the replacement
  EXPECT_EQ(text, "5-x!");

  std::string exact(5119, 'a');
  FormatString(text, "%s", exact.c_str());
  EXPECT_EQ(text.size(), 5119u);
  // 5119 bytes is the longest result: 5121 are asked for here and the last two are dropped. Below,
  // 5118 plus a two-byte character makes 5120, one too many, so 5118 remain.
  FormatString(text, "%s", (exact + "bb").c_str());
  EXPECT_EQ(text, exact);
  FormatString(text, "%s%s", std::string(5118, 'a').c_str(), "ソ");  // a character that would be cut goes whole
  EXPECT_EQ(text, std::string(5118, 'a'));
}

TEST(AddMessage, AppendsALineOfAtMost255Bytes) {
  Vector<std::string> lines;
  AddMessage(lines, "%s の %s + %d", "アリス", "こうげき", 3);
  AddMessage(lines, "%s", std::string(255, 'b').c_str());
  // Text beyond 255 bytes is cut and still added as one line, so 300 letters leave 255.
  AddMessage(lines, "%s", std::string(300, 'c').c_str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "アリス の こうげき + 3");
  EXPECT_EQ(lines[1].size(), 255u);
  EXPECT_EQ(lines[2], std::string(255, 'c'));
}

}  // namespace
