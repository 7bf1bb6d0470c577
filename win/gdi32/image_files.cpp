#include "gdi32/image_files.h"

namespace wingdi {
namespace {

std::string host_path(const char* windows_path) {
  std::string path(windows_path);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

bool load_bitmap_file(const char* windows_path, winpixel::Bitmap& bitmap, std::string& error) {
  if (!windows_path || !*windows_path) {
    error = "no file name";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!winpixel::read_whole_file(host_path(windows_path), bytes)) {
    error = "cannot be read";
    return false;
  }
  return winpixel::decode_bmp(bytes, bitmap, error);
}

}  // namespace wingdi
