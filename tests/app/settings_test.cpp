// System.ini as the reader resolves it, Boot.dat through dialog 103, and Window.dat's clamps
// and atomic write.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control.h"
#include "data/system.h"
#include "scene/globals.h"
#include "support/tempdir.h"

namespace {

// Text as the stand-in records it (UTF-8), from a literal kept in UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Read hands the same array and key table to the defaults and then to the reader, so a value found
// afterwards came either from the file or from SetIniDefaults.
class IniTest : public TempDirTest {
 protected:
  SystemData system_;  // a new record's key table
  int32_t settings_[INI_SETTINGS] = {};

  bool Read(const std::string& bytes) {
    WriteFile("System.ini", bytes);
    // The array outlives one call. Without fresh defaults before every read, a value from one row
    // of a case table would leak into the next.
    SetIniDefaults(settings_, system_.m_vIniKey);
    return ReadSystemIni("System.ini", settings_, system_.m_vIniKey);
  }
};

struct IniCase {
  const char* name;
  std::string bytes;
  bool result;
  // Names just the settings a row wants compared; with an empty list the row checks the result
  // alone.
  std::vector<std::pair<int, int>> settings;  // index, value after the read
};

TEST_F(IniTest, ReadsByTheReadersRules) {
  // Sized to sit on the limit: 2,044 zeros and "045" make 2,047 bytes and give 45, while "0045"
  // makes 2,048, so the final 5 is cut off and the rest reads as 4.
  const std::string longZeros(2044, '0');
  // In these rows a read is complete on an Exit line with its line end, or on a NUL where a line
  // would start. A NUL directly after a value just ends that value, so one NUL after "TestMode=0"
  // fails and two succeed. Rows with a NUL give std::string a length, since it would otherwise
  // stop at that byte.
  const IniCase cases[] = {
      {"CR LF line", "Direct3D=1\r\nExit\n", true, {{INI_DIRECT3D, 1}}},
      {"blank after = ends an empty value", "Direct3D = 1\nExit\n", true, {{INI_DIRECT3D, 0}}},
      {"blank after = for Bpp", "Bpp= 16\nExit\n", true, {{INI_BPP, 0}}},
      {"blanks inside the key", "Frame Rate =30\nExit\n", true, {{INI_FRAMERATE, 30}}},
      {"keys in other case are ignored", "direct3d=1\nFRAMERATE=30\nExit\n", true, {{INI_DIRECT3D, 0}, {INI_FRAMERATE, 60}}},
      {"a comment is a line of its own", "FrameRate=50 // 50fps\nExit\n", true, {{INI_FRAMERATE, 50}}},
      {"a slash ends a value and starts a line", "Bgm=0/VSync=0\nExit\n", true, {{INI_BGM, 0}, {INI_VSYNC, 0}}},
      {"CR inside a value keeps its leading digits", "FrameRate=3\r0\nExit\n", true, {{INI_FRAMERATE, 3}}},
      {"unknown keys and lines without =", "Colour=5\nhello\nSeVolume=7\nExit\n", true, {{INI_SEVOLUME, 7}}},
      {"NUL ends the file", std::string("TestMode=0\n\0Bgm=0\n", 19), true, {{INI_TESTMODE, 0}, {INI_BGM, 1}}},
      {"NUL right after a value starts a line", std::string("Bgm=0\0VSync=0\nExit\n", 19), true, {{INI_BGM, 0}, {INI_VSYNC, 0}}},
      {"NUL right after a value, then the end", std::string("TestMode=0\0", 11), false, {}},
      {"NUL right after a value, then a NUL", std::string("TestMode=0\0\0", 12), true, {{INI_TESTMODE, 0}}},
      {"a 2,047-byte value is read whole", "FrameRate=" + longZeros + "045\nExit\n", true, {{INI_FRAMERATE, 45}}},
      {"a longer value is cut at 2,047 bytes", "FrameRate=" + longZeros + "0045\nExit\n", true, {{INI_FRAMERATE, 4}}},
      {"without Exit", "FrameRate=30\n", false, {}},
      {"last line without its line end", "FrameRate=30\nTestMode=0", false, {}},
      {"Exit without its line end", "FrameRate=30\nExit", false, {}},
      {"empty file", "", false, {}},
  };
  for (const IniCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.bytes), c.result);
    for (auto [index, value] : c.settings) EXPECT_EQ(settings_[index], value) << "setting " << index;
  }
}

TEST_F(IniTest, MissingFileFails) {
  // Read would create the file, so the defaults are set here; they must survive the failed call.
  SetIniDefaults(settings_, system_.m_vIniKey);
  EXPECT_FALSE(ReadSystemIni("System.ini", settings_, system_.m_vIniKey));
  EXPECT_EQ(settings_[INI_FRAMERATE], 60);
  EXPECT_EQ(settings_[INI_WINDOWMODE], 1);
}

