// The stand-in's threads and kernel objects: handles, waits, and the unwinding of a terminated
// thread at its next blocking call.
#pragma once
#include <windef.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace wincore {

// One lock and one condition for every wait of the stand-in (objects, queues, sleeps): waits are
// rare and short, and a single condition makes TerminateThread able to wake any of them.
std::mutex& kernel_mutex();
std::condition_variable& kernel_condition();
void wake_all();  // notifies every waiting thread (call without kernel_mutex or with it held)

// A kernel object that WaitForSingleObject can wait for. Guarded by kernel_mutex.
struct KernelObject {
  virtual ~KernelObject() = default;
  virtual bool signaled() const = 0;
  virtual void acquired() {}  // a satisfied wait takes an auto-reset signal
  // True for objects whose state changes outside the stand-in (another process), which a wait
  // must look at again and again instead of waiting to be woken.
  virtual bool polled() const { return false; }
};

HANDLE add_handle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> find_handle(HANDLE handle);  // call with kernel_mutex held
bool remove_handle(HANDLE handle);

// Thrown at a blocking stand-in call of a thread that TerminateThread has marked; caught at the
// thread's entry so that its destructors run.
struct ThreadTerminated {};
// Throws ThreadTerminated when the calling thread has been terminated.
void check_terminated();
bool terminate_requested();
// The calling thread's termination mark, which TerminateThread sets from another thread.
std::shared_ptr<std::atomic<bool>> current_terminate_flag();

// The platform's thread id of the calling thread (given on first use, 1, 2, 3, ...).
DWORD current_thread_id();
bool thread_alive(DWORD id);  // call with kernel_mutex held
// Ends the calling thread's life as the stand-in sees it (its queue goes); done at thread exit
// anyway, and earlier by threads whose end others wait for.
void retire_current_thread();

// Waits on kernel_condition until `done()` or the deadline; false on timeout. Checks for
// termination on every wake. `lock` holds kernel_mutex.
template <class Done>
bool wait_until(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline, Done done) {
  while (!done()) {
    if (terminate_requested()) {
      lock.unlock();
      check_terminated();
    }
    if (kernel_condition().wait_until(lock, deadline) == std::cv_status::timeout) return done();
  }
  return true;
}

// Called when a thread ends, with kernel_mutex not held; the message queues register here.
void on_thread_exit(void (*callback)(DWORD thread_id));

}  // namespace wincore
