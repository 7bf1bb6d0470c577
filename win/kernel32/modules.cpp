// Run-time libraries: LoadLibrary hands out the stand-in's built-in modules by file name.
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "core/control_internal.h"
#include "crt/paths.h"
#include "modules/modules.h"
#include "text/sjis.h"

namespace winmodules {

namespace {

// An entry stays in the map only while its count is above zero; load adds a reference and
// FreeLibrary takes one away.
struct Loaded {
  const Module* module;
  int references;
};

// The mutex guards the other members, so the helpers that take a State expect the caller to hold
// it.
struct State {
  std::mutex mutex;
  std::map<const Module*, Loaded> loaded;
  std::set<std::string> missing;  // lower-case file names
  std::string program;            // the program's Linux path; empty until first asked
};

// Only A to Z change, whatever the locale, so names compare without regard to case in the same way
// on each machine.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Built on the first call and never deleted, so it stays usable while the process shuts down. The
// comma-separated variable is read only that once; later changes to the missing names go through
// set_missing.
State& state() {
  static State* s = [] {
    auto* created = new State;
    if (const char* v = std::getenv("KORV_MISSING_MODULES"))
      for (const std::string& name : wincore::split_list(v, ',')) created->missing.insert(lower(name));
    return created;
  }();
  return *s;
}

// The program's path as the platform shows it: the Linux path under drive Z:, with "\".
std::string program_path(State& s) {
  // The result is kept, so the working folder at the time of the first question counts, and a
  // later change of folder does not move the program. A path given by set_program_path takes
  // precedence unless it is empty.
  if (s.program.empty()) {
    char exe[4096] = {};
    // readlink adds no closing zero, so the name is built from the returned length. If it fails,
    // the name "player" is used.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string name = n > 0 ? std::filesystem::path(std::string(exe, static_cast<size_t>(n))).filename().string() : "player";
    // The game lies in the working folder, as beside the program on the platform.
    s.program = (std::filesystem::current_path() / name).string();
  }
  return s.program;
}

// "/home/game/a.dll" becomes "Z:\home\game\a.dll". The input should be absolute, since nothing is
// put between the drive and the path.
std::string windows_form(const std::string& linux_path) {
  std::string out = "Z:" + linux_path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::wstring widen(const std::string& utf8) {
  std::wstring out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The first byte tells how many bytes follow, and the mask below keeps its payload bits. For
    // E3 81 82, two bytes follow: E3 gives 3, then 3 * 64 + 1 = 0xC1, then 0xC1 * 64 + 2 = 0x3042.
    // A sequence cut off by the end of the text yields the bits read so far.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) code = code << 6 | (utf8[i + k] & 0x3F);
    out.push_back(static_cast<wchar_t>(code));
    i += extra + 1;
  }
  return out;
}

// Links are followed, and a folder with the right name does not count.
bool file_exists(const std::string& linux_path) {
  struct stat info;
  return stat(linux_path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

HMODULE load(const std::string& sjis_path) {
  if (sjis_path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  State& s = state();
  size_t cut = sjis_path.find_last_of("\\/");
  // Only the part after the last separator picks the module, so "C:\Game\X.DLL" and "x.dll" ask
  // for the same one. The folder matters again only in the file check below.
  std::string name = lower(cut == std::string::npos ? sjis_path : sjis_path.substr(cut + 1));
  const Module* module = nullptr;
  for (const Module* m : {&vox_module(), &ggs_module()})
    if (lower(m->file_name) == name) module = m;
  std::lock_guard guard(s.mutex);
  // A name in the missing set fails even if the module is built in, but only unknown names are
  // written to stderr.
  if (!module || s.missing.count(name)) {
    if (!module) std::fprintf(stderr, "kernel32: LoadLibrary: %s is no module of the stand-in\n", sjis_path.c_str());
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (module->needs_file) {
    // A bare name is looked for beside the program, then in the working folder.
    std::string folder = std::filesystem::path(program_path(s)).parent_path().string();
    // A path with a folder is tried only where it points. For a bare name the lower-case form is
    // what is looked up in both places.
    bool found = cut == std::string::npos
                     ? file_exists(wincore::resolve_path(windows_form(folder + "/" + name))) || file_exists(wincore::resolve_path(name))
                     : file_exists(wincore::resolve_path(sjis_path));
    if (!found) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
  }
  // try_emplace leaves an existing entry alone, so a second load returns the same handle and
  // raises the count from 1 to 2.
  Loaded& entry = s.loaded.try_emplace(module, Loaded{module, 0}).first->second;
  ++entry.references;
  // The handle is the address of the module's description, which is also the key of the map.
  return reinterpret_cast<HMODULE>(const_cast<Module*>(module));
}

// With the lock held: the loaded module behind a handle, or none.
Loaded* find(State& s, HMODULE handle) {
  // The handle is only compared as a key and never followed, so a freed or made-up value is simply
  // not found.
  auto it = s.loaded.find(reinterpret_cast<const Module*>(handle));
  return it == s.loaded.end() ? nullptr : &it->second;
}

}  // namespace

// Affects later loads only: a module already loaded keeps its handle and its functions until it is
// freed.
void set_missing(const std::string& file_name, bool missing) {
  State& s = state();
  std::lock_guard guard(s.mutex);
  if (missing)
    s.missing.insert(lower(file_name));
  else
    s.missing.erase(lower(file_name));
}

void set_program_path(const std::string& linux_path) {
  State& s = state();
  std::lock_guard guard(s.mutex);
  s.program = linux_path;
}

}  // namespace winmodules

// A null name becomes an empty one, which load refuses as an invalid parameter.
HMODULE WINAPI LoadLibraryA(LPCSTR name) { return winmodules::load(name ? name : ""); }

HMODULE WINAPI LoadLibraryW(LPCWSTR name) {
  return winmodules::load(name ? wincore::utf8_to_sjis(wincore::wide_to_utf8(name, std::wcslen(name))) : "");
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  winmodules::State& s = winmodules::state();
  std::lock_guard guard(s.mutex);
  // A module has to be loaded at this moment; its handle stops working here once the last
  // reference is freed.
  winmodules::Loaded* loaded = winmodules::find(s, module);
  if (!loaded) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Names only: an ordinal (a value below 0x10000 in place of the name) is never exported here.
  if (reinterpret_cast<uintptr_t>(name) >= 0x10000)
    for (const winmodules::Export& e : loaded->module->exports)
      if (std::strcmp(e.name, name) == 0) return e.proc;
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  winmodules::State& s = winmodules::state();
  std::lock_guard guard(s.mutex);
  winmodules::Loaded* loaded = winmodules::find(s, module);
  if (!loaded) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // At zero the entry goes, and the pointer to it with it. Two loads therefore need two calls
  // before the handle becomes invalid.
  if (--loaded->references == 0) s.loaded.erase(loaded->module);
  return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  winmodules::State& s = winmodules::state();
  std::lock_guard guard(s.mutex);
  std::string path = winmodules::program_path(s);
  if (module) {
    winmodules::Loaded* loaded = winmodules::find(s, module);
    if (!loaded) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    // A built-in module is reported beside the program under its own file name, wherever its file
    // was found at loading.
    path = (std::filesystem::path(path).parent_path() / loaded->module->file_name).string();
  }
  std::wstring wide = winmodules::widen(winmodules::windows_form(path));
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A path that does not fit is cut, ended with a zero, and reported with the full size.
  DWORD n = static_cast<DWORD>(std::min<size_t>(wide.size(), size - 1));
  std::copy(wide.begin(), wide.begin() + n, buffer);
  buffer[n] = L'\0';
  // For a path of 10 characters, size 11 returns 10 with the whole path, while size 10 stores 9
  // and the zero and returns 10. A result equal to the size therefore marks a cut path.
  if (wide.size() >= size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return n;
}
