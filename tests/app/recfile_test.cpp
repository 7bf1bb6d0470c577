// recfile's part for the program's own files: the System.ini reader's view of a settings file,
// and Boot.dat and Window.dat dumped and upgraded as start-up reads them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "app/settings.h"
#include "app/smallgame.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Checks the recfile tool from outside, by the exit code and the text it leaves in the temporary
// folder.
class RecfileProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    smallgame::Write("");
    fs::create_directories("user_data");
  }
  // The tool is found from the test binary's own path, two levels up: build/tests/x leads to
  // build/tools/recfile. Each call overwrites stdout.txt and stderr.txt, so read them before the
  // next one. Gives -1 if the command did not exit normally.
  int Run(const std::string& args) {
    const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "recfile";
    const std::string command = tool.string() + " " + args + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(RecfileProgramTest, IniPrintsTheNineValuesThenWhetherTheFileRead) {
  WriteFile("settings.ini", "FrameRate=30\nBgm=0/VSync=0\ndirect3d=1\nExit\n");
  ASSERT_EQ(Run("ini settings.ini ."), 0) << ReadFile("stderr.txt");
  // The slash separates two settings on one line, so VSync leaves its default 2 for 0; direct3d in
  // lower case changes nothing.
  EXPECT_EQ(ReadFile("stdout.txt"),
            "Direct3D=0\nBgm=0\nSeVolume=0\nWindowMode=1\nBpp=0\nFrameRate=30\nVSync=0\nTestMode=1\n=0\nok\n");
  // A file without its end line leaves every setting at its default, as start-up then does.
  WriteFile("settings.ini", "FrameRate=30\nBgm=0\n");
  ASSERT_EQ(Run("ini settings.ini ."), 0);
  EXPECT_EQ(ReadFile("stdout.txt"),
            "Direct3D=0\nBgm=1\nSeVolume=0\nWindowMode=1\nBpp=0\nFrameRate=60\nVSync=2\nTestMode=1\n=0\nfailed\n");
  // An unreadable settings file still exits with 0 and shows only in the last line, whereas a
  // missing folder exits with 1.
  ASSERT_EQ(Run("ini missing.ini ."), 0);
  EXPECT_NE(ReadFile("stdout.txt").find("\nfailed\n"), std::string::npos);
  EXPECT_EQ(Run("ini settings.ini nowhere"), 1);
}

TEST_F(RecfileProgramTest, BootAndWindowDatDumpAndUpgrade) {
  // The two members get different values, so the dump's [0,1] also pins their order.
  BootData boot;
  boot.m_nUseDirect3D = 0;
  boot.m_nNoAsk = 1;
  ASSERT_TRUE(boot.SaveFile(BootDatPath));
  ASSERT_EQ(Run("dump . user_data/Boot.dat"), 0) << ReadFile("stderr.txt");
  EXPECT_EQ(ReadFile("stdout.txt"), "{\"version\":520,\"record\":{\"members\":[0,1],\"strings\":[]}}\n");

  WindowData placement;
  // Out-of-range input on purpose: x -50 is dumped as 0, y 20 stays, and 900 by 300 becomes 640 by
  // 480.
  placement.Set(-50, 20, 900, 300, 1);
  ASSERT_TRUE(placement.SaveFile(WindowDatPath));
  ASSERT_EQ(Run("dump . user_data/Window.dat"), 0) << ReadFile("stderr.txt");
  EXPECT_EQ(ReadFile("stdout.txt"), "{\"version\":520,\"record\":{\"members\":[0,20,640,480,1],\"strings\":[]}}\n");
  ASSERT_EQ(Run("upgrade . user_data/Window.dat out.dat"), 0);
  WindowData upgraded;
  ASSERT_TRUE(upgraded.LoadFile("out.dat", false));
  EXPECT_EQ(upgraded.m_nX, 0);
  EXPECT_EQ(upgraded.m_nWidth, 640);

  // The length 8 is needed because a plain literal would end at the first zero byte, after two
  // bytes. The first four bytes are 0x208, the version 520 of the good dumps, so the refusal does
  // not come from the version.
  WriteFile("user_data/Boot.dat", std::string("\x08\x02\0\0\x02\0\0\0", 8));
  EXPECT_EQ(Run("dump . user_data/Boot.dat"), 1);
  EXPECT_NE(ReadFile("stderr.txt").find("Boot.dat"), std::string::npos);
}

}  // namespace
