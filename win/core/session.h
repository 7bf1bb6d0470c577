// What the copies of programs of one user share on this machine: a folder (per user, or the
// test control's) that holds the named mutexes' lock files and the registry of top-level windows.
#pragma once
#include <sys/types.h>

#include <string>

namespace wincore {

// The shared folder, made on first use: KORV_RUNTIME_DIR, else $XDG_RUNTIME_DIR/korvanth, else
// /tmp/korvanth-<uid>.
std::string session_dir();
// The test control's choice of folder (an empty path goes back to the environment's).
void set_session_dir(const std::string& path);
// Lower-case hexadecimal of a name's bytes, for file names.
std::string hex_name(const std::string& bytes);
std::string unhex_name(const std::string& hex);
// True while the process exists and has not ended (a process that has ended but has not been
// waited for by its parent counts as ended).
bool process_running(pid_t pid);

}  // namespace wincore
