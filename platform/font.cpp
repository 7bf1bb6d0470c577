/*
 * Draws Shift-JIS text on surfaces through D3DX under Direct3D or GDI under DirectDraw; lpDTCon
 * decides the path. A string is cut into fixed cells, or into whole lines when the font has no
 * horizontal pitch, and each glyph is copied from an atlas where possible or else drawn by the
 * system font. DirectDraw text from the system font passes through the shared Work surface, and so
 * does Direct3D text for surfaces that cannot be render targets. Fonts must be created after the
 * graphics layer and the palette. Creating one also registers it in FontList, which device
 * recovery walks to redraw the atlases.
 */
#include "platform/font.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/dddraw.h"
#include "platform/ddeffect.h"
#include "platform/ddinit.h"
#include "platform/ddrestore.h"
#include "platform/log.h"
#include "platform/textutil.h"
#include "platform/window.h"

Font GameFont[3];

FontDesc FontDescTable[3] = {
    {"", 0, 16, 16, 16, 190, 2, 1, 189, 5, 2},
    {"", 0, 16, 16, 16, 191, 2, 1, 189, 5, 2},
    {"", 0, 30, 32, 32, 190, 2, 1, 189, 5, 0},
};

std::vector<Font*> FontList;

namespace {

// The full-width glyphs drawn into the atlas when it is made, in this order (256 of them).
constexpr const char* kPreload[] = {
    "０１２３４５６７８９",
    "ー～、。．！？「」（）・…※→↑↓←＋－＝○●×",
    "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ",
    "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ",
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん",
    "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょ",
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン",
    "ガギグゲゴザジズゼゾダヂヅデ",
    "ド",
    "バビブベボヴパピプペポァィゥェォッャュョ",
    "□■☆★％＆＜＞：",
};

// Height that Measure gives an empty line when the font has no horizontal pitch. With a pitch, an
// empty line counts m_nPitchY like the others.
constexpr int kEmptyLineHeight = 20;

// The second byte is read only after a lead byte, which is never the end mark, so the test cannot
// run past the string.
bool IsFullWidth(const unsigned char* p) { return IsSjisLead(p[0]) && IsSjisTrail(p[1]); }
bool IsFullWidthSpace(const unsigned char* p) { return p[0] == 0x81 && p[1] == 0x40; }
// Only lower-case letters stand for icons; capitals and digits remain text even when icons are on.
bool IsIconLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }

// A surface with its picture made: a texture (Direct3D) or a surface object (DirectDraw).
bool HasImage(SURFACEDATA* lpSD) {
  if (!lpSD) return false;
  if (lpDTCon) {
    // This moves the local copy of the pointer to the surface that owns the texture; the caller's
    // pointer stays as it was.
    DDResolveAlias(lpSD);
    return lpSD->lpDT && lpSD->lpDT->lpTexture;
  }
  return lpSD->lpDDS && lpSD->lpDDS->lpSurface;
}

// Calls `cell(p, length, x, y)` for every character of a text that takes a cell, with the
// cell's offset from the text's top-left; a line feed starts the next line of cells.
template <class Cell>
void ForEachCell(const char* lpText, int pitchX, int pitchY, Cell cell) {
  // Half-width and full-width characters both take one cell of pitchX; only the byte step differs.
  // With a pitch of 16 by 16, "A", a line feed and one full-width character give the calls (length
  // 1, 0, 0) and (length 2, 0, 16).
  int col = 0, row = 0;
  for (auto* p = reinterpret_cast<const unsigned char*>(lpText); *p;) {
    if (*p == '\n') {
      col = 0;
      row += pitchY;
      ++p;
      continue;
    }
    int length = IsFullWidth(p) ? 2 : 1;
    cell(p, length, col, row);
    col += pitchX;
    p += length;
  }
}

// Calls `line(text, index)` for every line of a text, the line feeds left out.
template <class Line>
void ForEachLine(const char* lpText, Line line) {
  // The callback runs at least once, even for an empty text, and a line feed at the end yields one
  // more empty line: "a\n" gives "a" and then "". Searching by byte is sound because 0x0A is never
  // the second byte of a Shift-JIS character.
  for (int i = 0;; ++i) {
    const char* end = std::strchr(lpText, '\n');
    line(std::string(lpText, end ? size_t(end - lpText) : std::strlen(lpText)), i);
    if (!end) return;
    lpText = end + 1;
  }
}

