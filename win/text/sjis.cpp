/*
 * Converts text between code page 932 and UTF-8 through iconv, and encodes wide characters as
 * UTF-8 by hand. Both iconv directions share Converter::run, which puts a replacement where a
 * character cannot be converted and carries on behind it; they differ in that replacement and in
 * how many bytes are skipped. A thread opens its own converter at the first use of a direction, so
 * callers need no lock.
 */
#include "text/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace wincore {
namespace {

// One converter per direction and thread: iconv descriptors keep shift state and are not shared.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as possible; on a byte it cannot take, appends `replacement`, skips
  // `skip(in)` bytes and goes on.
  template <class Skip>
  std::string run(std::string_view in, std::string_view replacement, Skip skip) {
    std::string out;
    // Without a converter the text is passed through unconverted.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    // Returns the descriptor to its initial state, since it is reused from call to call.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[1024];
    while (src_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
      // Appended before the result is looked at: output produced ahead of an error is already in
      // the buffer.
      out.append(buffer, dst - buffer);
      if (r != static_cast<size_t>(-1)) break;
      // Only the buffer was full; src has moved on, so the next round continues from there.
      if (errno == E2BIG) continue;
      out.append(replacement);
      // Both skip rules return at least 1, so the loop advances. The minimum covers a character
      // cut off at the end: a lone E3 asks for 3 bytes and skips 1.
      size_t n = std::min(skip(std::string_view(src, src_left)), src_left);
      src += n;
      src_left -= n;
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// Judged by the first byte alone, which must exist; a stray continuation byte counts as 1.
size_t utf8_length(std::string_view s) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

size_t sjis_length(std::string_view s) {
  return s.size() >= 2 && is_sjis_lead(static_cast<unsigned char>(s[0])) &&
                 is_sjis_trail(static_cast<unsigned char>(s[1]))
             ? 2
             : 1;
}

}  // namespace

std::string sjis_to_utf8(std::string_view sjis) {
  thread_local Converter converter("UTF-8", "CP932");
  return converter.run(sjis, "\xEF\xBF\xBD", [](std::string_view rest) {
    // An unmapped pair is replaced whole; a stray byte alone, so the character after it survives.
    return sjis_length(rest);
  });
}

std::string utf8_to_sjis(std::string_view utf8) {
  thread_local Converter converter("CP932", "UTF-8");
  return converter.run(utf8, "?", utf8_length);
}

std::string wide_to_utf8(const wchar_t* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: 0x3042 becomes E3 81 82.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace wincore
