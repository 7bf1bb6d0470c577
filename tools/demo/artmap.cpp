/*
 * Draws map tiles, world tiles and markers, event signs and battle backdrops as canvases of
 * palette indices. Each public function makes one canvas and returns it; shapes are laid on top of
 * one another, so the order of the calls is the layering. Tiles and signs sit in 32-pixel cells
 * whose corner is worked out from their number. Random detail comes from generators with fixed
 * seeds, so an added or removed draw shifts the random detail that follows it in the same cell or
 * picture. Shades are a base index plus a small offset, which ties the code to the palette's
 * order.
 */
#include "tools/demo/artmap.h"

#include <algorithm>
#include <cmath>

#include "tools/demo/palette.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Speckled ground in three shades: mostly the middle one.
void Ground(Canvas& c, int x, int y, uint8_t first, Rng& rng) {
  for (int j = 0; j < 32; j++)
    for (int i = 0; i < 32; i++) {
      // Of the 100 values, 0 to 17 give the first shade, 18 to 87 the second and 88 to 99 the
      // third, so 18, 70 and 12 per cent. The two palette entries after first must therefore
      // belong to the same ramp.
      const int r = rng.Below(100);
      c.Set(x + i, y + j, static_cast<uint8_t>(first + (r < 18 ? 0 : r < 88 ? 1 : 2)));
    }
}

// The point x, y is the centre of the crown, not a corner. The trunk goes first so that the crown
// covers its top. With r = 7 the highlight has radius 3 and sits 2 pixels up and to the left.
void Tree(Canvas& c, int x, int y, int r) {
  c.Fill(x - 1, y + r - 2, 3, 5, PAL_TRUNK);
  c.Disc(x, y, r, PAL_FOREST + 1);
  c.Disc(x - r / 3, y - r / 3, r / 2, PAL_FOREST);
  c.Ellipse(x + 1, y + r - 1, r - 1, 2, PAL_FOREST + 2);
}

void Waves(Canvas& c, int x, int y, Rng& rng, int nCount) {
  for (int k = 0; k < nCount; k++) {
    // Offsets run from 0 to 25, so with the cell's corner passed in, the tip of a wave lies at x +
    // 30, y + 29 at the furthest and stays inside the cell.
    const int wx = x + rng.Below(26), wy = y + 3 + rng.Below(26);
    c.Fill(wx, wy, 5, 1, PAL_WATER);
    c.Set(wx + 5, wy + 1, PAL_WATER);
  }
}