// D3DX fonts and sprites hold device resources that block a device reset, so this has to run
// before the reset and FontsResetDevice after it. Either object may be null, for instance after
// Font::Release.
void FontsLostDevice() {
  for (size_t i = 0; i < FontList.size(); ++i) {
    Font* font = FontList[i];
    TraceLogf("Font i = %d", int(i));
    HRESULT hr = font->m_lpFont ? font->m_lpFont->OnLostDevice() : D3D_OK;
    if (SUCCEEDED(hr) && font->m_lpSprite) hr = font->m_lpSprite->OnLostDevice();
    if (FAILED(hr)) TraceLogf("lpFont->OnLostDevice hr = %d", int(hr));
  }
}

void FontsResetDevice() {
  for (Font* font : FontList) {
    if (font->m_lpFont) font->m_lpFont->OnResetDevice();
    if (font->m_lpSprite) font->m_lpSprite->OnResetDevice();
  }
}

void FontsRestore() {
  for (Font* font : FontList) font->Restore();
}

// Switches a font's atlases and letter icons off while its own sheets are drawn.
class PlainGlyphs {
 public:
  // With the atlases on, DrawText would copy from the very sheet being built, and with icons on it
  // would leave the lower-case letters out. The destructor puts both flags back on every way out.
  explicit PlainGlyphs(Font& font) : font_(font), fast_(font.m_bFastFont), icons_(font.m_bIcons) {
    font.m_bFastFont = 0;
    font.m_bIcons = 0;
  }
  ~PlainGlyphs() {
    font_.m_bFastFont = fast_;
    font_.m_bIcons = icons_;
  }
  PlainGlyphs(const PlainGlyphs&) = delete;
  PlainGlyphs& operator=(const PlainGlyphs&) = delete;

 private:
  Font& font_;
  int fast_, icons_;
};

}  // namespace

// ---- FastFont ----

