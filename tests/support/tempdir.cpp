/*
 * Gives each test a randomly named folder as its working folder, then restores the previous one
 * and deletes the folder with its contents.
 */
#include "support/tempdir.h"

#include <fstream>
#include <iterator>
#include <random>

void TempDirTest::SetUp() {
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() / ("korv-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
}

void TempDirTest::TearDown() {
  // Leaves the folder first, so the process is not left standing in a deleted one.
  std::filesystem::current_path(previous_);
  // A failed removal lands in this code instead of throwing out of TearDown.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::filesystem::path TempDirTest::WriteFile(const std::string& relative, const std::string& bytes) {
  std::filesystem::path path = dir_ / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string TempDirTest::ReadFile(const std::string& relative) const {
  std::ifstream in(dir_ / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
