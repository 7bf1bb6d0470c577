// Named mutexes shared by every process of the user (a lock file each), and other processes:
// opening one by its id, ending it and waiting for its end.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "control.h"
#include "core/session.h"
#include "core/threads.h"

namespace {

// One named mutex as this process holds it: a shared lock on its file, which tells a later
// creator (in any process) that it exists.
struct NamedMutex {
  std::string name;
  int fd = -1;
  ~NamedMutex();
};

std::mutex& names_mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::map<std::string, std::weak_ptr<NamedMutex>>& names() {
  static auto* m = new std::map<std::string, std::weak_ptr<NamedMutex>>;
  return *m;
}

NamedMutex::~NamedMutex() {
  if (fd >= 0) close(fd);  // drops the lock
  std::lock_guard lock(names_mutex());
  auto it = names().find(name);
  if (it != names().end() && it->second.expired()) names().erase(it);
}

struct MutexObject : wincore::KernelObject {
  std::shared_ptr<NamedMutex> shared;
  bool signaled() const override { return true; }
};

struct ProcessObject : wincore::KernelObject {
  pid_t pid = 0;
  DWORD exit_code = STILL_ACTIVE;
  bool signaled() const override { return !wincore::process_running(pid); }
  bool polled() const override { return true; }
};

// Opens the lock file of a name; `existed` tells whether another holder has it. The check runs
// under a guard lock, so two creators never both take themselves for the first.
std::shared_ptr<NamedMutex> open_named(const std::string& name, bool* existed) {
  const std::string dir = wincore::session_dir();
  int guard = open((dir + "/mutex.guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (guard < 0) return nullptr;
  flock(guard, LOCK_EX);
  auto named = std::make_shared<NamedMutex>();
  named->name = name;
  named->fd = open((dir + "/mutex-" + wincore::hex_name(name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (named->fd >= 0) {
    *existed = flock(named->fd, LOCK_EX | LOCK_NB) != 0;
    flock(named->fd, LOCK_SH);
  }
  flock(guard, LOCK_UN);
  close(guard);
  return named->fd >= 0 ? named : nullptr;
}

}  // namespace

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  if (bInitialOwner || !lpName) {
    std::fprintf(stderr, "kernel32: CreateMutexA is provided for named mutexes created without an owner\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string name = lpName;
  std::shared_ptr<NamedMutex> named;
  bool existed = false;
  {
    std::lock_guard lock(names_mutex());
    auto it = names().find(name);
    if (it != names().end()) named = it->second.lock();
  }
  if (named) {
    existed = true;
  } else {
    named = open_named(name, &existed);
    if (!named) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    std::lock_guard lock(names_mutex());
    names()[name] = named;
  }
  if (wincontrol::take_fault("CreateMutex.AlreadyExists")) existed = true;
  auto object = std::make_shared<MutexObject>();
  object->shared = named;
  HANDLE handle = wincore::add_handle(object);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// No mutex is ever owned (none is created with an owner, and a wait does not take one).
BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  std::lock_guard lock(wincore::kernel_mutex());
  if (!std::dynamic_pointer_cast<MutexObject>(wincore::find_handle(hMutex))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  SetLastError(ERROR_NOT_OWNER);
  return FALSE;
}

HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
  if (wincontrol::take_fault("OpenProcess")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  pid_t pid = static_cast<pid_t>(dwProcessId);
  if (!wincore::process_running(pid)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<ProcessObject>();
  object->pid = pid;
  return wincore::add_handle(object);
}

BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  std::shared_ptr<ProcessObject> process;
  {
    std::lock_guard lock(wincore::kernel_mutex());
    process = std::dynamic_pointer_cast<ProcessObject>(wincore::find_handle(hProcess));
  }
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (process->pid == getpid()) _exit(static_cast<int>(uExitCode));
  if (kill(process->pid, SIGKILL) != 0 && wincore::process_running(process->pid)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard lock(wincore::kernel_mutex());
  process->exit_code = uExitCode;
  return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  std::lock_guard lock(wincore::kernel_mutex());
  auto process = std::dynamic_pointer_cast<ProcessObject>(wincore::find_handle(hProcess));
  if (!process || !lpExitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *lpExitCode = wincore::process_running(process->pid) ? STILL_ACTIVE : process->exit_code;
  return TRUE;
}
