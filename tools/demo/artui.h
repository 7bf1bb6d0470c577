// The interface sheets: palette block, bitmap font, window picture, title, symbol icons,
// accessories, turn gauge, effect strips, damage digits and the clear and game-over words.
#pragma once
#include "tools/demo/canvas.h"

// Effect strips by number: the animation numbers of skills, items and weapons.
enum EffectStrip {
  FX_SLASH,
  FX_PIERCE,
  FX_ARROW,
  FX_FIRE,
  FX_ICE,
  FX_THUNDER,
  FX_HEAL,
  FX_GUARD,
  FX_TIME,
  FX_SUPPORT,
  FX_QUAKE,
  FX_CLAW,
  FX_DARK,
  FX_COUNT
};

// Icon columns of the symbol sheet (letters a to z draw them too).
enum SymbolIcon {
  ICON_SWORD,
  ICON_SPEAR,
  ICON_BOW,
  ICON_STAFF,
  ICON_SHIELD,
  ICON_ARMOUR,
  ICON_RING,
  ICON_POTION,
  ICON_HERB,
  ICON_GEM,
  ICON_FIRE,
  ICON_ICE,
  ICON_THUNDER,
  ICON_HEAL,
  ICON_GUARD,
  ICON_TIME,
  ICON_SUPPORT,
  ICON_LAND,
  ICON_HEART,
  ICON_COIN,
  ICON_KEY,
  ICON_SKULL,
  ICON_STAR,
  ICON_BOOK,
  ICON_BOOT,
  ICON_FLAG,
  ICON_COUNT
};

Canvas DrawPaletteSheet();
Canvas DrawDebugFont();
Canvas DrawWindowPicture();
Canvas DrawTitlePicture();
Canvas DrawTitleWord();
Canvas DrawSymbols();
Canvas DrawAccessories();
Canvas DrawTimeGauge();
Canvas DrawEffects();
Canvas DrawNumbers();
Canvas DrawWords();
