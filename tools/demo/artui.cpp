/*
 * Paints the user-interface sheets pixel by pixel as palette indices: window and title
 * backgrounds, lettering, icons, cursors, the time gauge and battle effects. Each Draw function
 * builds its own Canvas, lays shapes from back to front and returns it. The file holds no
 * changeable state, so these functions do not depend on being called in any order. Within one
 * function the order does matter, because later shapes cover earlier ones and rims go on after the
 * shape they surround. Pictures sit in fixed cells, so moving one changes where a user of the
 * sheet must look for it.
 */
#include "tools/demo/artui.h"

#include <algorithm>
#include <cmath>

#include "tools/demo/palette.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Text with a black rim and a shade below, its rows running from a light to a dark colour.
void RimmedText(Canvas& c, int x, int y, const char* lpText, int nScale, const uint8_t* pRows, int nRows) {
  // The scratch canvas has a margin of 2 pixels on every side of the 7 * nScale high glyphs, which
  // leaves room for the rim. The paste at x - 2, y - 2 takes that margin back, so the glyphs
  // themselves start at (x, y).
  Canvas word(Canvas::TextWidth(lpText, nScale) + 4, 7 * nScale + 4);
  word.Text(2, 2, lpText, nScale, PAL_WHITE);
  for (int j = 0; j < word.Height(); j++) {
    // Spreads the nRows colours evenly over the glyph height. With scale 6 and 4 colours the
    // height is 42, so rows 2 to 12 take colour 0 and row 13 starts colour 1 (11 * 4 / 42 = 1). In
    // the top margin j - 2 is negative, and the division truncates to 0 only while 2 * nRows is
    // less than 7 * nScale; more colours at a small scale would index before the array. The min
    // covers the bottom margin.
    const uint8_t shade = pRows[std::min(nRows - 1, (j - 2) * nRows / (7 * nScale))];
    word.Recolour(0, j, word.Width(), 1, PAL_WHITE, shade);
  }
  word.Outline(0, 0, word.Width(), word.Height(), PAL_BLACK);
  c.Paste(word, x - 2, y - 2);
}

}  // namespace

Canvas DrawPaletteSheet() {
  // The top 8 rows stay transparent and the 256 palette indices follow in a 16 x 16 block, one
  // pixel each. Index 53 (16 * 3 + 5) lands at x 5, y 11.
  Canvas c(16, 24, PAL_TRANSPARENT);
  for (int i = 0; i < 16; i++)
    for (int j = 0; j < 16; j++) c.Set(j, 8 + i, static_cast<uint8_t>(16 * i + j));
  return c;
}

Canvas DrawDebugFont() {
  Canvas c(128, 160, PAL_TRANSPARENT);
  // ASCII in rows 2 to 7; the half-width katakana 0xA6-0xBF in rows 0 and 1, 0xC0-0xDD in 8 and 9.
  for (int code = 0x21; code <= 0xDD; code++) {
    if (code >= 0x7F && code < 0xA6) continue;
    // Cells are 8 x 16, sixteen to a row, and the subtractions fold the two katakana ranges around
    // the ASCII rows. Code 0x41 goes to column 1, row 4, so its glyph starts at (9, 69); 0xC0
    // gives 12 - 4 = row 8.
    const int row = code >= 0xC0 ? code / 16 - 4 : code >= 0xA6 ? code / 16 - 10 : code / 16;
    const char text[2] = {static_cast<char>(code), 0};
    c.Text((code % 16) * 8 + 1, row * 16 + 5, text, 1, PAL_TEXT);
  }
  c.Outline(0, 0, 128, 160, PAL_BLACK);
  return c;
}

Canvas DrawWindowPicture() {
  Canvas c(640, 480);
  // Bands of the seven window colours, ordered dithering across each band's lower half.
  static const int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < 480; y++) {
    // Six transitions of 80 rows each join the seven colours. As y stays below 480, band runs from
    // 0 to 5 and the highest index written is PAL_WINDOW + 6.
    const double pos = y / 480.0 * 6.0;
    const int band = static_cast<int>(pos);
    const double frac = pos - band;
    for (int x = 0; x < 640; x++) {
      // The share of pixels taking the next colour grows with frac over the band. At y = 40 frac
      // is 0.5, so 8 is compared with each threshold plus 0.5 and exactly the entries 0 to 7 pass,
      // half of every 4 x 4 tile. The 0.5 keeps the first row of a band in one pure colour.
      const bool bNext = band < 6 && frac * 16 > Bayer[y & 3][x & 3] + 0.5;
      c.Set(x, y, static_cast<uint8_t>(PAL_WINDOW + band + (bNext ? 1 : 0)));
    }
  }
  // A faint inner line along the top and left edges gives every window a lit rim.
  c.Fill(0, 0, 640, 1, PAL_WINDOW);
  c.Fill(0, 0, 1, 480, PAL_WINDOW);
  return c;
}

