// The report log, the trace log and the error boxes, written to real files.
#include "platform/log.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "control.h"
#include "platform/ddinit.h"
#include "platform/window.h"
#include "support/tempdir.h"

namespace {

// Checks what the report log, the trace log and the message boxes leave behind: bytes in files of
// a temporary directory, boxes recorded by wincontrol, and WM_CLOSE messages in the thread's
// queue. Box answers are scripted before the call that may show a box, and the record is read
// after it. Both logs are reached through free functions and keep their state between calls, so
// the fixture resets wincontrol around each test and switches the trace off at the end.
class LogTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    wincontrol::reset();
  }
  void TearDown() override {
    wincontrol::reset();
    // Repeated here because a test that stops at a failed ASSERT skips its own switch-off, and the
    // trace would stay on for the next test.
    TraceLogInit(0, "EC_Game.txt");
    TempDirTest::TearDown();
  }
};

TEST_F(LogTest, ReportLinesEndInCarriageReturnLineFeedAndPercentStaysLiteral) {
  WriteFile("Report_Game.txt", "left from an earlier run\r\n");
  ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
  // The report log is emptied by opening it, before any line is written; the trace log waits for
  // its first line.
  EXPECT_EQ(ReadFile("Report_Game.txt"), "");
  EXPECT_TRUE(ReportLog("App : ver %s", "520"));
  // The text goes in as an argument, so its own %d must come out unformatted.
  EXPECT_TRUE(ReportLogTrace("%s", "100% done %d"));
  wincontrol::script_message_box_answers({IDOK});
  // One call gives both a log line and a box with the same text.
  EXPECT_TRUE(ReportLogBox("%s のロードに失敗！", "data\\database\\Land.dat"));
  EXPECT_EQ(ReadFile("Report_Game.txt"),
            "App : ver 520\r\n100% done %d\r\ndata\\database\\Land.dat のロードに失敗！\r\n");
  auto boxes = wincontrol::message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption_utf8, "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");
  EXPECT_EQ(boxes[0].text_utf8, "data\\database\\Land.dat \xE3\x81\xAE\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\x89\xE3\x81\xAB"
                                "\xE5\xA4\xB1\xE6\x95\x97\xEF\xBC\x81");
}

TEST_F(LogTest, AReportLogThatCannotBeOpenedDropsTheLineAndShowsNoBox) {
  // A directory holding the log's name makes the open fail.
  std::filesystem::create_directory("Report_Game.txt");
  EXPECT_FALSE(ReportLogOpen("Report_Game.txt"));
  EXPECT_FALSE(ReportLog("x"));
  wincontrol::script_message_box_answers({IDOK});
  EXPECT_FALSE(ReportLogBox("x"));
  EXPECT_TRUE(wincontrol::message_boxes().empty());
}

TEST_F(LogTest, TraceLogStaysOffUntilSwitchedOnAndItsFirstLineRecreatesTheFile) {
  WriteFile("EC_Game.txt", "earlier run\r\n");
  ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
  TraceLogInit(0, "EC_Game.txt");
  EXPECT_EQ(TraceLog("off"), 0);
  EXPECT_EQ(TraceLogf("%d", 1), 0);
  wincontrol::script_message_box_answers({IDOK});
  // With the trace off, DebugErrBox returns 0 and shows nothing, though an answer is waiting.
  EXPECT_EQ(DebugErrBox("debug %d", 1), 0);
  EXPECT_TRUE(wincontrol::message_boxes().empty());
  EXPECT_EQ(ReadFile("EC_Game.txt"), "earlier run\r\n");

  TraceLogInit(1, "EC_Game.txt");
  // TraceLog takes its text as it is, so %s survives; TraceLogf formats.
  EXPECT_EQ(TraceLog("first 100%s"), 1);
  EXPECT_EQ(TraceLogf("second %d", 2), 1);
  EXPECT_EQ(ReadFile("EC_Game.txt"), "first 100%s\r\nsecond 2\r\n");
  TraceLogInit(0, "EC_Game.txt");
}

