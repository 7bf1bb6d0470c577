#include "crt/paths.h"

#include <dirent.h>

#include <vector>

#include "text/sjis.h"

namespace wincore {
namespace {

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Compares letter case only on single bytes: a Shift-JIS trail byte may look like a letter.
bool equal_ignoring_case(std::string_view a, std::string_view b, bool sjis) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (sjis && is_sjis_lead(ca) && i + 1 < a.size()) {
      if (ca != cb || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (fold(ca) != fold(cb)) return false;
  }
  return true;
}

std::vector<std::string> split_components(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (is_sjis_lead(c) && i + 1 < path.size()) {
      current += path[i];
      current += path[++i];
    } else if (c == '\\' || c == '/') {
      parts.push_back(std::move(current));
      current.clear();
    } else {
      current += path[i];
    }
  }
  parts.push_back(std::move(current));
  return parts;
}

// The name on disk in `dir` for one component, or empty when none matches.
std::string find_entry(const std::string& dir, const std::string& utf8, const std::string& sjis) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string exact, folded;
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name == utf8 || name == sjis) {
      exact = name;
      break;
    }
    if (folded.empty() && (equal_ignoring_case(name, utf8, false) || equal_ignoring_case(name, sjis, true)))
      folded = name;
  }
  closedir(d);
  return exact.empty() ? folded : exact;
}

}  // namespace

std::string resolve_path(std::string_view sjis_path) {
  std::vector<std::string> parts = split_components(sjis_path);
  std::string result;
  size_t first = 0;
  if (parts.size() > 1 && parts[0].size() == 2 && parts[0][1] == ':') {
    result = "/";
    first = 1;
  } else if (parts.size() > 1 && parts[0].empty()) {
    result = "/";
    first = 1;
  }
  for (size_t i = first; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty() || part == ".") continue;
    std::string name;
    if (part == "..") {
      name = part;
    } else {
      std::string utf8 = sjis_to_utf8(part);
      name = find_entry(result, utf8, part);
      if (name.empty()) name = utf8;
    }
    if (!result.empty() && result.back() != '/') result += '/';
    result += name;
  }
  return result.empty() ? "." : result;
}

}  // namespace wincore
