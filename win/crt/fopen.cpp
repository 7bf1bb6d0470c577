// fopen_s with the platform's paths and its text mode: "\n" is written as CR LF, and CR LF is read
// back as "\n". A text stream is a real FILE (fopencookie) over the file opened in binary; so is a
// binary stream opened only for writing, so that a test can make its writes fail ("fwrite" fault).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include "control.h"
#include "crt/paths.h"
#include "wincrt.h"

namespace {

ssize_t text_read(void* cookie, char* buffer, size_t size) {
  FILE* raw = static_cast<FILE*>(cookie);
  size_t n = 0;
  while (n < size) {
    int c = getc_unlocked(raw);
    if (c == EOF) break;
    if (c == '\r') {
      int next = getc_unlocked(raw);
      if (next == '\n') c = '\n';
      else if (next != EOF) ungetc(next, raw);
    }
    buffer[n++] = static_cast<char>(c);
  }
  return n == 0 && ferror(raw) ? -1 : static_cast<ssize_t>(n);
}

// A write refused by the test control fails as a full disk does.
bool write_refused() {
  if (!wincontrol::take_fault("fwrite")) return false;
  errno = ENOSPC;
  return true;
}

ssize_t binary_write(void* cookie, const char* buffer, size_t size) {
  if (write_refused()) return -1;
  size_t n = fwrite(buffer, 1, size, static_cast<FILE*>(cookie));
  return n == 0 && size != 0 ? -1 : static_cast<ssize_t>(n);
}

ssize_t text_write(void* cookie, const char* buffer, size_t size) {
  if (write_refused()) return -1;
  FILE* raw = static_cast<FILE*>(cookie);
  for (size_t i = 0; i < size; ++i) {
    if (buffer[i] == '\n' && putc_unlocked('\r', raw) == EOF) return -1;
    if (putc_unlocked(buffer[i], raw) == EOF) return -1;
  }
  return static_cast<ssize_t>(size);
}

int raw_seek(void* cookie, off64_t* position, int whence) {
  FILE* raw = static_cast<FILE*>(cookie);
  if (fseeko(raw, *position, whence) != 0) return -1;
  *position = ftello(raw);
  return 0;
}

// The file under each cookie stream, so that _fileno and _commit reach the real descriptor.
std::mutex raw_files_mutex;
std::unordered_map<FILE*, FILE*> raw_files;

FILE* raw_file_of(FILE* stream) {
  std::lock_guard lock(raw_files_mutex);
  auto it = raw_files.find(stream);
  return it == raw_files.end() ? stream : it->second;
}

int raw_close(void* cookie) {
  FILE* raw = static_cast<FILE*>(cookie);
  {
    std::lock_guard lock(raw_files_mutex);
    std::erase_if(raw_files, [raw](const auto& entry) { return entry.second == raw; });
  }
  return fclose(raw);
}

}  // namespace

int _fileno(FILE* stream) { return stream ? fileno(raw_file_of(stream)) : -1; }

int _commit(int fd) {
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  // A text stream's file keeps a buffer of its own: empty it before the device is asked.
  {
    std::lock_guard lock(raw_files_mutex);
    for (const auto& entry : raw_files)
      if (fileno(entry.second) == fd) fflush(entry.second);
  }
  return fsync(fd);
}

errno_t fopen_s(FILE** pFile, const char* filename, const char* mode) {
  if (!pFile) return EINVAL;
  *pFile = nullptr;
  if (!filename || !mode || !*filename) return EINVAL;

  std::string access;  // "r", "w", "a" with an optional "+"
  bool binary = false;
  for (const char* m = mode; *m; ++m) {
    switch (*m) {
      case 'r': case 'w': case 'a': if (access.empty()) access = *m; break;
      case '+': if (!access.empty() && access.size() == 1) access += '+'; break;
      case 'b': binary = true; break;
      case 't': binary = false; break;
      default: break;
    }
  }
  if (access.empty()) return EINVAL;

  std::string path = wincore::resolve_path(filename);
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return EACCES;

  FILE* raw = fopen(path.c_str(), (access + "b").c_str());
  if (!raw) return errno;
  const bool write_only = access == "w" || access == "a";
  if (binary && !write_only) {
    *pFile = raw;
    return 0;
  }
  cookie_io_functions_t io{text_read, text_write, raw_seek, raw_close};
  if (binary) {
    // The cookie stream buffers; the file under it need not.
    setvbuf(raw, nullptr, _IONBF, 0);
    io = {nullptr, binary_write, raw_seek, raw_close};
  }
  FILE* stream = fopencookie(raw, access.c_str(), io);
  if (!stream) {
    int error = errno;
    fclose(raw);
    return error;
  }
  {
    std::lock_guard lock(raw_files_mutex);
    raw_files[stream] = raw;
  }
  *pFile = stream;
  return 0;
}
