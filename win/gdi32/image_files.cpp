#include "gdi32/image_files.h"

#include "crt/paths.h"

namespace wingdi {

bool load_bitmap_file(const char* windows_path, winpixel::Bitmap& bitmap, std::string& error) {
  if (!windows_path || !*windows_path) {
    error = "no file name";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!winpixel::read_whole_file(wincore::resolve_path(windows_path), bytes)) {
    error = "cannot be read";
    return false;
  }
  return winpixel::decode_bmp(bytes, bitmap, error);
}

}  // namespace wingdi