void DrawChip(Canvas& c, int n) {
  // Eight chips to a row: n = 10 lands at x = 64, y = 32.
  const int x = (n % 8) * 32, y = (n / 8) * 32;
  // Each chip has a generator of its own, so changing the draws of one leaves the others as they
  // were.
  Rng rng(700 + n);
  switch (n) {
    case CHIP_GRASS:
      Ground(c, x, y, PAL_GRASS, rng);
      for (int k = 0; k < 6; k++) {
        const int gx = x + rng.Below(30), gy = y + 2 + rng.Below(28);
        c.Set(gx, gy, PAL_GRASS + 2);
        c.Set(gx + 1, gy - 1, PAL_GRASS + 2);
      }
      break;
    case CHIP_FLOWERS:
      Ground(c, x, y, PAL_GRASS, rng);
      for (int k = 0; k < 7; k++) {
        // Centres lie 2 to 29 pixels into the cell, which leaves room for a petal on every side.
        const int fx = x + 2 + rng.Below(28), fy = y + 2 + rng.Below(28);
        const uint8_t col = k & 1 ? PAL_FLOWER_PINK : PAL_FLOWER_YELLOW;
        c.Set(fx, fy, col);
        c.Set(fx - 1, fy, col);
        c.Set(fx + 1, fy, col);
        c.Set(fx, fy - 1, col);
        c.Set(fx, fy + 1, PAL_WHITE);
      }
      break;
    case CHIP_FOREST:
      Ground(c, x, y, PAL_GRASS, rng);
      Tree(c, x + 9, y + 9, 7);
      Tree(c, x + 23, y + 12, 7);
      Tree(c, x + 14, y + 22, 8);
      break;
    case CHIP_HILLS:
      Ground(c, x, y, PAL_GRASS, rng);
      c.Ellipse(x + 11, y + 20, 10, 7, PAL_HILL + 1);
      c.Ellipse(x + 9, y + 17, 6, 3, PAL_HILL);
      c.Ellipse(x + 23, y + 13, 8, 6, PAL_HILL + 1);
      c.Ellipse(x + 22, y + 11, 5, 2, PAL_HILL);
      c.Fill(x + 3, y + 26, 16, 1, PAL_HILL + 2);
      c.Fill(x + 16, y + 18, 14, 1, PAL_HILL + 2);
      break;
    case CHIP_MOUNTAIN:
      Ground(c, x, y, PAL_HILL, rng);
      c.Triangle(x + 1, y + 30, x + 31, y + 30, x + 16, y + 3, PAL_WALL + 1);
      c.Triangle(x + 16, y + 3, x + 16, y + 30, x + 31, y + 30, PAL_WALL + 2);
      // The cap is cut to the slopes: ten rows below the peak the mountain spans about x + 10.4 to
      // x + 21.6, and the cap x + 11 to x + 21.
      c.Triangle(x + 11, y + 13, x + 21, y + 13, x + 16, y + 3, PAL_WHITE);
      break;
    case CHIP_WATER:
      for (int j = 0; j < 32; j++)
        for (int i = 0; i < 32; i++) c.Set(x + i, y + j, ((i / 2 + j) % 9) ? PAL_WATER + 1 : PAL_WATER + 2);
      Waves(c, x, y, rng, 5);
      break;
    case CHIP_FORD:
      c.Fill(x, y, 32, 32, PAL_WATER);
      c.Dither(x, y, 32, 32, PAL_WATER, PAL_FOAM);
      for (int k = 0; k < 7; k++) c.Ellipse(x + 4 + rng.Below(24), y + 4 + rng.Below(24), 2, 1, PAL_ROAD + 2);
      break;
    case CHIP_ROAD:
      // Packed earth over the whole cell, so that roads join in every direction.
      for (int j = 0; j < 32; j++)
        for (int i = 0; i < 32; i++) c.Set(x + i, y + j, rng.Below(5) ? PAL_ROAD + 1 : PAL_ROAD);
      for (int k = 0; k < 9; k++) {
        const int px = x + rng.Below(31), py = y + rng.Below(31);
        c.Fill(px, py, 2, 1, PAL_ROAD + 2);
      }
      break;
    case CHIP_BRIDGE:
      c.Fill(x, y, 32, 32, PAL_WATER + 1);
      Waves(c, x, y, rng, 3);
      c.Fill(x + 4, y, 24, 32, PAL_TRUNK);
      // Plank seams every 4 rows divide 32 evenly, so the deck runs on unbroken into a bridge cell
      // above or below. The rails come after the seams to cover their ends.
      for (int j = 0; j < 32; j += 4) c.Fill(x + 4, y + j, 24, 1, HueColour(HUE_BROWN, 2));
      c.Fill(x + 4, y, 2, 32, HueColour(HUE_BROWN, 0));
      c.Fill(x + 26, y, 2, 32, HueColour(HUE_BROWN, 0));
      break;
    case CHIP_WALL:
      c.Fill(x, y, 32, 32, PAL_WALL + 1);
      for (int row = 0; row < 4; row++) {
        c.Fill(x, y + row * 8 + 7, 32, 1, PAL_WALL + 2);
        // Odd courses start their joints 8 pixels in, half a brick. Four courses of 8 and two
        // bricks of 16 fill the cell exactly, so neighbouring wall cells join up.
        for (int b = (row & 1) * 8; b < 32; b += 16) c.Fill(x + b, y + row * 8, 1, 7, PAL_WALL + 2);
        c.Fill(x, y + row * 8, 32, 1, PAL_WALL);
      }
      break;
    case CHIP_FLOOR:
      c.Fill(x, y, 32, 32, PAL_STONE + 3);
      c.Dither(x, y, 32, 32, PAL_STONE + 3, PAL_STONE + 4);
      c.Frame(x, y, 16, 16, PAL_STONE + 6);
      c.Frame(x + 16, y, 16, 16, PAL_STONE + 6);
      c.Frame(x, y + 16, 16, 16, PAL_STONE + 6);
      c.Frame(x + 16, y + 16, 16, 16, PAL_STONE + 6);
      break;
    case CHIP_HOUSE:
    case CHIP_VILLAGE:
      Ground(c, x, y, PAL_GRASS, rng);
      c.Fill(x + 5, y + 14, 22, 15, HueColour(HUE_CLOTH, 1));
      c.Triangle(x + 2, y + 15, x + 30, y + 15, x + 16, y + 3, PAL_ROOF);
      c.Fill(x + 2, y + 15, 29, 1, PAL_ROOF + 1);
      // Walls and roof are shared; the village adds a door and one lit window, the house two
      // sky-coloured windows.
      if (n == CHIP_VILLAGE) {
        c.Fill(x + 13, y + 20, 6, 9, HueColour(HUE_BROWN, 2));
        c.Fill(x + 7, y + 18, 4, 4, PAL_LANTERN + 3);
      } else {
        c.Fill(x + 8, y + 19, 5, 4, HueColour(HUE_SKY, 2));
        c.Fill(x + 19, y + 19, 5, 4, HueColour(HUE_SKY, 2));
      }
      break;
    case CHIP_SAND:
      for (int j = 0; j < 32; j++)
        for (int i = 0; i < 32; i++) c.Set(x + i, y + j, rng.Below(7) ? PAL_SAND : PAL_ROAD);
      break;
    case CHIP_SWAMP:
      Ground(c, x, y, PAL_GRASS, rng);
      // Centres are 6 to 25 pixels in and the pools reach 6 sideways, so they touch the cell's
      // edges but do not cross them.
      for (int k = 0; k < 4; k++) c.Ellipse(x + 6 + rng.Below(20), y + 6 + rng.Below(20), 6, 3, PAL_SWAMP);
      for (int k = 0; k < 6; k++) c.Line(x + 3 + rng.Below(26), y + 28, x + 4 + rng.Below(26), y + 22, PAL_GRASS + 2);
      break;
    case CHIP_GATE:
      c.Fill(x, y, 32, 32, PAL_WALL + 1);
      c.Fill(x, y, 32, 2, PAL_WALL);
      c.Ellipse(x + 16, y + 18, 9, 10, HueColour(HUE_BROWN, 2));
      // The 19 columns match the arch above, which is 9 to each side of its centre column, so the
      // sides run straight down to the bottom edge.
      c.Fill(x + 7, y + 18, 19, 14, HueColour(HUE_BROWN, 2));
      c.Fill(x + 15, y + 10, 2, 22, HueColour(HUE_BROWN, 1));
      break;
  }
}

}  // namespace

