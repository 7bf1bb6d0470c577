// gdi32 text: fonts as GDI objects over the glyph faces, text colours and background modes of
// device contexts, and Shift-JIS text drawn onto the DirectDraw surfaces behind their contexts.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "gdi32/objects.h"
#include "text/glyphs.h"

namespace wingdi {
namespace {

// Shares Kind::Font with the stock font, which is a plain Object. The kind alone therefore cannot
// prove that a face is there, and users need the dynamic_cast.
struct FontObject : Object {
  FontObject() : Object(Kind::Font) {}
  LOGFONTA logfont{};
  std::shared_ptr<wintext::Face> face;
};

// The face a context draws with: its selected font, or the system font of a Japanese display
// (16 pixels, Shift-JIS) for a new context or a stock font.
std::shared_ptr<wintext::Face> face_of(DcObject* dc) {
  // A null handle, a stock font and the handle of a deleted font all fail the cast and fall
  // through to the system face.
  if (auto* font = dynamic_cast<FontObject*>(find_object(dc->font))) return font->face;
  // Opened once, on first use, and shared afterwards. A failed open is remembered too, which is
  // why callers test the result for null.
  static const std::shared_ptr<wintext::Face> system_face = [] {
    wintext::FontRequest request;
    request.height = 16;
    request.charset = SHIFTJIS_CHARSET;
    return wintext::Face::open(request);
  }();
  return system_face;
}

// COLORREF keeps red in the low byte and ARGB keeps it in bits 16 to 23, so the two outer channels
// swap: 0x0000FF becomes 0xFFFF0000.
uint32_t argb_of(COLORREF c) { return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// The count sets the length, not a terminating zero, so the caller's string need not have one.
std::string_view text_of(LPCSTR s, int count) { return s && count > 0 ? std::string_view(s, size_t(count)) : ""; }

// The member pointer lets the text and background setters share one body.
COLORREF exchange_color(HDC hdc, COLORREF DcObject::*member, COLORREF color) {
  DcObject* dc = find_dc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->*member;
  // The top byte of a COLORREF is a flag, not a colour, and is dropped: 0x02FFFFFF is kept as
  // 0xFFFFFF.
  dc->*member = color & 0xFFFFFF;
  return previous;
}

}  // namespace
}  // namespace wingdi

using wingdi::DcObject;

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf) {
  if (!lplf) return nullptr;
  auto font = std::make_unique<wingdi::FontObject>();
  font->logfont = *lplf;
  // The caller's name may fill the whole array without a terminator, and it is read as a C string
  // just below.
  font->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
  wintext::FontRequest request;
  request.face = font->logfont.lfFaceName;
  request.height = lplf->lfHeight;
  // Only the width loses its sign; the height is passed on as given.
  request.width = lplf->lfWidth < 0 ? -lplf->lfWidth : lplf->lfWidth;
  request.weight = lplf->lfWeight;
  request.italic = lplf->lfItalic != 0;
  request.charset = lplf->lfCharSet;
  font->face = wintext::Face::open(request);
  // Tested before the font is registered, so a failure leaves no handle behind and the object is
  // freed on return.
  if (!font->face) {
    std::fprintf(stderr, "win: CreateFontA found no font for the face asked\n");
    return nullptr;
  }
  return static_cast<HFONT>(wingdi::add_object(std::move(font)));
}

HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                         DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  // Refused outright, so the caller gets null and not a font that lacks the style asked for.
  if (cEscapement || cOrientation || bUnderline || bStrikeOut) {
    std::fprintf(stderr, "win: CreateFontA with rotation, underline or strike-out is not supported\n");
    return nullptr;
  }
  LOGFONTA lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfWeight = cWeight;
  lf.lfItalic = BYTE(bItalic != 0);
  lf.lfCharSet = BYTE(iCharSet);
  lf.lfOutPrecision = BYTE(iOutPrecision);
  lf.lfClipPrecision = BYTE(iClipPrecision);
  lf.lfQuality = BYTE(iQuality);
  lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
  // Copies at most 31 characters into a zeroed array, which leaves the last byte as terminator.
  if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  return wingdi::exchange_color(hdc, &DcObject::text_color, color);
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return wingdi::exchange_color(hdc, &DcObject::background_color, color);
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  DcObject* dc = wingdi::find_dc(hdc);
  // 0 reports failure without being mistaken for an earlier mode, since TRANSPARENT is 1 and
  // OPAQUE is 2.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = dc->background_mode;
  dc->background_mode = mode;
  return previous;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  DcObject* dc = wingdi::find_dc(hdc);
  // A null string is accepted only with a count of 0, which draws as empty text.
  if (!dc || c < 0 || (c > 0 && !lpString)) return FALSE;
  if (!dc->surface) {
    std::fprintf(stderr, "win: TextOutA draws only on the contexts of DirectDraw surfaces\n");
    return FALSE;
  }
  std::shared_ptr<wintext::Face> face = wingdi::face_of(dc);
  if (!face) return FALSE;
  uint32_t background = wingdi::argb_of(dc->background_color);
  // The background colour is handed over by address in OPAQUE mode only; null stands for no
  // background.
  face->draw(*dc->surface, dc->surface->bounds(), x, y, wingdi::text_of(lpString, c),
             wingdi::argb_of(dc->text_color), false, dc->background_mode == OPAQUE ? &background : nullptr,
             winpixel::Narrowing::kTopBits);
  return TRUE;
}

// Measuring needs a face but no pixels, so unlike TextOutA it also works on memory and window
// contexts.
BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  DcObject* dc = wingdi::find_dc(hdc);
  if (!dc || !psizl || c < 0 || (c > 0 && !lpString)) return FALSE;
  std::shared_ptr<wintext::Face> face = wingdi::face_of(dc);
  if (!face) return FALSE;
  psizl->cx = face->text_width(wingdi::text_of(lpString, c));
  psizl->cy = face->cell_height();
  return TRUE;
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
  DcObject* dc = wingdi::find_dc(hdc);
  if (!dc || !lptm) return FALSE;
  std::shared_ptr<wintext::Face> face = wingdi::face_of(dc);
  if (!face) return FALSE;
  // Null when the context draws with the system face; weight, italic and character set then take
  // the defaults below.
  auto* font = dynamic_cast<wingdi::FontObject*>(wingdi::find_object(dc->font));
  *lptm = TEXTMETRICA{};
  lptm->tmHeight = face->cell_height();
  lptm->tmAscent = face->ascent();
  lptm->tmDescent = face->descent();
  lptm->tmAveCharWidth = face->half_advance();
  lptm->tmMaxCharWidth = face->full_advance();
  // A requested weight of 0 means no preference and is reported as FW_NORMAL.
  lptm->tmWeight = font && font->logfont.lfWeight ? font->logfont.lfWeight : FW_NORMAL;
  lptm->tmDigitizedAspectX = lptm->tmDigitizedAspectY = 96;
  lptm->tmFirstChar = 0x20;
  lptm->tmLastChar = 0xFC;
  lptm->tmDefaultChar = 0x1F;
  lptm->tmBreakChar = 0x20;
  lptm->tmItalic = font ? font->logfont.lfItalic : 0;
  // TMPF_FIXED_PITCH works against its name: the bit is set for variable pitch, so a monospaced
  // face leaves it out.
  lptm->tmPitchAndFamily = BYTE(FF_MODERN | TMPF_TRUETYPE | TMPF_VECTOR | (face->monospace() ? 0 : TMPF_FIXED_PITCH));
  lptm->tmCharSet = font ? font->logfont.lfCharSet : BYTE(SHIFTJIS_CHARSET);
  return TRUE;
}
