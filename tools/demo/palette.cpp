/*
 * Builds the 256 colours once, on first use, and hands out the same table afterwards. Fixed roles,
 * blended ramps and hue blocks are filled in by palette number; a last pass then shifts blue
 * values until the colours differ at five bits a channel. That pass must come after the filling,
 * because it compares each entry with the finished ones before it.
 */
#include "tools/demo/palette.h"

#include <algorithm>

namespace {

// Blends channel by channel: t = 0 gives a, t = 1 gives b. Adding 0.5 before the cast rounds to
// nearest, and the clamp keeps the byte from wrapping.
Rgb Mix(Rgb a, Rgb b, double t) {
  auto ch = [t](int x, int y) { return static_cast<uint8_t>(std::clamp(static_cast<int>(x + (y - x) * t + 0.5), 0, 255)); };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

// Greys a colour by 60%, then pulls it 35% towards a dark blue-grey. The weights sum to 100, so
// the grey stays within a byte. Mid red {182, 42, 42} has grey 84, becomes {123, 67, 67}, and ends
// as {87, 51, 54}.
Rgb Acted(Rgb c) {
  const int nGrey = (c.r * 30 + c.g * 59 + c.b * 11) / 100;
  const Rgb grey{static_cast<uint8_t>(nGrey), static_cast<uint8_t>(nGrey), static_cast<uint8_t>(nGrey)};
  return Mix(Mix(c, grey, 0.6), Rgb{20, 20, 30}, 0.35);
}

// Rows are indexed by Hue and columns by shade, so a new hue needs its row at the same position as
// its enumerator.
const Rgb HueShades[HUE_COUNT][3] = {
    {{255, 214, 170}, {232, 176, 130}, {186, 128, 88}},  // skin
    {{236, 84, 72}, {182, 42, 42}, {118, 22, 32}},       // red
    {{112, 152, 242}, {60, 92, 204}, {30, 50, 132}},     // blue
    {{132, 212, 100}, {70, 162, 62}, {32, 100, 42}},     // green
    {{252, 222, 102}, {212, 170, 52}, {150, 110, 30}},   // gold
    {{192, 122, 232}, {132, 72, 182}, {80, 40, 122}},    // purple
    {{192, 132, 82}, {142, 92, 52}, {92, 56, 30}},       // brown
    {{212, 216, 226}, {152, 156, 172}, {96, 100, 116}},  // steel
    {{246, 240, 228}, {212, 204, 192}, {160, 152, 146}}, // cloth
    {{252, 162, 72}, {222, 112, 42}, {162, 72, 22}},     // orange
    {{92, 212, 202}, {42, 162, 162}, {22, 102, 112}},    // teal
    {{92, 92, 104}, {56, 56, 68}, {30, 30, 42}},         // shadow
    {{252, 172, 202}, {222, 112, 152}, {162, 62, 102}},  // pink
    {{72, 62, 92}, {46, 38, 62}, {26, 20, 38}},          // dark hair
    {{162, 202, 92}, {112, 152, 62}, {72, 102, 42}},     // goblin
    {{236, 230, 202}, {202, 190, 162}, {152, 140, 112}}, // bone
    {{212, 32, 72}, {152, 18, 52}, {96, 10, 36}},        // crimson
    {{62, 72, 152}, {38, 46, 112}, {22, 28, 72}},        // navy
    {{172, 172, 72}, {132, 132, 48}, {88, 88, 30}},      // olive
    {{212, 192, 242}, {172, 152, 222}, {122, 106, 176}}, // lavender
    {{162, 212, 250}, {112, 176, 236}, {72, 132, 202}},  // sky
    {{202, 102, 62}, {162, 72, 42}, {112, 46, 28}},      // rust
    {{232, 236, 242}, {192, 198, 210}, {142, 150, 166}}, // silver
};

const Rgb EffectHues[EFFECT_RAMPS] = {
    {236, 52, 40}, {52, 104, 242}, {172, 72, 222}, {242, 212, 42}, {62, 202, 72}, {92, 84, 112},
};

Palette BuildPalette() {
  Palette p(256, Rgb{0, 0, 0});
  p[PAL_TRANSPARENT] = {255, 0, 255};
  p[PAL_BLACK] = {0, 0, 0};
  p[PAL_WHITE] = {255, 255, 255};
  p[PAL_LIGHT_GREY] = {200, 200, 204};
  p[PAL_GREY] = {140, 140, 146};
  p[PAL_DARK_GREY] = {84, 84, 90};
  p[PAL_NIGHT] = {34, 34, 44};
  for (int i = 0; i < 9; i++) p[PAL_STONE + i] = Mix(Rgb{214, 210, 204}, Rgb{52, 50, 56}, i / 8.0);
  p[PAL_BACK] = {14, 14, 30};
  const Rgb terrain[] = {
      {122, 192, 82}, {92, 162, 62},  {62, 122, 46},   // grass
      {52, 122, 52},  {32, 92, 42},   {20, 60, 30},    // forest
      {92, 62, 36},                                    // trunk
      {192, 172, 112}, {152, 126, 82}, {106, 86, 56},  // hills
      {112, 172, 232}, {62, 122, 202}, {36, 76, 152},  // water
      {202, 232, 250},                                 // foam
      {222, 202, 152}, {186, 162, 116}, {142, 116, 82},// road
      {172, 166, 162}, {126, 122, 120}, {82, 78, 76},  // wall
      {172, 62, 52},  {112, 36, 30},                   // roof
      {232, 216, 162},                                 // sand
      {92, 102, 62},                                   // swamp
      {252, 232, 92}, {242, 142, 182},                 // flowers
  };
  // The 26 colours fill entries 17 to 42 in the order of the PAL_ names. One more would run into
  // PAL_GOLD_GLINT at 43, and one inserted early would shift those after it.
  for (size_t i = 0; i < sizeof terrain / sizeof terrain[0]; i++) p[PAL_GRASS + i] = terrain[i];
  p[PAL_GOLD_GLINT] = {255, 246, 190};
  // 23 hues of six entries fill 44 to 181, ending just below PAL_WINDOW at 182.
  for (int h = 0; h < HUE_COUNT; h++)
    for (int s = 0; s < 3; s++) {
      p[HueColour(static_cast<Hue>(h), s)] = HueShades[h][s];
      p[HueColour(static_cast<Hue>(h), s) + ACTED_SHIFT] = Acted(HueShades[h][s]);
    }
  for (int i = 0; i < 7; i++) p[PAL_WINDOW + i] = Mix(Rgb{36, 52, 132}, Rgb{12, 18, 62}, i / 6.0);
  p[PAL_BORDER] = {232, 222, 182};
  p[PAL_TEXT] = {250, 250, 246};
  p[PAL_TEXT_PALE] = {150, 152, 172};
  for (int r = 0; r < EFFECT_RAMPS; r++)
    for (int i = 0; i < EFFECT_RAMP; i++) {
      const Rgb hue = EffectHues[r];
      // Entries 0 to 4 rise from 20% of the hue to the pure hue; 5 to 7 go on towards white but
      // stop at 3/3.5, about 86%, so the brightest still shows its hue.
      p[EffectColour(r, i)] = i < 5 ? Mix(Rgb{16, 10, 20}, hue, 0.2 + 0.8 * i / 4.0) : Mix(hue, Rgb{255, 255, 250}, (i - 4) / 3.5);
    }
  for (int i = 0; i < 8; i++) p[PAL_SKY + i] = Mix(Rgb{16, 20, 60}, Rgb{232, 150, 120}, i / 7.0);
  for (int i = 0; i < 4; i++) p[PAL_RIDGE + i] = Mix(Rgb{92, 80, 132}, Rgb{26, 22, 46}, i / 3.0);
  for (int i = 0; i < 4; i++) p[PAL_LANTERN + i] = Mix(Rgb{182, 82, 22}, Rgb{255, 236, 150}, i / 3.0);

  // Every colour once, even with five bits a channel (textures at 16 bits per pixel): a later
  // colour that falls on an earlier one is moved a step along its blue channel.
  auto level = [](uint8_t v) { return v * 31 / 255; };
  for (int i = 1; i < 256; i++) {
    for (bool bClash = true; bClash;) {
      bClash = false;
      for (int j = 0; j < i && !bClash; j++)
        bClash = level(p[j].r) == level(p[i].r) && level(p[j].g) == level(p[i].g) && level(p[j].b) == level(p[i].b);
      // A step of 9 is enough to change the five-bit level, since 255/31 is about 8.2. Blue above
      // 245 steps down instead, as adding 9 could pass 255. The search then restarts, because the
      // moved colour may meet another earlier one.
      if (bClash) p[i].b = static_cast<uint8_t>(p[i].b > 245 ? p[i].b - 9 * (1 + i % 3) : p[i].b + 9);
    }
  }
  return p;
}

}  // namespace

const Palette& GamePalette() {
  static const Palette palette = BuildPalette();
  return palette;
}