Canvas DrawMapChips() {
  // The row count is rounded up: 17 chips would need 3 rows, 16 just 2.
  Canvas c(256, 32 * ((CHIP_COUNT + 7) / 8));
  for (int n = 0; n < CHIP_COUNT; n++) DrawChip(c, n);
  return c;
}

Canvas DrawWorldChips() {
  // Five by two cells hold exactly ten chips; the size does not follow WCHIP_COUNT, so an eleventh
  // chip needs a taller canvas here.
  Canvas c(160, 64, PAL_TRANSPARENT);
  for (int n = 0; n < WCHIP_COUNT; n++) {
    const int x = (n % 5) * 32, y = (n / 5) * 32;
    Rng rng(800 + n);
    switch (n) {
      case WCHIP_SEA:
        // Open sea is left clear: the background picture's waves show through.
        break;
      case WCHIP_PEAKS:
        Ground(c, x, y, PAL_GRASS, rng);
        c.Triangle(x, y + 30, x + 20, y + 30, x + 10, y + 6, PAL_WALL + 1);
        c.Triangle(x + 10, y + 30, x + 32, y + 30, x + 21, y + 2, PAL_WALL);
        c.Triangle(x + 17, y + 10, x + 25, y + 10, x + 21, y + 2, PAL_WHITE);
        break;
      case WCHIP_DEEPWOOD:
        Ground(c, x, y, PAL_FOREST + 1, rng);
        for (int k = 0; k < 5; k++) c.Triangle(x + 2 + k * 6, y + 26, x + 10 + k * 6, y + 26, x + 6 + k * 6, y + 6 + (k & 1) * 6, PAL_FOREST + 2);
        break;
      case WCHIP_CLIFF:
        Ground(c, x, y, PAL_HILL, rng);
        c.Fill(x, y + 14, 32, 18, PAL_WALL + 2);
        for (int i = 0; i < 32; i += 5) c.Line(x + i, y + 14, x + i + 2, y + 31, PAL_WALL + 1);
        break;
      case WCHIP_LAKE:
        c.Fill(x, y, 32, 32, PAL_GRASS + 1);
        c.Ellipse(x + 16, y + 16, 14, 11, PAL_WATER + 1);
        Waves(c, x + 4, y + 4, rng, 3);
        break;
      case WCHIP_PLAIN:
        Ground(c, x, y, PAL_GRASS, rng);
        break;
      case WCHIP_ROAD:
        Ground(c, x, y, PAL_GRASS, rng);
        // The two strips cross in the middle and reach all four edges, so road cells join in every
        // direction.
        c.Fill(x, y + 12, 32, 8, PAL_ROAD + 1);
        c.Fill(x + 12, y, 8, 32, PAL_ROAD + 1);
        break;
      case WCHIP_WOOD:
        Ground(c, x, y, PAL_GRASS, rng);
        Tree(c, x + 10, y + 12, 6);
        Tree(c, x + 22, y + 20, 6);
        break;
      case WCHIP_BRIDGE:
        c.Fill(x, y, 32, 32, PAL_WATER + 1);
        // This deck runs from left to right, while the bridge in DrawChip runs from top to bottom.
        c.Fill(x, y + 10, 32, 12, PAL_TRUNK);
        for (int i = 0; i < 32; i += 4) c.Fill(x + i, y + 10, 1, 12, HueColour(HUE_BROWN, 2));
        break;
      case WCHIP_HILLS:
        Ground(c, x, y, PAL_GRASS, rng);
        c.Ellipse(x + 10, y + 20, 9, 6, PAL_HILL + 1);
        c.Ellipse(x + 22, y + 14, 8, 6, PAL_HILL);
        break;
    }
  }
  return c;
}

