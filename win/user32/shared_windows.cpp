/*
 * Publishes each shared window as a small file named after its process and handle, and finds other
 * processes' windows by reading those files. A found window gets a handle with a marker bit that
 * packs in the process id and the owner's own handle value. WM_COPYDATA travels as a .msg file in
 * the receiver's inbox; deliver_foreign_messages there calls the window procedure and writes a
 * .done file, for which the sender polls. A window's owning thread must therefore keep calling
 * deliver_foreign_messages, or the sender goes on waiting; windows without an owner thread get a
 * helper thread.
 */
#include "user32/shared_windows.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/session.h"
#include "core/threads.h"
#include "user32/window_registry.h"

namespace wincore {
namespace {

// Bit 62 marks a foreign handle, bits 32 to 61 hold the process id and the low 32 bits the owner's
// handle value. Local handles must leave bit 62 clear and fit in 32 bits.
constexpr uint64_t kForeignBit = uint64_t(1) << 62;
constexpr auto kPollInterval = std::chrono::milliseconds(2);

std::string windows_dir() { return session_dir() + "/windows"; }
std::string inbox_dir(pid_t pid) { return session_dir() + "/inbox-" + std::to_string(pid); }

// The name is the decimal process id, a dash and the handle in hex, such as 1234-1f.
// foreign_listings parses the same form, so the two must change together.
std::string listing_path(pid_t pid, uint64_t local) {
  char name[64];
  std::snprintf(name, sizeof name, "/%d-%llx", int(pid), static_cast<unsigned long long>(local));
  return windows_dir() + name;
}

uint64_t local_value(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

// Written whole under a temporary name, then renamed, so that a reader never sees half a file.
void write_atomically(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary);
    out << text;
  }
  std::rename(temp.c_str(), path.c_str());
}

bool same_ignoring_case(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

struct Listing {
  pid_t pid = 0;
  uint64_t local = 0;
  std::string class_name;
  std::string title_sjis;
};

std::vector<Listing> foreign_listings() {
  std::vector<Listing> found;
  DIR* dir = opendir(windows_dir().c_str());
  if (!dir) return found;
  while (dirent* entry = readdir(dir)) {
    int pid = 0;
    unsigned long long local = 0;
    // The "." and ".." entries fail the pattern. A temporary name such as 1234-1f.tmp would pass
    // it, so it is excluded separately.
    if (std::sscanf(entry->d_name, "%d-%llx", &pid, &local) != 2 || std::strstr(entry->d_name, ".tmp")) continue;
    if (pid == getpid()) continue;
    std::string path = windows_dir() + "/" + entry->d_name;
    if (!process_running(pid)) {
      unlink(path.c_str());  // left by a process that ended without taking its windows away
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::string class_hex, title_hex;
    std::getline(in, class_hex);
    std::getline(in, title_hex);
    found.push_back({pid, local, unhex_name(class_hex), unhex_name(title_hex)});
  }
  closedir(dir);
  return found;
}

// The inverse is in foreign_window_process. Process 0x4D2 with local handle 0x1F becomes
// 0x400004D20000001F.
HWND foreign_handle(pid_t pid, uint64_t local) {
  return reinterpret_cast<HWND>(kForeignBit | uint64_t(uint32_t(pid)) << 32 | (local & 0xFFFFFFFFu));
}

std::atomic<unsigned> next_message{0};

// Windows of no thread (the stand-in's own) are served by one helper thread of the process.
void serve_threadless_windows() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::thread([] {
      for (;;) {
        deliver_foreign_messages();
        std::this_thread::sleep_for(kPollInterval);
      }
    }).detach();
  });
}

}  // namespace

void share_window(HWND hwnd, const std::string& class_name, const std::string& title_sjis) {
  write_atomically(listing_path(getpid(), local_value(hwnd)), hex_name(class_name) + "\n" + hex_name(title_sjis) + "\n");
  // Starts at a value other than 0, so that an unknown window does not start the helper thread.
  DWORD owner = 1;
  with_window(hwnd, [&](Window& w) { owner = w.owner_thread; });
  if (owner == 0) serve_threadless_windows();
}

void unshare_window(HWND hwnd) { unlink(listing_path(getpid(), local_value(hwnd)).c_str()); }

void update_shared_title(HWND hwnd, const std::string& title_sjis) {
  std::string path = listing_path(getpid(), local_value(hwnd));
  struct stat st;
  // Only a window that is already listed is rewritten; otherwise a title change would publish a
  // window that was never shared.
  if (stat(path.c_str(), &st) != 0) return;
  std::string class_name;
  with_window(hwnd, [&](Window& w) { class_name = w.class_name; });
  write_atomically(path, hex_name(class_name) + "\n" + hex_name(title_sjis) + "\n");
}

