/*
 * Builds BMP files in memory from an Image, whose pixels are kept top row first as palette
 * indices, 5-5-5 values or 0xRRGGBB. A test can make an image with pattern, turn it into file
 * bytes with one of the encoders, and compare a decoder's output with argb. encode packs the rows
 * and leaves the headers to encode_raw, which also takes ready-made data, while encode_bitfields
 * writes its own longer header.
 */
#include "support/bmpfile.h"

namespace testbmp {
namespace {

// Little-endian values of 2 or 4 bytes, as BMP headers hold them.
void put_le(std::vector<uint8_t>& v, uint32_t x, int bytes) {
  for (int k = 0; k < bytes; ++k) v.push_back(uint8_t(x >> (8 * k)));
}
void put16(std::vector<uint8_t>& v, uint32_t x) { put_le(v, x, 2); }
void put32(std::vector<uint8_t>& v, uint32_t x) { put_le(v, x, 4); }

// Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits are 72 bits, which round up to 96,
// or 12 bytes.
int stride_of(const Image& image) { return ((image.width * image.bpp + 31) / 32) * 4; }

}  // namespace

// Gives the opaque colour a decoder should produce; x and y are not range checked.
uint32_t Image::argb(int x, int y) const {
  uint32_t p = pixels[size_t(y) * width + x];
  if (bpp <= 8) return 0xFF000000u | colors[p];
  if (bpp == 16) {
    uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    // Five bits widen by bit replication.
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
  }
  return 0xFF000000u | p;
}

Image pattern(int width, int height, int bpp) {
  Image image;
  image.width = width;
  image.height = height;
  image.bpp = bpp;
  if (bpp <= 8)
    for (int i = 0; i < (1 << bpp); ++i) image.colors.push_back(uint32_t(i * 0x030507 + 0x102030) & 0xFFFFFF);
  // Values depend on the running pixel number, so neighbours differ and swapped rows or columns
  // show up. At 4 bits the row starts 1, 8, 15, 6.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t n = uint32_t(y * width + x);
      if (bpp <= 8)
        image.pixels.push_back((n * 7 + 1) % (1u << bpp));
      else if (bpp == 16)
        image.pixels.push_back((n * 0x0421 + 0x1234) & 0x7FFF);
      else
        image.pixels.push_back((n * 0x0B0703 + 0x203040) & 0xFFFFFF);
    }
  return image;
}

// The data is copied as it stands, so the caller must match it to the compression code and the
// image size.
std::vector<uint8_t> encode_raw(const Image& image, uint32_t compression, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> v;
  uint32_t table = uint32_t(image.colors.size() * 4);
  // 14 bytes of file header plus 40 of info header, then 4 bytes per palette colour.
  uint32_t offset = 54 + table;
  v.push_back('B');
  v.push_back('M');
  put32(v, offset + uint32_t(data.size()));
  put32(v, 0);
  put32(v, offset);
  put32(v, 40);
  put32(v, uint32_t(image.width));
  put32(v, uint32_t(image.height));
  put16(v, 1);
  put16(v, uint32_t(image.bpp));
  put32(v, compression);
  put32(v, uint32_t(data.size()));
  put32(v, 2835);
  put32(v, 2835);
  put32(v, image.bpp <= 8 ? uint32_t(image.colors.size()) : 0);
  put32(v, 0);
  // Little-endian order turns 0x00RRGGBB into the blue, green, red, zero bytes of a palette entry.
  for (uint32_t c : image.colors) put32(v, c);
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

std::vector<uint8_t> encode(const Image& image, bool top_down) {
  int stride = stride_of(image);
  // The buffer must start at zero, because the 1 and 4 bit cases OR pixels into shared bytes; it
  // also leaves the padding zero.
  std::vector<uint8_t> data(size_t(stride) * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    int file_row = top_down ? y : image.height - 1 - y;
    uint8_t* row = data.data() + size_t(file_row) * stride;
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.pixels[size_t(y) * image.width + x];
      switch (image.bpp) {
        // The leftmost pixel takes the highest bit: x = 0 shifts by 7, x = 7 by 0.
        case 1: row[x / 8] |= uint8_t(p << (7 - x % 8)); break;
        case 4: row[x / 2] |= uint8_t(x % 2 ? p : p << 4); break;
        case 8: row[x] = uint8_t(p); break;
        case 16: row[x * 2] = uint8_t(p); row[x * 2 + 1] = uint8_t(p >> 8); break;
        case 24: row[x * 3] = uint8_t(p); row[x * 3 + 1] = uint8_t(p >> 8); row[x * 3 + 2] = uint8_t(p >> 16); break;
        default:
          for (int k = 0; k < 4; ++k) row[x * 4 + k] = uint8_t(p >> (8 * k));
      }
    }
  }
  std::vector<uint8_t> file = encode_raw(image, 0, data);
  if (top_down) {
    // A negative height marks rows stored top first. The field sits at byte 22, 8 bytes into the
    // info header; a height of 2 becomes 0xFFFFFFFE.
    uint32_t h = uint32_t(-image.height);
    for (int k = 0; k < 4; ++k) file[22 + k] = uint8_t(h >> (8 * k));
  }
  return file;
}

// Expects 0xRRGGBB pixels and masks in red, green, blue order, each a run of 8 bits. Rows are 4
// bytes a pixel and need no padding.
std::vector<uint8_t> encode_bitfields(const Image& image, const uint32_t masks[3]) {
  constexpr uint32_t kHeader = 124, kOffset = 14 + kHeader;
  const uint32_t size = uint32_t(image.width) * image.height * 4;
  std::vector<uint8_t> v = {'B', 'M'};
  put32(v, kOffset + size);
  put32(v, 0);
  put32(v, kOffset);
  put32(v, kHeader);
  put32(v, uint32_t(image.width));
  put32(v, uint32_t(image.height));
  put16(v, 1);
  put16(v, 32);
  put32(v, 3);  // BI_BITFIELDS
  put32(v, size);
  put32(v, 2835);
  put32(v, 2835);
  put32(v, 0);
  put32(v, 0);
  for (int k = 0; k < 3; ++k) put32(v, masks[k]);
  put32(v, 0);                               // no alpha mask
  put32(v, 0x73524742);                      // "sRGB"
  v.resize(14 + kHeader, 0);                 // end points, gamma, intent and profile: none
  for (int y = image.height - 1; y >= 0; --y)
    for (int x = 0; x < image.width; ++x) {
      uint32_t rgb = image.pixels[size_t(y) * image.width + x], p = 0;
      const uint32_t channels[3] = {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
      // The mask's trailing zeros give the shift: 0x00FF0000 moves its channel up by 16. A zero
      // mask is not allowed, as __builtin_ctz(0) is undefined.
      for (int k = 0; k < 3; ++k) p |= channels[k] << __builtin_ctz(masks[k]);
      put32(v, p);
    }
  return v;
}

}  // namespace testbmp