Canvas DrawWorldEvents() {
  // The left column shows the places not yet cleared, the right one the cleared. The height
  // follows POINTICON_COUNT, but the rows are drawn at fixed offsets of 0, 32 and 64, so a new
  // kind also needs drawing code below.
  Canvas c(64, 32 * POINTICON_COUNT, PAL_TRANSPARENT);
  for (int cleared = 0; cleared < 2; cleared++) {
    const int x = cleared * 32;
    // Village: a hut with a lit window; cleared or not, it looks the same but for the smoke.
    c.Fill(x + 7, 14, 18, 13, HueColour(HUE_CLOTH, 1));
    c.Triangle(x + 4, 15, x + 28, 15, x + 16, 4, PAL_ROOF);
    c.Fill(x + 14, 19, 5, 8, HueColour(HUE_BROWN, 2));
    c.Fill(x + 9, 18, 3, 3, PAL_LANTERN + 3);
    if (cleared) c.Ellipse(x + 24, 5, 3, 2, PAL_LIGHT_GREY);
    // Battle: a banner on a pole, red until won, then blue.
    const int y = 32;
    c.Fill(x + 8, y + 4, 2, 25, HueColour(HUE_BROWN, 2));
    c.Fill(x + 10, y + 5, 16, 11, cleared ? HueColour(HUE_BLUE, 1) : HueColour(HUE_RED, 1));
    c.Triangle(x + 10, y + 16, x + 26, y + 16, x + 18, y + 21, cleared ? HueColour(HUE_BLUE, 1) : HueColour(HUE_RED, 1));
    c.Disc(x + 18, y + 10, 3, HueColour(HUE_GOLD, 0));
    c.Ellipse(x + 16, y + 29, 10, 2, PAL_DARK_GREY);
    // Sealed gate: a stone arch with a glowing lock, the lock gone once cleared.
    const int z = 64;
    c.Fill(x + 4, z + 8, 24, 22, PAL_WALL + 1);
    c.Ellipse(x + 16, z + 8, 12, 6, PAL_WALL + 1);
    c.Ellipse(x + 16, z + 16, 6, 6, PAL_NIGHT);
    c.Fill(x + 10, z + 16, 13, 14, PAL_NIGHT);
    if (!cleared) {
      c.Fill(x + 12, z + 18, 9, 7, HueColour(HUE_PURPLE, 0));
      c.Ellipse(x + 16, z + 17, 3, 3, HueColour(HUE_PURPLE, 1));
    }
    // Comes after all the column's shapes, so that it works on the finished signs.
    c.Outline(x, 0, 32, 32 * POINTICON_COUNT, PAL_BLACK);
  }
  return c;
}

