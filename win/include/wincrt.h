// The C runtime's Windows behaviours: files opened by Windows paths, in text or binary mode.
#pragma once
#include <cstdio>

typedef int errno_t;

// Opens a Shift-JIS Windows path ("data\\stg\\map.stg", any letter case). A mode without "b"
// is text mode: "\n" is written as CR LF and CR LF is read as "\n". Returns 0 or an errno value.
errno_t fopen_s(FILE** pFile, const char* filename, const char* mode);

// The descriptor of an open stream, and its data and size flushed to the device; 0 or -1.
int _fileno(FILE* stream);
int _commit(int fd);
