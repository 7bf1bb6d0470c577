/*
 * Paints shapes, letters and other canvases into an 8-bit pixel buffer and turns a finished buffer
 * into the bytes of a BMP file. The drawing methods reach the pixels through At and Set, which
 * ignore coordinates outside the canvas, so a shape may hang over an edge without a check of its
 * own. Colour index 0 doubles as transparent, and both Outline and a keyed Paste depend on that.
 * Text finds its letters through Glyph5x7. The colours themselves come in only at EncodeBmp, which
 * joins the buffer with a palette.
 */
#include "tools/demo/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Pixels are stored row by row with the top row first. Neither side may be negative, as their
// product sizes the vector.
Canvas::Canvas(int nWidth, int nHeight, uint8_t nFill)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_vPixel(static_cast<size_t>(nWidth) * nHeight, nFill) {}

// Outside the canvas every pixel reads as 0, the transparent index, so a look past the border
// finds an empty pixel.
uint8_t Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return 0;
  return m_vPixel[static_cast<size_t>(y) * m_nWidth + x];
}

void Canvas::Set(int x, int y, uint8_t c) {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
  m_vPixel[static_cast<size_t>(y) * m_nWidth + x] = c;
}

// A zero or negative width or height paints nothing.
void Canvas::Fill(int x, int y, int w, int h, uint8_t c) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) Set(i, j, c);
}

void Canvas::Frame(int x, int y, int w, int h, uint8_t c) {
  Fill(x, y, w, 1, c);
  Fill(x, y + h - 1, w, 1, c);
  Fill(x, y, 1, h, c);
  Fill(x + w - 1, y, 1, h, c);
}

// Bresenham's line in whole numbers, for any direction and with both end points painted. From
// (0,0) to (3,1), dx is 3, dy is -1 and err starts at 2; the pixels set are (0,0), (1,0), (2,1)
// and (3,1).
void Canvas::Line(int x0, int y0, int x1, int y1, uint8_t c) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Taken before either step, so that both tests see the same error and one pass can move
    // diagonally.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// The limit lies slightly above 1 to round off the shape: with both radii 2 it is 1.25, so the
// pixel at offset (2,1) is still painted, where a limit of 1 would leave single-pixel tips. The
// early return avoids dividing by zero, so a radius of 0 draws nothing.
void Canvas::Ellipse(int cx, int cy, int rx, int ry, uint8_t c) {
  if (rx <= 0 || ry <= 0) return;
  for (int j = -ry; j <= ry; j++)
    for (int i = -rx; i <= rx; i++)
      if (static_cast<double>(i) * i / (rx * rx) + static_cast<double>(j) * j / (ry * ry) <= 1.0 + 0.5 / std::max(rx, ry))
        Set(cx + i, cy + j, c);
}

// Tests each pixel of the bounding box against the three edges. Accepting all signs positive or
// all negative lets the corners come in either turning direction. Zero counts as inside, so the
// edges are painted, and three corners on one line give a line.
void Canvas::Triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t c) {
  const int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
  const int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
  auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  for (int y = minY; y <= maxY; y++)
    for (int x = minX; x <= maxX; x++) {
      const int a = edge(x0, y0, x1, y1, x, y), b = edge(x1, y1, x2, y2, x, y), d = edge(x2, y2, x0, y0, x, y);
      if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) Set(x, y, c);
    }
}

// The pattern depends on absolute coordinates, so two areas side by side continue the same
// checkerboard.
void Canvas::Dither(int x, int y, int w, int h, uint8_t c0, uint8_t c1) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) Set(i, j, ((i + j) & 1) ? c1 : c0);
}

void Canvas::Outline(int x, int y, int w, int h, uint8_t c) {
  // Neighbours are read from a copy, because outline pixels set during the scan would otherwise
  // count as picture and the line would keep growing.
  Canvas copy = *this;
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) {
      if (copy.At(i, j) != 0) continue;
      // Only the four direct neighbours count, and only those inside the rectangle, so a picture
      // in the next cell of a sheet leaves no line here.
      const bool bNear = (i > x && copy.At(i - 1, j)) || (i < x + w - 1 && copy.At(i + 1, j)) ||
                         (j > y && copy.At(i, j - 1)) || (j < y + h - 1 && copy.At(i, j + 1));
      if (bNear) Set(i, j, c);
    }
}

void Canvas::Recolour(int x, int y, int w, int h, uint8_t from, uint8_t to) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++)
      if (At(i, j) == from) Set(i, j, to);
}

// Without `bKeyed` the zeros are copied too and erase what lies beneath. Parts beyond the edge of
// this canvas are dropped by Set.
void Canvas::Paste(const Canvas& src, int x, int y, bool bKeyed) {
  for (int j = 0; j < src.Height(); j++)
    for (int i = 0; i < src.Width(); i++) {
      const uint8_t c = src.At(i, j);
      if (!bKeyed || c != 0) Set(x + i, y + j, c);
    }
}

