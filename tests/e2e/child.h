// The real program as a child process: started in its game folder with the test control's
// settings in its environment, waited for with a timeout, and measured from outside.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct ChildRun {
  int exit_code = -1;         // 128 + n when ended by signal n, -2 after the timeout
  double started = 0;         // NowSeconds() at the start
  double seconds = 0;         // wall time from the start to the end
  long peak_rss_kb = 0;       // the kernel's high-water mark of the resident size
  std::vector<long> rss_kb;   // the resident size, sampled every `sample_ms` while it ran
};

// Runs `program` in `folder` with the environment: headless, no sound device, a runtime folder of
// its own, then `env` over it. Its standard error goes to stderr.txt in the folder.
ChildRun RunChild(const std::string& program, const std::string& folder,
                  const std::map<std::string, std::string>& env, int timeout_ms, int sample_ms = 50);

// The monotonic clock (CLOCK_MONOTONIC, as the stand-in's KORV_FRAME_TIMES), in seconds.
double NowSeconds();

}  // namespace e2e
