#include "core/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace wincore {

const std::string& session_dir() {
  static const std::string dir = [] {
    std::string path;
    if (const char* v = std::getenv("KORV_RUNTIME_DIR"); v && *v) {
      path = v;
    } else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
      path = std::string(x) + "/korvanth";
    } else {
      path = "/tmp/korvanth-" + std::to_string(getuid());
    }
    mkdir(path.c_str(), 0700);
    mkdir((path + "/windows").c_str(), 0700);
    return path;
  }();
  return dir;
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
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

bool process_running(pid_t pid) {
  if (pid <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t paren = line.rfind(')');
  if (paren == std::string::npos || paren + 2 >= line.size()) return false;
  char state = line[paren + 2];
  return state != 'Z' && state != 'X';
}

}  // namespace wincore
