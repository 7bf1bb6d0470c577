// The one palette every picture of the demo game is drawn on, with the roles the program gives
// its numbers: 0 the transparent colour, 16 the screen fill, 189 borders, 190 and 191 text, 192
// to 239 the six effect ramps; the map characters use only colours whose acted shade is three
// entries further on.
#pragma once
#include <cstdint>

#include "tools/demo/canvas.h"

enum : uint8_t {
  PAL_TRANSPARENT = 0,
  PAL_BLACK = 1,
  PAL_WHITE = 2,
  PAL_LIGHT_GREY = 3,
  PAL_GREY = 4,
  PAL_DARK_GREY = 5,
  PAL_NIGHT = 6,
  PAL_STONE = 7,  // 7..15, light to dark
  PAL_BACK = 16,
  PAL_GRASS = 17,  // light, mid, dark
  PAL_FOREST = 20,
  PAL_TRUNK = 23,
  PAL_HILL = 24,
  PAL_WATER = 27,
  PAL_FOAM = 30,
  PAL_ROAD = 31,
  PAL_WALL = 34,
  PAL_ROOF = 37,
  PAL_SAND = 39,
  PAL_SWAMP = 40,
  PAL_FLOWER_YELLOW = 41,
  PAL_FLOWER_PINK = 42,
  PAL_GOLD_GLINT = 43,
  PAL_HUE_FIRST = 44,
  PAL_WINDOW = 182,  // 182..188, top to bottom of the window picture
  PAL_BORDER = 189,
  PAL_TEXT = 190,
  PAL_TEXT_PALE = 191,
  PAL_EFFECT = 192,  // six ramps of eight, dark to bright
  PAL_SKY = 240,     // 240..247, night to dawn
  PAL_RIDGE = 248,   // 248..251, far to near
  PAL_LANTERN = 252, // 252..255, deep to bright
};

// The hue blocks of six: three shades (light, mid, dark), then their acted shades.
enum Hue {
  HUE_SKIN,
  HUE_RED,
  HUE_BLUE,
  HUE_GREEN,
  HUE_GOLD,
  HUE_PURPLE,
  HUE_BROWN,
  HUE_STEEL,
  HUE_CLOTH,
  HUE_ORANGE,
  HUE_TEAL,
  HUE_SHADOW,
  HUE_PINK,
  HUE_HAIR_DARK,
  HUE_GOBLIN,
  HUE_BONE,
  HUE_CRIMSON,
  HUE_NAVY,
  HUE_OLIVE,
  HUE_LAVENDER,
  HUE_SKY,
  HUE_RUST,
  HUE_SILVER,
  HUE_COUNT
};

constexpr int HUE_BLOCK = 6;
constexpr int ACTED_SHIFT = 3;
constexpr int EFFECT_RAMP = 8;
constexpr int EFFECT_RAMPS = 6;

// Shade 0 light, 1 mid, 2 dark.
constexpr uint8_t HueColour(Hue hue, int nShade) {
  return static_cast<uint8_t>(PAL_HUE_FIRST + HUE_BLOCK * hue + nShade);
}
// Entry i (0 dark .. 7 bright) of effect ramp r (0 red, 1 blue, 2 purple, 3 yellow, 4 green, 5 black).
constexpr uint8_t EffectColour(int nRamp, int i) { return static_cast<uint8_t>(PAL_EFFECT + EFFECT_RAMP * nRamp + i); }

// All 256 colours, no two alike even at five bits a channel (the program finds a pixel's number
// by its colour, at 16 bits per pixel too).
const Palette& GamePalette();