Canvas DrawTitlePicture() {
  Canvas c(640, 480);
  // Stars and grass draw from this one generator in turn, so an extra draw among the stars would
  // also change the grass blades.
  Rng rng(1603);
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      // The sky runs through its eight colours down to row 330 and then stays on the last. The
      // pattern term adds -0.24 to +0.24 to roughen the band edges: at y = 141 the base is 2.99,
      // so two pixels in five already take colour 3 and the others colour 2.
      const double t = std::min(1.0, y / 330.0) * 7.0 + ((x * 7 + y * 3) % 5) * 0.12 - 0.24;
      c.Set(x, y, static_cast<uint8_t>(PAL_SKY + std::clamp(static_cast<int>(t), 0, 7)));
    }
  for (int i = 0; i < 140; i++) {
    const int x = rng.Below(640), y = rng.Below(200);
    c.Set(x, y, rng.Below(4) ? PAL_LIGHT_GREY : PAL_WHITE);
  }
  c.Disc(540, 130, 26, HueColour(HUE_BONE, 0));
  // A second disc in a sky colour, shifted right and up, bites into the first and leaves a
  // crescent. Index 2 suits this height, since 124 / 330 * 7 is about 2.6; moving the moon up or
  // down needs another index.
  c.Disc(550, 124, 22, PAL_SKY + 2);
  // Four ridges, far to near, each a sum of slow waves.
  for (int layer = 0; layer < 4; layer++) {
    // Each ridge starts 42 rows lower than the one behind it and is filled down to the bottom
    // edge, so the layers must be drawn far to near or the distant ones would bury the near ones.
    const double base = 250 + layer * 42;
    for (int x = 0; x < 640; x++) {
      const double h = base - 38 * std::sin(x * 0.011 + layer * 1.7) - 18 * std::sin(x * 0.033 + layer) -
                       7 * std::sin(x * 0.09 + layer * 3);
      for (int y = static_cast<int>(h); y < 480; y++) c.Set(x, y, static_cast<uint8_t>(PAL_RIDGE + layer));
    }
  }
  // The keep on the near hill.
  const uint8_t keep = PAL_NIGHT;
  // Wall, towers and door all end at row 342, the shared ground line. Changing the top of one part
  // means adjusting its height to match.
  c.Fill(120, 262, 90, 80, keep);
  c.Fill(104, 228, 26, 114, keep);
  c.Fill(196, 236, 24, 106, keep);
  c.Triangle(100, 230, 134, 230, 117, 196, keep);
  c.Triangle(192, 238, 224, 238, 208, 206, keep);
  for (int i = 0; i < 5; i++) c.Fill(124 + i * 18, 254, 10, 8, keep);
  for (int i = 0; i < 6; i++) c.Fill(130 + (i % 3) * 24, 280 + (i / 3) * 22, 6, 9, PAL_LANTERN + 2);
  c.Fill(150, 318, 24, 24, PAL_LANTERN);
  // Lanterns along the valley road, each a glow and a bright core.
  for (int i = 0; i < 15; i++) {
    // t runs from 0 at the near end to 1 at the far end, and the glow shrinks with it: radius 4
    // for the first seven lanterns, 3 for the next seven, 2 for the last. The path leaves the
    // picture at its ends (i = 0 gives (430, 480)), so this relies on the canvas accepting points
    // beyond its edges.
    const double t = i / 14.0;
    // The road winds up the valley to the right of the menu.
    const int x = static_cast<int>(430 + t * 210 + 14 * std::sin(t * 9));
    const int y = static_cast<int>(470 - 130 * t + 10 * std::cos(t * 7));
    c.Disc(x, y, 4 - static_cast<int>(t * 2), PAL_LANTERN + 1);
    c.Set(x, y, PAL_LANTERN + 3);
    c.Set(x, y - 1, PAL_LANTERN + 3);
  }
  // Grass in the foreground, with a few taller blades.
  for (int x = 0; x < 640; x++) {
    // About one column in nine gets a blade up to 9 rows taller. The grass comes last and so hides
    // the lowest lanterns of the road.
    const int top = 452 + static_cast<int>(6 * std::sin(x * 0.05)) - (rng.Below(9) == 0 ? rng.Below(10) : 0);
    for (int y = top; y < 480; y++) c.Set(x, y, PAL_FOREST + 2);
  }
  return c;
}

Canvas DrawTitleWord() {
  // The name fills the top 64 rows and the three menu words take 32 rows each below it. A menu
  // word is 14 pixels high and starts 9 rows into its strip, leaving 9 rows beneath.
  Canvas c(640, 160, PAL_TRANSPARENT);
  const char* lpName = "LANTERNVALE";
  const uint8_t gold[] = {PAL_GOLD_GLINT, HueColour(HUE_GOLD, 0), HueColour(HUE_GOLD, 1), HueColour(HUE_GOLD, 2)};
  const int w = Canvas::TextWidth(lpName, 6);
  // A thin rule on both sides of the name.
  c.Fill(320 - w / 2 - 60, 31, 44, 2, HueColour(HUE_GOLD, 1));
  c.Fill(320 + w / 2 + 16, 31, 44, 2, HueColour(HUE_GOLD, 1));
  c.Disc(320 - w / 2 - 12, 32, 3, PAL_LANTERN + 3);
  c.Disc(320 + w / 2 + 12, 32, 3, PAL_LANTERN + 3);
  RimmedText(c, 320 - w / 2, 11, lpName, 6, gold, 4);
  const char* const Rows[3] = {"NEW GAME", "CONTINUE", "QUIT"};
  const uint8_t white[] = {PAL_TEXT, PAL_LIGHT_GREY};
  for (int i = 0; i < 3; i++) RimmedText(c, 8, 64 + 32 * i + 9, Rows[i], 2, white, 2);
  return c;
}