bool FastFont::Create(int kind, int pitchX, int pitchY, int columns, int rows) {
  // Clearing Entries and nCount first means a sheet made again starts with no glyph assigned, so
  // DrawFull cannot find a cell of the earlier picture.
  nKind = kind;
  nPitchX = pitchX;
  nPitchY = pitchY;
  nColumns = columns;
  nRows = rows;
  nCapacity = columns * rows;
  Entries.clear();
  nCount = 0;
  return DDCreateSurface(&Sheet, pitchX * columns, pitchY * rows, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
}

// Only reserves the next cell, row by row; the caller must still draw the glyph there. With 32
// columns and a pitch of 16, entry 33 gets x = 16, y = 16. A full sheet refuses the glyph, and no
// older one is dropped to make room.
bool FastFont::Add(const char* lpGlyph) {
  if (nCount >= nCapacity) return false;
  FastFontEntry entry = {{lpGlyph[0], lpGlyph[1], 0, 0}, nCount, (nCount % nColumns) * nPitchX,
                         (nCount / nColumns) * nPitchY};
  Entries.push_back(entry);
  ++nCount;
  return true;
}

bool FastFont::DrawFull(SURFACEDATA* lpDest, int x, int y, const char* lpGlyph, int flags) {
  // A linear search on both bytes. The result tells whether the glyph has a cell, not whether the
  // copy worked, since DDBlt's result is ignored.
  for (const FastFontEntry& e : Entries) {
    if (e.szGlyph[0] == lpGlyph[0] && e.szGlyph[1] == lpGlyph[1]) {
      DDBlt(lpDest, x, y, nPitchX, nPitchY, &Sheet, e.x, e.y, flags);
      return true;
    }
  }
  return false;
}

// The character code is itself the cell number in a 16 by 16 grid, so no entries are needed. "A"
// is 65: column 1, row 4, or x = 16, y = 64 at a pitch of 16.
bool FastFont::DrawHalf(SURFACEDATA* lpDest, int x, int y, unsigned char code, int flags) {
  return DDBlt(lpDest, x, y, nPitchX, nPitchY, &Sheet, (code % 16) * nPitchX, (code / 16) * nPitchY, flags) != 0;
}

void FastFont::Release() {
  DDReleaseSurfaceObjects(&Sheet);
  Entries.clear();
  Entries.shrink_to_fit();
  nCount = 0;
}

// ---- Font ----

// Where one drawing pass puts its glyphs: the surface, the text's top-left on it, and the
// device context (DirectDraw) or whether this pass began the sprite (Direct3D). A DirectDraw
// work pass opens only when a glyph goes through GDI: a text copied wholly from the atlases
// leaves the work surface alone.
struct Font::Target {
  SURFACEDATA* lpSD = nullptr;
  int x = 0, y = 0;
  HDC hDC = nullptr;
  bool bSprite = false;
  int nWorkW = -1, nWorkH = -1;  // the work rectangle to clear when the pass opens
};

bool Font::Create(const char* lpFace, int width, int height, int pitchX, int pitchY, int color,
                  SURFACEDATA* lpWindow, int border, int borderColor, SURFACEDATA* lpIcons, int fastFont) {
  if (!lpDTCon && !lpDDCon) {
    TraceLog("Font::Create : no graphics");
    return false;
  }
  m_lpFace = lpFace ? lpFace : "";
  m_nWidth = width;
  m_nHeight = height;
  m_nPitchX = pitchX;
  m_nPitchY = pitchY;
  // The colour indexes the 256-entry palette here and in DrawIntoSheet, so it must be in range
  // before ComputeTextColor runs.
  m_nColor = std::clamp(color, 0, 255);
  ComputeTextColor();
  m_lpWindow = lpWindow;
  m_nBorder = border;
  m_nBorderColor = borderColor;
  m_lpIcons = lpIcons;
  m_bIcons = lpIcons != nullptr;
  m_bFastFont = fastFont;

  if (lpDTCon) {
    // Create may be called again on the same font, so the objects of the earlier call are released
    // before new ones take their place.
    if (m_lpFont) m_lpFont->Release();
    if (m_lpSprite) m_lpSprite->Release();
    m_lpFont = nullptr;
    m_lpSprite = nullptr;
    D3DXFONT_DESCA desc = {};
    desc.Height = height;
    desc.Weight = FW_NORMAL;
    desc.CharSet = SHIFTJIS_CHARSET;
    desc.OutputPrecision = OUT_DEFAULT_PRECIS;
    desc.Quality = DEFAULT_QUALITY;
    desc.PitchAndFamily = DEFAULT_PITCH;
    // The face field holds 32 bytes with its end mark; a longer name is cut between characters.
    CopyBounded(desc.FaceName, m_lpFace, sizeof desc.FaceName);
    if (FAILED(D3DXCreateFontIndirectA(lpDevice, &desc, &m_lpFont)) ||
        FAILED(D3DXCreateSprite(lpDevice, &m_lpSprite))) {
      TraceLogExit(hWndMain, "D3DXCreateFontIndirect Font::Create");
      return false;
    }
  } else {
    if (m_hFont) DeleteObject(m_hFont);
    m_hFont = CreateFontA(height, width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, m_lpFace);
    if (!m_hFont) {
      TraceLogExit(hWndMain, "CreateFont Font::Create");
      return false;
    }
  }

  // Both back ends need the work surface: DirectDraw for every text, Direct3D for texts onto
  // surfaces in system memory.
  if (!HasImage(&Work) &&
      !DDCreateSurface(&Work, BackBuffer.nWidth, BackBuffer.nHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0)) {
    TraceLogExit(hWndMain, "DDCreateSurface Font::Work");
    return false;
  }

  int& counter = lpDTCon ? lpDTCon->nFontId : lpDDCon->nFontId;
  m_nId = counter++;
  // The search keeps a font that is created twice from being recovered twice. The list holds bare
  // pointers, so a font must stay at its address as long as recovery can run.
  if (std::find(FontList.begin(), FontList.end(), this) == FontList.end()) FontList.push_back(this);
  DDSetFontRecovery({FontsLostDevice, FontsResetDevice, FontsRestore});

  if (!m_bFastFont) {
    ReleaseFastFonts();
    return true;
  }
  // The atlas cells take their size from the pitches, and the divisions below would divide by
  // zero. The font still counts as created.
  if (!m_nPitchX || !m_nPitchY) {
    TraceLog("※フォントクラスで文字間が未設定！");
    return true;
  }
  ReleaseFastFonts();
  m_lpFastFont_Half = new FastFont();
  if (!m_lpFastFont_Half->Create(0, m_nPitchX, m_nPitchY, 16, 16)) {
    ReleaseFastFonts();
    TraceLogExit(hWndMain, "m_lpFastFont_Half Err");
    return false;
  }
  // Under DirectDraw MakeFastFontFull draws the sheet's text by way of Work, which is as large as
  // the back buffer, so the sheet may not exceed it. A 640 by 480 back buffer with a pitch of 16
  // gives 32 columns and 30 rows, 960 glyphs. Direct3D draws into the sheet directly and stops at
  // 1024 pixels or 32 cells a side: a pitch of 64 leaves 16.
  int columns = lpDTCon ? std::min(32, 1024 / m_nPitchX) : std::min(32, BackBuffer.nWidth / m_nPitchX);
  int rows = lpDTCon ? std::min(32, 1024 / m_nPitchY) : std::min(30, BackBuffer.nHeight / m_nPitchY);
  m_lpFastFont_FullAdd = new FastFont();
  if (!m_lpFastFont_FullAdd->Create(1, m_nPitchX, m_nPitchY, columns, rows)) {
    ReleaseFastFonts();
    TraceLogExit(hWndMain, "m_lpFastFont_FullAdd Err");
    return false;
  }
  MakeFastFontHalf();
  MakeFastFontFull(true);
  return true;
}

void Font::ComputeTextColor() {
  // The colour comes from the palette as loaded, not from DDBasePalette, so effects running at
  // this moment do not get into the text colour.
  const PALETTEENTRY& e = DDPalette[m_nColor];
  if (lpDTCon) {
    // Direct3D takes opaque ARGB with red in the high colour byte, while the RGB macro used for
    // GDI puts red in the lowest byte. The two values are not interchangeable.
    m_dwTextColor = 0xFF000000u | DWORD(e.peRed) << 16 | DWORD(e.peGreen) << 8 | e.peBlue;
  } else if (DDBpp == 16) {
    // At 16 bpp the palette holds the pixel format's own channel values.
    auto scale = [](int v, int max) { return BYTE(max ? v * 255 / max : v); };
    // Stretches each channel to the 0 to 255 that GDI expects: with a maximum of 31, 31 becomes
    // 255 and 16 becomes 131. A maximum of 0 leaves the value alone and avoids a division by zero.
    m_dwTextColor = RGB(scale(e.peRed, TexturePixelFormat.nMaxR), scale(e.peGreen, TexturePixelFormat.nMaxG),
                        scale(e.peBlue, TexturePixelFormat.nMaxB));
  } else {
    m_dwTextColor = RGB(e.peRed, e.peGreen, e.peBlue);
  }
}

// DrawGlyphs and DrawIcons both ask this, so a letter is left out of the text exactly when its
// icon can be drawn. If the icon sheet has no picture, the letters appear as ordinary text.
bool Font::IconsShown() const { return m_bIcons && HasImage(m_lpIcons); }

void Font::Measure(const char* lpText, int& w, int& h) {
  // The result is the width of the widest line and the sum of the line heights.
  w = h = 0;
  ForEachLine(lpText, [&](const std::string& line, int) {
    int lineW = 0, lineH = m_nPitchY;
    if (m_nPitchX) {
      lineW = CountDisplayChars(line.c_str()) * m_nPitchX;
    } else if (lpDTCon) {
      RECT r = {0, 0, 0, 0};
      // DT_CALCRECT only fills in the rectangle and draws nothing, so no sprite is needed.
      if (m_lpFont) m_lpFont->DrawTextA(nullptr, line.c_str(), -1, &r, DT_CALCRECT, 0);
      lineW = r.right;
    } else if (HasImage(&Work)) {
      HDC hdc = nullptr;
      // Work is borrowed just for its device context. It must be given back before anything blits
      // to or from Work, and if none is to be had the line's width stays 0.
      if (SUCCEEDED(Work.lpDDS->lpSurface->GetDC(&hdc))) {
        SelectObject(hdc, m_hFont);
        SIZE size = {0, 0};
        GetTextExtentPoint32A(hdc, line.c_str(), int(line.size()), &size);
        lineW = size.cx;
        Work.lpDDS->lpSurface->ReleaseDC(hdc);
      }
    }
    if (!m_nPitchX && line.empty()) lineH = kEmptyLineHeight;
    w = std::max(w, lineW);
    h += lineH;
  });
}

bool Font::BeginDraw(Target& target, SURFACEDATA* lpSD, bool wrap) {
  target.lpSD = lpSD;
  if (!lpDTCon) {
    // The surface stays locked by its device context until EndDraw, so fills and blits on it must
    // come before BeginDraw or after EndDraw.
    if (!HasImage(lpSD) || FAILED(lpSD->lpDDS->lpSurface->GetDC(&target.hDC))) return false;
    SelectObject(target.hDC, m_hFont);
    SetBkMode(target.hDC, TRANSPARENT);
    SetTextColor(target.hDC, m_dwTextColor);
    return true;
  }
  // Without wrap, Direct3D opens nothing and only the surface is noted in the target; DrawGlyph
  // then opens a pass of its own for each glyph, which it does only while m_bFastFont is set.
  if (!wrap) return true;
  if (!DDBeginScene() || !DDSetRenderTarget(lpSD)) return false;
  target.bSprite = SUCCEEDED(m_lpSprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE));
  return true;
}

