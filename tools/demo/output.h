// Writing the game folder: files by their Windows paths below the working folder, through the
// platform's own file calls, with the first failure remembered.
#pragma once
#include <string>

class GameFolder {
 public:
  // Makes the folder (with its parents) and works inside it; false when it cannot.
  bool Enter(const char* lpHostPath);
  void MakeFolder(const char* lpPath);
  void WriteFile(const char* lpPath, const std::string& bytes);
  // Notes a file that a record class wrote, or could not.
  void Wrote(const char* lpPath, bool bDone);

  bool Failed() const { return !m_strFailed.empty(); }
  // The first path that could not be written.
  const std::string& FailedPath() const { return m_strFailed; }

 private:
  std::string m_strFailed;
};