namespace {

// Runs one painter on cell n and then rims that cell alone. The painter gets the cell's left edge
// and adds it to every x, while y needs no offset in a one-row sheet. Being a plain function
// pointer, draw accepts only lambdas without captures.
void Icon(Canvas& c, int n, void (*draw)(Canvas& c, int x)) {
  draw(c, n * 16);
  c.Outline(n * 16, 0, 16, 16, PAL_BLACK);
}

}  // namespace

Canvas DrawSymbols() {
  // There is one 16 x 16 cell per icon constant. The constant picks the cell, so the order of the
  // calls below is free, but a constant without a call leaves its cell transparent.
  Canvas c(16 * ICON_COUNT, 16, PAL_TRANSPARENT);
  Icon(c, ICON_SWORD, [](Canvas& c, int x) {
    c.Line(x + 3, 12, x + 12, 3, HueColour(HUE_STEEL, 0));
    c.Line(x + 4, 12, x + 12, 4, HueColour(HUE_STEEL, 1));
    c.Line(x + 2, 10, x + 5, 13, HueColour(HUE_GOLD, 1));
    c.Set(x + 2, 13, HueColour(HUE_BROWN, 1));
  });
  Icon(c, ICON_SPEAR, [](Canvas& c, int x) {
    c.Line(x + 2, 13, x + 11, 4, HueColour(HUE_BROWN, 1));
    c.Triangle(x + 10, 2, x + 13, 5, x + 14, 1, HueColour(HUE_STEEL, 0));
  });
  Icon(c, ICON_BOW, [](Canvas& c, int x) {
    // The stave bulges as half a sine wave over 11 rows: its offset is 0 at both tips and 4 in the
    // middle row, so the ends meet the string at x + 4.
    for (int i = 0; i < 11; i++) c.Set(x + 4 + static_cast<int>(4 * std::sin(i / 10.0 * PI)), 2 + i, HueColour(HUE_BROWN, 1));
    c.Line(x + 4, 2, x + 4, 12, HueColour(HUE_CLOTH, 0));
    c.Line(x + 4, 7, x + 13, 7, HueColour(HUE_STEEL, 1));
  });
  Icon(c, ICON_STAFF, [](Canvas& c, int x) {
    c.Line(x + 4, 13, x + 10, 5, HueColour(HUE_BROWN, 1));
    c.Disc(x + 11, 4, 2, HueColour(HUE_TEAL, 0));
  });
  Icon(c, ICON_SHIELD, [](Canvas& c, int x) {
    c.Fill(x + 3, 2, 10, 7, HueColour(HUE_BLUE, 1));
    c.Triangle(x + 3, 8, x + 12, 8, x + 8, 14, HueColour(HUE_BLUE, 1));
    c.Line(x + 8, 3, x + 8, 12, HueColour(HUE_GOLD, 0));
  });
  Icon(c, ICON_ARMOUR, [](Canvas& c, int x) {
    c.Fill(x + 4, 3, 8, 10, HueColour(HUE_STEEL, 1));
    c.Fill(x + 2, 3, 3, 4, HueColour(HUE_STEEL, 0));
    c.Fill(x + 11, 3, 3, 4, HueColour(HUE_STEEL, 0));
    c.Fill(x + 7, 4, 2, 8, HueColour(HUE_STEEL, 0));
  });
  Icon(c, ICON_RING, [](Canvas& c, int x) {
    c.Disc(x + 8, 9, 4, HueColour(HUE_GOLD, 1));
    // Writing the transparent index over the gold cuts the hole, so this must follow the gold
    // disc. The red stone goes on afterwards.
    c.Disc(x + 8, 9, 2, PAL_TRANSPARENT);
    c.Disc(x + 8, 4, 2, HueColour(HUE_RED, 0));
  });
  Icon(c, ICON_POTION, [](Canvas& c, int x) {
    c.Disc(x + 8, 10, 4, HueColour(HUE_RED, 1));
    c.Fill(x + 7, 3, 3, 4, HueColour(HUE_SKY, 0));
    c.Set(x + 6, 9, PAL_WHITE);
  });
  Icon(c, ICON_HERB, [](Canvas& c, int x) {
    c.Line(x + 8, 14, x + 8, 6, HueColour(HUE_GREEN, 2));
    c.Ellipse(x + 5, 6, 3, 2, HueColour(HUE_GREEN, 0));
    c.Ellipse(x + 11, 8, 3, 2, HueColour(HUE_GREEN, 1));
  });
  Icon(c, ICON_GEM, [](Canvas& c, int x) {
    c.Triangle(x + 3, 6, x + 13, 6, x + 8, 14, HueColour(HUE_TEAL, 1));
    c.Fill(x + 5, 3, 7, 3, HueColour(HUE_TEAL, 0));
    c.Set(x + 6, 4, PAL_WHITE);
  });
  Icon(c, ICON_FIRE, [](Canvas& c, int x) {
    c.Ellipse(x + 8, 10, 5, 4, HueColour(HUE_RED, 1));
    c.Triangle(x + 4, 10, x + 12, 10, x + 8, 1, HueColour(HUE_ORANGE, 1));
    c.Ellipse(x + 8, 11, 2, 2, HueColour(HUE_GOLD, 0));
  });
  Icon(c, ICON_ICE, [](Canvas& c, int x) {
    c.Line(x + 8, 2, x + 8, 14, HueColour(HUE_SKY, 0));
    c.Line(x + 3, 5, x + 13, 11, HueColour(HUE_SKY, 0));
    c.Line(x + 3, 11, x + 13, 5, HueColour(HUE_SKY, 0));
    c.Set(x + 8, 8, PAL_WHITE);
  });
  Icon(c, ICON_THUNDER, [](Canvas& c, int x) {
    c.Triangle(x + 9, 1, x + 4, 9, x + 9, 8, HueColour(HUE_GOLD, 0));
    c.Triangle(x + 7, 7, x + 12, 7, x + 6, 15, HueColour(HUE_GOLD, 0));
  });
  Icon(c, ICON_HEAL, [](Canvas& c, int x) {
    c.Fill(x + 6, 3, 4, 10, HueColour(HUE_GREEN, 0));
    c.Fill(x + 3, 6, 10, 4, HueColour(HUE_GREEN, 0));
  });
  Icon(c, ICON_GUARD, [](Canvas& c, int x) {
    c.Ellipse(x + 8, 8, 6, 6, HueColour(HUE_TEAL, 1));
    c.Ellipse(x + 8, 8, 4, 4, HueColour(HUE_TEAL, 0));
    c.Fill(x + 7, 4, 2, 8, PAL_WHITE);
  });
  Icon(c, ICON_TIME, [](Canvas& c, int x) {
    c.Triangle(x + 4, 2, x + 12, 2, x + 8, 8, HueColour(HUE_LAVENDER, 1));
    c.Triangle(x + 4, 14, x + 12, 14, x + 8, 8, HueColour(HUE_LAVENDER, 0));
    c.Fill(x + 3, 1, 10, 1, HueColour(HUE_BROWN, 1));
    c.Fill(x + 3, 14, 10, 1, HueColour(HUE_BROWN, 1));
  });
  Icon(c, ICON_SUPPORT, [](Canvas& c, int x) {
    c.Triangle(x + 2, 8, x + 14, 8, x + 8, 2, HueColour(HUE_ORANGE, 0));
    c.Fill(x + 6, 8, 4, 6, HueColour(HUE_ORANGE, 0));
  });
  Icon(c, ICON_LAND, [](Canvas& c, int x) {
    c.Triangle(x + 1, 14, x + 10, 14, x + 6, 4, HueColour(HUE_BROWN, 0));
    c.Triangle(x + 6, 14, x + 15, 14, x + 11, 6, HueColour(HUE_GREEN, 1));
  });
  Icon(c, ICON_HEART, [](Canvas& c, int x) {
    c.Disc(x + 5, 6, 3, HueColour(HUE_PINK, 1));
    c.Disc(x + 11, 6, 3, HueColour(HUE_PINK, 1));
    c.Triangle(x + 2, 7, x + 14, 7, x + 8, 14, HueColour(HUE_PINK, 1));
  });
  Icon(c, ICON_COIN, [](Canvas& c, int x) {
    c.Disc(x + 8, 8, 5, HueColour(HUE_GOLD, 1));
    c.Fill(x + 7, 5, 2, 6, HueColour(HUE_GOLD, 0));
  });
  Icon(c, ICON_KEY, [](Canvas& c, int x) {
    c.Disc(x + 5, 6, 3, HueColour(HUE_GOLD, 1));
    c.Line(x + 7, 8, x + 13, 14, HueColour(HUE_GOLD, 1));
    c.Line(x + 11, 12, x + 13, 10, HueColour(HUE_GOLD, 1));
  });
  Icon(c, ICON_SKULL, [](Canvas& c, int x) {
    c.Disc(x + 8, 7, 5, HueColour(HUE_BONE, 0));
    c.Fill(x + 6, 11, 5, 3, HueColour(HUE_BONE, 1));
    c.Set(x + 6, 7, PAL_BLACK);
    c.Set(x + 10, 7, PAL_BLACK);
  });
  Icon(c, ICON_STAR, [](Canvas& c, int x) {
    c.Triangle(x + 8, 1, x + 4, 13, x + 12, 13, HueColour(HUE_GOLD, 0));
    c.Triangle(x + 1, 6, x + 15, 6, x + 8, 11, HueColour(HUE_GOLD, 0));
  });
  Icon(c, ICON_BOOK, [](Canvas& c, int x) {
    c.Fill(x + 3, 2, 10, 12, HueColour(HUE_PURPLE, 1));
    c.Fill(x + 4, 3, 8, 10, HueColour(HUE_CLOTH, 0));
    c.Fill(x + 3, 2, 2, 12, HueColour(HUE_PURPLE, 2));
  });
  Icon(c, ICON_BOOT, [](Canvas& c, int x) {
    c.Fill(x + 5, 2, 5, 10, HueColour(HUE_BROWN, 1));
    c.Fill(x + 5, 10, 9, 4, HueColour(HUE_BROWN, 1));
  });
  Icon(c, ICON_FLAG, [](Canvas& c, int x) {
    c.Line(x + 4, 1, x + 4, 14, HueColour(HUE_BROWN, 2));
    c.Triangle(x + 5, 2, x + 5, 9, x + 13, 5, HueColour(HUE_RED, 0));
  });
  return c;
}