TEST_F(LogTest, LinesFromManyThreadsAreAllKept) {
  ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) ReportLog("thread %d line %d", t, i);
    });
  // All writers must be done before the file is read. The threads' lines may mix in any order, so
  // just the total is checked: 4 x 50 = 200.
  for (auto& th : threads) th.join();
  std::istringstream lines(ReadFile("Report_Game.txt"));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) ++count;
  EXPECT_EQ(count, 200);
}

TEST_F(LogTest, BoxesUseTheSystemBoxInAWindowAndMemoryErrClosesTheMainWindow) {
  wincontrol::script_message_box_answers({IDOK});
  DDStarted = 1;
  DDWindowed = 1;
  EXPECT_EQ(ErrBoxF("%d", 5), IDOK);
  DDStarted = 0;
  hWndMain = nullptr;  // a window-less post lands in this thread's queue
  MemoryErr();
  auto boxes = wincontrol::message_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text_utf8, "5");
  EXPECT_EQ(boxes[1].text_utf8, "\xE3\x83\xA1\xE3\x83\xA2\xE3\x83\xAA\xE3\x81\x8C\xE4\xB8\x8D\xE8\xB6\xB3\xE3\x81\x97"
                                "\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99\xEF\xBC\x81");
  MSG msg;
  // A null window filter takes whatever message the thread has, including one posted without a
  // window.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
}

TEST_F(LogTest, TraceLogExitPostsCloseEvenWhenTheTraceIsOff) {
  TraceLogInit(0, "EC_Game.txt");
  TraceLogExit(nullptr, "scene %d failed", 3);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
  // With the trace off the message is dropped without creating the file, yet the close is still
  // posted.
  EXPECT_FALSE(std::filesystem::exists("EC_Game.txt"));
}

// A real machine report of this machine, in the order start-up writes it.
TEST_F(LogTest, MachineReportOfThisMachine) {
  ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
  ASSERT_TRUE(ReportLog("App : ver %s", "520"));
  ASSERT_TRUE(WriteSystemReport());
  std::istringstream report(ReadFile("Report_Game.txt"));
  // The first line comes from the ReportLog call above, the other seven from WriteSystemReport.
  const char* prefixes[] = {"App : ver 520\r", "OS : Windows 7 Linux ", "CPU : ", "Mem Total : ", "Mem Free : ",
                            "Vir Total : ", "Vir Free : ", "HD Free : "};
  std::string line;
  for (const char* prefix : prefixes) {
    ASSERT_TRUE(std::getline(report, line)) << prefix;
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    // getline removes the line feed and leaves the carriage return.
    EXPECT_EQ(line.back(), '\r') << line;
  }
  EXPECT_FALSE(std::getline(report, line));

  int major = 0, minor = 0;
  char name[256];
  GetWindowsVersionName(name, &major, &minor);
  EXPECT_EQ(major, 6);
  EXPECT_EQ(minor, 1);
  // Version 6.1 lies between the two asked for: 6.0 is reached, 6.2 is not.
  EXPECT_TRUE(IsWindowsVersionOrLater(6, 0));
  EXPECT_FALSE(IsWindowsVersionOrLater(6, 2));
  EXPECT_EQ(GetDDIVersion(), 9);
  int free = GetDiskFreeBytes(nullptr);
  EXPECT_GT(free, 0);
  EXPECT_LE(free, 2147483647);
  // The largest int is one byte short of 2048 MB; the report must show 2048, where a truncating
  // division would give 2047.
  if (free == 2147483647) {
    EXPECT_NE(ReadFile("Report_Game.txt").find("HD Free : 2048MB\r\n"), std::string::npos);
  }
#if defined(__x86_64__)
  CpuInfo cpu;
  GetCpuInfo(&cpu);
  // The processor's vendor identification is twelve characters long.
  EXPECT_EQ(std::strlen(cpu.szVendor), 12u);
  EXPECT_GT(cpu.dClock, 1e8);
#endif
}

}  // namespace
