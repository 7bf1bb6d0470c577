// Windows paths on this file system: letter case, Shift-JIS names, folders, text mode.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace {

// Opens, reads and creates files through Windows-style calls and compares the outcome with what
// lies in the temporary folder. WriteFile and ReadFile of the fixture handle the raw bytes on
// disk, while fopen_s, CreateDirectoryA and GetFileAttributesA take the Windows names, so each
// side checks the other. Relative Windows paths are expected to resolve inside that same folder.
class PathTest : public TempDirTest {};

// Returns a marker text when the open fails, so a missing file can't be mistaken for an empty one.
// The mode decides whether line ends are translated.
std::string ReadAll(const char* path, const char* mode) {
  FILE* fp = nullptr;
  if (fopen_s(&fp, path, mode) != 0) return "<open failed>";
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, fp)) > 0) out.append(buffer, n);
  fclose(fp);
  return out;
}

TEST_F(PathTest, ComponentsMatchWhatExistsInAnyCaseAndEncoding) {
  // "ソ" is 83 5C in Shift-JIS: its trail byte is a backslash and must not split the name.
  WriteFile("Data/DataBase/System.dat", "utf8-dir");
  WriteFile("wave/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.wav", "utf8-name");  // ソフト.wav stored in UTF-8
  WriteFile("bgm/\x83\x5C\x83\x74\x83\x67.mid", "sjis-name");                 // ソフト.mid stored in Shift-JIS
  struct Case {
    const char* path;
    const char* content;
  } cases[] = {
      {"data\\database\\system.DAT", "utf8-dir"},
      {"DATA/database\\SYSTEM.dat", "utf8-dir"},
      {".\\data\\database\\System.dat", "utf8-dir"},
      {"wave\\\x83\x5C\x83\x74\x83\x67.WAV", "utf8-name"},
      {"BGM\\\x83\x5C\x83\x74\x83\x67.mid", "sjis-name"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.path, "rb"), c.content) << c.path;
}

TEST_F(PathTest, NamesThatDifferOnlyInCaseResolveByExactMatchThenByteOrder) {
  const std::vector<std::string> names = {"title.mid", "Title.mid", "tItle.mid", "TITLE.mid",
                                          "titlE.mid", "TiTlE.mid", "tITLE.mid", "TitlE.mid"};
  for (const std::string& name : names) WriteFile("bgm/" + name, name);
  // The folder lists its names in an order of its own (by hash on ext4), not in byte order.
  std::vector<std::string> listed;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "bgm")) listed.push_back(entry.path().filename());
  // Capitals sort before small letters in byte order, so TITLE.mid comes ahead of TiTlE.mid at the
  // second letter.
  const std::string first = *std::min_element(names.begin(), names.end());
  // If the listing began with that same name, taking the first name listed would pass as well and
  // the test would prove nothing.
  if (listed.front() == first) GTEST_SKIP() << "this file system lists the byte-order first name first";
  for (const std::string& exact : names) EXPECT_EQ(ReadAll(("bgm\\" + exact).c_str(), "rb"), exact);
  // The capital extension matches none of the eight names exactly, which forces the fallback to
  // byte order.
  EXPECT_EQ(ReadAll("BGM\\TITLE.MID", "rb"), first);
  EXPECT_EQ(first, "TITLE.mid");
}

TEST_F(PathTest, AFolderChangedJustNowIsLookedAtAgain) {
  // Each pass adds a file and asks for it at once in another case; a folder listing kept from the
  // pass before would lack the new name.
  for (int i = 0; i < 20; ++i) {
    std::string name = "stg/Map" + std::to_string(i) + ".STG";
    WriteFile(name, std::to_string(i));
    std::string windows = "STG\\map" + std::to_string(i) + ".stg";
    EXPECT_EQ(ReadAll(windows.c_str(), "rb"), std::to_string(i)) << windows;
  }
  // A listing that has settled is reused until the folder changes again.
  Sleep(200);
  EXPECT_EQ(ReadAll("stg\\MAP3.stg", "rb"), "3");
  // Added after the listing was used by the read above, so the next lookup succeeds only if the
  // change is noticed.
  WriteFile("stg/Late.STG", "late");
  EXPECT_EQ(ReadAll("stg\\late.stg", "rb"), "late");
}

