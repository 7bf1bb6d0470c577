// Window classes, windows and the per-thread message queues.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/threads.h"
#include "host/host.h"
#include "user32/geometry.h"
#include "user32/shared_windows.h"
#include "user32/window_registry.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a thread waiting for messages sleeps before the host gets another look at its events.
constexpr auto kPumpInterval = std::chrono::milliseconds(5);
constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorInvalidThreadId = 1444;
constexpr DWORD kErrorClassAlreadyExists = 1410;
constexpr DWORD kErrorCannotFindClass = 1407;

// One send between threads, shared by the waiting sender and the receiver's queue, so either may
// let go first. Result and done are written under the kernel mutex, the result before done.
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
};

// A quit request is a flag rather than a posted message, which lets take_message report WM_QUIT
// only when no matching posted message is left.
struct Queue {
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quit_code = 0;
};

struct ClassInfo {
  WNDPROC proc;
  HINSTANCE instance;
  HBRUSH background;
};

// Guarded by wincore::kernel_mutex().
struct State {
  std::map<DWORD, std::shared_ptr<Queue>> queues;
  std::map<std::string, ClassInfo> classes;  // by lower-case name
  // Pointers into this map stay valid while other windows come and go, but not once their own
  // entry is erased, so they are used only while the mutex is held.
  std::map<uintptr_t, wincore::Window> windows;
  // Only ever grows, by 2 for each window, so a handle is not reused and the order of the map is
  // the order of creation.
  uintptr_t next_window = 0x10010;
  bool exit_hook_installed = false;
};

// Never deleted, so threads that end during process shutdown can still reach it.
State& state() {
  static State* s = new State;
  return *s;
}

// Changes ASCII letters only, whatever the locale, so other bytes in a class name are kept. Null
// gives an empty name.
std::string lower(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Drops only the map's reference. A sender that still holds the queue can go on using its pointer.
void forget_thread(DWORD id) {
  std::lock_guard lock(wincore::kernel_mutex());
  state().queues.erase(id);
}

// The queue of a live thread, made on first use. Call with kernel_mutex held.
std::shared_ptr<Queue> queue_of(DWORD thread) {
  State& s = state();
  auto it = s.queues.find(thread);
  if (it != s.queues.end()) return it->second;
  if (!wincore::thread_alive(thread)) return nullptr;
  return s.queues[thread] = std::make_shared<Queue>();
}

// Returns the calling thread's queue with the lock held, whether or not it was held on entry.
// Callers that pass a deferred lock rely on both: the thread id is fetched before locking, and
// they need not lock afterwards.
std::shared_ptr<Queue> my_queue(std::unique_lock<std::mutex>& lock) {
  DWORD me = wincore::current_thread_id();  // takes the kernel lock on first use
  if (!lock.owns_lock()) lock.lock();
  State& s = state();
  if (!s.exit_hook_installed) {
    // Set before the lock is dropped, so that a second thread arriving during the registration
    // does not install the hook again.
    s.exit_hook_installed = true;
    lock.unlock();
    wincore::on_thread_exit(forget_thread);
    lock.lock();
  }
  return queue_of(me);
}

// The caller must hold the kernel mutex and must not keep the pointer after releasing it, since
// the window may then be erased.
wincore::Window* find_window(HWND hwnd) {
  auto it = state().windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == state().windows.end() ? nullptr : &it->second;
}

WNDPROC proc_of(HWND hwnd) {
  std::lock_guard lock(wincore::kernel_mutex());
  wincore::Window* w = find_window(hwnd);
  return w ? w->proc : nullptr;
}

// The procedure's address is copied under the mutex but called without it, so window code can
// freely call back into these functions. A window that is gone gives 0.
LRESULT call_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = proc_of(hwnd);
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// What other processes sent to this thread's windows, looked at every few milliseconds.
void deliver_foreign_now() {
  // Each thread has its own timer, and its first call passes at once.
  thread_local auto next = Clock::now();
  if (Clock::now() < next) return;
  next = Clock::now() + std::chrono::milliseconds(2);
  wincore::deliver_foreign_messages();
}

// Handles the messages other threads have sent to this one. `lock` is held on entry and exit.
bool run_sent_messages(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Queue>& queue) {
  bool any = false;
  while (!queue->sent.empty()) {
    std::shared_ptr<SentMessage> sent = queue->sent.front();
    // Taken off the queue before the call, because the procedure may itself send or fetch messages
    // and come back into this loop; left in place, the message would run twice.
    queue->sent.pop_front();
    lock.unlock();
    LRESULT result = call_proc(sent->hwnd, sent->message, sent->wParam, sent->lParam);
    // The mutex was free during the call and the queue may have changed, so the loop tests it
    // afresh. The wake-up below lets the sender see done.
    lock.lock();
    sent->result = result;
    sent->done = true;
    wincore::wake_all();
    any = true;
  }
  return any;
}

// A window of -1 selects only messages without a window, and null selects messages for any. Two
// zero limits mean no filter; otherwise both ends count, so 0x100 to 0x108 lets 0x108 through.
bool matches(const MSG& msg, HWND hwnd, UINT min, UINT max) {
  if (hwnd == reinterpret_cast<HWND>(-1)) {
    if (msg.hwnd) return false;
  } else if (hwnd && msg.hwnd != hwnd) {
    return false;
  }
  if (min == 0 && max == 0) return true;
  return msg.message >= min && msg.message <= max;
}

// One look at the queue: sent messages, the host, then the first posted message that matches.
bool take_message(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Queue>& queue, LPMSG out, HWND hwnd,
                  UINT min, UINT max, bool remove) {
  run_sent_messages(lock, queue);
  // The host pump and foreign delivery run without the mutex, since they can post messages and
  // call window code that need it. Sent messages are handled again afterwards because some may
  // have arrived meanwhile.
  lock.unlock();
  wincore::host_pump();
  deliver_foreign_now();
  lock.lock();
  run_sent_messages(lock, queue);
  // The oldest match is taken, and messages that do not match keep their places. The mutex stays
  // held from here on, so the iterator remains valid.
  for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
    if (!matches(*it, hwnd, min, max)) continue;
    *out = *it;
    if (remove) queue->posted.erase(it);
    return true;
  }
  // The quit flag ignores the window and range filters. It is cleared only when the caller removes
  // messages, so a peek without removal sees WM_QUIT again next time.
  if (queue->quit) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue->quit_code), 0, 0, {0, 0}};
    if (remove) queue->quit = false;
    return true;
  }
  return false;
}

