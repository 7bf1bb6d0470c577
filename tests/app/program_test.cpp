// The real program, started as a child process on the tests' small game folder: it presents
// frames and shuts down in order, reports bad start-up files, tells the editor of a test play,
// and keeps to one running copy.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <fstream>

#include "app/program_run.h"
#include "app/smallgame.h"
#include "control.h"
#include "support/tempdir.h"

namespace {

// Text as the stand-in writes it (UTF-8), from a literal kept in UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(dir_ / ".runtime");
  }
  std::string Folder() const { return dir_.string(); }
  std::string Text(const std::string& name) const { return programrun::ReadText(Folder() + "/" + name); }
  bool WaitForFile(const std::string& name, int timeout_ms = 10000) const {
    for (int waited = 0; waited < timeout_ms; waited += 5) {
      if (std::filesystem::exists(dir_ / name)) return true;
      usleep(5000);
    }
    return false;
  }
  // A report of a start that went all the way and, with DirectDraw's glyph cache, of the
  // shut-down that released it.
  void ExpectCompleteReport(bool bDirectDraw = true) const {
    std::string report = Text("Report_Game.txt");
    EXPECT_TRUE(Has(report, "App : ver 520\r\n")) << report;
    EXPECT_TRUE(Has(report, "\r\nBpp : ")) << report;
    if (bDirectDraw) {
      EXPECT_TRUE(Has(report, "\r\nFont16 : ")) << report;
    }
  }
};

TEST_F(ProgramTest, StartsPresentsFramesAndQuitsOnEsc) {
  smallgame::Write();
  programrun::Run run =
      programrun::Play(Folder(), {{"KORV_KEYS", "30:27:d,31:27:u"}, {"KORV_SAVE_FRAMES", "10:frame.bmp"}});
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_TRUE(std::filesystem::exists(dir_ / "frame.bmp"));
  ExpectCompleteReport();
  EXPECT_EQ(std::filesystem::file_size(dir_ / "user_data/Window.dat"), 32u);
}

TEST_F(ProgramTest, QuitsOnTheCloseBox) {
  smallgame::Write("WindowMode=0\nExit\n");
  programrun::Run run = programrun::Play(Folder(), {{"KORV_KEYS", "20:close"}});
  EXPECT_EQ(run.exit_code, 0);
  ExpectCompleteReport();
  EXPECT_TRUE(Has(Text("Report_Game.txt"), "Mode : Fullscreen")) << Text("Report_Game.txt");
  // Full screen keeps no window placement.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "user_data/Window.dat"));
}

TEST_F(ProgramTest, BadFrameRateRunsAtSixty) {
  for (const char* rate : {"0", "-5", "601"}) {
    smallgame::Write(std::string("FrameRate=") + rate + "\nExit\n");
    programrun::Run run = programrun::Play(Folder(), {{"KORV_KEYS", "20:27:d"}});
    EXPECT_EQ(run.exit_code, 0) << rate;
    EXPECT_TRUE(Has(Text("Report_Game.txt"), std::string("FrameRate=") + rate)) << rate;
    ExpectCompleteReport();
  }
}

// A device lost at a present is reset by the main thread (message 1124): the frames go on, with
// the same picture as before the loss.
TEST_F(ProgramTest, LostDirect3DDeviceIsRestored) {
  // Frames are drawn by frame number, so a run whose device was lost at its first present shows
  // what a run without the loss shows, once the device is back.
  smallgame::Write("Direct3D=1\nWindowMode=1\nExit\n");
  programrun::Run plain = programrun::Play(Folder(), {{"KORV_KEYS", "60:27:d"}, {"KORV_SAVE_FRAMES", "50:plain.bmp"}});
  programrun::Run lost = programrun::Play(
      Folder(), {{"KORV_FAULTS", "Present.DeviceLost:1"}, {"KORV_KEYS", "60:27:d"}, {"KORV_SAVE_FRAMES", "50:after.bmp"}});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(lost.exit_code, 0);
  ASSERT_TRUE(std::filesystem::exists(dir_ / "after.bmp"));
  std::string expected = Text("plain.bmp"), after = Text("after.bmp");
  ASSERT_EQ(expected.size(), after.size());
  // The rows above the frame counter (bottom-up rows: the last 440 rows of the file).
  size_t rowBytes = 640 * 3, rows = 440;
  EXPECT_TRUE(expected.substr(expected.size() - rows * rowBytes) == after.substr(after.size() - rows * rowBytes));
  ExpectCompleteReport(false);
}