// Returns the first match in directory order, which is unspecified. The title is compared exactly,
// unlike the class.
HWND find_shared_window(const char* class_name, const char* title_sjis) {
  for (const Listing& l : foreign_listings())
    if ((!class_name || same_ignoring_case(l.class_name, class_name)) && (!title_sjis || l.title_sjis == title_sjis))
      return foreign_handle(l.pid, l.local);
  return nullptr;
}

bool is_foreign_window(HWND hwnd) { return (reinterpret_cast<uintptr_t>(hwnd) & kForeignBit) != 0; }

bool foreign_window_process(HWND hwnd, DWORD* pid) {
  if (!is_foreign_window(hwnd)) return false;
  uint64_t value = reinterpret_cast<uintptr_t>(hwnd);
  // The mask removes the marker, which is bit 30 after the shift: 0x400004D2 becomes 0x4D2.
  pid_t owner = pid_t((value >> 32) & 0x3FFFFFFF);
  struct stat st;
  if (stat(listing_path(owner, value & 0xFFFFFFFFu).c_str(), &st) != 0 || !process_running(owner)) return false;
  *pid = DWORD(owner);
  return true;
}

LRESULT send_foreign_copydata(HWND hwnd, WPARAM wParam, const COPYDATASTRUCT* data) {
  DWORD pid = 0;
  if (!data || !foreign_window_process(hwnd, &pid)) return 0;
  uint64_t local = reinterpret_cast<uintptr_t>(hwnd) & 0xFFFFFFFFu;
  std::string bytes(static_cast<const char*>(data->lpData), data->lpData ? data->cbData : 0);
  std::ostringstream text;
  // One field to a line. The data goes as hex, so that any bytes, line breaks and zeros included,
  // survive the text format.
  text << local << "\n" << static_cast<unsigned long long>(wParam) << "\n"
       << static_cast<unsigned long long>(data->dwData) << "\n" << hex_name(bytes) << "\n";
  mkdir(inbox_dir(pid_t(pid)).c_str(), 0700);
  // The sender's process id and a process-wide counter keep concurrent senders from sharing a file
  // name.
  std::string base = inbox_dir(pid_t(pid)) + "/" + std::to_string(getpid()) + "-" + std::to_string(next_message++);
  write_atomically(base + ".msg", text.str());
  for (;;) {
    std::ifstream done(base + ".done");
    long long result = 0;
    if (done >> result) {
      done.close();
      unlink((base + ".done").c_str());
      return LRESULT(result);
    }
    // Checked on each round, so that a closed window or ended process cannot leave the sender
    // waiting. The unanswered message is withdrawn.
    if (!foreign_window_process(hwnd, &pid)) {
      unlink((base + ".msg").c_str());
      return 0;
    }
    check_terminated();
    std::this_thread::sleep_for(kPollInterval);
  }
}

void deliver_foreign_messages() {
  std::string inbox = inbox_dir(getpid());
  DIR* dir = opendir(inbox.c_str());
  if (!dir) return;
  // The names are gathered first and the directory closed, since the loop below removes and adds
  // files in it and runs window procedures.
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".msg") == 0) names.push_back(name);
  }
  closedir(dir);
  DWORD me = current_thread_id();
  for (const std::string& name : names) {
    std::string path = inbox + "/" + name;
    std::ifstream in(path, std::ios::binary);
    unsigned long long local = 0, wparam = 0, kind = 0;
    std::string hex;
    if (!(in >> local >> wparam >> kind)) continue;
    in >> hex;
    HWND hwnd = reinterpret_cast<HWND>(uintptr_t(local));
    WNDPROC proc = nullptr;
    // This value stays only when the window is unknown, which tells it from owner 0, a window that
    // any thread may serve.
    DWORD owner = ~DWORD(0);
    // Only copies are taken under the registry lock. The procedure is called after its release,
    // because it may call back into user32.
    with_window(hwnd, [&](Window& w) {
      proc = w.proc;
      owner = w.owner_thread;
    });
    bool gone = owner == ~DWORD(0);
    if (!gone && owner != me && owner != 0) continue;  // its own thread takes it
    if (unlink(path.c_str()) != 0) continue;  // another thread of this process took it
    LRESULT result = 0;
    // A window that is gone is still answered, with 0, so that the sender stops waiting.
    if (!gone && proc) {
      std::string bytes = unhex_name(hex);
      COPYDATASTRUCT copied{ULONG_PTR(kind), DWORD(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
      result = proc(hwnd, WM_COPYDATA, WPARAM(wparam), reinterpret_cast<LPARAM>(&copied));
    }
    // Written after the procedure returns, so the sender blocks for the real result. 12-0.msg is
    // answered by 12-0.done.
    std::string done = path.substr(0, path.size() - 4) + ".done";
    write_atomically(done, std::to_string(static_cast<long long>(result)) + "\n");
  }
}

}  // namespace wincore