namespace {

// A small walking figure facing down, up, left or right, with its legs apart in step 1.
void Traveller(Canvas& c, int x, int y, int nFacing, int nStep) {
  const uint8_t cloak = HueColour(HUE_TEAL, 1), cloakDark = HueColour(HUE_TEAL, 2);
  const uint8_t skin = HueColour(HUE_SKIN, 0), hair = HueColour(HUE_BROWN, 1);
  // With spread 1 the legs cover columns 13 to 15 and 16 to 18 and touch; with spread 3 they cover
  // 11 to 13 and 18 to 20, leaving a stride of 4 pixels between them.
  const int legSpread = nStep ? 3 : 1;
  c.Fill(x + 16 - legSpread - 2, y + 24, 3, 6, HueColour(HUE_BROWN, 2));
  c.Fill(x + 16 + legSpread - 1, y + 24, 3, 6, HueColour(HUE_BROWN, 2));
  c.Ellipse(x + 16, y + 19, 7, 7, cloak);
  c.Fill(x + 10, y + 22, 13, 3, cloakDark);
  c.Disc(x + 16, y + 10, 6, skin);
  // Seen from behind, hair covers the whole head disc and no eyes are drawn. The side views have
  // one eye on the leading side and a block of hair on the other.
  if (nFacing == 1) {
    c.Disc(x + 16, y + 10, 6, hair);
  } else {
    c.Ellipse(x + 16, y + 6, 6, 3, hair);
    if (nFacing == 0) {
      c.Set(x + 14, y + 11, PAL_BLACK);
      c.Set(x + 18, y + 11, PAL_BLACK);
    } else {
      const int eye = nFacing == 2 ? x + 13 : x + 19;
      c.Set(eye, y + 11, PAL_BLACK);
      c.Fill(nFacing == 2 ? x + 17 : x + 10, y + 6, 6, 6, hair);
    }
  }
  // The lantern the traveller carries.
  const int lx = nFacing == 2 ? x + 7 : x + 24;
  c.Line(lx, y + 15, lx, y + 19, HueColour(HUE_STEEL, 2));
  c.Fill(lx - 1, y + 19, 3, 4, PAL_LANTERN + 3);
  c.Outline(x, y, 32, 32, PAL_BLACK);
}

// Draws four L-shaped corners in a 32 x 32 cell in two passes. The rim pass is 3 thick and 9 long;
// the colour pass starts one pixel further in, 2 thick and 8 long, and covers the rest. The rim
// therefore survives only as a one-pixel line on the outer side, which is why it must be drawn
// first.
void CornerBrackets(Canvas& c, int x, int y, uint8_t col, uint8_t rim) {
  for (int k = 0; k < 2; k++) {
    const uint8_t cc = k ? col : rim;
    const int d = k ? 1 : 0;
    const int len = 9 - d;
    for (int t = 0; t < 3 - d; t++) {
      c.Fill(x + d + t, y + d, 1, len, cc);
      c.Fill(x + d, y + d + t, len, 1, cc);
      c.Fill(x + 31 - d - t, y + d, 1, len, cc);
      c.Fill(x + 32 - d - len, y + d + t, len, 1, cc);
      c.Fill(x + d + t, y + 32 - d - len, 1, len, cc);
      c.Fill(x + d, y + 31 - d - t, len, 1, cc);
      c.Fill(x + 31 - d - t, y + 32 - d - len, 1, len, cc);
      c.Fill(x + 32 - d - len, y + 31 - d - t, len, 1, cc);
    }
  }
}

}  // namespace

