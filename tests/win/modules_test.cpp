// Run-time libraries: the built-in modules that LoadLibrary hands out, and the program's path.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "control.h"
#include "support/tempdir.h"

namespace {

// Drives LoadLibrary, GetProcAddress, FreeLibrary and GetModuleFileNameW against a program path
// placed in the test's temporary folder, so a file written there lies beside the program. The path
// and the missing mark are set through wincontrol rather than held in the fixture: SetUp sets the
// path after the base has made the folder, and TearDown lifts the mark.
class ModulesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    wincontrol::set_program_path((dir_ / "Game.exe").string());
  }
  void TearDown() override {
    // One test leaves the mark on; lifting it here also covers a test that stops early at an
    // ASSERT.
    wincontrol::set_module_missing("Vox.dll", false);
    TempDirTest::TearDown();
  }

  std::wstring ProgramFolder() {
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
  }
};

TEST_F(ModulesTest, VoxIsThereByAnyCaseUntilMadeMissing) {
  for (const char* name : {"Vox.dll", "VOX.DLL", "vox.dll"}) {
    HMODULE vox = LoadLibraryA(name);
    ASSERT_NE(vox, nullptr) << name;
    EXPECT_NE(GetProcAddress(vox, "CreateVox"), nullptr);
    EXPECT_EQ(GetProcAddress(vox, "DeleteVox"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(vox));
  }
  wincontrol::set_module_missing("Vox.dll", true);
  EXPECT_EQ(LoadLibraryA("Vox.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA("d3dx9_43.dll"), nullptr);
}

TEST_F(ModulesTest, GuruGuruSmfLoadsOnlyWhenItsFileLiesBesideTheProgram) {
  std::wstring path = ProgramFolder() + L"GuruGuruSMF4.dll";
  EXPECT_EQ(path.substr(0, 2), L"Z:");
  EXPECT_EQ(LoadLibraryW(path.c_str()), nullptr);
  EXPECT_EQ(LoadLibraryA("GuruGuruSMF4.dll"), nullptr);
  // The case differs from the name asked for, so the load must find the file without regard to
  // case.
  WriteFile("guruGuruSMF4.DLL", "library");
  HMODULE ggs = LoadLibraryW(path.c_str());
  ASSERT_NE(ggs, nullptr);
  for (const char* name : {"GGS4OpenDevice", "GGS4CloseDevice", "GGS4Play", "GGS4Stop", "GGS4Pause",
                           "GGS4SetMasterVolume", "GGS4GetPlayerStatus", "GGS4AddListFromFileA"})
    EXPECT_NE(GetProcAddress(ggs, name), nullptr) << name;
  // A module loaded twice is freed twice; then its handle is no longer valid.
  HMODULE again = LoadLibraryA("GuruGuruSMF4.dll");
  EXPECT_EQ(again, ggs);
  EXPECT_TRUE(FreeLibrary(ggs));
  // Two loads and one free leave one reference, so lookups through the handle still work.
  EXPECT_NE(GetProcAddress(ggs, "GGS4Play"), nullptr);
  EXPECT_TRUE(FreeLibrary(ggs));
  EXPECT_EQ(GetProcAddress(ggs, "GGS4Play"), nullptr);
  EXPECT_FALSE(FreeLibrary(ggs));
}

TEST_F(ModulesTest, TheProgramsPathIsCutToTheBufferAndSaysSo) {
  WCHAR whole[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, whole, MAX_PATH);
  std::wstring expected = L"Z:" + std::wstring(dir_.wstring()) + L"\\Game.exe";
  for (wchar_t& c : expected)
    if (c == L'/') c = L'\\';
  EXPECT_EQ(std::wstring(whole, n), expected);
  WCHAR small[6];
  SetLastError(0);
  // Six characters hold five of the path plus the terminator, yet the result is the buffer size,
  // 6, not 5.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 6), 6u);
  EXPECT_EQ(std::wstring(small), expected.substr(0, 5));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
