#include "crt/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <ctime>
#include <mutex>
#include <unordered_map>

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

// A folder's names as last read. A listing is reused only while the folder's change time is the
// same and lies safely before the reading (the kernel's timestamps are coarse, so a change in the
// same tick as the reading could otherwise go unseen).
struct Listing {
  struct timespec changed;
  ino_t inode;
  struct timespec read;
  std::vector<std::string> names;
};

std::mutex listings_mutex;
std::unordered_map<std::string, Listing> listings;

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool settled_before(const struct timespec& changed, const struct timespec& read) {
  constexpr long kMargin = 100'000'000;  // 100 ms, well above the kernel's timestamp tick
  long long changed_ns = changed.tv_sec * 1'000'000'000LL + changed.tv_nsec;
  long long read_ns = read.tv_sec * 1'000'000'000LL + read.tv_nsec;
  return read_ns - changed_ns > kMargin;
}

// The listing of `dir`, fresh or reused; null when it cannot be read. Call with listings_mutex held.
const Listing* listing_of(const std::string& dir) {
  const std::string path = dir.empty() ? "." : dir;
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
  auto it = listings.find(path);
  if (it != listings.end() && it->second.inode == info.st_ino && same_time(it->second.changed, info.st_mtim) &&
      settled_before(info.st_mtim, it->second.read))
    return &it->second;
  Listing listing{info.st_mtim, info.st_ino, {}, {}};
  clock_gettime(CLOCK_REALTIME, &listing.read);
  DIR* d = opendir(path.c_str());
  if (!d) return nullptr;
  while (dirent* e = readdir(d)) listing.names.emplace_back(e->d_name);
  closedir(d);
  return &(listings[path] = std::move(listing));
}

// The name on disk in `dir` for one component, or empty when none matches. An exact match wins;
// of names that differ from it only in letter case the first in byte order does, so that the
// same file is found every run whatever order the folder lists them in.
std::string find_entry(const std::string& dir, const std::string& utf8, const std::string& sjis) {
  std::lock_guard lock(listings_mutex);
  const Listing* listing = listing_of(dir);
  if (!listing) return {};
  const std::string* folded = nullptr;
  for (const std::string& name : listing->names) {
    if (name == utf8 || name == sjis) return name;
    if ((!folded || name < *folded) && (equal_ignoring_case(name, utf8, false) || equal_ignoring_case(name, sjis, true)))
      folded = &name;
  }
  return folded ? *folded : std::string();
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