Canvas DrawWorldBack(int nCellsX, int nCellsY) {
  Canvas c(nCellsX * 32, nCellsY * 32, PAL_WATER + 1);
  Rng rng(901);
  for (int y = 0; y < c.Height(); y++)
    for (int x = 0; x < c.Width(); x++) {
      // The inner sine shifts the phase by up to 2 either way and so bends the bands. The sum lies
      // between -2 and 2; above 1.2 and below -1.3 it picks the outer shades, and the wide middle
      // keeps the base colour.
      const double v = std::sin(x * 0.05 + std::sin(y * 0.03) * 2) + std::sin(y * 0.11 + x * 0.01);
      c.Set(x, y, v > 1.2 ? PAL_WATER : v < -1.3 ? PAL_WATER + 2 : PAL_WATER + 1);
    }
  // One foam dash for every 300 pixels: a world of 20 by 15 cells is 640 by 480 and gets 1024.
  for (int k = 0; k < c.Width() * c.Height() / 300; k++) {
    const int x = rng.Below(c.Width()), y = rng.Below(c.Height());
    c.Fill(x, y, 4, 1, PAL_FOAM);
  }
  return c;
}

Canvas DrawEventSigns() {
  Canvas c(64, 480, PAL_TRANSPARENT);
  // Starts at 1, so the first row stays transparent.
  for (int g = 1; g < SIGN_COUNT; g++) {
    for (int f = 0; f < 2; f++) {
      // Each sign has a row with its two frames side by side: sign 3 is at y = 96, x = 0 and 32.
      // From 15 on, x would begin at 64, beyond this canvas, so the sheet has room for signs 1 to
      // 14.
      const int x = (g / 15) * 64 + f * 32, y = (g % 15) * 32;
      // The second frame lifts the moving parts by 2 pixels, as y grows downward.
      const int bob = f ? -2 : 0;
      switch (g) {
        case SIGN_CHEST:
          c.Fill(x + 6, y + 14, 20, 13, HueColour(HUE_BROWN, 1));
          // Half the bob lifts the lid by one pixel: rows 10 to 14 become 9 to 13, which still
          // meet the body at row 14.
          c.Fill(x + 6, y + 10 + bob / 2, 20, 5, HueColour(HUE_BROWN, 0));
          c.Fill(x + 6, y + 17, 20, 2, HueColour(HUE_GOLD, 1));
          c.Fill(x + 14, y + 15, 4, 5, HueColour(HUE_GOLD, 0));
          if (f) c.Set(x + 24, y + 8, PAL_WHITE);
          break;
        case SIGN_SHOP:
          c.Triangle(x + 3, y + 14, x + 29, y + 14, x + 16, y + 3 + bob, HueColour(HUE_ORANGE, 1));
          c.Fill(x + 6, y + 14, 20, 14, HueColour(HUE_CLOTH, 0));
          for (int i = 0; i < 20; i += 4) c.Fill(x + 6 + i, y + 14, 2, 3, HueColour(HUE_RED, 1));
          c.Disc(x + 16, y + 22, 4, HueColour(HUE_GOLD, 1));
          c.Fill(x + 15, y + 19, 2, 6, HueColour(HUE_GOLD, 0));
          break;
        case SIGN_PERSON:
          c.Ellipse(x + 16, y + 22, 6, 7, HueColour(HUE_GREEN, 1));
          c.Disc(x + 16, y + 12, 5, HueColour(HUE_SKIN, 0));
          c.Ellipse(x + 16, y + 8, 5, 2, HueColour(HUE_BROWN, 1));
          c.Triangle(x + 22, y + 3 + bob, x + 28, y + 3 + bob, x + 25, y - 1 + bob, HueColour(HUE_GOLD, 0));
          c.Triangle(x + 22, y + 1 + bob, x + 28, y + 1 + bob, x + 25, y + 6 + bob, HueColour(HUE_GOLD, 0));
          break;
        case SIGN_MESSAGE:
          c.Ellipse(x + 16, y + 13 + bob, 12, 8, PAL_WHITE);
          c.Triangle(x + 10, y + 18 + bob, x + 16, y + 19 + bob, x + 8, y + 26 + bob, PAL_WHITE);
          for (int i = 0; i < 3; i++) c.Fill(x + 10 + i * 5, y + 12 + bob, 3, 3, PAL_DARK_GREY);
          break;
        case SIGN_GOAL:
          c.Fill(x + 9, y + 3, 2, 26, HueColour(HUE_BROWN, 2));
          // Here the bob is added to x, pulling the flag's tip in from x + 27 to x + 25 so that it
          // flutters.
          c.Triangle(x + 11, y + 4, x + 11, y + 15, x + 27 + bob, y + 9, HueColour(HUE_GOLD, 1));
          c.Ellipse(x + 10, y + 28, 7, 2, PAL_DARK_GREY);
          break;
        case SIGN_RUNE:
          c.Ellipse(x + 16, y + 18, 13, 8, f ? HueColour(HUE_PURPLE, 0) : HueColour(HUE_PURPLE, 1));
          // Painting the inside transparent leaves a ring, and the triangle is hollowed the same
          // way below. Each hole must follow its filled shape and precede what is drawn inside it.
          c.Ellipse(x + 16, y + 18, 10, 6, PAL_TRANSPARENT);
          c.Triangle(x + 9, y + 21, x + 23, y + 21, x + 16, y + 13, f ? HueColour(HUE_LAVENDER, 0) : HueColour(HUE_PURPLE, 0));
          c.Triangle(x + 12, y + 20, x + 20, y + 20, x + 16, y + 16, PAL_TRANSPARENT);
          break;
        case SIGN_CAMPFIRE:
          c.Line(x + 8, y + 28, x + 24, y + 22, HueColour(HUE_BROWN, 2));
          c.Line(x + 8, y + 22, x + 24, y + 28, HueColour(HUE_BROWN, 2));
          c.Ellipse(x + 16, y + 20, 6, 7 - f, HueColour(HUE_ORANGE, 1));
          // The tip of the flame swings from x + 14 to x + 18 between the frames while its base
          // stays put.
          c.Triangle(x + 11, y + 21, x + 21, y + 21, x + 16 + (f ? 2 : -2), y + 8, HueColour(HUE_ORANGE, 0));
          c.Ellipse(x + 16, y + 22, 2, 3, PAL_LANTERN + 3);
          break;
      }
    }
  }
  c.Outline(0, 0, 64, 480, PAL_BLACK);
  return c;
}