TEST_F(ProgramTest, MissingFilesShowTheirMessageAndEndWithACompleteReport) {
  struct Case {
    const char* remove;
    std::u8string message;
  } cases[] = {
      {"bmp/Debug.bmp", u8"bmp\\Debug.bmp の読み込みに失敗！"},
      {"data/database/Class.dat", u8"data\\database\\Class.dat のロードに失敗！"},
      {"data/database/System.dat", u8"data\\database\\System.dat のロードに失敗！"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir_ / "bmp");
    std::filesystem::remove(dir_ / "stderr.txt");
    smallgame::Write();
    std::filesystem::remove(dir_ / c.remove);
    programrun::Run run = programrun::Play(Folder(), {});
    EXPECT_EQ(run.exit_code, 0) << c.remove;
    EXPECT_TRUE(Has(Text("stderr.txt"), Utf8(c.message.c_str()))) << Text("stderr.txt");
    std::string report = Text("Report_Game.txt");
    EXPECT_TRUE(Has(report, "App : ver 520\r\n")) << report;
    EXPECT_TRUE(Has(report, "\r\nHD Free : ")) << report;  // the machine report's last line
  }
}

TEST_F(ProgramTest, MissingSystemSoundStopsTheStartWhenThereIsSound) {
  smallgame::Write();
  std::filesystem::remove(dir_ / "wave" / "\x8c\x88\x92\xe8.wav");  // 決定.wav in Shift-JIS
  programrun::Run run = programrun::Play(Folder(), {{"KORV_SOUND_DEVICE", ""}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(Has(Text("stderr.txt"), Utf8(u8"wave\\決定.wav の読み込みに失敗！"))) << Text("stderr.txt");
}

// Direct3D 2 or more: the back end comes from dialog 103, which its check box stops asking.
TEST_F(ProgramTest, StartUpDialogChoosesTheBackEndUntilToldNotToAsk) {
  smallgame::Write("Direct3D=2\nExit\n");
  std::map<std::string, std::string> env = {{"KORV_KEYS", "10:27:d"}, {"KORV_DIALOG_LOG", Folder() + "/dialogs.txt"}};
  env["KORV_DIALOG_ANSWERS"] = "1000";
  EXPECT_EQ(programrun::Play(Folder(), env).exit_code, 0);
  EXPECT_TRUE(Has(Text("Report_Game.txt"), "Device HAL")) << Text("Report_Game.txt");
  env["KORV_DIALOG_ANSWERS"] = "108,109,1000";
  EXPECT_EQ(programrun::Play(Folder(), env).exit_code, 0);
  EXPECT_TRUE(Has(Text("Report_Game.txt"), "\r\nRR : ")) << Text("Report_Game.txt");  // DirectDraw's line
  env.erase("KORV_DIALOG_ANSWERS");
  EXPECT_EQ(programrun::Play(Folder(), env).exit_code, 0);
  EXPECT_TRUE(Has(Text("Report_Game.txt"), "\r\nRR : "));
  std::string dialogs = Text("dialogs.txt");
  EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), '\n'), 2) << dialogs;
  EXPECT_TRUE(Has(dialogs, "108:radio:\"DirectDraw\":0 ")) << dialogs;  // as Boot.dat held it before
  // Cancel ends the start without a word.
  std::filesystem::remove(dir_ / "user_data/Boot.dat");
  env["KORV_DIALOG_ANSWERS"] = "1001";
  std::filesystem::remove(dir_ / "Report_Game.txt");
  EXPECT_EQ(programrun::Play(Folder(), env).exit_code, 0);
  EXPECT_FALSE(Has(Text("Report_Game.txt"), "\r\nBpp : "));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "user_data/Boot.dat"));
}