bool Font::OpenWork(Target& target) {
  // An open context is reused, and a negative width marks a target that has no delayed opening.
  // Otherwise the first glyph to need GDI clears the measured rectangle, which has to happen
  // before BeginDraw locks the surface.
  if (target.hDC || target.nWorkW < 0) return target.hDC != nullptr;
  DDFillRect(target.lpSD, 0, 0, target.nWorkW, target.nWorkH, 0);
  return BeginDraw(target, target.lpSD, true);
}

void Font::EndDraw(Target& target) {
  if (target.hDC) target.lpSD->lpDDS->lpSurface->ReleaseDC(target.hDC);
  if (target.bSprite) m_lpSprite->End();
  target.hDC = nullptr;
  target.bSprite = false;
}

int Font::DrawText(SURFACEDATA* lpDest, int x, int y, const char* lpText) {
  if (!lpDest || !lpText) return 0;
  int w = 0, h = 0;
  Target target;
  if (lpDTCon) {
    DDResolveAlias(lpDest);
    DDRedirectBackBuffer(lpDest);
    if (!lpDest->lpDT || !m_lpFont) return 0;
    // Direct3D can draw only into render targets, so for other surfaces the font's glyphs and the
    // icons go to Work at 0, 0 and are then copied to x, y with the colour key. Atlas copies skip
    // that detour and go straight to lpDest.
    if (lpDest->lpDT->MemoryType != DTMEMORYTYPE_VIDEO_RT) {
      Measure(lpText, w, h);
      DDFillRect(&Work, 0, 0, w, h, 0);
      if (BeginDraw(target, &Work, !m_bFastFont)) {
        DrawGlyphs(target, lpDest, x, y, lpText);
        EndDraw(target);
      }
      DrawIcons(&Work, 0, 0, lpText);
      DDSelectIdleTarget();
      DDBlt(lpDest, x, y, w, h, &Work, 0, 0, DDBLT_COLORKEY);
    } else {
      if (BeginDraw(target, lpDest, !m_bFastFont)) {
        target.x = x;
        target.y = y;
        DrawGlyphs(target, lpDest, x, y, lpText);
        EndDraw(target);
      }
      DrawIcons(lpDest, x, y, lpText);
      DDSelectIdleTarget();
    }
    return 1;
  }
  if (!HasImage(lpDest) || !HasImage(&Work)) return 0;
  // Setting the work size makes the pass open late, in OpenWork. If hDC is still null after
  // DrawGlyphs, no glyph needed GDI and there is nothing in Work to copy.
  Measure(lpText, target.nWorkW, target.nWorkH);
  target.lpSD = &Work;
  DrawGlyphs(target, lpDest, x, y, lpText);
  if (target.hDC) {
    // The context must be released first, because a DirectDraw surface cannot be blitted while one
    // is held.
    EndDraw(target);
    DDBlt(lpDest, x, y, target.nWorkW, target.nWorkH, &Work, 0, 0, DDBLT_COLORKEY);
  }
  DrawIcons(lpDest, x, y, lpText);
  return 1;
}

