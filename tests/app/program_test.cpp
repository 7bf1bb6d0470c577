// The real program, started as a child process on the tests' small game folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/program_run.h"
#include "app/smallgame.h"
#include "support/tempdir.h"

namespace {

class ProgramTest : public TempDirTest {
 protected:
  std::string Folder() const { return dir_.string(); }
  std::string Report() const { return programrun::ReadText(Folder() + "/Report_Game.txt"); }
};

TEST_F(ProgramTest, StartsPresentsFramesAndQuitsOnEsc) {
  smallgame::Write();
  programrun::Run run = programrun::Play(Folder(), {{"KORV_KEYS", "20:27:d,21:27:u"}, {"KORV_SAVE_FRAMES", "10:frame.png"}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "frame.png"));
  std::string report = Report();
  EXPECT_NE(report.find("App : ver 520"), std::string::npos) << report;
}

}  // namespace
