// Runs the real program as a child process in a folder, with the test control's settings in its
// environment, and waits for its end.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>

namespace programrun {

struct Run {
  pid_t pid = 0;
  int exit_code = -1;  // -1 while running, 128 + n when ended by signal n, -2 after the timeout
};

// Starts the program in `folder`; the environment is the test's own (headless, no sound device,
// a runtime folder of its own) plus `env`. Its standard error goes to stderr.txt in the folder.
Run Start(const std::string& folder, const std::map<std::string, std::string>& env,
          const char* program = KORV_PROGRAM);
// Waits up to `timeout_ms` for the end; kills the program after the timeout.
void Wait(Run& run, int timeout_ms);
// Start, then Wait.
Run Play(const std::string& folder, const std::map<std::string, std::string>& env, int timeout_ms = 20000,
         const char* program = KORV_PROGRAM);

std::string ReadText(const std::string& path);
// Milliseconds of the monotonic clock (<chrono> cannot be compiled to Shift-JIS).
double NowMs();

}  // namespace programrun