void Font::DrawGlyphs(Target& glyphs, SURFACEDATA* lpAtlasDest, int ax, int ay, const char* lpText) {
  // Without a horizontal pitch there are no cells, so neither the atlases nor the icons apply.
  if (!m_nPitchX) {
    DrawLines(glyphs, lpText);
    return;
  }
  bool atlases = m_bFastFont && m_lpFastFont_Half && m_lpFastFont_FullAdd;
  bool icons = IconsShown();
  DDBeginSpriteBatch(1);
  ForEachCell(lpText, m_nPitchX, m_nPitchY, [&](const unsigned char* p, int length, int col, int row) {
    auto* glyph = reinterpret_cast<const char*>(p);
    if (length == 2) {
      // Spaces and icon letters draw nothing, but ForEachCell still moves on one cell, which
      // leaves the gap that DrawIcons fills later.
      if (IsFullWidthSpace(p)) return;
      if (atlases)
        DrawFullGlyph(glyphs, glyphs.x + col, glyphs.y + row, lpAtlasDest, ax + col, ay + row, glyph);
      else
        DrawGlyph(glyphs, glyphs.x + col, glyphs.y + row, glyph, 2);
      return;
    }
    if (*p == ' ' || (icons && IsIconLetter(*p))) return;
    if (atlases)
      m_lpFastFont_Half->DrawHalf(lpAtlasDest, ax + col, ay + row, *p, DDBLT_COLORKEY);
    else
      DrawGlyph(glyphs, glyphs.x + col, glyphs.y + row, glyph, 1);
  });
  DDEndSpriteBatch();
}