TEST_F(IniTest, TenThousandLinesEndTheReadingAsComplete) {
  std::string bytes;
  // A line without = sets nothing yet counts towards the limit of 10,000. The file has no Exit
  // line, so the true result comes from that limit.
  for (int i = 0; i < 9999; ++i) bytes += "x\n";
  EXPECT_TRUE(Read(bytes + "FrameRate=30\nBgm=0\n"));
  EXPECT_EQ(settings_[INI_FRAMERATE], 30);  // the 10,000th line
  EXPECT_EQ(settings_[INI_BGM], 1);         // past the end
}

// BootSettings is a global that outlives a test, so SetUp puts it back to its defaults, Direct3D
// on and asking on. The dialog records are cleared as well, so a test counts its own dialogs
// alone.
class BootDialogTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories("user_data");
    GameSystem.m_strTitle = "題名";
    BootSettings = BootData{};
    wincontrol::clear_dialogs();
  }
  void TearDown() override {
    wincontrol::script_dialog_answers({});
    wincontrol::clear_dialogs();
    TempDirTest::TearDown();
  }
  // DialogBoxParamA returns only once the dialog has ended, so the clicks have to be scripted
  // before the call. The result is 1 for the start button and 0 for quitting, Esc or running out
  // of clicks.
  INT_PTR Run(std::vector<int> clicks) {
    wincontrol::script_dialog_answers({clicks});
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_BOOT), nullptr, BootDlgProc, 0);
  }
  static bool Checked(const wincontrol::DialogRecord& r, int id) {
    for (const auto& c : r.controls)
      if (c.id == id) return c.checked;
    // Without this failure a missing control would look like an unchecked one, and an EXPECT_FALSE
    // on it would pass.
    ADD_FAILURE() << "no control " << id;
    return false;
  }
};

TEST_F(BootDialogTest, ShowsTheTitleAndTheChoiceOfBootDat) {
  // Both values are the opposite of the defaults, so a dialog that ignored BootSettings would fail
  // here.
  BootSettings.m_nUseDirect3D = 0;
  BootSettings.m_nNoAsk = 1;
  EXPECT_EQ(Run({IDC_BOOT_QUIT}), 0);
  ASSERT_EQ(wincontrol::dialogs().size(), 1u);
  const wincontrol::DialogRecord r = wincontrol::dialogs()[0];
  EXPECT_EQ(r.caption_utf8, Utf8(u8"題名"));
  EXPECT_FALSE(Checked(r, IDC_BOOT_DIRECT3D));
  EXPECT_TRUE(Checked(r, IDC_BOOT_DIRECTDRAW));
  EXPECT_TRUE(Checked(r, IDC_BOOT_NOASK));
  std::vector<std::string> texts;
  for (const auto& c : r.controls) texts.push_back(c.text_utf8);
  // The whole list is compared, so a control added, removed or reordered fails as well as a
  // changed text.
  EXPECT_EQ(texts, (std::vector<std::string>{"", Utf8(u8"描画モード"), "Direct3D", "DirectDraw",
                                             Utf8(u8"詳細な設定は環境設定ファイル「System.ini」で行って下さい。"),
                                             Utf8(u8"次回からこのダイアログを表示しない"), Utf8(u8"ゲーム開始"),
                                             Utf8(u8"ゲーム中止")}));
}

TEST_F(BootDialogTest, StartStoresTheChoiceAndQuitStoresNothing) {
  struct Case {
    const char* name;
    std::vector<int> clicks;
    INT_PTR result;
    bool written;
    int useDirect3D, noAsk;
  } cases[] = {
      {"start with Direct3D", {IDC_BOOT_START}, 1, true, 1, 0},
      {"DirectDraw, do not ask again", {IDC_BOOT_DIRECTDRAW, IDC_BOOT_NOASK, IDC_BOOT_START}, 1, true, 0, 1},
      {"the check box twice", {IDC_BOOT_NOASK, IDC_BOOT_NOASK, IDC_BOOT_START}, 1, true, 1, 0},
      {"quit", {IDC_BOOT_DIRECTDRAW, IDC_BOOT_QUIT}, 0, false, 1, 0},
      {"Esc", {IDC_BOOT_NOASK, IDCANCEL}, 0, false, 1, 0},
      {"no button: the close box", {IDC_BOOT_DIRECTDRAW}, 0, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file left by an earlier row would make the rows that quit find a Boot.dat they did not
    // write.
    std::filesystem::remove("user_data/Boot.dat");
    BootSettings = BootData{};
    EXPECT_EQ(Run(c.clicks), c.result);
    EXPECT_EQ(std::filesystem::exists("user_data/Boot.dat"), c.written);
    BootData stored;
    if (c.written) {
      ASSERT_TRUE(stored.LoadFile(BootDatPath, false));
      EXPECT_EQ(stored.m_nUseDirect3D, c.useDirect3D);
      EXPECT_EQ(stored.m_nNoAsk, c.noAsk);
    }
  }
}

TEST_F(BootDialogTest, BootDatHoldsItsFileForm) {
  BootSettings.m_nUseDirect3D = 0;
  // 3 instead of 1 shows that the number is stored as it is and not reduced to a flag.
  BootSettings.m_nNoAsk = 3;
  ASSERT_TRUE(BootSettings.SaveFile(BootDatPath));
  EXPECT_EQ(ReadFile("user_data/Boot.dat"), std::string("\x08\x02\0\0\x02\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0", 20));
}

TEST_F(BootDialogTest, ShortOrMissingBootDatKeepsTheDefaults) {
  // The first pass ends two bytes into the first member, the second has no file at all. Either way
  // the constructor's values, 1 and 0, must stay.
  for (std::string bytes : {std::string("\x08\x02\0\0\x02\0\0\0\0\0", 10), std::string()}) {
    if (bytes.empty()) std::filesystem::remove("user_data/Boot.dat");
    else WriteFile("user_data/Boot.dat", bytes);
    BootData boot;
    EXPECT_FALSE(boot.LoadFile(BootDatPath, false));
    EXPECT_EQ(boot.m_nUseDirect3D, 1);
    EXPECT_EQ(boot.m_nNoAsk, 0);
  }
}

class WindowDatTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories("user_data");
    wincontrol::set_desktop_size(1024, 768);
  }
  void TearDown() override {
    wincontrol::reset();
    TempDirTest::TearDown();
  }
};

