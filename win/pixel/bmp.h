// BMP files: decoding into a device-independent bitmap (as GDI holds a DIB section), and the
// BMP and PNG writers used to save captured frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace winpixel {

// Rows are stored bottom-up, as in a DIB section: row 0 of `bits` is the picture's last line.
// Top-down files and RLE8 files are turned into this plain form.
struct Bitmap {
  int width = 0;
  int height = 0;
  int bpp = 0;                   // 1, 4, 8, 16, 24 or 32
  std::vector<uint32_t> colors;  // 0x00RRGGBB; 2^bpp entries up to 8 bpp (a short table is padded with black)
  int file_colors = 0;           // entries the file itself held
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue masks at 16 and 32 bpp
  int stride = 0;                // bytes per row, a multiple of 4
  std::vector<uint8_t> bits;

  uint8_t* row_bottom_up(int i) { return bits.data() + size_t(i) * stride; }
  const uint8_t* row_top_down(int y) const { return bits.data() + size_t(height - 1 - y) * stride; }
  // The colour at (x, y), y counted from the top, as 0xFFRRGGBB.
  uint32_t argb(int x, int y) const;
  // A colour as a 16- or 32-bit pixel of the masks, each channel's top bits as GDI writes them.
  uint32_t pack(uint32_t argb) const;
  // True for 16- and 32-bit bitmaps whose masks are not the plain ones of their depth.
  bool has_own_masks() const;
  // The palette index at (x, y) of a bitmap of 8 bits or fewer.
  int index(int x, int y) const;
};

// Fills `out` from the bytes of a BMP file; on failure returns false with a reason.
bool decode_bmp(const std::vector<uint8_t>& file, Bitmap& out, std::string& error);
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes);

// 32-bit X8R8G8B8 pixels, top row first, as a 24-bit BMP file or an RGB PNG file.
std::vector<uint8_t> encode_bmp(const uint32_t* pixels, int width, int height);
std::vector<uint8_t> encode_png(const uint32_t* pixels, int width, int height);

}  // namespace winpixel