void Font::DrawFullGlyph(Target& glyphs, int gx, int gy, SURFACEDATA* lpAtlasDest, int ax, int ay,
                         const char* lpGlyph) {
  FastFont* full = m_lpFastFont_FullAdd;
  // The atlas is tried first. A glyph it lacks gets a cell, is drawn there once and is copied from
  // there from then on. When the sheet is full, the glyph is drawn by the system font each time it
  // appears.
  if (full->DrawFull(lpAtlasDest, ax, ay, lpGlyph, DDBLT_COLORKEY)) return;
  if (full->Add(lpGlyph) && DrawIntoSheet(full, full->Entries.back())) {
    full->DrawFull(lpAtlasDest, ax, ay, lpGlyph, DDBLT_COLORKEY);
    return;
  }
  DrawGlyph(glyphs, gx, gy, lpGlyph, 2);
}

void Font::DrawGlyph(Target& target, int x, int y, const char* lpGlyph, int length) {
  if (length == 1) {
    // Half-width glyphs are nudged inside their cell: a pitch of 16 moves them 2 right and 0 down,
    // a pitch of 32 moves them 4 right and 1 down. MakeFastFontHalf draws through here too, so the
    // shift is already in the atlas and DrawHalf adds none.
    x += m_nPitchX / 8;
    y += m_nPitchY / 16 - 1;
  }
  if (!lpDTCon) {
    if (OpenWork(target)) TextOutA(target.hDC, x, y, lpGlyph, length);
    return;
  }
  // With atlases no pass is open around the text, so the glyph opens its own.
  Target own;
  if (m_bFastFont && !BeginDraw(own, target.lpSD, true)) return;
  // With DT_NOCLIP only the top-left corner matters, so an empty rectangle is enough.
  RECT r = {x, y, x, y};
  m_lpFont->DrawTextA(m_lpSprite, lpGlyph, length, &r, DT_NOCLIP, m_dwTextColor);
  if (m_bFastFont) {
    // The sprite holds its glyphs back until End, so the pass must close before DrawFullGlyph
    // copies the new cell.
    EndDraw(own);
    DDSelectIdleTarget();
  }
}

void Font::DrawLines(Target& target, const char* lpText) {
  ForEachLine(lpText, [&](const std::string& line, int i) {
    int y = target.y + i * m_nPitchY;
    if (!lpDTCon) {
      if (OpenWork(target)) TextOutA(target.hDC, target.x, y, line.c_str(), int(line.size()));
    } else if (m_lpFont) {
      RECT r = {target.x, y, target.x, y};
      m_lpFont->DrawTextA(m_lpSprite, line.c_str(), int(line.size()), &r, DT_NOCLIP, m_dwTextColor);
    }
  });
}

void Font::DrawIcons(SURFACEDATA* lpDest, int x, int y, const char* lpText) {
  if (!IconsShown() || !m_nPitchX) return;
  DDBeginSpriteBatch(0);
  ForEachCell(lpText, m_nPitchX, m_nPitchY, [&](const unsigned char* p, int length, int col, int row) {
    // The icon sheet is one row of cells from a to z: "c" at a pitch of 16 is taken from x = 32.
    // Walking the text with the same ForEachCell puts each icon on the gap left by DrawGlyphs.
    if (length == 1 && IsIconLetter(*p))
      DDBlt(lpDest, x + col, y + row, m_nPitchX, m_nPitchY, m_lpIcons, m_nPitchX * (*p - 'a'), 0, DDBLT_COLORKEY);
  });
  DDEndSpriteBatch();
}

