/*
 * Turns Shift-JIS text into pixels on a surface. split_sjis cuts the text into characters using a
 * code point table built on first use; Face::open resolves a request to a font file through
 * fontconfig, settles the metrics for one size and shares the result; glyph() then rasterises a
 * character on first use into a mask that text_width and draw reuse. FreeType, fontconfig and the
 * face map are shared by the process behind the library mutex, while a face's glyph cache and its
 * FreeType glyph slot are guarded by that face's own mutex.
 */
#include "text/glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "text/sjis.h"

namespace wintext {
namespace {

// Our own configuration, not the machine's or the user's, so that a face resolves the same
// everywhere: the system's font folders and the platform's face names. The platform's Japanese
// faces are not on this machine; IPA's faces have the same cells.
constexpr const char kConfig[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <alias binding="strong"><family>sans-serif</family><prefer><family>DejaVu Sans</family><family>IPAGothic</family></prefer></alias>
  <alias binding="strong"><family>MS Gothic</family><prefer><family>IPAGothic</family></prefer></alias>
  <alias binding="strong"><family>ＭＳ ゴシック</family><prefer><family>IPAGothic</family></prefer></alias>
  <alias binding="strong"><family>MS UI Gothic</family><prefer><family>IPAPGothic</family></prefer></alias>
  <alias binding="strong"><family>MS PGothic</family><prefer><family>IPAPGothic</family></prefer></alias>
  <alias binding="strong"><family>ＭＳ Ｐゴシック</family><prefer><family>IPAPGothic</family></prefer></alias>
  <alias binding="strong"><family>MS Mincho</family><prefer><family>IPAMincho</family></prefer></alias>
  <alias binding="strong"><family>ＭＳ 明朝</family><prefer><family>IPAMincho</family></prefer></alias>
  <alias binding="strong"><family>MS PMincho</family><prefer><family>IPAPMincho</family></prefer></alias>
  <alias binding="strong"><family>ＭＳ Ｐ明朝</family><prefer><family>IPAPMincho</family></prefer></alias>
</fontconfig>
)";

constexpr int kShiftJisCharset = 128;
// Applied as an em size, like a negative height, and not as a cell height.
constexpr int kDefaultHeight = 16;
// Keys of the replacement boxes in a face's cache, beyond every code point.
constexpr uint32_t kBoxKey = 0x110000;

// Faces are held weakly: a face lives as long as a caller holds it, and an expired entry stays in
// the map until open() replaces it.
struct Library {
  std::mutex mutex;  // FreeType's library is not thread-safe when faces come and go
  FT_Library ft = nullptr;
  FcConfig* config = nullptr;
  std::map<std::string, std::weak_ptr<Face>> faces;
};

// Built once on the first call and never freed, so a Face destroyed late in program exit can still
// take the mutex. A part that failed to start is left null, which open() tests first.
Library& library() {
  static Library* lib = [] {
    auto* l = new Library;
    if (FT_Init_FreeType(&l->ft) != 0) {
      std::fprintf(stderr, "win: FreeType did not start; no text can be drawn\n");
      l->ft = nullptr;
    }
    l->config = FcConfigCreate();
    // Parsing takes in the folders and aliases; FcConfigBuildFonts then scans the folders.
    // Matching needs both, so a failure of either drops the whole configuration.
    if (l->config && (!FcConfigParseAndLoadFromMemory(l->config, reinterpret_cast<const FcChar8*>(kConfig), FcTrue) ||
                      !FcConfigBuildFonts(l->config))) {
      std::fprintf(stderr, "win: the font configuration was not taken; no text can be drawn\n");
      FcConfigDestroy(l->config);
      l->config = nullptr;
    }
    return l;
  }();
  return *lib;
}

// Decodes the first character only; continuation bytes missing from the end count as zero bits.
// The bytes E3 81 82 give 3 << 12 | 1 << 6 | 2 = 0x3042. Empty input gives U+FFFD.
uint32_t decode_utf8(std::string_view s) {
  if (s.empty()) return 0xFFFD;
  auto b = [&](size_t i) { return i < s.size() ? uint32_t(uint8_t(s[i]) & 0x3F) : 0u; };
  uint32_t c = uint8_t(s[0]);
  if (c < 0x80) return c;
  if (c < 0xE0) return (c & 0x1F) << 6 | b(1);
  if (c < 0xF0) return (c & 0x0F) << 12 | b(1) << 6 | b(2);
  return (c & 0x07) << 18 | b(1) << 12 | b(2) << 6 | b(3);
}

// Code points of every single byte and every lead/trail pair, converted once.
const std::vector<uint32_t>& code_points() {
  // Indexed by the byte itself or by lead << 8 | trail, so the pair 82 A0 is found at 0x82A0.
  // Slots that no loop below fills keep U+FFFD.
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(0x10000, 0xFFFD);
    for (unsigned c = 0; c < 0x100; ++c) {
      // A lead byte on its own is no character, so its slot stays U+FFFD and it draws as a
      // single-width box.
      if (wincore::is_sjis_lead(uint8_t(c))) continue;
      char one = char(c);
      t[c] = decode_utf8(wincore::sjis_to_utf8(std::string_view(&one, 1)));
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!wincore::is_sjis_lead(uint8_t(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (!wincore::is_sjis_trail(uint8_t(trail))) continue;
        const char pair[2] = {char(lead), char(trail)};
        t[lead << 8 | trail] = decode_utf8(wincore::sjis_to_utf8(std::string_view(pair, 2)));
      }
    }
    return t;
  }();
  return table;
}

// Rounds to nearest, halves up, for a >= 0 and b > 0: 7 / 2 becomes (14 + 2) / 4 = 4.
int round_div(long long a, long long b) { return int((a * 2 + b) / (b * 2)); }

}  // namespace

// The returned views point into `text`, which must outlive them.
std::vector<SjisChar> split_sjis(std::string_view text) {
  const std::vector<uint32_t>& table = code_points();
  std::vector<SjisChar> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto c = uint8_t(text[i]);
    // Trail bytes overlap ASCII, so a pair has to be taken whole: a trail of 0x5C read alone would
    // turn into a backslash. A lead byte at the very end falls through to the single-byte case.
    if (wincore::is_sjis_lead(c) && i + 1 < text.size() && wincore::is_sjis_trail(uint8_t(text[i + 1]))) {
      out.push_back({text.substr(i, 2), table[unsigned(c) << 8 | uint8_t(text[i + 1])]});
      i += 2;
    } else {
      out.push_back({text.substr(i, 1), table[c]});
      i += 1;
    }
  }
  return out;
}

