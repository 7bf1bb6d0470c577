// Moving and deleting files by Windows path, and writes refused by the test control.
#include <windows.h>

#include <string>

#include "control.h"
#include "support/tempdir.h"

namespace {

// Faults are cleared before the base class tears down, so one left armed by a failed test cannot
// reach the cleanup or the next test.
class FileTest : public TempDirTest {
 protected:
  void TearDown() override {
    wincontrol::clear_faults();
    TempDirTest::TearDown();
  }
};

TEST_F(FileTest, MoveReplacesOnlyWhenAsked) {
  WriteFile("user_data/Save.tmp", "new");
  WriteFile("user_data/SAVE.dat", "old");
  // Names match without regard to case, so save.dat finds the existing SAVE.dat, and without the
  // replace flag the move is refused.
  EXPECT_FALSE(MoveFileExA("user_data\\Save.tmp", "user_data\\save.dat", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ReadFile("user_data/SAVE.dat"), "old");

  ASSERT_TRUE(MoveFileExA("user_data\\Save.tmp", "user_data\\save.dat", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadFile("user_data/SAVE.dat"), "new");
  EXPECT_EQ(GetFileAttributesA("user_data\\Save.tmp"), INVALID_FILE_ATTRIBUTES);

  // The next move would be allowed, so its failure comes from the fault alone, and the old target
  // must survive it.
  wincontrol::inject_fault("MoveFileExA");
  WriteFile("user_data/Other.tmp", "x");
  EXPECT_FALSE(MoveFileExA("user_data\\Other.tmp", "user_data\\save.dat", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadFile("user_data/SAVE.dat"), "new");
  EXPECT_FALSE(MoveFileExA("user_data\\missing", "user_data\\x", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileTest, DeleteRemovesFilesButNotFolders) {
  WriteFile("a/File.dat", "x");
  ASSERT_TRUE(DeleteFileA("A\\file.DAT"));
  EXPECT_EQ(GetFileAttributesA("a\\File.dat"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(DeleteFileA("a\\File.dat"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A folder is refused with a different error from a missing file, and an empty path fails as
  // well.
  EXPECT_FALSE(DeleteFileA("a"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileA(""));
}

TEST_F(FileTest, RefusedWritesFailTheWriteOrTheFlushAndStayFailed) {
  const std::string chunk(100000, 'x');
  for (const char* mode : {"wb", "w"}) {
    FILE* fp = nullptr;
    ASSERT_EQ(fopen_s(&fp, "out.dat", mode), 0);
    ASSERT_EQ(fwrite(chunk.data(), 1, 10, fp), 10u);
    ASSERT_EQ(fflush(fp), 0);
    // The first ten bytes are already flushed; these ten wait in the stream's buffer, so the next
    // fflush has something to write and meets the fault.
    ASSERT_EQ(fwrite(chunk.data(), 1, 10, fp), 10u);
    wincontrol::inject_fault("fwrite");
    EXPECT_NE(fflush(fp), 0) << mode;
    EXPECT_TRUE(ferror(fp)) << mode;
    clearerr(fp);
    wincontrol::inject_fault("fwrite");
    // The chunk is far larger than the stream's buffer, so fwrite itself has to write to the file
    // and comes up short.
    EXPECT_LT(fwrite(chunk.data(), 1, chunk.size(), fp), chunk.size()) << mode;
    EXPECT_TRUE(ferror(fp)) << mode;
    fclose(fp);
    EXPECT_EQ(ReadFile("out.dat").substr(0, 10), "xxxxxxxxxx") << mode;
  }
  // Without the fault a binary stream writes its bytes unchanged.
  FILE* fp = nullptr;
  ASSERT_EQ(fopen_s(&fp, "bin.dat", "wb"), 0);
  // The length is given explicitly because the text contains a zero byte. In text mode the newline
  // would become two bytes.
  fwrite("a\nb\0c", 1, 5, fp);
  ASSERT_EQ(fclose(fp), 0);
  EXPECT_EQ(ReadFile("bin.dat"), std::string("a\nb\0c", 5));
}

}  // namespace