// Call with the kernel mutex held and a queue that is not null. The wake-up reaches threads
// waiting in GetMessageA or WaitMessage.
BOOL post_to(const std::shared_ptr<Queue>& queue, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}};
  queue->posted.push_back(msg);
  wincore::wake_all();
  return TRUE;
}

}  // namespace

namespace wincore {

// The callback runs with the kernel mutex held, so it must stay short and must not call anything
// that takes that mutex, SendMessageA included. The reference ends with the callback. False means
// there is no such window, and then the callback has not run.
bool with_window(HWND hwnd, const std::function<void(Window&)>& fn) {
  std::lock_guard lock(kernel_mutex());
  Window* w = find_window(hwnd);
  if (!w) return false;
  fn(*w);
  return true;
}

// Makes a window without a registered class and without creation messages. For a 200 x 100 window
// with WS_CAPTION alone, the frame is 3 on each side and 26 on top, which leaves a client area of
// 194 x 71. With an owner thread of 0, SendMessageA runs the procedure on the sender's own thread.
HWND create_plain_window(const std::string& class_name, const std::string& title_sjis, WNDPROC proc, DWORD style,
                         RECT rect, DWORD owner_thread) {
  std::lock_guard lock(kernel_mutex());
  State& s = state();
  HWND hwnd = reinterpret_cast<HWND>(s.next_window);
  s.next_window += 2;
  Window& w = s.windows[reinterpret_cast<uintptr_t>(hwnd)];
  w.handle = hwnd;
  w.class_name = class_name;
  w.proc = proc;
  w.owner_thread = owner_thread;
  w.style = style;
  w.rect = rect;
  w.frame = frame_for_style(style);
  w.client = RECT{0, 0, std::max(0, int(rect.right - rect.left - w.frame.left - w.frame.right)),
                  std::max(0, int(rect.bottom - rect.top - w.frame.top - w.frame.bottom))};
  w.title_sjis = title_sjis;
  return hwnd;
}

// Sends no WM_DESTROY. The wake-up lets senders waiting for this window notice that it is gone.
void destroy_plain_window(HWND hwnd) {
  unshare_window(hwnd);
  std::lock_guard lock(kernel_mutex());
  state().windows.erase(reinterpret_cast<uintptr_t>(hwnd));
  wake_all();
}

HWND focus_window() {
  std::lock_guard lock(kernel_mutex());
  // Goes by visibility alone: the oldest visible window is returned, whichever thread owns it.
  for (auto& [value, window] : state().windows)
    if (window.visible) return window.handle;
  return nullptr;
}

// Returns a copy so that callers can loop without the mutex; each handle must be looked up again
// before use.
std::vector<HWND> all_windows() {
  std::lock_guard lock(kernel_mutex());
  std::vector<HWND> handles;
  for (auto& [value, window] : state().windows) handles.push_back(window.handle);
  return handles;
}

}  // namespace wincore

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpwcx) {
  // The size must match exactly, which also turns away a structure whose cbSize was never set.
  if (!lpwcx || !lpwcx->lpszClassName || !lpwcx->lpfnWndProc || lpwcx->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(wincore::kernel_mutex());
  State& s = state();
  std::string name = lower(lpwcx->lpszClassName);
  if (s.classes.count(name)) {
    SetLastError(kErrorClassAlreadyExists);
    return 0;
  }
  s.classes[name] = ClassInfo{lpwcx->lpfnWndProc, lpwcx->hInstance, lpwcx->hbrBackground};
  // Classes are never removed, so the count makes each atom unique: the first class gets 0xC001,
  // the second 0xC002.
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
  // Fetched before the lock below, because the first call on a thread takes the kernel mutex
  // itself.
  DWORD owner = wincore::current_thread_id();
  HWND hwnd;
  {
    std::lock_guard lock(wincore::kernel_mutex());
    State& s = state();
    auto cls = s.classes.find(lower(lpClassName));
    if (cls == s.classes.end()) {
      SetLastError(kErrorCannotFindClass);
      return nullptr;
    }
    // The default marker in X decides for both coordinates and the one in nWidth for both sizes; Y
    // and nHeight are then ignored.
    if (X == CW_USEDEFAULT) X = Y = 0;
    if (nWidth == CW_USEDEFAULT) {
      nWidth = 640;
      nHeight = 480;
    }
    hwnd = reinterpret_cast<HWND>(s.next_window);
    s.next_window += 2;
    wincore::Window& w = s.windows[reinterpret_cast<uintptr_t>(hwnd)];
    w.handle = hwnd;
    w.class_name = lpClassName;
    w.proc = cls->second.proc;
    w.instance = hInstance;
    w.background = cls->second.background;
    w.owner_thread = owner;
    // The window starts hidden even if WS_VISIBLE was asked for, so focus_window and
    // GetActiveWindow do not pick it while it is still being created.
    w.style = dwStyle & ~static_cast<DWORD>(WS_VISIBLE);
    w.ex_style = dwExStyle;
    w.rect = RECT{X, Y, X + nWidth, Y + nHeight};
    w.frame = wincore::frame_for_style(w.style);
    w.client = RECT{0, 0, std::max(0, nWidth - static_cast<int>(w.frame.left + w.frame.right)),
                    std::max(0, nHeight - static_cast<int>(w.frame.top + w.frame.bottom))};
    w.title_sjis = lpWindowName ? lpWindowName : "";
  }
  wincore::clock_mark_window_thread();
  wincore::host_window_created(hwnd);
  // Only windows without a parent are announced to other processes.
  if (!hWndParent) wincore::share_window(hwnd, lpClassName, lpWindowName ? lpWindowName : "");

  // The structure lists height before width and y before x. The values are those after the
  // defaults were filled in, so the procedure never sees CW_USEDEFAULT for a position or size that
  // was replaced.
  CREATESTRUCTA create{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X,
                       static_cast<LONG>(dwStyle), lpWindowName, lpClassName, dwExStyle};
  // Either message can refuse the window: WM_NCCREATE by returning 0, WM_CREATE by returning -1.
  // DestroyWindow then sends the closing messages and removes the entry, so the caller gets null
  // and nothing stays registered.
  if (call_proc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == FALSE ||
      call_proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (dwStyle & WS_VISIBLE) {
    wincore::with_window(hwnd, [](wincore::Window& w) {
      w.visible = true;
      w.style |= WS_VISIBLE;
    });
  }
  return hwnd;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  DWORD owner = 0;
  if (!wincore::with_window(hWnd, [&](wincore::Window& w) { owner = w.owner_thread; })) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  // Only the owning thread may destroy a window, so the two messages below always run on the
  // thread that the window's procedure belongs to.
  if (owner != wincore::current_thread_id()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Both messages are sent while the window is still registered, so the procedure can use the
  // handle to the end. The mutex is taken only after the last callback.
  call_proc(hWnd, WM_DESTROY, 0, 0);
  call_proc(hWnd, WM_NCDESTROY, 0, 0);
  wincore::host_window_destroyed(hWnd);
  wincore::unshare_window(hWnd);
  std::lock_guard lock(wincore::kernel_mutex());
  state().windows.erase(reinterpret_cast<uintptr_t>(hWnd));
  wincore::wake_all();  // senders waiting for this window give up
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) {
  DWORD pid = 0;
  if (wincore::is_foreign_window(hWnd)) return wincore::foreign_window_process(hWnd, &pid) ? TRUE : FALSE;
  // The empty callback is enough, as only the result of the lookup matters.
  return wincore::with_window(hWnd, [](wincore::Window&) {}) ? TRUE : FALSE;
}

// A window of another process reports its process and, as its thread, 1: the other process's
// threads are not known here.
DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  if (wincore::is_foreign_window(hWnd)) {
    DWORD pid = 0;
    if (!wincore::foreign_window_process(hWnd, &pid)) {
      SetLastError(kErrorInvalidWindowHandle);
      return 0;
    }
    if (lpdwProcessId) *lpdwProcessId = pid;
    return 1;
  }
  DWORD owner = 0;
  if (!wincore::with_window(hWnd, [&](wincore::Window& w) { owner = w.owner_thread; })) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
  return owner;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM) {
  switch (Msg) {
    // CreateWindowExA takes 0 as a refusal, so a procedure that hands WM_NCCREATE on needs TRUE
    // from here for its window to be created.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_ERASEBKGND: return 1;
    default: return 0;
  }
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Deferred because my_queue must fetch the thread id before the mutex is taken. Without a window
  // the message goes to the calling thread's own queue.
  std::unique_lock lock(wincore::kernel_mutex(), std::defer_lock);
  if (!hWnd) {
    std::shared_ptr<Queue> queue = my_queue(lock);
    return post_to(queue, nullptr, Msg, wParam, lParam);
  }
  lock.lock();
  wincore::Window* w = find_window(hWnd);
  // There is no queue either when the window is unknown or when its owner thread has ended; both
  // give the same error.
  std::shared_ptr<Queue> queue = w ? queue_of(w->owner_thread) : nullptr;
  if (!queue) {
    SetLastError(kErrorInvalidWindowHandle);
    return FALSE;
  }
  return post_to(queue, hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Called only for its first-use work, which takes the kernel mutex and so has to be over before
  // the lock below.
  wincore::current_thread_id();
  std::lock_guard lock(wincore::kernel_mutex());
  std::shared_ptr<Queue> queue = queue_of(idThread);
  if (!queue) {
    SetLastError(kErrorInvalidThreadId);
    return FALSE;
  }
  return post_to(queue, nullptr, Msg, wParam, lParam);
}

// A send to another thread's window waits until that thread takes its messages, handling what is
// sent to this thread meanwhile; it gives up with 0 when the window or its thread goes away.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (wincore::is_foreign_window(hWnd)) {
    if (Msg == WM_COPYDATA)
      return wincore::send_foreign_copydata(hWnd, wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    std::fprintf(stderr, "user32: only WM_COPYDATA is sent to a window of another process (message %u)\n", Msg);
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  DWORD me = wincore::current_thread_id();
  std::unique_lock lock(wincore::kernel_mutex(), std::defer_lock);
  std::shared_ptr<Queue> mine = my_queue(lock);
  wincore::Window* w = find_window(hWnd);
  if (!w) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  // Copied now because w may dangle once the mutex is released.
  DWORD owner = w->owner_thread;
  // A send within one thread is a plain call; queued, it would wait for a thread that is itself
  // waiting. An owner of 0 has no thread to wait for.
  if (owner == me || owner == 0) {
    lock.unlock();
    return call_proc(hWnd, Msg, wParam, lParam);
  }
  std::shared_ptr<Queue> target = queue_of(owner);
  if (!target) return 0;
  auto sent = std::make_shared<SentMessage>(SentMessage{hWnd, Msg, wParam, lParam});
  target->sent.push_back(sent);
  wincore::wake_all();
  while (!sent->done) {
    // Without this, two threads sending to each other would both wait for ever. The call releases
    // the mutex while it runs a procedure, so done is tested again right after it.
    run_sent_messages(lock, mine);
    if (sent->done) break;
    if (!find_window(hWnd) || !wincore::thread_alive(owner)) {
      auto& pending = target->sent;
      // Withdrawn so that the receiver does not handle it later, when the sender has returned and
      // data that lParam points to may be gone.
      pending.erase(std::remove(pending.begin(), pending.end(), sent), pending.end());
      return 0;
    }
    // The wait is cut off after 5 ms even without a wake-up, so the loop keeps checking that the
    // window and its thread still exist.
    wincore::wait_until(lock, Clock::now() + kPumpInterval, [&] { return sent->done || !mine->sent.empty(); });
  }
  return sent->result;
}

// Never waits. Without PM_REMOVE the message stays queued and the next call finds it again.
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  wincore::check_terminated();
  std::unique_lock lock(wincore::kernel_mutex(), std::defer_lock);
  std::shared_ptr<Queue> queue = my_queue(lock);
  return take_message(lock, queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE
                                                                                                              : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  std::unique_lock lock(wincore::kernel_mutex(), std::defer_lock);
  std::shared_ptr<Queue> queue = my_queue(lock);
  // Each round of take_message gives the host a look at its events, so the wait between rounds is
  // limited to 5 ms even if nothing is posted.
  while (!take_message(lock, queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true))
    wincore::wait_until(lock, Clock::now() + kPumpInterval,
                        [&] { return !queue->posted.empty() || !queue->sent.empty() || queue->quit; });
  // FALSE ends the usual message loop. The test is on the message number, so a WM_QUIT posted as
  // an ordinary message ends it too.
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

// Removes no posted message and leaves the quit flag set; the caller fetches them afterwards.
// Having handled a sent message also ends the wait.
BOOL WINAPI WaitMessage() {
  std::unique_lock lock(wincore::kernel_mutex(), std::defer_lock);
  std::shared_ptr<Queue> queue = my_queue(lock);
  for (;;) {
    if (run_sent_messages(lock, queue)) return TRUE;
    if (!queue->posted.empty() || queue->quit) return TRUE;
    lock.unlock();
    wincore::host_pump();
    lock.lock();
    // Tested again because the pump ran without the mutex and may have posted something.
    if (!queue->posted.empty() || queue->quit) return TRUE;
    wincore::wait_until(lock, Clock::now() + kPumpInterval,
                        [&] { return !queue->posted.empty() || !queue->sent.empty() || queue->quit; });
  }
}

// Character keys also give WM_CHAR, as the platform's keyboard layout would.
BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg || lpMsg->message != WM_KEYDOWN) return FALSE;
  WPARAM key = lpMsg->wParam;
  WPARAM character = 0;
  // Letter keys carry the capital's code and always give the small letter: 0x41 becomes 0x61.
  // Shift is not considered.
  if (key >= 'A' && key <= 'Z') character = key - 'A' + 'a';
  else if ((key >= '0' && key <= '9') || key == ' ') character = key;
  else if (key == 0x0D || key == 0x1B || key == 0x08 || key == 0x09) character = key;
  // Posted to the end of the queue, so WM_CHAR comes after messages that are already waiting. Keys
  // without a character post nothing, yet the result is still TRUE.
  if (character) PostMessageA(lpMsg->hwnd, WM_CHAR, character, lpMsg->lParam);
  return TRUE;
}

// Runs the procedure on the calling thread. Thread messages have no window and are dropped here,
// so a loop that expects them must handle them before dispatching.
LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
  if (!lpMsg || !lpMsg->hwnd) return 0;
  return call_proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// Only raises the flag; matching messages already posted are still delivered first. A second call
// before WM_QUIT is taken replaces the exit code.
void WINAPI PostQuitMessage(int nExitCode) {
  std::unique_lock lock(wincore::kernel_mutex(), std::defer_lock);
  std::shared_ptr<Queue> queue = my_queue(lock);
  queue->quit = true;
  queue->quit_code = nExitCode;
  wincore::wake_all();
}

// Returns the calling thread's oldest visible window, or null if it has none; windows of other
// threads are passed over.
HWND WINAPI GetActiveWindow() {
  DWORD me = wincore::current_thread_id();
  std::lock_guard lock(wincore::kernel_mutex());
  for (auto& [value, w] : state().windows)
    if (w.owner_thread == me && w.visible) return w.handle;
  return nullptr;
}
