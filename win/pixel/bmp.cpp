/*
 * Turns the bytes of a BMP file into a Bitmap, reads and packs its pixels, and writes 32-bit
 * pixels out as BMP or PNG files. decode_bmp checks the header first, then makes the pixel buffer,
 * reads masks or palette, and at last copies the rows or hands the data to decode_rle8. A failed
 * decode can leave the Bitmap partly filled, so its contents count only when true is returned.
 * Both writers build the whole file in memory, byte by byte, so the host's byte order does not
 * matter.
 */
#include "pixel/bmp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pixel/format.h"

namespace winpixel {
namespace {

// Reading single bytes lets the callers use offsets that are not aligned, such as the 32-bit field
// at 10.
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}
// PNG and zlib store their numbers with the highest byte first, unlike BMP.
void put32be(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

int lowest_bit(uint32_t mask) {
  int shift = 0;
  // The test for a zero mask ends the loop at once; without it a mask with no bit set would shift
  // forever. For 0x03E0 the result is 5.
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

uint32_t channel_from_mask(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  int shift = lowest_bit(mask);
  // Both value and mask are shifted down, so the mask becomes the channel's maximum: with mask
  // 0x03E0 a pixel of 0x03E0 gives 31 out of 31. This relies on the mask's bits being adjacent.
  return to_8bit((value & mask) >> shift, mask >> shift);
}

uint32_t channel_to_mask(uint32_t v8, uint32_t mask) {
  if (!mask) return 0;
  int shift = lowest_bit(mask);
  uint32_t max = mask >> shift;
  // A channel wider than 8 bits takes the value in its top bits and zeros below: 0xFF in a 10-bit
  // channel becomes 0x3FC. Narrower channels keep only the top bits.
  uint32_t v = channel_bits(max) > 8 ? v8 << (channel_bits(max) - 8) : to_channel(v8, max, Narrowing::kTopBits);
  return (v << shift) & mask;
}

// At other depths the masks are left untouched, so callers pass an array that already holds zeros.
void default_masks(int bpp, uint32_t masks[3]) {
  if (bpp == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bpp == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
}

// RLE8: pairs (count, index) and escapes 0 0 end of line, 0 1 end of bitmap, 0 2 dx dy delta,
// 0 n literal run of n indices padded to an even length. Rows come bottom-up.
bool decode_rle8(const uint8_t* p, size_t size, Bitmap& out, std::string& error) {
  size_t i = 0;
  int x = 0;
  int row = 0;
  // A code needs two bytes, so a single byte left at the end is ignored.
  while (i + 2 <= size) {
    uint8_t count = p[i];
    uint8_t value = p[i + 1];
    i += 2;
    if (count) {
      // Pixels beyond the right edge or above the top row are dropped, but x still advances. A run
      // never wraps into the next row; only an end of line or a delta changes the row.
      for (int k = 0; k < count; ++k, ++x)
        if (x < out.width && row < out.height) out.row_bottom_up(row)[x] = value;
      continue;
    }
    if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (i + 2 > size) break;
      // Both offsets are unsigned, so a delta moves only right and towards the top of the picture.
      // The pixels it skips keep index 0 from the cleared buffer.
      x += p[i];
      row += p[i + 1];
      i += 2;
    } else {
      // Only the indices themselves must be present. A last run without its padding byte still
      // decodes, and the loop then ends because i has passed the size.
      if (i + value > size) break;
      for (int k = 0; k < value; ++k, ++x)
        if (x < out.width && row < out.height) out.row_bottom_up(row)[x] = p[i + k];
      // An odd run has one more byte to skip: 3 indices take 4 bytes, 4 indices take 4.
      i += value + (value & 1);
    }
  }
  if (row >= out.height) return true;  // every row arrived, only the end mark is missing
  error = "RLE8 data ends early";
  return false;
}

// Whether an RLE8 picture of width x height could come from `bytes` of runs. Each two-byte code
// gives at most 255 pixels (a run), or the rest of one row (an end of line, one per row); the last
// row may be left by the end-of-bitmap code. A picture larger than that would be mostly pixels
// its file never gave, so it is refused before its pixels are made, as is one beyond
// kMaxRle8Side on either side: a few bytes must never cost a gigabyte. Pictures up to
// kAnyRle8Pixels always load, since deltas and an early end of the bitmap may legitimately leave
// most of a sheet blank.
constexpr int32_t kMaxRle8Side = 16384;
constexpr uint64_t kAnyRle8Pixels = 4096 * 4096;

bool rle8_size_fits(int32_t width, int32_t height, size_t bytes) {
  if (width > kMaxRle8Side || height > kMaxRle8Side) return false;
  if (uint64_t(width) * uint64_t(height) <= kAnyRle8Pixels) return true;
  // For example, 10000 x 10000 pixels from 1000 bytes: 500 codes give at most 127500 run pixels,
  // and 501 rows of 10000 add 5010000, far below the 100000000 needed, so the picture is refused.
  const uint64_t codes = bytes / 2;
  const uint64_t rows_ended = std::min<uint64_t>(uint64_t(height), codes) + 1;
  return uint64_t(width) * uint64_t(height) <= codes * 255 + rows_ended * uint64_t(width);
}

}  // namespace

// The result is opaque at every depth; a fourth byte in 32-bit pixels is not read as alpha. The
// coordinates are not checked, so they must lie inside the picture.
uint32_t Bitmap::argb(int x, int y) const {
  const uint8_t* r = row_top_down(y);
  switch (bpp) {
    case 1:
    case 4:
    // The palette has 2^bpp entries even when the file held fewer, so no index read from the
    // pixels can fall outside it.
    case 8: return 0xFF000000u | colors[size_t(index(x, y))];
    case 16: {
      uint32_t v = le16(r + x * 2);
      return 0xFF000000u | channel_from_mask(v, masks[0]) << 16 | channel_from_mask(v, masks[1]) << 8 |
             channel_from_mask(v, masks[2]);
    }
    // The bytes of a 24-bit pixel lie in the order blue, green, red.
    case 24: return 0xFF000000u | uint32_t(r[x * 3 + 2]) << 16 | uint32_t(r[x * 3 + 1]) << 8 | r[x * 3];
    default: {
      uint32_t v = le32(r + x * 4);
      return 0xFF000000u | channel_from_mask(v, masks[0]) << 16 | channel_from_mask(v, masks[1]) << 8 |
             channel_from_mask(v, masks[2]);
    }
  }
}

// The alpha of the colour is dropped. Where the masks are zero, as in palette bitmaps, the result
// is 0.
uint32_t Bitmap::pack(uint32_t argb) const {
  return channel_to_mask((argb >> 16) & 0xFF, masks[0]) | channel_to_mask((argb >> 8) & 0xFF, masks[1]) |
         channel_to_mask(argb & 0xFF, masks[2]);
}

bool Bitmap::has_own_masks() const {
  uint32_t standard[3] = {0, 0, 0};
  default_masks(bpp, standard);
  // A 16-bit file with the masks 0xF800, 0x07E0 and 0x001F gives true, since the plain layout has
  // five bits for green.
  return (bpp == 16 || bpp == 32) && std::memcmp(standard, masks, sizeof masks) != 0;
}

int Bitmap::index(int x, int y) const {
  const uint8_t* r = row_top_down(y);
  switch (bpp) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted down by 5.
    case 1: return (r[x / 8] >> (7 - x % 8)) & 1;
    // Even x is the high half of the byte, odd x the low half: x = 3 is the low half of byte 1.
    case 4: return (r[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    case 8: return r[x];
    default: return 0;
  }
}

bool decode_bmp(const std::vector<uint8_t>& file, Bitmap& out, std::string& error) {
  // Starting afresh drops any earlier picture and leaves the masks zero for the depths that have
  // none.
  out = Bitmap();
  const uint8_t* f = file.data();
  // With 54 bytes assured, the header fields below can be read at their fixed offsets without
  // further checks.
  if (file.size() < 14 + 40 || f[0] != 'B' || f[1] != 'M') {
    error = "not a BMP file";
    return false;
  }
  uint32_t data_offset = le32(f + 10);
  uint32_t header_size = le32(f + 14);
  if (header_size < 40 || 14 + size_t(header_size) > file.size()) {
    error = "unsupported BMP header";
    return false;
  }
  int32_t width = int32_t(le32(f + 18));
  int32_t height = int32_t(le32(f + 22));
  uint32_t planes = le16(f + 26);
  uint32_t bpp = le16(f + 28);
  uint32_t compression = le32(f + 30);
  uint32_t used = le32(f + 46);
  // A negative height means the file's first row is the top one: -480 is a picture of 480 rows
  // stored top-down.
  bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || planes != 1) {
    error = "bad BMP size";
    return false;
  }
  constexpr uint32_t kRgb = 0, kRle8 = 1, kBitfields = 3;
  bool ok_depth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  bool ok_compression = compression == kRgb || (compression == kRle8 && bpp == 8) ||
                        (compression == kBitfields && (bpp == 16 || bpp == 32));
  if (!ok_depth || !ok_compression || (compression == kRle8 && top_down)) {
    error = "unsupported BMP depth or compression";
    return false;
  }
  // An offset past the end counts as no data here; a small picture passes this test and is refused
  // further down, where the pixel data is found missing.
  if (compression == kRle8 &&
      !rle8_size_fits(width, height, data_offset < file.size() ? file.size() - data_offset : 0)) {
    error = "RLE8 picture larger than its data can give";
    return false;
  }
  out.width = width;
  out.height = height;
  out.bpp = int(bpp);
  // Rows are rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which take 3 words
  // or 12 bytes.
  out.stride = int(((uint64_t(width) * bpp + 31) / 32) * 4);
  out.bits.assign(size_t(out.stride) * height, 0);

  size_t table = 14 + header_size;
  if (compression == kBitfields) {
    // Headers of 52 bytes or more hold the masks inside, at offset 54; shorter ones have them
    // right after the header, which for a 40-byte header is 54 as well.
    size_t masks_at = header_size >= 52 ? 14 + 40 : table;
    if (masks_at + 12 > file.size()) {
      error = "BMP masks missing";
      return false;
    }
    for (int k = 0; k < 3; ++k) out.masks[k] = le32(f + masks_at + 4 * k);
    if (header_size < 52) table += 12;
  } else {
    default_masks(int(bpp), out.masks);
  }
  if (bpp <= 8) {
    size_t full = size_t(1) << bpp;
    // A used count of 0 means a full palette, and a larger count than the depth allows is cut.
    // With 8 bits and 16 used colours, 16 are read and the other 240 stay black.
    size_t count = used ? std::min<size_t>(used, full) : full;
    if (table + count * 4 > file.size() || table + count * 4 > data_offset) {
      error = "BMP colour table cut short";
      return false;
    }
    out.colors.assign(full, 0);
    // The spare top byte is cleared because argb puts the opaque alpha there with a plain OR.
    for (size_t i = 0; i < count; ++i) out.colors[i] = le32(f + table + 4 * i) & 0xFFFFFFu;
    out.file_colors = int(count);
  }
  // This has to come before the subtraction below, which would wrap to a huge size for an offset
  // past the end.
  if (data_offset >= file.size()) {
    error = "BMP pixel data missing";
    return false;
  }
  const uint8_t* data = f + data_offset;
  size_t available = file.size() - data_offset;
  if (compression == kRle8) return decode_rle8(data, available, out, error);
  if (available < out.bits.size()) {
    error = "BMP pixel data cut short";
    return false;
  }
  for (int i = 0; i < height; ++i) {
    // Row 0 of the buffer is the bottom line, so a top-down file of 480 rows gives its row 479
    // first.
    int source_row = top_down ? height - 1 - i : i;
    std::memcpy(out.row_bottom_up(i), data + size_t(source_row) * out.stride, size_t(out.stride));
  }
  return true;
}

// An empty file succeeds with no bytes. If the file cannot be opened, `bytes` keeps what it held;
// after a read error it holds the part read so far.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes.clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  // fread returns 0 both at the end and on an error, so the error flag tells them apart and must
  // be asked before the file is closed.
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

std::vector<uint8_t> encode_bmp(const uint32_t* pixels, int width, int height) {
  // Rounds the row up to a multiple of 4: 5 pixels are 15 bytes and take 16.
  int stride = (width * 3 + 3) & ~3;
  std::vector<uint8_t> v;
  v.reserve(54 + size_t(stride) * height);
  v.push_back('B');
  v.push_back('M');
  put32(v, uint32_t(54 + stride * height));
  put32(v, 0);
  put32(v, 54);
  put32(v, 40);
  put32(v, uint32_t(width));
  put32(v, uint32_t(height));
  put16(v, 1);
  put16(v, 24);
  // The remaining header fields are all 0, among them the compression, which marks plain pixels.
  for (int i = 0; i < 6; ++i) put32(v, 0);
  for (int y = height - 1; y >= 0; --y) {
    const uint32_t* row = pixels + size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      v.push_back(uint8_t(row[x]));
      v.push_back(uint8_t(row[x] >> 8));
      v.push_back(uint8_t(row[x] >> 16));
    }
    // The padding bytes bring each row to the stride that the size in the header was worked out
    // with.
    for (int pad = width * 3; pad < stride; ++pad) v.push_back(0);
  }
  return v;
}

namespace {

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  static uint32_t table[256];
  // The static's initialiser fills the table once, on the first call, and the language makes other
  // threads wait for it.
  static bool made = [] {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    return true;
  }();
  (void)made;
  // Inverting on entry and on return lets an earlier result be passed in as `crc` to carry on over
  // more bytes.
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32be(out, uint32_t(data.size()));
  // The checksum covers the type and the data but not the length, so its start is taken after the
  // length is written. For the empty IEND chunk it covers just the four letters.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32be(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

// Written with stored (uncompressed) deflate blocks: no compression library is needed and the
// file is exact; frames are small enough that their size does not matter.
std::vector<uint8_t> encode_png(const uint32_t* pixels, int width, int height) {
  std::vector<uint8_t> raw;
  raw.reserve(size_t(height) * (1 + width * 3));
  for (int y = 0; y < height; ++y) {
    // Every PNG row begins with its filter number; 0 means the bytes are stored unfiltered.
    raw.push_back(0);
    const uint32_t* row = pixels + size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      raw.push_back(uint8_t(row[x] >> 16));
      raw.push_back(uint8_t(row[x] >> 8));
      raw.push_back(uint8_t(row[x]));
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  // A stored block's length has 16 bits, so the data is cut at 65535 bytes. A 640 x 480 picture
  // has 922080 bytes and takes 15 blocks, the last of 4590. The test for 0 gives empty data its
  // one final block.
  for (size_t at = 0; at < raw.size() || at == 0;) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    put16(z, uint32_t(n));
    // The format wants the length again with its bits inverted, as a check.
    put16(z, uint32_t(~n & 0xFFFF));
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    at += n;
    if (last) break;
  }
  // This is the Adler-32 checksum that ends a zlib stream; it is taken over the uncompressed
  // bytes, not over the blocks.
  uint32_t s1 = 1, s2 = 0;
  for (uint8_t b : raw) {
    s1 = (s1 + b) % 65521;
    s2 = (s2 + s1) % 65521;
  }
  put32be(z, s2 << 16 | s1);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  put32be(header, uint32_t(width));
  put32be(header, uint32_t(height));
  // Eight bits per channel and colour type 2, which is RGB without alpha, then the standard
  // compression and filter methods and no interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

}  // namespace winpixel
