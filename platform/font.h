// The game's fonts: Shift-JIS text on a fixed grid of cells drawn through GDI (DirectDraw) or
// D3DX (Direct3D) into a screen-sized work surface and copied colour-keyed to any surface, the
// lower-case letters shown as small pictures of a symbol sheet, the framed windows of menus and
// messages, and with DirectDraw the glyph atlases that turn most glyphs into plain copies.
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <vector>

#include "platform/ddsurface.h"

// The description a font is made from.
struct FontDesc {
  char szFaceName[256];  // Shift-JIS
  int nWidth;
  int nHeight;
  int nPitchX;
  int nPitchY;
  int nColor;          // palette number
  int nWindowSurface;  // game surface number of the window bitmap
  int nBorderWidth;
  int nBorderColor;  // palette number
  int nIconSurface;  // game surface number of the letter icons
  int nFastFont;
};

// One glyph of an atlas and its cell on the sheet.
struct FastFontEntry {
  char szGlyph[4];  // the two Shift-JIS bytes and a NUL
  int nIndex;
  int x;
  int y;
};

// A glyph atlas: the single-byte sheet (16 x 16 codes) or the full-width sheet, filled in order
// and never evicted.
struct FastFont {
  int nKind;  // 0 single-byte sheet, 1 full-width sheet
  int nPitchX, nPitchY;
  int nColumns, nRows;
  int nCapacity;
  SURFACEDATA Sheet;
  std::vector<FastFontEntry> Entries;
  int nCount;

  bool Create(int kind, int pitchX, int pitchY, int columns, int rows);
  bool Add(const char* lpGlyph);
  // Copies the cell of a glyph already on the sheet; false when it is not there.
  bool DrawFull(SURFACEDATA* lpDest, int x, int y, const char* lpGlyph, int flags);
  bool DrawHalf(SURFACEDATA* lpDest, int x, int y, unsigned char code, int flags);
  void Release();
};

class Font {
 public:
  bool Create(const char* lpFace, int width, int height, int pitchX, int pitchY, int color, SURFACEDATA* lpWindow,
              int border, int borderColor, SURFACEDATA* lpIcons, int fastFont);
  int DrawText(SURFACEDATA* lpDest, int x, int y, const char* lpText);
  static int DrawTextF(Font& font, SURFACEDATA* lpDest, int x, int y, const char* lpFormat, ...)
      __attribute__((format(printf, 5, 6)));
  void DrawWindow(SURFACEDATA* lpDest, int x, int y, int w, int h);
  void DrawTextBox(SURFACEDATA* lpDest, int x, int y, int w, int h, const char* lpText, int indent);
  static void DrawTextBoxF(Font& font, SURFACEDATA* lpDest, int x, int y, int w, int h, const char* lpFormat, ...)
      __attribute__((format(printf, 7, 8)));
  // The text's size on the font's grid: the widest line and the number of lines.
  void Measure(const char* lpText, int& w, int& h);
  void Restore();
  void Release();

  int m_nId;
  HFONT m_hFont;
  ID3DXFont* m_lpFont;
  ID3DXSprite* m_lpSprite;
  const char* m_lpFace;
  int m_nWidth, m_nHeight;
  int m_nPitchX, m_nPitchY;
  int m_nColor;
  DWORD m_dwTextColor;
  int m_bCenter;
  SURFACEDATA Work;
  SURFACEDATA* m_lpWindow;
  int m_nBorder;
  int m_nBorderColor;
  SURFACEDATA* m_lpIcons;
  int m_bIcons;
  int m_bFastFont;
  FastFont* m_lpFastFont_Half;
  FastFont* m_lpFastFont_FullAdd;

 private:
  struct Target;
  void ComputeTextColor();
  bool IconsShown() const;
  void ApplyCentring(int& x, int& y, int w, int h) const;
  void DrawGlyphs(Target& glyphs, SURFACEDATA* lpAtlasDest, int ax, int ay, const char* lpText);
  void DrawGlyph(Target& target, int x, int y, const char* lpGlyph, int length);
  void DrawFullGlyph(Target& glyphs, int gx, int gy, SURFACEDATA* lpAtlasDest, int ax, int ay,
                     const char* lpGlyph);
  void DrawIcons(SURFACEDATA* lpDest, int x, int y, const char* lpText);
  void DrawLines(Target& target, const char* lpText);
  bool BeginDraw(Target& target, SURFACEDATA* lpSD, bool wrap);
  bool OpenWork(Target& target);
  void EndDraw(Target& target);
  bool MakeFastFontHalf();
  bool MakeFastFontFull(bool preload);
  bool DrawIntoSheet(FastFont* lpFast, const FastFontEntry& entry);
  void ReleaseFastFonts();
};

extern Font GameFont[3];
extern FontDesc FontDescTable[3];
// Every font made, for the device-loss code.
extern std::vector<Font*> FontList;

// Makes `count` fonts from their descriptions; their surface numbers index the game surfaces
// given to the graphics layer's start. False when a font could not be made.
bool CreateFonts(Font* lpFonts, FontDesc* lpDescs, int count);
