/*
 * Formats, copies and measures Shift-JIS text and takes file names apart without splitting a
 * two-byte character. SjisPrefixLength finds where a text may be cut, and both the formatters and
 * CopyBounded rely on it. The scans start at the beginning and step over the byte after a lead
 * byte, because that byte can have the value of a backslash.
 */
#include "platform/textutil.h"

#include <cstdio>
#include <cstring>

// Two two-byte characters with `maxBytes` 3 give 2. A lead byte that ends the text counts as one
// byte.
size_t SjisPrefixLength(const char* text, size_t length, size_t maxBytes) {
  size_t i = 0;
  while (i < length) {
    size_t step = IsSjisLead(static_cast<unsigned char>(text[i])) && i + 1 < length ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}

// Returns the bytes kept, not the length the full text would have had. With size 4 and two
// two-byte characters, vsnprintf leaves 3 bytes and the cut keeps 2.
size_t FormatBoundedV(char* dst, size_t size, const char* format, va_list args) {
  if (size == 0) return 0;
  int n = vsnprintf(dst, size, format, args);
  if (n < 0) {
    dst[0] = '\0';
    return 0;
  }
  size_t written = static_cast<size_t>(n);
  if (written < size) return written;
  // The buffer holds size - 1 bytes of a longer text, so a lead byte at its end lost its trail.
  size_t kept = SjisPrefixLength(dst, size, size - 1);
  dst[kept] = '\0';
  return kept;
}

size_t FormatBounded(char* dst, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t n = FormatBoundedV(dst, size, format, args);
  va_end(args);
  return n;
}

namespace {

// Position of the extension's dot in the last path component, or -1.
long FindExtensionDot(const char* path) {
  long dot = -1;
  for (long i = 0; path[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // Testing the next byte keeps the scan from jumping over the terminator.
    if (IsSjisLead(c) && path[i + 1]) {
      ++i;
    } else if (c == '.') {
      dot = i;
    } else if (c == '\\' || c == '/') {
      dot = -1;
    }
  }
  return dot;
}

}  // namespace

// `destSize` must be at least 1, as 1 is subtracted from it. The two texts may overlap.
void CopyBounded(char* dest, const char* src, size_t destSize) {
  size_t n = SjisPrefixLength(src, std::strlen(src), destSize - 1);
  std::memmove(dest, src, n);
  dest[n] = '\0';
}

bool ChangeExt(char* lpDest, const char* lpSrc, const char* lpExt, size_t destSize) {
  if (destSize == 0) return false;
  long dot = FindExtensionDot(lpSrc);
  if (dot < 0) {
    CopyBounded(lpDest, lpSrc, destSize);
    return false;
  }
  char result[MAX_PATH * 2];
  if (lpExt) {
    FormatBounded(result, sizeof result, "%.*s.%s", static_cast<int>(dot), lpSrc, lpExt);
  } else {
    FormatBounded(result, sizeof result, "%.*s", static_cast<int>(dot), lpSrc);
  }
  CopyBounded(lpDest, result, destSize);
  return true;
}

// For song.mid it gives mid, without the dot; `lpDest` stays untouched when there is no dot.
bool GetExt(char* lpDest, const char* lpSrc, size_t destSize) {
  const char* dot = nullptr;
  for (const char* p = lpSrc; *p; ++p) {
    if (IsSjisLead(static_cast<unsigned char>(*p)) && p[1]) ++p;
    else if (*p == '.') dot = p;
  }
  if (!dot) return false;
  if (destSize > 0) CopyBounded(lpDest, dot + 1, destSize);
  return true;
}

// A two-byte character counts once and a line break not at all; a lead byte without its trail
// counts as one.
int CountDisplayChars(const char* lpText) {
  int count = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(lpText); *p; ++p) {
    if (IsSjisLead(*p) && IsSjisTrail(p[1])) {
      ++p;
      ++count;
    } else if (*p != '\n') {
      ++count;
    }
  }
  return count;
}

// Accepts relative paths without a ".." component: a\..\b is refused, a..b passes.
bool IsGamePath(const char* lpFile) {
  if (lpFile[0] == '\\' || lpFile[0] == '/' || (lpFile[0] && lpFile[1] == ':')) return false;
  const char* part = lpFile;
  for (const char* p = lpFile;; ++p) {
    if (*p == '\0' || *p == '\\' || *p == '/') {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == '\0') return true;
      part = p + 1;
    } else if (IsSjisLead(static_cast<unsigned char>(*p)) && p[1]) {
      ++p;
    }
  }
}