Canvas DrawAccessories() {
  // The sheet mixes cell sizes: 32 x 32 for the large pointer, cursors, overlay frames and
  // traveller, 16 x 16 for the small marks from x = 64. The traveller starts at row 128, with two
  // steps side by side per facing: down at x 0 and up at x 64, then left and right in the same
  // columns from row 160.
  Canvas c(128, 192, PAL_TRANSPARENT);
  // Large pointer: a gilded hand-arrow pointing right.
  c.Triangle(6, 6, 6, 26, 26, 16, HueColour(HUE_GOLD, 1));
  c.Triangle(9, 10, 9, 22, 21, 16, HueColour(HUE_GOLD, 0));
  c.Outline(0, 0, 32, 32, PAL_BLACK);
  // Small pointer and the held-row tag.
  c.Triangle(66, 3, 66, 13, 76, 8, PAL_TEXT);
  c.Triangle(67, 5, 67, 11, 72, 8, HueColour(HUE_GOLD, 0));
  c.Outline(64, 0, 16, 16, PAL_BLACK);
  c.Triangle(88, 3, 83, 8, 88, 13, HueColour(HUE_RED, 0));
  c.Triangle(88, 3, 93, 8, 88, 13, HueColour(HUE_RED, 0));
  c.Outline(80, 0, 16, 16, PAL_BLACK);
  // The leader's badge: a small crown.
  c.Fill(67, 25, 10, 4, HueColour(HUE_GOLD, 1));
  c.Triangle(67, 25, 67, 19, 70, 25, HueColour(HUE_GOLD, 0));
  c.Triangle(70, 25, 72, 18, 74, 25, HueColour(HUE_GOLD, 0));
  c.Triangle(74, 25, 76, 19, 76, 25, HueColour(HUE_GOLD, 0));
  c.Set(72, 27, HueColour(HUE_RED, 0));
  c.Outline(64, 16, 16, 16, PAL_BLACK);
  // Map and grid cursor, and the sign on the first cell of a swap.
  CornerBrackets(c, 0, 32, PAL_TEXT, PAL_BLACK);
  CornerBrackets(c, 32, 32, HueColour(HUE_SKY, 0), HueColour(HUE_NAVY, 2));
  for (int j = 2; j < 30; j++)
    for (int i = 2; i < 30; i++)
      if (((i + j) & 3) == 0) c.Set(32 + i, 32 + j, HueColour(HUE_SKY, 1));
  // Range overlay, two frames: a half-covering weave that brightens on the second frame.
  for (int j = 0; j < 32; j++)
    for (int i = 0; i < 32; i++) {
      // Skipping odd sums leaves a checkerboard of transparent pixels between the coloured ones.
      // Both frames use the same pixels, so only the colour changes between them.
      if ((i + j) & 1) continue;
      c.Set(i, 64 + j, HueColour(HUE_SKY, 1));
      c.Set(32 + i, 64 + j, HueColour(HUE_SKY, 0));
    }
  c.Frame(0, 64, 32, 32, HueColour(HUE_NAVY, 0));
  c.Frame(32, 64, 32, 32, HueColour(HUE_SKY, 0));
  // Battle target cursor: a red arrow pointing down.
  c.Triangle(6, 100, 26, 100, 16, 122, HueColour(HUE_RED, 0));
  c.Triangle(10, 102, 22, 102, 16, 114, HueColour(HUE_ORANGE, 0));
  c.Outline(0, 96, 32, 32, PAL_BLACK);
  // Empty equipment slots: faint sword and shield.
  c.Line(67, 109, 76, 100, PAL_GREY);
  c.Line(66, 107, 69, 110, PAL_GREY);
  c.Fill(83, 99, 10, 6, PAL_GREY);
  c.Triangle(83, 104, 92, 104, 88, 110, PAL_GREY);
  // The world-map traveller: down, up, left, right, two steps each.
  for (int f = 0; f < 4; f++)
    for (int s = 0; s < 2; s++) Traveller(c, (f % 2) * 64 + s * 32, 128 + (f / 2) * 32, f, s);
  return c;
}