void Canvas::MirrorX(int x, int y, int w, int h) {
  for (int j = y; j < y + h; j++)
    for (int i = 0; i < w / 2; i++) {
      // Swaps pixels in pairs from the outside in; with an odd width the middle column stays in
      // place. The rectangle should lie inside the canvas, since a pixel swapped with one outside
      // becomes 0.
      const uint8_t a = At(x + i, j);
      Set(x + i, j, At(x + w - 1 - i, j));
      Set(x + w - 1 - i, j, a);
    }
}

// Works byte by byte on one line; a code without a letter just leaves a gap. At scale 2 the third
// letter starts 24 pixels after x.
void Canvas::Text(int x, int y, const char* lpText, int nScale, uint8_t c) {
  for (int n = 0; lpText[n]; n++) {
    const uint8_t* rows = Glyph5x7(static_cast<unsigned char>(lpText[n]));
    for (int r = 0; r < 7; r++)
      for (int b = 0; b < 5; b++)
        if (rows[r] & (0x10 >> b)) Fill(x + (n * 6 + b) * nScale, y + r * nScale, nScale, nScale, c);
  }
}

// The empty column after the last letter is not counted: two letters at scale 2 give (12 - 1) * 2
// = 22 pixels.
int Canvas::TextWidth(const char* lpText, int nScale) {
  const int n = static_cast<int>(strlen(lpText));
  return n > 0 ? (n * 6 - 1) * nScale : 0;
}

namespace {

struct GlyphRow {
  char c;
  uint8_t rows[7];
};

// Our own letters: capitals, digits and the signs the pictures and the debug sheet need.
const GlyphRow Glyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}}, {'"', {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}}, {'*', {0x00, 0x15, 0x0E, 0x1F, 0x0E, 0x15, 0x00}},
    {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}}, {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
    {'[', {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E}}, {']', {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}}, {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}},
    {'@', {0x0E, 0x11, 0x17, 0x15, 0x17, 0x10, 0x0F}}, {'$', {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}},
};

const uint8_t Blank[7] = {0, 0, 0, 0, 0, 0, 0};

}  // namespace

// Lower case letters share the capitals. The result points into static tables, so it stays valid
// and must not be freed; it is never null.
const uint8_t* Glyph5x7(unsigned char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  for (const GlyphRow& g : Glyphs)
    if (static_cast<unsigned char>(g.c) == c) return g.rows;
  return Blank;
}

namespace {

// Low byte first whatever the machine's own byte order, as BMP files require; 0x1234 becomes 34
// 12.
void PutU16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(std::string& s, uint32_t v) {
  PutU16(s, v & 0xFFFF);
  PutU16(s, v >> 16);
}

}  // namespace

std::string EncodeBmp(const Canvas& canvas, const Palette& palette) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 8, a width of 288 stays 288.
  const int nStride = (canvas.Width() + 3) & ~3;
  // File header, info header and 256 colour entries of 4 bytes, 1078 bytes in all. It is also the
  // offset of the first pixel, so it must match what is written before the pixels.
  const uint32_t nHeaders = 14 + 40 + 256 * 4;
  const uint32_t nImage = static_cast<uint32_t>(nStride) * canvas.Height();
  std::string s;
  s.reserve(nHeaders + nImage);
  s += "BM";
  PutU32(s, nHeaders + nImage);
  PutU32(s, 0);
  PutU32(s, nHeaders);
  PutU32(s, 40);
  PutU32(s, static_cast<uint32_t>(canvas.Width()));
  // A positive height tells readers that the bottom row comes first, which the loop at the end has
  // to follow.
  PutU32(s, static_cast<uint32_t>(canvas.Height()));
  PutU16(s, 1);
  PutU16(s, 8);
  PutU32(s, 0);
  PutU32(s, nImage);
  PutU32(s, 2835);
  PutU32(s, 2835);
  PutU32(s, 256);
  PutU32(s, 0);
  // Always writes 256 entries, as the header promises: a shorter palette is filled up with black,
  // and colours past 256 are left out. Each entry is blue, green, red and a zero byte.
  for (int i = 0; i < 256; i++) {
    const Rgb c = i < static_cast<int>(palette.size()) ? palette[i] : Rgb{0, 0, 0};
    s += static_cast<char>(c.b);
    s += static_cast<char>(c.g);
    s += static_cast<char>(c.r);
    s += '\0';
  }
  const uint8_t* p = canvas.Pixels().data();
  for (int y = canvas.Height() - 1; y >= 0; y--) {
    s.append(reinterpret_cast<const char*>(p + static_cast<size_t>(y) * canvas.Width()), canvas.Width());
    s.append(static_cast<size_t>(nStride - canvas.Width()), '\0');
  }
  return s;
}
