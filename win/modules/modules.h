// The run-time libraries that LoadLibrary can hand out, built into the stand-in.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace winmodules {

struct Export {
  const char* name;
  FARPROC proc;
};

struct Module {
  const char* file_name;  // as the platform names it, matched without regard to case
  bool needs_file;        // found only when a file of that name lies where it is looked for
  std::vector<Export> exports;
};

// An exported function as GetProcAddress hands it out (through void(*)(), the generic type).
template <class F>
FARPROC proc(F f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

const Module& vox_module();
const Module& ggs_module();

// The test control: a module made missing is never found; the program's path (a Linux path)
// is what GetModuleFileNameW reports, by default the working folder and the program's name.
void set_missing(const std::string& file_name, bool missing);
void set_program_path(const std::string& linux_path);

}  // namespace winmodules
