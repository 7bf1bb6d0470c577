// A fresh folder per test, made the working folder (the system reads its game from there).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes bytes to a file below the folder (parents made), returns its full path.
  std::filesystem::path WriteFile(const std::string& relative, const std::string& bytes);
  std::string ReadFile(const std::string& relative) const;

  std::filesystem::path dir_;

 private:
  std::filesystem::path previous_;
};