int Font::DrawTextF(Font& font, SURFACEDATA* lpDest, int x, int y, const char* lpFormat, ...) {
  char text[256];
  va_list args;
  va_start(args, lpFormat);
  FormatBoundedV(text, sizeof text, lpFormat, args);
  va_end(args);
  return font.DrawText(lpDest, x, y, text);
}

void Font::ApplyCentring(int& x, int& y, int w, int h) const {
  int width = m_lpWindow ? m_lpWindow->nWidth : 0;
  int height = m_lpWindow ? m_lpWindow->nHeight : 0;
  // The value 10000 asks for centring, separately for each axis, within the size of the window
  // surface: a width of 640 and a box of 200 give x = 220. Without a window surface the size
  // counts as 0.
  if (x == 10000) x = width / 2 - w / 2;
  if (y == 10000) y = height / 2 - h / 2;
}

void Font::DrawWindow(SURFACEDATA* lpDest, int x, int y, int w, int h) {
  ApplyCentring(x, y, w, h);
  DDDrawWindow(lpDest, x, y, w, h, m_lpWindow, m_nBorder, DWORD(m_nBorderColor));
}

void Font::DrawTextBox(SURFACEDATA* lpDest, int x, int y, int w, int h, const char* lpText, int indent) {
  if (!lpText) return;
  // A zero width or height is filled in from the text, and this has to precede ApplyCentring,
  // which needs the final size. With an indent of 8 and a text 64 wide, the box is 72 wide and the
  // text starts at x + 8. A given width does not wrap the text.
  if (w == 0 || h == 0) {
    int textW = 0, textH = 0;
    Measure(lpText, textW, textH);
    if (w == 0) w = indent + textW;
    if (h == 0) h = textH;
  }
  ApplyCentring(x, y, w, h);
  DDDrawWindow(lpDest, x, y, w, h, m_lpWindow, m_nBorder, DWORD(m_nBorderColor));
  DrawText(lpDest, x + indent, y, lpText);
}

void Font::DrawTextBoxF(Font& font, SURFACEDATA* lpDest, int x, int y, int w, int h, const char* lpFormat, ...) {
  char text[512];
  va_list args;
  va_start(args, lpFormat);
  FormatBoundedV(text, sizeof text, lpFormat, args);
  va_end(args);
  font.DrawTextBox(lpDest, x, y, w, h, text, 0);
}

bool Font::MakeFastFontHalf() {
  FastFont* half = m_lpFastFont_Half;
  DDFillRect(&half->Sheet, 0, 0, half->Sheet.nWidth, half->Sheet.nHeight, 0);
  // With m_bFastFont off, DrawGlyph uses the one pass opened below instead of opening one for each
  // of the 240 glyphs.
  PlainGlyphs plain(*this);
  Target target;
  if (!BeginDraw(target, &half->Sheet, true)) return false;
  // Each code goes to the cell where DrawHalf looks for it. Codes 0 to 15 are not drawn, so the
  // top row stays empty.
  for (int code = 16; code < 256; ++code) {
    char glyph = char(code);
    DrawGlyph(target, (code % 16) * m_nPitchX, (code / 16) * m_nPitchY, &glyph, 1);
  }
  EndDraw(target);
  DDSelectIdleTarget();
  return true;
}

bool Font::MakeFastFontFull(bool preload) {
  FastFont* full = m_lpFastFont_FullAdd;
  // Only Create preloads. Restore passes false and redraws the entries already held, including
  // glyphs added while running, so every glyph keeps its cell.
  if (preload) {
    for (const char* group : kPreload)
      for (const char* p = group; p[0] && p[1]; p += 2)
        if (!full->Add(p)) break;
  }
  DDFillRect(&full->Sheet, 0, 0, full->Sheet.nWidth, full->Sheet.nHeight, 0);
  std::string text;
  for (int i = 0; i < full->nCount; ++i) {
    text.append(full->Entries[size_t(i)].szGlyph, 2);
    // The line feed after each full row makes ForEachCell put glyph i exactly where Add placed it:
    // with 32 columns, glyph 32 starts the second row.
    if ((i + 1) % full->nColumns == 0) text += '\n';
  }
  PlainGlyphs plain(*this);
  return DrawText(&full->Sheet, 0, 0, text.c_str()) != 0;
}