Canvas DrawTimeGauge() {
  // The gauge takes the first 500 columns. The loose notches start at 512, clear of it.
  Canvas c(560, 32, PAL_TRANSPARENT);
  c.Fill(0, 0, 500, 32, PAL_NIGHT);
  for (int y = 8; y < 24; y++) {
    // The shade depends on the distance from row 16: index 0 in the middle, 4 at row 8 and 3 at
    // row 23, which stays inside the seven window colours.
    const uint8_t col = static_cast<uint8_t>(PAL_WINDOW + std::abs(y - 16) / 2);
    c.Fill(2, y, 496, 1, col);
  }
  c.Frame(0, 0, 500, 32, PAL_BORDER);
  c.Frame(1, 7, 498, 18, PAL_DARK_GREY);
  // Long marks stand every 50 pixels, and the next loop puts shorter ones halfway between them.
  for (int x = 50; x < 500; x += 50) c.Fill(x, 4, 1, 24, PAL_GREY);
  for (int x = 25; x < 500; x += 50) c.Fill(x, 9, 1, 14, PAL_DARK_GREY);
  // Notches, 4 pixels wide: the current turn (two blink states), then each side forecast and applied.
  const struct {
    int x;
    uint8_t body, edge;
  } Notches[] = {
      {512, PAL_WHITE, PAL_GOLD_GLINT},
      {516, HueColour(HUE_GOLD, 0), HueColour(HUE_GOLD, 2)},
      {528, HueColour(HUE_SKY, 0), HueColour(HUE_BLUE, 2)},
      {536, HueColour(HUE_BLUE, 1), HueColour(HUE_BLUE, 2)},
      {544, HueColour(HUE_PINK, 0), HueColour(HUE_RED, 2)},
      {552, HueColour(HUE_RED, 1), HueColour(HUE_RED, 2)},
  };
  // The body is filled first and its outer columns are then overpainted with the edge colour,
  // leaving 2 pixels of body. The table's x values are positions in the sheet and must stay at
  // least 4 apart.
  for (const auto& n : Notches) {
    c.Fill(n.x, 2, 4, 28, n.body);
    c.Fill(n.x, 2, 1, 28, n.edge);
    c.Fill(n.x + 3, 2, 1, 28, n.edge);
  }
  return c;
}

