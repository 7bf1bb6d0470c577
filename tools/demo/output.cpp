/*
 * Writes the game's files through paths relative to the working folder that Enter sets, so Enter
 * must succeed first; later failures meet in Wrote, which keeps the first path.
 */
#include "tools/demo/output.h"

#include <windows.h>

#include <filesystem>


bool GameFolder::Enter(const char* lpHostPath) {
  std::error_code ec;
  std::filesystem::create_directories(lpHostPath, ec);
  if (ec) return false;
  std::filesystem::current_path(lpHostPath, ec);
  return !ec;
}

void GameFolder::MakeFolder(const char* lpPath) {
  if (!CreateDirectoryA(lpPath, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) Wrote(lpPath, false);
}

void GameFolder::WriteFile(const char* lpPath, const std::string& bytes) {
  FILE* fp = nullptr;
  if (fopen_s(&fp, lpPath, "wb") != 0 || !fp) {
    Wrote(lpPath, false);
    return;
  }
  const bool bWritten = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  // fclose comes first so the file closes even after a short write, and its result catches
  // buffered bytes lost while flushing.
  Wrote(lpPath, fclose(fp) == 0 && bWritten);
}

void GameFolder::Wrote(const char* lpPath, bool bDone) {
  if (!bDone && m_strFailed.empty()) m_strFailed = lpPath;
}