bool Font::DrawIntoSheet(FastFont* lpFast, const FastFontEntry& entry) {
  // GDI maps the text colour onto the shown palette at 8 bpp, which effects may have changed.
  bool paletted = !lpDTCon && DDBpp == 8 && lpDDPal;
  // Entry m_nColor shows the loaded colour while GDI draws and goes back to the effects' working
  // value afterwards. That second call stands outside the test of drawn so that a failed BeginDraw
  // does not leave the palette changed.
  if (paletted) lpDDPal->SetEntries(0, DWORD(m_nColor), 1, &DDPalette[m_nColor]);
  Target target;
  bool drawn = BeginDraw(target, &lpFast->Sheet, false);
  if (drawn) {
    DrawGlyph(target, entry.x, entry.y, entry.szGlyph, 2);
    EndDraw(target);
  }
  if (paletted) lpDDPal->SetEntries(0, DWORD(m_nColor), 1, &DDBasePalette[m_nColor]);
  return drawn;
}

void Font::Restore() {
  FastFont* atlases[2] = {m_lpFastFont_Half, m_lpFastFont_FullAdd};
  if (lpDTCon) {
    for (FastFont* atlas : atlases) {
      // Only a sheet that was re-created empty is redrawn, and its flag is cleared so that the
      // next recovery leaves it alone.
      if (!atlas || !atlas->Sheet.bContentLost) continue;
      atlas == m_lpFastFont_Half ? MakeFastFontHalf() : MakeFastFontFull(false);
      atlas->Sheet.bContentLost = 0;
    }
    return;
  }
  auto restoreLost = [](SURFACEDATA& sd) {
    if (sd.lpDDS && sd.lpDDS->lpSurface && sd.lpDDS->lpSurface->IsLost() == DDERR_SURFACELOST)
      sd.lpDDS->lpSurface->Restore();
  };
  // Restoring a DirectDraw surface brings back its memory but not its picture. Work needs no more,
  // as OpenWork clears it before use, but the atlases are redrawn, whether or not they were lost.
  restoreLost(Work);
  for (FastFont* atlas : atlases) {
    if (!atlas || !HasImage(&atlas->Sheet)) continue;
    restoreLost(atlas->Sheet);
    atlas == m_lpFastFont_Half ? MakeFastFontHalf() : MakeFastFontFull(false);
  }
}

void Font::ReleaseFastFonts() {
  for (FastFont** atlas : {&m_lpFastFont_Half, &m_lpFastFont_FullAdd}) {
    if (!*atlas) continue;
    (*atlas)->Release();
    // The sheet's surface objects are released before the record that holds them goes, and the
    // null pointer sends DrawGlyphs back to the system font.
    delete *atlas;
    *atlas = nullptr;
  }
}

void Font::Release() {
  // The font stays in FontList, so these pointers must be null afterwards: the recovery functions
  // test them and pass over what has been released.
  if (m_lpFont) m_lpFont->Release();
  if (m_lpSprite) m_lpSprite->Release();
  m_lpFont = nullptr;
  m_lpSprite = nullptr;
  if (m_hFont) DeleteObject(m_hFont);
  m_hFont = nullptr;
  ReleaseFastFonts();
  DDReleaseSurfaceObjects(&Work);
}

bool CreateFonts(Font* lpFonts, FontDesc* lpDescs, int count) {
  // A number outside the surface table, such as -1, means no surface: the font then has no window
  // picture or no icons. The font keeps the pointer, so the table must exist before this call and
  // must not move later.
  auto surface = [](int n) { return DDSurfaces && n >= 0 && n < DDSurfaceCount ? &DDSurfaces[n] : nullptr; };
  bool made = true;
  for (int i = 0; i < count; ++i) {
    const FontDesc& d = lpDescs[i];
    // The &= does not short-circuit, so the remaining fonts are still created after one fails, and
    // the result is true only if all succeed.
    made &= lpFonts[i].Create(d.szFaceName, d.nWidth, d.nHeight, d.nPitchX, d.nPitchY, d.nColor,
                              surface(d.nWindowSurface), d.nBorderWidth, d.nBorderColor, surface(d.nIconSurface),
                              d.nFastFont);
  }
  return made;
}