namespace {

// Turns a strength from 0 to 1 into one of eight ramp steps. The factor 7.99 makes 1.0 give step 7
// rather than 8, and 0.5 gives step 3. The clamp catches strengths outside the range.
uint8_t Ramp(int nRamp, double t) { return EffectColour(nRamp, std::clamp(static_cast<int>(t * 7.99), 0, 7)); }

// One effect strip: a first and a second frame of 64 x 48 at (0, y) and (64, y).
void DrawEffectStrip(Canvas& c, int y, EffectStrip fx) {
  // Each effect has its own seed, so changing the draws of one leaves the others alone. The
  // generator lives across both frames, so the second frame continues the sequence instead of
  // repeating the first.
  Rng rng(40 + fx);
  for (int f = 0; f < 2; f++) {
    const int x = f * 64, cx = x + 32, cy = y + 24;
    switch (fx) {
      case FX_SLASH:
      case FX_CLAW: {
        const int nLines = fx == FX_CLAW ? 3 : 1;
        const int ramp = fx == FX_CLAW ? 0 : 5;
        for (int l = 0; l < nLines; l++)
          for (int i = 0; i < 40; i++) {
            const double t = i / 39.0;
            // Three claw lines are offset by -8, -1 and 6 pixels to spread about the middle; a
            // single slash gets offset 0.
            const int px = x + 8 + static_cast<int>(t * 48) + l * 7 - (nLines - 1) * 4;
            const int py = y + 6 + static_cast<int>(t * 36) + (f ? 0 : -4);
            // Half width of the stroke: 1 at both tips and 3 in the middle. The loop below spreads
            // it across the stroke and dims it outwards, from step 7 at the centre to step 3 at k
            // = 3 in the first frame.
            const int w = static_cast<int>(3 * std::sin(t * PI)) + 1;
            for (int k = -w; k <= w; k++)
              c.Set(px + k, py - k, Ramp(ramp, 1.0 - std::abs(k) / (w + 1.0) * 0.7 - (f ? 0.25 : 0)));
          }
        break;
      }
      case FX_PIERCE:
      case FX_ARROW:
        for (int i = 0; i < 44; i++) {
          const int px = x + 4 + i + (f ? 8 : 0);
          // An arrow shaft is one pixel thick. A thrust has half width 1 until i = 34, jumps to 3
          // at i = 35 and tapers to 0 at i = 43, forming a point.
          const int w = fx == FX_ARROW ? 0 : (i > 34 ? (44 - i) / 3 : 1);
          c.Fill(px, cy - w, 1, 2 * w + 1, Ramp(fx == FX_ARROW ? 3 : 5, 0.3 + i / 63.0));
        }
        // The second frame moves the shaft and the base of the head by 8 but the tip by only 7,
        // because x + 63 is the last column of the 64-pixel frame.
        if (fx == FX_ARROW) c.Triangle(x + 48 + (f ? 8 : 0), cy - 4, x + 48 + (f ? 8 : 0), cy + 4, x + 56 + (f ? 7 : 0), cy, Ramp(3, 1));
        for (int i = 0; i < 10; i++) c.Set(x + rng.Below(30), cy + rng.Below(9) - 4, Ramp(5, 0.6));
        break;
      case FX_FIRE:
        for (int i = 0; i < 120; i++) {
          const double a = rng.Unit() * 2 * PI, r = rng.Unit() * (f ? 20 : 12);
          const int px = cx + static_cast<int>(r * std::cos(a)), py = cy + static_cast<int>(r * std::sin(a) * 0.9) - (f ? 4 : 0);
          // Sparks near the centre are larger and hotter: radius 3 below r = 9, 2 below 18, then
          // 1, with the strength falling as r grows.
          c.Disc(px, py, 3 - static_cast<int>(r / 9), Ramp(0, 1.0 - r / 24));
        }
        break;
      case FX_ICE:
        for (int i = 0; i < 7; i++) {
          // Seven spikes share the full circle evenly. The second frame turns them by 0.4 radians
          // and lengthens them from 13 to 20 while the hub shrinks.
          const double a = i * 2 * PI / 7 + f * 0.4;
          const int len = f ? 20 : 13;
          const int ex = cx + static_cast<int>(len * std::cos(a)), ey = cy + static_cast<int>(len * std::sin(a) * 0.9);
          c.Triangle(cx, cy - 2, cx, cy + 2, ex, ey, Ramp(1, 0.5));
          c.Line(cx, cy, ex, ey, Ramp(1, 0.95));
        }
        c.Disc(cx, cy, f ? 4 : 6, Ramp(1, 1));
        break;
      case FX_THUNDER: {
        int px = cx + rng.Below(9) - 4, py = y;
        while (py < y + 46) {
          // Each segment of the bolt drops at least 5 rows, so the loop is bound to end; the
          // sideways step of up to 7 makes the zigzag.
          const int nx = px + rng.Below(15) - 7, ny = py + 5 + rng.Below(5);
          for (int k = -1; k <= 1; k++) c.Line(px + k, py, nx + k, ny, Ramp(3, k ? 0.6 : 1.0));
          px = nx;
          py = ny;
        }
        if (f) c.Ellipse(cx, y + 42, 14, 4, Ramp(3, 0.8));
        break;
      }
      case FX_HEAL:
        for (int i = 0; i < 14; i++) {
          const int px = x + 8 + rng.Below(48), py = y + 4 + rng.Below(40) - (f ? 6 : 0);
          const uint8_t col = Ramp(4, 0.55 + rng.Unit() * 0.45);
          c.Fill(px - 2, py, 5, 1, col);
          c.Fill(px, py - 2, 1, 5, col);
        }
        c.Ellipse(cx, y + 40, f ? 22 : 16, 5, Ramp(4, 0.4));
        break;
      case FX_GUARD:
        // The ellipses must go from large to small, since each smaller, brighter one covers the
        // middle of the last. The transparent ellipse then hollows out the shield.
        for (int r = f ? 20 : 16; r > 0; r -= 2) c.Ellipse(cx, cy, r, r + 2, Ramp(1, 1.0 - r / 24.0));
        c.Ellipse(cx, cy, f ? 10 : 8, f ? 12 : 10, PAL_TRANSPARENT);
        break;
      case FX_TIME:
        c.Ellipse(cx, cy, 20, 20, Ramp(2, 0.35));
        c.Ellipse(cx, cy, 17, 17, Ramp(2, 0.7));
        // Cutting out radius 15 leaves the two discs as a dial rim, so the marks and hands have to
        // be drawn after it.
        c.Ellipse(cx, cy, 15, 15, PAL_TRANSPARENT);
        for (int i = 0; i < 12; i++) {
          const double a = i * PI / 6;
          c.Set(cx + static_cast<int>(13 * std::cos(a)), cy + static_cast<int>(13 * std::sin(a)), Ramp(2, 1));
        }
        // With y growing downwards, going from -1.2 to 0.6 radians turns this hand clockwise
        // between the frames.
        c.Line(cx, cy, cx + static_cast<int>(11 * std::cos(f ? 0.6 : -1.2)), cy + static_cast<int>(11 * std::sin(f ? 0.6 : -1.2)), Ramp(2, 1));
        c.Line(cx, cy, cx, cy - 8, Ramp(2, 0.9));
        break;
      case FX_SUPPORT:
        for (int i = 0; i < 4; i++) {
          const int ax = x + 10 + i * 14, ay = y + 30 - (i % 2) * 10 - (f ? 8 : 0);
          c.Triangle(ax - 5, ay, ax + 5, ay, ax, ay - 8, Ramp(3, 0.95));
          c.Fill(ax - 2, ay, 5, 8, Ramp(3, 0.6));
        }
        break;
      case FX_QUAKE:
        for (int i = 0; i < 9; i++) {
          const int px = x + 6 + i * 6, py = y + 40 - rng.Below(f ? 30 : 14);
          c.Ellipse(px, py, 3, 2, Ramp(3, 0.35 + rng.Unit() * 0.4));
        }
        c.Fill(x + 2, y + 44, 60, 3, Ramp(3, 0.3));
        c.Line(x + 12, y + 44, x + 30, y + 38, Ramp(5, 0.2));
        break;
      case FX_DARK:
        // Drawn from large to small so that every disc leaves a one-step ring. Odd radii get 0.1
        // more, which makes the rings alternate: r = 18 gives step 2, r = 17 step 3, r = 16 step
        // 2.
        for (int r = f ? 18 : 12; r > 0; r--) c.Disc(cx, cy, r, Ramp(2, r / 20.0 * 0.4 + (r & 1) * 0.1));
        c.Disc(cx, cy, 3, Ramp(5, 0.1));
        break;
      // Listing the count value lets the switch name every enumerator without a default, so a
      // compiler that checks enum switches can point out a newly added effect.
      case FX_COUNT:
        break;
    }
  }
}

}  // namespace

