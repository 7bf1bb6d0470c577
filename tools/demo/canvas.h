// Pictures of the demo game: 8-bit canvases on the shared palette, the drawing they are made
// with, and their BMP files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo/rng.h"

struct Rgb {
  uint8_t r, g, b;
};

using Palette = std::vector<Rgb>;

class Canvas {
 public:
  Canvas(int nWidth, int nHeight, uint8_t nFill = 0);

  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  uint8_t At(int x, int y) const;
  void Set(int x, int y, uint8_t c);
  void Fill(int x, int y, int w, int h, uint8_t c);
  void Frame(int x, int y, int w, int h, uint8_t c);
  void Line(int x0, int y0, int x1, int y1, uint8_t c);
  void Ellipse(int cx, int cy, int rx, int ry, uint8_t c);
  void Disc(int cx, int cy, int r, uint8_t c) { Ellipse(cx, cy, r, r, c); }
  void Triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t c);
  // Two colours in a checkerboard, for the in-between shades an 8-bit palette lacks.
  void Dither(int x, int y, int w, int h, uint8_t c0, uint8_t c1);
  // Colour `c` around every non-transparent pixel of the rectangle, on transparent pixels.
  void Outline(int x, int y, int w, int h, uint8_t c);
  // Replaces colours inside the rectangle.
  void Recolour(int x, int y, int w, int h, uint8_t from, uint8_t to);
  // Pastes another canvas; transparent pixels (0) of it are skipped when `bKeyed`.
  void Paste(const Canvas& src, int x, int y, bool bKeyed = true);
  // The same picture mirrored left-right inside the rectangle.
  void MirrorX(int x, int y, int w, int h);
  // Text in the built-in 5 x 7 letters, each pixel `nScale` square, letters 6 x scale apart.
  void Text(int x, int y, const char* lpText, int nScale, uint8_t c);
  static int TextWidth(const char* lpText, int nScale);

  const std::vector<uint8_t>& Pixels() const { return m_vPixel; }

 private:
  int m_nWidth, m_nHeight;
  std::vector<uint8_t> m_vPixel;
};

// The 5 x 7 letter of an ASCII or half-width katakana code: seven rows of five bits (bit 4
// leftmost); blank for codes it has no letter for.
const uint8_t* Glyph5x7(unsigned char c);

// An 8-bit BMP file (bottom-up rows, the palette as its colour table).
std::string EncodeBmp(const Canvas& canvas, const Palette& palette);
