// Shift-JIS (code page 932) <-> UTF-8 at the boundary to the host: file names, captions, boxes, glyphs.
#pragma once
#include <string>
#include <string_view>

namespace wincore {

// A first byte of a two-byte Shift-JIS character.
inline bool is_sjis_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// A second byte that may follow a lead byte.
inline bool is_sjis_trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Bytes that code page 932 leaves unmapped become U+FFFD, so nothing is dropped silently.
std::string sjis_to_utf8(std::string_view sjis);
// Characters that code page 932 lacks become "?".
std::string utf8_to_sjis(std::string_view utf8);
// Wide characters (UTF-32 here) as UTF-8; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
std::string wide_to_utf8(const wchar_t* text, size_t length);

}  // namespace wincore
