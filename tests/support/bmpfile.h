// BMP files written by tests: pictures of every depth, in either row order, or raw (RLE8) data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testbmp {

struct Image {
  int width = 0, height = 0, bpp = 0;
  std::vector<uint32_t> colors;  // 0x00RRGGBB, up to 8 bpp; may be shorter than 2^bpp
  std::vector<uint32_t> pixels;  // top row first: indices up to 8 bpp, else 0x00RRGGBB
  uint32_t argb(int x, int y) const;
  int index(int x, int y) const { return int(pixels[size_t(y) * width + x]); }
};

// A picture whose every pixel differs from its neighbours (within the depth's colours).
Image pattern(int width, int height, int bpp);
std::vector<uint8_t> encode(const Image& image, bool top_down);
// A 32-bit file with a V5 header and BI_BITFIELDS: each 8-bit channel of `image` (red, green,
// blue) stored where its mask says.
std::vector<uint8_t> encode_bitfields(const Image& image, const uint32_t masks[3]);
// The file of `image`'s header and colour table with `data` as its pixels and the compression.
std::vector<uint8_t> encode_raw(const Image& image, uint32_t compression, const std::vector<uint8_t>& data);

}  // namespace testbmp
