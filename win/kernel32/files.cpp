// Folders, file attributes, moving and deleting files by Windows path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "control.h"

#include "crt/paths.h"

namespace {

// Codes outside the list also come out as access denied, so a caller sees some error for each
// failure. Call it right after the failed system call, before anything else can change errno.
DWORD error_from_errno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_ACCESS_DENIED;
  }
}

}  // namespace

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  if (!lpPathName || !*lpPathName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::string path = wincore::resolve_path(lpPathName);
  if (mkdir(path.c_str(), 0777) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  if (!lpFileName || !*lpFileName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat info;
  if (stat(wincore::resolve_path(lpFileName).c_str(), &info) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  // A folder is reported by this one flag alone; its write permission is not looked at.
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  // Read-only follows the owner's write bit, whoever runs the program: mode 0444 gives archive
  // plus read-only, mode 0644 only archive.
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (!lpExistingFileName || !*lpExistingFileName || !lpNewFileName || !*lpNewFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Asked only after the arguments have passed, and before the disk is touched, so a forced
  // failure leaves both names as they were.
  if (wincontrol::take_fault("MoveFileExA")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const std::string from = wincore::resolve_path(lpExistingFileName);
  const std::string to = wincore::resolve_path(lpNewFileName);
  struct stat info;
  // rename replaces an existing file without asking, so the target has to be looked for first.
  // lstat also counts a link whose own target is gone as existing.
  if (!(dwFlags & MOVEFILE_REPLACE_EXISTING) && lstat(to.c_str(), &info) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (rename(from.c_str(), to.c_str()) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  // The move is on the disk only once the folder that now names the file is.
  if (dwFlags & MOVEFILE_WRITE_THROUGH) {
    const size_t slash = to.find_last_of('/');
    // "/a/b.txt" gives "/a", "/b.txt" gives "/", and a bare "b.txt" gives the working folder.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    // The rename has already happened here: on this failure the file stands under its new name.
    if (!synced) {
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  if (!lpFileName || !*lpFileName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const std::string path = wincore::resolve_path(lpFileName);
  struct stat info;
  // Folders are refused before unlink is tried. Because lstat does not follow links, a link to a
  // folder passes this test and the link itself is removed.
  if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}
