// The environment of the real program when a test starts it as a child process.
#pragma once
#include <map>
#include <string>
#include <vector>

// The test's own environment with the stand-in's settings for a headless run (no display, no
// sound device, a runtime folder of its own inside the game folder), then `env` over both.
class ChildEnvironment {
 public:
  ChildEnvironment(const std::string& folder, const std::map<std::string, std::string>& env);
  // For execve; valid while this object lives.
  char** envp() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};