namespace {

// A hall of the castle: a stone wall with banners and torches over a tiled floor.
Canvas DrawCastleHall() {
  Canvas c(640, 320);
  Rng rng(960);
  const int floorTop = 190;
  for (int y = 0; y < floorTop; y++)
    for (int x = 0; x < 640; x++) {
      // Bricks are 40 by 16, with odd rows moved by half a brick. The pixel at 30, 20 is in row 1,
      // brick (30 + 20) / 40 = 1, and gets shade PAL_STONE + 4 + 10 % 3, that is PAL_STONE + 5.
      const int row = y / 16, brick = (x + (row & 1) * 20) / 40;
      const bool bMortar = y % 16 == 15 || (x + (row & 1) * 20) % 40 == 39;
      c.Set(x, y, bMortar ? PAL_STONE + 7 : static_cast<uint8_t>(PAL_STONE + 4 + (brick * 7 + row * 3) % 3));
    }
  for (int k = 0; k < 4; k++) {
    const int bx = 70 + k * 150;
    c.Fill(bx, 20, 44, 110, k % 2 ? HueColour(HUE_BLUE, 1) : HueColour(HUE_CRIMSON, 1));
    c.Triangle(bx, 130, bx + 43, 130, bx + 22, 146, k % 2 ? HueColour(HUE_BLUE, 1) : HueColour(HUE_CRIMSON, 1));
    c.Fill(bx - 4, 16, 52, 5, HueColour(HUE_GOLD, 2));
    c.Disc(bx + 22, 70, 10, HueColour(HUE_GOLD, 0));
    c.Disc(bx + 22, 70, 5, PAL_LANTERN + 3);
  }
  for (int k = 0; k < 5; k++) {
    // Torches share the banners' spacing of 150, which keeps them in the gaps; changing one
    // spacing means changing the other.
    const int tx = 20 + k * 150;
    c.Fill(tx - 2, 90, 5, 26, HueColour(HUE_BROWN, 2));
    c.Ellipse(tx, 84, 5, 8, PAL_LANTERN + 1);
    c.Ellipse(tx, 86, 2, 4, PAL_LANTERN + 3);
  }
  for (int y = floorTop; y < 320; y++) {
    // Grows from about 0.08 at the wall to 0.99 at the bottom row, so it measures nearness. The 12
    // keeps it above zero for the divisions below.
    const double depth = (y - floorTop + 12) / 142.0;
    for (int x = 0; x < 640; x++) {
      // Tiles are about 48 pixels wide at the bottom and shrink toward the wall. The 100 keeps u
      // positive even at the far left of the top row, about 21; without it, truncation toward zero
      // would make the middle tile twice as wide.
      const int u = static_cast<int>((x - 320) / depth / 48 + 100), v = static_cast<int>(6 / depth);
      c.Set(x, y, ((u + v) & 1) ? PAL_STONE + 3 : PAL_STONE + 5);
    }
  }
  c.Fill(0, floorTop, 640, 2, PAL_STONE + 8);
  for (int k = 0; k < 300; k++) c.Set(rng.Below(640), floorTop + 4 + rng.Below(126), PAL_STONE + 6);
  return c;
}

}  // namespace

