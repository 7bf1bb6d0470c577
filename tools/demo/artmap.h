// The map sheets: terrain chips, world-map chips, point icons and background, event signs and
// the battle backgrounds.
#pragma once
#include "tools/demo/canvas.h"

// Terrain chips of the stage map sheet, eight to a row.
enum MapChip {
  CHIP_GRASS,
  CHIP_FLOWERS,
  CHIP_FOREST,
  CHIP_HILLS,
  CHIP_MOUNTAIN,
  CHIP_WATER,
  CHIP_FORD,
  CHIP_ROAD,
  CHIP_BRIDGE,
  CHIP_WALL,
  CHIP_FLOOR,
  CHIP_HOUSE,
  CHIP_SAND,
  CHIP_SWAMP,
  CHIP_GATE,
  CHIP_VILLAGE,
  CHIP_COUNT
};

// World-map chip pictures, five to a row: the first five are the impassable kinds.
enum WorldChip { WCHIP_SEA, WCHIP_PEAKS, WCHIP_DEEPWOOD, WCHIP_CLIFF, WCHIP_LAKE, WCHIP_PLAIN, WCHIP_ROAD, WCHIP_WOOD, WCHIP_BRIDGE, WCHIP_HILLS, WCHIP_COUNT };

// Point icon rows of the world-event sheet.
enum PointIcon { POINTICON_VILLAGE, POINTICON_BATTLE, POINTICON_SEALED, POINTICON_COUNT };

// Event signs, two frames each.
enum EventSign { SIGN_NONE, SIGN_CHEST, SIGN_SHOP, SIGN_PERSON, SIGN_MESSAGE, SIGN_GOAL, SIGN_RUNE, SIGN_CAMPFIRE, SIGN_COUNT };

Canvas DrawMapChips();
Canvas DrawWorldChips();
Canvas DrawWorldEvents();
// The world's background picture, one 32-pixel cell per world-map cell.
Canvas DrawWorldBack(int nCellsX, int nCellsY);
Canvas DrawEventSigns();

enum BattleBack { BACK_GRASS, BACK_FOREST, BACK_CASTLE, BACK_DEFAULT };
Canvas DrawBattleBack(BattleBack kind);
