// Code-page conversion of wide strings: the program's code page is 932 (Shift-JIS).
#include <windows.h>

#include <string>

#include "text/sjis.h"

namespace {

constexpr DWORD kErrorInsufficientBuffer = 122;

}  // namespace

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                               int cbMultiByte, LPCSTR, LPBOOL lpUsedDefaultChar) {
  if (!lpWideCharStr || cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative count means the text ends with a zero, and that zero is counted too: "AB" with -1
  // hands on three characters, with 2 only the two letters.
  size_t length = cchWideChar < 0 ? std::char_traits<wchar_t>::length(lpWideCharStr) + 1 : size_t(cchWideChar);
  std::string utf8 = wincore::wide_to_utf8(lpWideCharStr, length);
  std::string out = CodePage == CP_UTF8 ? utf8 : wincore::utf8_to_sjis(utf8);
  if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
  // A size of zero only asks how many bytes the result takes; nothing is written.
  if (cbMultiByte == 0) return static_cast<int>(out.size());
  // A result that does not fit is not cut: the buffer stays untouched.
  if (out.size() > static_cast<size_t>(cbMultiByte)) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  out.copy(lpMultiByteStr, out.size());
  return static_cast<int>(out.size());
}
