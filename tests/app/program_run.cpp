/*
 * Forks a child that enters the folder and replaces itself with the program, while the parent
 * polls for its end every 2 ms. The Run that Start returns carries the pid into Wait and the exit
 * code back out. A started Run needs one Wait, which also reaps the child; Play does both.
 */
#include "app/program_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/childenv.h"

namespace programrun {

Run Start(const std::string& folder, const std::map<std::string, std::string>& env, const char* program) {
  // Built before the fork, so the child only hands the finished block to execve.
  ChildEnvironment environment(folder, env);
  Run run;
  run.pid = fork();
  if (run.pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    // What the stand-in writes for boxes and dialogs that nobody answers lands in the folder.
    FILE* err = std::fopen("stderr.txt", "a");
    if (err) dup2(fileno(err), 2);
    char* argv[] = {const_cast<char*>(program), nullptr};
    execve(program, argv, environment.envp());
    // Reached only when execve fails; 126 above means the folder could not be entered.
    _exit(127);
  }
  return run;
}

void Wait(Run& run, int timeout_ms) {
  double deadline = NowMs() + timeout_ms;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(run.pid, &status, WNOHANG);
    if (done == run.pid) {
      run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return;
    }
    if (NowMs() > deadline) {
      kill(run.pid, SIGKILL);
      // Blocks until the killed child is reaped, so it does not stay behind as a zombie.
      waitpid(run.pid, &status, 0);
      run.exit_code = -2;
      return;
    }
    usleep(2000);
  }
}

Run Play(const std::string& folder, const std::map<std::string, std::string>& env, int timeout_ms,
         const char* program) {
  Run run = Start(folder, env, program);
  Wait(run, timeout_ms);
  return run;
}

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace programrun