// On a real X server (Xvfb): the window shows the frames, and ESC, typed as a key of the
// keyboard's script, quits.
TEST_F(ProgramTest, RunsInAWindowOnAnXServer) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  const std::string display = ":" + std::to_string(200 + getpid() % 500);
  programrun::Run server;
  server.pid = fork();
  if (server.pid == 0) {
    execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
  for (int i = 0; i < 400 && !std::filesystem::exists(socket); ++i) usleep(5000);
  smallgame::Write();
  // The software renderer keeps Mesa, whose allocations the leak checker reports, out of it.
  programrun::Run run = programrun::Play(Folder(), {{"KORV_HEADLESS", ""},
                                                    {"DISPLAY", display},
                                                    {"SDL_VIDEODRIVER", "x11"},
                                                    {"SDL_RENDER_DRIVER", "software"},
                                                    {"ASAN_OPTIONS", "detect_leaks=0"},
                                                    {"KORV_SAVE_FRAMES", "10:frame.bmp"},
                                                    {"KORV_KEYS", "40:27:d"}});
  kill(server.pid, SIGTERM);
  programrun::Wait(server, 5000);
  EXPECT_EQ(run.exit_code, 0) << Text("stderr.txt");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "frame.bmp"));
  ExpectCompleteReport();
}

class TestPlayTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    wincontrol::set_runtime_dir(Folder() + "/.runtime");
    wincontrol::open_editor_window();
  }
  void TearDown() override {
    wincontrol::close_editor_window();
    wincontrol::set_runtime_dir("");
    ProgramTest::TearDown();
  }
  // Each notice as (kind, value, carries the window).
  std::vector<std::tuple<int, int, bool>> Notices() {
    std::vector<std::tuple<int, int, bool>> seen;
    for (const wincontrol::EditorNotice& n : wincontrol::editor_notices()) {
      int32_t value = -1;
      if (n.data.size() == 4) std::memcpy(&value, n.data.data(), 4);
      seen.emplace_back(int(n.data_kind), value, n.window != 0);
    }
    return seen;
  }
};

TEST_F(TestPlayTest, TheEditorHearsTheStartAndTwoNormalEnds) {
  smallgame::Write();
  programrun::Run run = programrun::Play(Folder(), {{"KORV_SHOW_COMMAND", "5"}, {"KORV_KEYS", "20:27:d"}});
  EXPECT_EQ(run.exit_code, 0);
  using N = std::tuple<int, int, bool>;
  EXPECT_EQ(Notices(), (std::vector<N>{N{1, 1, true}, N{0, 1, true}, N{0, 1, true}}));
}

TEST_F(TestPlayTest, AFailedStartIsOneFailureNotice) {
  smallgame::Write();
  std::filesystem::remove(dir_ / "data/database/Land.dat");
  programrun::Run run = programrun::Play(Folder(), {{"KORV_SHOW_COMMAND", "5"}});
  EXPECT_EQ(run.exit_code, 0);
  using N = std::tuple<int, int, bool>;
  EXPECT_EQ(Notices(), (std::vector<N>{N{1, 1, true}, N{0, 0, true}}));
}

TEST_F(TestPlayTest, WithoutTheShowCommandOfTheEditorNothingIsSent) {
  smallgame::Write();
  programrun::Run run = programrun::Play(Folder(), {{"KORV_SHOW_COMMAND", "1"}, {"KORV_KEYS", "10:27:d"}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(Notices().empty());
}

// Two copies in one folder: the second asks; No leaves the first and its report alone, Yes ends
// the first and goes on.
TEST_F(ProgramTest, SecondCopyAsksAndEndsTheFirstOnlyOnYes) {
  smallgame::Write();
  programrun::Run first = programrun::Start(Folder(), {{"KORV_SAVE_FRAMES", "5:first.bmp"}});
  ASSERT_TRUE(WaitForFile("first.bmp"));
  std::string firstReport = Text("Report_Game.txt");

  programrun::Run no = programrun::Play(Folder(), {{"KORV_MSGBOX_ANSWERS", "7"}});
  EXPECT_EQ(no.exit_code, 0);
  EXPECT_EQ(kill(first.pid, 0), 0);  // still running
  EXPECT_EQ(Text("Report_Game.txt"), firstReport);

  programrun::Run yes = programrun::Start(Folder(), {{"KORV_MSGBOX_ANSWERS", "6"}, {"KORV_KEYS", "20:27:d"},
                                                     {"KORV_SAVE_FRAMES", "5:second.bmp"}});
  programrun::Wait(first, 5000);
  EXPECT_EQ(first.exit_code, 128 + SIGKILL);
  programrun::Wait(yes, 10000);
  EXPECT_EQ(yes.exit_code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "second.bmp"));
  ExpectCompleteReport();
}

}  // namespace