Canvas DrawEffects() {
  // Strips are stacked in enum order, 48 rows each, so inserting an effect in the middle of the
  // enum shifts all later ones down the sheet.
  Canvas c(128, 48 * FX_COUNT, PAL_TRANSPARENT);
  for (int e = 0; e < FX_COUNT; e++) DrawEffectStrip(c, 48 * e, static_cast<EffectStrip>(e));
  return c;
}

Canvas DrawNumbers() {
  Canvas c(160, 128, PAL_TRANSPARENT);
  // Rows: 0 the miss picture, 1 damage, 2 a spare row of the same digits, 3 healing.
  const int RowRamp[4] = {1, 0, 3, 4};
  for (int row = 0; row < 4; row++) {
    // Three steps of the row's effect ramp, 7, 5 and 3, shade each glyph from top to bottom.
    const uint8_t rows[] = {EffectColour(RowRamp[row], 7), EffectColour(RowRamp[row], 5), EffectColour(RowRamp[row], 3)};
    if (row == 0) {
      RimmedText(c, 2, 9, "MISS", 2, rows, 3);
      continue;
    }
    for (int d = 0; d < 10; d++) {
      const char text[2] = {static_cast<char>('0' + d), 0};
      // Digit d sits in a 16 x 32 cell, so its value gives the column directly: a 7 in the damage
      // row starts at (115, 41).
      RimmedText(c, 16 * d + 3, 32 * row + 9, text, 2, rows, 3);
    }
  }
  return c;
}

Canvas DrawWords() {
  Canvas c(320, 256, PAL_TRANSPARENT);
  const uint8_t gold[] = {PAL_GOLD_GLINT, HueColour(HUE_GOLD, 0), HueColour(HUE_GOLD, 1), HueColour(HUE_GOLD, 2)};
  const uint8_t red[] = {HueColour(HUE_PINK, 0), HueColour(HUE_RED, 0), HueColour(HUE_RED, 1), HueColour(HUE_CRIMSON, 2)};
  const int wClear = Canvas::TextWidth("STAGE CLEAR", 4);
  // Each rule is 8 pixels shorter than the one above and starts 4 further right, so all three stay
  // centred on x = 160.
  for (int i = 0; i < 3; i++) c.Fill(40 + i * 4, 86 + i * 3, 240 - i * 8, 1, HueColour(HUE_GOLD, i));
  RimmedText(c, 160 - wClear / 2, 44, "STAGE CLEAR", 4, gold, 4);
  const int wOver = Canvas::TextWidth("GAME OVER", 5);
  // The second word belongs to the lower half of the sheet, which starts at row 128.
  RimmedText(c, 160 - wOver / 2, 128 + 46, "GAME OVER", 5, red, 4);
  return c;
}
