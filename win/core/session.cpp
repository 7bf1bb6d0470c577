/*
 * Finds and creates the folder that the programs of one user share, and offers helpers for file
 * names and process checks. The folder is settled on first use and kept under a mutex until
 * set_session_dir changes it.
 */
#include "core/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace wincore {

namespace {

std::mutex& dir_mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::string& chosen_dir() {
  static std::string* dir = new std::string;
  return *dir;
}

std::string default_dir() {
  if (const char* v = std::getenv("KORV_RUNTIME_DIR"); v && *v) return v;
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) return std::string(x) + "/korvanth";
  return "/tmp/korvanth-" + std::to_string(getuid());
}

void make_dir(const std::string& dir) {
  // An existing folder makes mkdir fail harmlessly, so results are ignored. Parent folders are not
  // created.
  mkdir(dir.c_str(), 0700);
  mkdir((dir + "/windows").c_str(), 0700);
}

}  // namespace

std::string session_dir() {
  std::lock_guard lock(dir_mutex());
  std::string& dir = chosen_dir();
  // An empty string means not chosen yet, so setting an empty path makes the next call read the
  // environment again.
  if (dir.empty()) {
    dir = default_dir();
    make_dir(dir);
  }
  return dir;
}

void set_session_dir(const std::string& path) {
  std::lock_guard lock(dir_mutex());
  chosen_dir() = path;
  if (!path.empty()) make_dir(path);
}

std::string hex_name(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex.push_back(digits[c >> 4]);
    hex.push_back(digits[c & 15]);
  }
  return hex;
}

std::string unhex_name(const std::string& hex) {
  std::string bytes;
  // "4a6f" gives "Jo"; an odd last digit is ignored, and a pair that does not start with a hex
  // digit makes stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

bool process_running(pid_t pid) {
  if (pid <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The program name in parentheses may itself hold spaces or ")", so the last one is sought: in
  // "42 (a) b) S 1" the state is S.
  size_t paren = line.rfind(')');
  if (paren == std::string::npos || paren + 2 >= line.size()) return false;
  char state = line[paren + 2];
  return state != 'Z' && state != 'X';
}

}  // namespace wincore
