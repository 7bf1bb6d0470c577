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

const Module& vox_module();
const Module& ggs_module();

}  // namespace winmodules
