/*
 * Starts a program with fork and execve, then polls it with wait4 about once a millisecond, so
 * that one loop collects the exit status, enforces the deadline and samples the resident size from
 * /proc. The environment is built before the fork, and the child only changes folder, redirects
 * its standard error and replaces itself. The start, the deadline and the sampling times all come
 * from NowSeconds, so they compare directly.
 */
#include "e2e/child.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/childenv.h"

namespace e2e {
namespace {

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  return 0;
}

}  // namespace

double NowSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

ChildRun RunChild(const std::string& program, const std::string& folder,
                  const std::map<std::string, std::string>& env, int timeout_ms, int sample_ms) {
  ChildEnvironment environment(folder, env);

  ChildRun run;
  double start = NowSeconds();
  run.started = start;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (FILE* err = std::fopen("stderr.txt", "a")) dup2(fileno(err), 2);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), argv, environment.envp());
    _exit(127);
  }
  double deadline = start + timeout_ms / 1000.0, next_sample = start;
  for (;;) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      run.peak_rss_kb = usage.ru_maxrss;
      break;
    }
    double now = NowSeconds();
    if (now > deadline) {
      kill(pid, SIGKILL);
      // The blocking wait reaps the killed child so that no zombie is left; its peak size is not
      // recorded.
      wait4(pid, &status, 0, &usage);
      run.exit_code = -2;
      break;
    }
    if (now >= next_sample) {
      // A reading of 0 means no VmRSS line was found, as for a child that has ended but is not yet
      // reaped.
      if (long kb = ResidentKb(pid)) run.rss_kb.push_back(kb);
      next_sample = now + sample_ms / 1000.0;
    }
    usleep(1000);
  }
  run.seconds = NowSeconds() - start;
  return run;
}

}  // namespace e2e