TEST_F(PathTest, NewFilesTakeTheirNamesInUtf8) {
  ASSERT_TRUE(CreateDirectoryA("user_data", nullptr));
  FILE* fp = nullptr;
  // The first backslash separates the folder; the 5C after 83 belongs to the character and must
  // not act as a second separator.
  ASSERT_EQ(fopen_s(&fp, "user_data\\\x83\x5C.dat", "wb"), 0);  // ソ.dat
  fputs("x", fp);
  fclose(fp);
  EXPECT_EQ(ReadFile("user_data/\xE3\x82\xBD.dat"), "x");
}

TEST_F(PathTest, AFolderIsNotAFile) {
  ASSERT_TRUE(CreateDirectoryA("bmp", nullptr));
  EXPECT_FALSE(CreateDirectoryA("BMP", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileAttributesA("Bmp"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  FILE* fp = nullptr;
  EXPECT_NE(fopen_s(&fp, "bmp", "rb"), 0);
  EXPECT_EQ(fp, nullptr);

  WriteFile("bmp/Palette.bmp", "BM");
  DWORD attributes = GetFileAttributesA("bmp\\palette.bmp");
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  // Only the folder bit is tested, since a plain file may carry other attribute bits.
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(GetFileAttributesA("bmp\\missing.bmp"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PathTest, TextModeWritesAndReadsCarriageReturnLineFeed) {
  FILE* fp = nullptr;
  ASSERT_EQ(fopen_s(&fp, "log.txt", "wt"), 0);
  fputs("one\ntwo\n", fp);
  fclose(fp);
  EXPECT_EQ(ReadFile("log.txt"), "one\r\ntwo\r\n");

  ASSERT_EQ(fopen_s(&fp, "log.txt", "rt+"), 0);
  // The rt+ mode keeps the contents but starts at the beginning, so without the seek the new line
  // would overwrite the first one.
  fseek(fp, 0, SEEK_END);
  fputs("three\n", fp);
  fclose(fp);
  EXPECT_EQ(ReadFile("log.txt"), "one\r\ntwo\r\nthree\r\n");

  WriteFile("mixed.txt", "a\r\nb\rc\n\r\n");
  // Only the pair CR LF shrinks to LF; the lone CR after b and the lone LF after c come through
  // unchanged.
  EXPECT_EQ(ReadAll("mixed.txt", "r"), "a\nb\rc\n\n");
  EXPECT_EQ(ReadAll("mixed.txt", "rb"), "a\r\nb\rc\n\r\n");

  char line[64];
  ASSERT_EQ(fopen_s(&fp, "mixed.txt", "rt"), 0);
  ASSERT_NE(fgets(line, sizeof line, fp), nullptr);
  EXPECT_STREQ(line, "a\n");
  fclose(fp);
}

TEST_F(PathTest, CommitPutsWhatAStreamHoldsIntoTheFileInEitherMode) {
  for (const char* mode : {"wt", "wb", "w+b"}) {
    SCOPED_TRACE(mode);
    FILE* fp = nullptr;
    ASSERT_EQ(fopen_s(&fp, "Save.tmp", mode), 0);
    fputs("a\n", fp);
    fflush(fp);
    ASSERT_GE(_fileno(fp), 0);
    EXPECT_EQ(_commit(_fileno(fp)), 0);
    // Read while the stream is still open, so closing can't be what wrote the data. The second
    // letter of the mode is t only for wt; wb and w+b leave the line feed alone.
    EXPECT_EQ(ReadFile("Save.tmp"), mode[1] == 't' ? "a\r\n" : "a\n");
    fclose(fp);
  }
  EXPECT_EQ(_commit(-1), -1);
}

TEST_F(PathTest, BadArgumentsAndMissingFilesFail) {
  // Starts as a non-null value, so the null check below shows that the failed open itself cleared
  // it.
  FILE* fp = reinterpret_cast<FILE*>(1);
  EXPECT_NE(fopen_s(&fp, "nothing\\here.dat", "rb"), 0);
  EXPECT_EQ(fp, nullptr);
  EXPECT_NE(fopen_s(&fp, "", "rb"), 0);
  EXPECT_NE(fopen_s(&fp, "x.dat", "q"), 0);
  EXPECT_NE(fopen_s(nullptr, "x.dat", "rb"), 0);
}

}  // namespace
