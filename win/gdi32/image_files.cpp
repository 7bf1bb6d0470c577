#include "gdi32/image_files.h"

#include <climits>
#include <cstdint>

#include "crt/paths.h"

namespace wingdi {
namespace {

int32_t le32_at(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// A header whose uncompressed pixels the file cannot hold is refused before the bitmap is made,
// so that a few damaged bytes never cost gigabytes. Run-length pixels are not bounded by the
// file's size; the decoder's own limits hold them.
bool pixels_fit_in_file(const std::vector<uint8_t>& bytes, std::string& error) {
  if (bytes.size() < 14 + 40) return true;  // the decoder says what is wrong with it
  const int32_t width = le32_at(bytes, 18);
  const int32_t height = le32_at(bytes, 22);
  const uint32_t bpp = uint32_t(bytes[28]) | uint32_t(bytes[29]) << 8;
  const int32_t compression = le32_at(bytes, 30);
  const uint32_t data_offset = uint32_t(le32_at(bytes, 10));
  if (height == INT_MIN) {
    error = "bad BMP size";
    return false;
  }
  constexpr int32_t kRle8 = 1;
  if (width <= 0 || compression == kRle8) return true;
  const uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
  const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
  const uint64_t available = data_offset < bytes.size() ? bytes.size() - data_offset : 0;
  if (stride * rows > available) {
    error = "BMP pixel data cut short";
    return false;
  }
  return true;
}

}  // namespace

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
  if (!pixels_fit_in_file(bytes, error)) return false;
  return winpixel::decode_bmp(bytes, bitmap, error);
}

}  // namespace wingdi
