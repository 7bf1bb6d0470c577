// Memory status, version, free disk space and the last error.
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/control_internal.h"
#include "crt/paths.h"

namespace {
// One value for each thread, so a failure on one thread does not overwrite what another is about
// to read.
thread_local DWORD last_error = 0;
// Atomic because one thread may change the version while another asks for it. These defaults hold
// until set_reported_version replaces them.
std::atomic<unsigned> reportedMajor{6}, reportedMinor{1}, reportedPlatform{VER_PLATFORM_WIN32_NT};
}  // namespace

namespace wincore {
void set_reported_version(unsigned major, unsigned minor, unsigned platform_id) {
  reportedMajor = major;
  reportedMinor = minor;
  reportedPlatform = platform_id;
}
}  // namespace wincore

DWORD WINAPI GetLastError() { return last_error; }
void WINAPI SetLastError(DWORD dwErrCode) { last_error = dwErrCode; }

void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer) {
  if (!lpBuffer) return;
  // Filled here and copied out at the end, so a figure that cannot be found out reaches the caller
  // as zero and not as old buffer contents.
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  struct sysinfo info;
  if (sysinfo(&info) == 0) {
    // sysinfo counts memory in units of this many bytes; a zero is taken as single bytes so that
    // the figures do not all vanish.
    unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
    status.dwTotalPhys = info.totalram * unit;
    status.dwAvailPhys = (info.freeram + info.bufferram) * unit;
    status.dwTotalPageFile = (info.totalram + info.totalswap) * unit;
    status.dwAvailPageFile = (info.freeram + info.bufferram + info.freeswap) * unit;
    // Guards the division. With 8 GiB in total and 2 GiB available, the load is 100 - 25 = 75
    // percent.
    if (status.dwTotalPhys)
      status.dwMemoryLoad = static_cast<DWORD>(100 - status.dwAvailPhys * 100 / status.dwTotalPhys);
  }
  // The user-mode address space of a 64-bit process: 128 TiB, less an address-space limit if set.
  unsigned long long total_virtual = 1ull << 47;
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < total_virtual)
    total_virtual = limit.rlim_cur;
  unsigned long long used_virtual = 0;
  // The first number in statm is the size of the whole address space in pages. If it cannot be
  // read, nothing counts as used.
  if (FILE* f = fopen("/proc/self/statm", "r")) {
    unsigned long long pages = 0;
    if (fscanf(f, "%llu", &pages) == 1) used_virtual = pages * 4096ull;
    fclose(f);
  }
  status.dwTotalVirtual = total_virtual;
  // The figures are unsigned, so a use above the limit has to become zero here, or the difference
  // would wrap to a huge number.
  status.dwAvailVirtual = used_virtual < total_virtual ? total_virtual - used_virtual : 0;
  *lpBuffer = status;
}

// Linux reports itself as the NT family at 6.1, which the system treats as a modern Windows;
// the kernel release stands in the service-pack text.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
  // The caller must set the size before the call. A larger structure is accepted, but only the
  // fields of the basic one are filled.
  if (!lpVersionInformation || lpVersionInformation->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpVersionInformation->dwMajorVersion = reportedMajor;
  lpVersionInformation->dwMinorVersion = reportedMinor;
  lpVersionInformation->dwPlatformId = reportedPlatform;
  lpVersionInformation->dwBuildNumber = 0;
  std::memset(lpVersionInformation->szCSDVersion, 0, sizeof lpVersionInformation->szCSDVersion);
  struct utsname name;
  if (uname(&name) == 0) {
    std::string text = std::string(name.sysname) + " " + name.release;
    // copy adds no closing zero. The cleared field and the one byte held back keep the text
    // terminated even when it is cut.
    text.copy(lpVersionInformation->szCSDVersion, sizeof lpVersionInformation->szCSDVersion - 1);
    int major = 0, minor = 0, patch = 0;
    // Release "6.5.3-generic" gives 60503. One leading number is enough, with the others then
    // counting as zero; without one the build number stays 0.
    if (sscanf(name.release, "%d.%d.%d", &major, &minor, &patch) >= 1)
      lpVersionInformation->dwBuildNumber = static_cast<DWORD>(major * 10000 + minor * 100 + patch);
  }
  return TRUE;
}

BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
  // A null folder means the working folder.
  std::string path = lpDirectoryName ? wincore::resolve_path(lpDirectoryName) : ".";
  struct statvfs info;
  if (statvfs(path.c_str(), &info) != 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The block counts are in fragments, so the fragment size is the right factor; the block size
  // serves only if that is zero.
  unsigned long long unit = info.f_frsize ? info.f_frsize : info.f_bsize;
  // The caller's share leaves out blocks reserved for the superuser, so it can be smaller than the
  // total free space. Each of the three results is optional.
  if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = info.f_bavail * unit;
  if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = info.f_blocks * unit;
  if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = info.f_bfree * unit;
  return TRUE;
}
