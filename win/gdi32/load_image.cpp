// LoadImageA of BMP files into DIB sections that keep the file's depth and colour table.
#include <windows.h>

#include <cstdio>

#include "gdi32/image_files.h"
#include "gdi32/objects.h"

HANDLE WINAPI LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (type != IMAGE_BITMAP || !(fuLoad & LR_LOADFROMFILE) || !(fuLoad & LR_CREATEDIBSECTION) || cx || cy ||
      (fuLoad & ~UINT(LR_LOADFROMFILE | LR_CREATEDIBSECTION))) {
    std::fprintf(stderr, "user32: LoadImageA offers bitmaps from files as DIB sections at their own size only\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bitmap = std::make_unique<wingdi::BitmapObject>();
  std::string error;
  // A null name is let through: the loader refuses it with its own message, and the log line above
  // the return prints a substitute.
  if (!wingdi::load_bitmap_file(name, bitmap->dib, error)) {
    std::fprintf(stderr, "user32: LoadImageA %s: %s\n", name ? name : "(null)", error.c_str());
    // The loader's exact wording selects the error code, so rewording that message there would
    // turn a missing file into an invalid parameter.
    SetLastError(error == "cannot be read" ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The table owns the bitmap from here on, until DeleteObject.
  return wingdi::add_object(std::move(bitmap));
}