struct Face::Impl {
  FT_Face ft = nullptr;
};

Face::Face() : impl_(std::make_unique<Impl>()) {}

// Takes the library mutex when a FreeType face is held, so the last reference to an opened face
// must not be dropped while that mutex is locked.
Face::~Face() {
  if (impl_->ft) {
    std::lock_guard lock(library().mutex);
    FT_Done_Face(impl_->ft);
  }
}

std::shared_ptr<Face> Face::open(const FontRequest& request) {
  Library& lib = library();
  if (!lib.ft || !lib.config) return nullptr;

  std::string family = wincore::sjis_to_utf8(request.face);
  bool japanese = request.charset == kShiftJisCharset;
  // Both default names are aliases in kConfig, so an empty request still follows our own
  // preference list.
  if (family.empty()) family = japanese ? "MS Gothic" : "sans-serif";

  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (japanese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  // fontconfig has its own weight scale, on which the regular 400 is 80; a weight of 0 or less is
  // taken as 400.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight > 0 ? request.weight : 400));
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);

  std::string file, resolved;
  int index = 0;
  {
    std::lock_guard lock(lib.mutex);
    // The aliases of kConfig take effect here, and the defaults then fill what the request left
    // open. Both must come before FcFontMatch, which compares the pattern as it stands.
    FcConfigSubstitute(lib.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(lib.config, pattern, &result);
    FcChar8* value = nullptr;
    // The strings belong to `match`, so they are copied before it is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
      file = reinterpret_cast<const char*>(value);
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
      resolved = reinterpret_cast<const char*>(value);
    if (match) FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (match) FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  if (file.empty()) return nullptr;

  // The key holds the file found, not the name asked for, so two names that resolve to one file
  // share a face at equal sizes. Weight and slant count only through the file they selected.
  std::string key = file + "#" + std::to_string(index) + "/" + std::to_string(request.height) + "/" +
                    std::to_string(request.width);
  // Held from lookup to insertion, so two threads asking for the same face cannot both create it.
  std::lock_guard lock(lib.mutex);
  if (auto existing = lib.faces[key].lock()) return existing;

  std::shared_ptr<Face> face(new Face);
  if (FT_New_Face(lib.ft, file.c_str(), index, &face->impl_->ft) != 0) {
    std::fprintf(stderr, "win: font file %s could not be opened\n", file.c_str());
    // The destructor runs here with the library mutex still locked; a null handle keeps it from
    // locking that mutex again.
    face->impl_->ft = nullptr;
    return nullptr;
  }
  FT_Face ft = face->impl_->ft;
  face->family_ = resolved;

  // FreeType sets units_per_EM for scalable fonts only; the fallback keeps the divisions below
  // away from zero.
  long long upem = ft->units_per_EM ? ft->units_per_EM : 2048;
  long long above = ft->ascender, below = -ft->descender;
  // Without a usable ascent the whole em counts as ascent, which also keeps above + below positive
  // as a divisor.
  if (above <= 0 || above + below <= 0) above = upem, below = 0;
  int cell, em;
  // With 1000 units per em, ascent 900 and descent 300, a height of 24 is the cell and gives em 24
  // * 1000 / 1200 = 20; a height of -20 is the em and gives cell 20 * 1200 / 1000 = 24.
  if (request.height > 0) {
    cell = request.height;
    em = std::max(1, round_div(cell * upem, above + below));
  } else {
    em = request.height < 0 ? -request.height : kDefaultHeight;
    cell = std::max(1, round_div(em * (above + below), upem));
  }
  // Descent is the remainder, so the two add up to the cell exactly whatever the rounding; the
  // minimum keeps it from going negative.
  face->ascent_ = std::min(cell, round_div(cell * above, above + below));
  face->descent_ = cell - face->ascent_;
  // The requested width is that of a half-width character, so the horizontal em is twice it: 8
  // gives 16.
  int em_x = request.width > 0 ? request.width * 2 : em;
  FT_Set_Pixel_Sizes(ft, FT_UInt(em_x), FT_UInt(em));

  // Half-width letters of the Japanese monospace faces are exactly half their em.
  auto units_advance = [&](FT_ULong code) -> long {
    // Glyph index 0 means the face lacks the character. FT_LOAD_NO_SCALE returns the advance in
    // font units, so the comparison below is free of pixel rounding.
    FT_UInt gi = FT_Get_Char_Index(ft, code);
    if (!gi || FT_Load_Glyph(ft, gi, FT_LOAD_NO_SCALE) != 0) return 0;
    return ft->glyph->advance.x;
  };
  long half = units_advance('A'), full = units_advance(0x3042);
  face->cells_ = half > 0 && full > 0 && half * 2 == full;
  if (face->cells_) {
    // The half is rounded up and then doubled, so two single-byte characters fill one double-byte
    // cell even at odd sizes: em 15 gives 8 and 16.
    face->half_advance_ = (em_x + 1) / 2;
    face->full_advance_ = face->half_advance_ * 2;
  } else {
    face->half_advance_ = std::max(1, round_div(half * em_x, upem));
    face->full_advance_ = em_x;
  }
  lib.faces[key] = face;
  return face;
}

// Returns a reference into glyphs_ that stays valid as the map grows, since unordered_map does not
// move its elements.
const Glyph& Face::glyph(const SjisChar& c) {
  FT_Face ft = impl_->ft;
  FT_UInt gi = c.code_point == 0xFFFD ? 0 : FT_Get_Char_Index(ft, c.code_point);
  // Boxes are keyed by byte count because their widths differ: 0x110001 for a single byte,
  // 0x110002 for a pair.
  uint32_t key = gi ? c.code_point : kBoxKey + uint32_t(c.bytes.size());
  auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return found->second;

  Glyph g;
  g.advance = c.bytes.size() == 1 ? half_advance_ : full_advance_;
  if (gi && FT_Load_Glyph(ft, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
    const FT_Bitmap& bm = ft->glyph->bitmap;
    // Other faces use the glyph's own advance, in 26.6 fixed point, rounded: 544 (8.5 pixels)
    // gives 576 >> 6 = 9.
    if (!cells_) g.advance = int((ft->glyph->advance.x + 32) >> 6);
    g.left = ft->glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline while the mask counts down from the cell's top:
    // ascent 14 and bitmap_top 12 give 2.
    g.top = ascent_ - ft->glyph->bitmap_top;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.mask.assign(size_t(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
      const uint8_t* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x) {
        // Monochrome rows pack eight pixels to a byte, leftmost in the highest bit: x = 10 is bit
        // 5 of byte 1.
        bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x] >= 128;
        g.mask[size_t(y) * g.width + x] = on;
      }
    }
  } else {
    // What the code page or the face cannot show is drawn as a hollow box, never left out.
    g.left = 1;
    // The box stands on the baseline with a free column on either side: ascent 14, descent 2 and
    // advance 8 give top 2, height 12, width 6.
    g.top = std::max(0, cell_height() / 8);
    g.width = std::max(2, g.advance - 2);
    g.height = std::max(2, ascent_ - g.top);
    g.mask.assign(size_t(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        g.mask[size_t(y) * g.width + x] = x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1;
  }
  return glyphs_.emplace(key, std::move(g)).first->second;
}

int Face::text_width(std::string_view sjis) {
  std::lock_guard lock(mutex_);
  int width = 0;
  for (const SjisChar& c : split_sjis(sjis)) width += glyph(c).advance;
  return width;
}

int Face::draw(winpixel::Surface& target, const winpixel::Rect& clip, int x, int y, std::string_view sjis,
               uint32_t argb, bool blend, const uint32_t* background, winpixel::Narrowing rule) {
  // set_raw and argb do not check coordinates, so this intersection is what keeps the loops below
  // inside the surface.
  winpixel::Rect area = winpixel::intersect(clip, target.bounds());
  const uint32_t* palette = target.palette_data();
  if (target.format() == winpixel::Format::P8 && !palette) return 0;
  std::vector<SjisChar> chars = split_sjis(sjis);

  std::lock_guard lock(mutex_);
  // The width is summed here and not by text_width, which would lock the non-recursive mutex a
  // second time.
  int width = 0;
  for (const SjisChar& c : chars) width += glyph(c).advance;
  if (background)
    winpixel::fill(target, winpixel::intersect(area, {x, y, x + width, y + cell_height()}),
                   winpixel::encode(target.format(), *background, palette, rule));

  uint32_t alpha = argb >> 24;
  bool opaque = !blend || alpha == 255;
  uint32_t raw = winpixel::encode(target.format(), argb, palette, rule);
  // Adding 127 rounds to nearest: 255 over 0 at alpha 128 gives (32640 + 127) / 255 = 128.
  auto blend_channel = [&](uint32_t dst, int shift) {
    uint32_t s = (argb >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    return ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
  };
  int pen = x;
  for (const SjisChar& c : chars) {
    const Glyph& g = glyph(c);
    for (int j = 0; j < g.height; ++j) {
      int py = y + g.top + j;
      if (py < area.top || py >= area.bottom) continue;
      for (int i = 0; i < g.width; ++i) {
        int px = pen + g.left + i;
        if (px < area.left || px >= area.right || !g.mask[size_t(j) * g.width + i]) continue;
        if (opaque) {
          target.set_raw(px, py, raw);
        } else {
          uint32_t dst = target.argb(px, py);
          uint32_t out = blend_channel(dst, 24) | blend_channel(dst, 16) | blend_channel(dst, 8) | blend_channel(dst, 0);
          target.set_raw(px, py, winpixel::encode(target.format(), out, palette, rule));
        }
      }
    }
    pen += g.advance;
  }
  // The full advance of the text, including what was clipped away.
  return width;
}

}  // namespace wintext