TEST_F(WindowDatTest, LoadKeepsThePlacementOnTheDesktopAndTheSizeWithinItsLimits) {
  const int nMaxX = GetSystemMetrics(SM_CXFULLSCREEN), nMaxY = GetSystemMetrics(SM_CYFULLSCREEN);
  struct Case {
    int x, y, w, h;
    // Values expected after loading. x and y are clamped each on its own, to 0 or to the maximum.
    // The size is judged as a pair: 300 x 481 breaks only the height limit, yet both sides fall
    // back to 640 x 480. 100 x 100 is accepted, 99 x 200 is not.
    int ex, ey, ew, eh;
  } cases[] = {
      {-50, 10, 640, 480, 0, 10, 640, 480},
      {5000, -1, 320, 240, nMaxX, 0, 320, 240},
      {10, 5000, 100, 100, 10, nMaxY, 100, 100},
      {10, 10, 99, 200, 10, 10, 640, 480},
      {10, 10, 641, 480, 10, 10, 640, 480},
      {10, 10, 300, 481, 10, 10, 640, 480},
      {10, 10, 0, 0, 10, 10, 640, 480},
  };
  for (const Case& c : cases) {
    WindowData stored;
    stored.Set(c.x, c.y, c.w, c.h, 1);
    ASSERT_TRUE(stored.Save(WindowDatPath));
    WindowData loaded;
    ASSERT_TRUE(loaded.Load(WindowDatPath));
    EXPECT_EQ(loaded.m_nX, c.ex) << c.x;
    EXPECT_EQ(loaded.m_nY, c.ey) << c.y;
    EXPECT_EQ(loaded.m_nWidth, c.ew) << c.w;
    EXPECT_EQ(loaded.m_nHeight, c.eh) << c.h;
    EXPECT_EQ(loaded.m_bMaximized, 1);
  }
}

TEST_F(WindowDatTest, DamagedFileChangesNothing) {
  WriteFile("user_data/Window.dat", std::string("\x08\x02\0\0\x05\0\0\0\x07\0\0\0", 12));
  WindowData loaded;
  // The file holds just one of the five members, a 7. A Load that filled the members while reading
  // would leave that 7 in m_nX instead of the 1 set here.
  loaded.Set(1, 2, 300, 200, 0);
  EXPECT_FALSE(loaded.Load(WindowDatPath));
  EXPECT_EQ(loaded.m_nX, 1);
  EXPECT_EQ(loaded.m_nWidth, 300);
}

TEST_F(WindowDatTest, SaveReplacesTheFileOnlyWhenWrittenWhole) {
  WindowData first;
  first.Set(1, 2, 300, 200, 0);
  ASSERT_TRUE(first.Save(WindowDatPath));
  EXPECT_EQ(ReadFile("user_data/Window.dat").size(), 32u);  // version, 5, five members, 0
  EXPECT_FALSE(std::filesystem::exists("user_data/Window.dat.tmp"));
  // A folder where the temporary file would go: the write fails, the old file stays.
  std::filesystem::create_directories("user_data/Window.dat.tmp");
  WindowData second;
  // Every value differs from those of first, so the 1 and 300 found below can only come from the
  // old file.
  second.Set(9, 9, 640, 480, 1);
  EXPECT_FALSE(second.Save(WindowDatPath));
  WindowData loaded;
  ASSERT_TRUE(loaded.Load(WindowDatPath));
  EXPECT_EQ(loaded.m_nX, 1);
  EXPECT_EQ(loaded.m_nWidth, 300);
}

}  // namespace
