/*
 * Keeps the handle table and the thread ids in one registry guarded by kernel_mutex. A thread
 * joins it when it first asks for its id and leaves through its thread-local slot, whose retire
 * runs the exit callbacks and then wakes the waiting threads.
 */
#include "core/threads.h"

#include <atomic>
#include <map>
#include <set>
#include <vector>

namespace wincore {
namespace {

struct Registry {
  std::map<uintptr_t, std::shared_ptr<KernelObject>> handles;
  uintptr_t next_handle = 0x100;
  std::set<DWORD> alive;
  std::vector<void (*)(DWORD)> exit_callbacks;
  DWORD next_thread_id = 1;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives every thread, also at process exit
  return *r;
}

struct ThreadSlot {
  DWORD id = 0;
  bool retired = false;
  std::shared_ptr<std::atomic<bool>> terminate = std::make_shared<std::atomic<bool>>(false);
  ~ThreadSlot() { retire(); }
  // Runs at most once per thread, early or from the destructor, and does nothing for a thread that
  // never got an id.
  void retire() {
    if (id == 0 || retired) return;
    retired = true;
    std::vector<void (*)(DWORD)> callbacks;
    {
      std::lock_guard lock(kernel_mutex());
      registry().alive.erase(id);
      // The callbacks are copied so that they run with the mutex free and can lock it themselves.
      callbacks = registry().exit_callbacks;
    }
    for (auto* callback : callbacks) callback(id);
    wake_all();
  }
};

thread_local ThreadSlot this_thread;

}  // namespace

std::mutex& kernel_mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::condition_variable& kernel_condition() {
  static std::condition_variable* c = new std::condition_variable;
  return *c;
}

void wake_all() { kernel_condition().notify_all(); }

HANDLE add_handle(std::shared_ptr<KernelObject> object) {
  std::lock_guard lock(kernel_mutex());
  Registry& r = registry();
  uintptr_t value = r.next_handle;
  // Handles run 0x100, 0x104, 0x108; a removed value is not handed out again.
  r.next_handle += 4;
  r.handles[value] = std::move(object);
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> find_handle(HANDLE handle) {
  auto& handles = registry().handles;
  auto it = handles.find(reinterpret_cast<uintptr_t>(handle));
  // The returned pointer shares ownership, so a waiting thread keeps its object even if the handle
  // is removed meanwhile.
  return it == handles.end() ? nullptr : it->second;
}

bool remove_handle(HANDLE handle) {
  std::lock_guard lock(kernel_mutex());
  return registry().handles.erase(reinterpret_cast<uintptr_t>(handle)) > 0;
}

// A retired thread keeps its id and is not entered as alive again.
DWORD current_thread_id() {
  if (this_thread.id == 0) {
    std::lock_guard lock(kernel_mutex());
    this_thread.id = registry().next_thread_id++;
    registry().alive.insert(this_thread.id);
  }
  return this_thread.id;
}

void retire_current_thread() { this_thread.retire(); }

bool thread_alive(DWORD id) { return registry().alive.count(id) > 0; }

// Shared ownership lets another thread set the mark even after this thread has ended.
std::shared_ptr<std::atomic<bool>> current_terminate_flag() { return this_thread.terminate; }

bool terminate_requested() { return this_thread.terminate->load(); }

void check_terminated() {
  if (terminate_requested()) throw ThreadTerminated{};
}

void on_thread_exit(void (*callback)(DWORD)) {
  std::lock_guard lock(kernel_mutex());
  registry().exit_callbacks.push_back(callback);
}

}  // namespace wincore
