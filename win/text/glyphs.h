// Glyphs of Shift-JIS text: a face found through fontconfig (with our aliases for the platform's
// Japanese face names), rasterised by FreeType without anti-aliasing, cached per character.
//
// Sizes follow the platform's font mapper: a height asks for the cell (ascent + descent), which
// for IPAGothic is its em square, so a 16-pixel font draws 16-pixel full-width glyphs. In a face
// whose half-width glyphs are half its em (the Japanese monospace faces), a single-byte
// character advances exactly half of a double-byte one at every size.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pixel/surface.h"

namespace wintext {

// What a LOGFONT asks of a face.
struct FontRequest {
  std::string face;  // Shift-JIS, as the program names it; empty: the charset's default face
  int height = 0;    // > 0 cell height, < 0 character height, 0 the default (16)
  int width = 0;     // average (half-width) character width, 0: the face's own proportion
  int weight = 400;
  bool italic = false;
  int charset = 1;  // DEFAULT_CHARSET; 128 is SHIFTJIS_CHARSET
};

// One character's picture: a 0/1 mask placed relative to the pen's cell top-left.
struct Glyph {
  int left = 0, top = 0;  // offset of the mask from the cell's top-left
  int width = 0, height = 0;
  int advance = 0;
  std::vector<uint8_t> mask;  // width x height, 1 where the glyph is drawn
};

// One Shift-JIS character of a text: its bytes and its Unicode code point (U+FFFD when code
// page 932 does not map the bytes; such characters draw as a visible box).
struct SjisChar {
  std::string_view bytes;
  uint32_t code_point;
};

// Splits Shift-JIS text into characters: a lead byte with a valid trail byte is one character;
// anything else is one single-byte character.
std::vector<SjisChar> split_sjis(std::string_view text);

class Face {
 public:
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  // The face for a request (shared between requests that resolve alike); null when fontconfig
  // finds no usable font file at all.
  static std::shared_ptr<Face> open(const FontRequest& request);

  const std::string& family() const { return family_; }  // UTF-8, as fontconfig names it
  int cell_height() const { return ascent_ + descent_; }
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  int half_advance() const { return half_advance_; }
  int full_advance() const { return full_advance_; }
  bool monospace() const { return cells_; }

  // Width of a text in pixels when drawn on one line.
  int text_width(std::string_view sjis);

  // Draws a text with its top-left at (x, y): every glyph pixel inside `clip` gets `argb`,
  // source-alpha blended when `blend` is set; with `background` the text's cells are filled
  // first with that colour (GDI's opaque mode); colours narrow to the target by `rule`. Returns
  // the width drawn.
  int draw(winpixel::Surface& target, const winpixel::Rect& clip, int x, int y, std::string_view sjis,
           uint32_t argb, bool blend, const uint32_t* background = nullptr,
           winpixel::Narrowing rule = winpixel::Narrowing::kNearest);

 private:
  struct Impl;
  Face();
  const Glyph& glyph(const SjisChar& c);  // with mutex_ held

  std::unique_ptr<Impl> impl_;
  std::mutex mutex_;
  std::unordered_map<uint32_t, Glyph> glyphs_;  // by code point; the replacement box under 0
  std::string family_;
  int ascent_ = 0, descent_ = 0;
  int half_advance_ = 0, full_advance_ = 0;
  bool cells_ = false;
};

}  // namespace wintext
