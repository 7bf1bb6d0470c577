// Small text helpers shared by the whole system: Shift-JIS character boundaries, bounded
// formatting, file extensions and the count of displayed characters.
#pragma once
#include <windows.h>

#include <cstdarg>
#include <cstddef>

// A first byte of a two-byte Shift-JIS character.
inline bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsSjisTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The longest prefix of `text`, at most `maxBytes` long, that does not split a character.
size_t SjisPrefixLength(const char* text, size_t length, size_t maxBytes);
// Copies at most `destSize` - 1 bytes of `src`, with its end mark, without splitting a character.
// `destSize` is at least 1.
void CopyBounded(char* dest, const char* src, size_t destSize);

// printf into a fixed buffer of `size` bytes; a text that does not fit is cut at a character
// boundary. Returns the length written.
size_t FormatBounded(char* dst, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
size_t FormatBoundedV(char* dst, size_t size, const char* format, va_list args);

// Copies a path and replaces its extension (the text after the last "." of the file name) with
// `lpExt`, or cuts it at the dot without one. False, with the plain copy, when the file name has
// no dot; a dot in a folder name is not an extension.
bool ChangeExt(char* lpDest, const char* lpSrc, const char* lpExt, size_t destSize = MAX_PATH);
// Copies the text after the last "." (possibly empty); false when there is none.
bool GetExt(char* lpDest, const char* lpSrc, size_t destSize = MAX_PATH);
// Characters shown for a Shift-JIS text: a two-byte character counts one, a line feed none.
int CountDisplayChars(const char* lpText);

// True for a file name from game data that stays inside the game folder: relative, without a
// ".." part.
bool IsGamePath(const char* lpFile);