Canvas DrawBattleBack(BattleBack kind) {
  // The hall has no sky or horizon, so it shares nothing with the outdoor scenes below.
  if (kind == BACK_CASTLE) return DrawCastleHall();
  Canvas c(640, 320);
  // The seed and the phase of the ridge both use the number of the kind, so renumbering BattleBack
  // changes the pictures.
  Rng rng(950 + kind);
  const int horizon = 150;
  for (int y = 0; y < horizon; y++) {
    // Integer steps make flat bands: the default sky climbs through offsets 1 to 4, the others go
    // through shades 2, 1 and 0, changing at rows 50 and 100.
    const uint8_t sky = kind == BACK_DEFAULT ? static_cast<uint8_t>(PAL_SKY + 1 + y * 4 / horizon)
                                             : HueColour(HUE_SKY, 2 - y * 3 / horizon);
    c.Fill(0, y, 640, 1, sky);
  }
  if (kind != BACK_DEFAULT)
    for (int k = 0; k < 5; k++) {
      const int cx = 60 + rng.Below(540), cy = 20 + rng.Below(60);
      c.Ellipse(cx, cy, 40 + rng.Below(30), 8, HueColour(HUE_CLOTH, 0));
      c.Ellipse(cx + 20, cy - 5, 24, 7, PAL_WHITE);
    }
  for (int x = 0; x < 640; x++) {
    // The two waves add up to 27 either way around row 130. Where their sum is -20 or less, h
    // reaches the horizon and the loop below draws no ridge in that column.
    const int h = horizon - 20 - static_cast<int>(18 * std::sin(x * 0.013 + static_cast<int>(kind)) + 9 * std::sin(x * 0.041));
    for (int y = h; y < horizon; y++) c.Set(x, y, kind == BACK_DEFAULT ? PAL_RIDGE + 1 : PAL_HILL + 2);
  }
  // The ground, its stripes closing up toward the horizon.
  const uint8_t ground = kind == BACK_DEFAULT ? PAL_ROAD : PAL_GRASS;
  for (int y = horizon; y < 320; y++) {
    // Here the value is a distance, about 21 at the horizon and 0.96 at the bottom, the reverse of
    // depth in DrawCastleHall. Tripled and truncated it gives 3 over rows 270 to 312 but 4 only
    // over 245 to 269, so the bands narrow with distance.
    const double depth = 1.0 / ((y - horizon + 8) / 170.0);
    const int stripe = static_cast<int>(depth * 3) % 3;
    c.Fill(0, y, 640, 1, static_cast<uint8_t>(ground + (stripe == 0 ? 0 : 1)));
  }
  for (int k = 0; k < 500; k++) c.Set(rng.Below(640), horizon + 20 + rng.Below(150), static_cast<uint8_t>(ground + 2));
  if (kind == BACK_FOREST) {
    for (int k = 0; k < 18; k++) {
      // Trunks begin in rows 140 to 151 and are 30 tall, so their feet stand on the ground below
      // the horizon. This has to come after the ground, which would otherwise cover them.
      const int tx = k * 38 + rng.Below(20), ty = horizon - 10 + rng.Below(12);
      c.Fill(tx - 3, ty, 7, 30, PAL_TRUNK);
      c.Triangle(tx - 26, ty + 8, tx + 26, ty + 8, tx, ty - 60, PAL_FOREST + 1);
      c.Triangle(tx - 20, ty - 14, tx + 20, ty - 14, tx, ty - 76, PAL_FOREST);
    }
  } else if (kind == BACK_DEFAULT) {
    for (int k = 0; k < 12; k++) c.Ellipse(rng.Below(640), horizon + 40 + rng.Below(120), 12 + rng.Below(14), 5, PAL_STONE + 4);
  }
  return c;
}
