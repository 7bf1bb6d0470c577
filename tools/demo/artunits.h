// The units' pictures: faces with their three battle cells, and the map characters with a party
// half and an enemy half per class graphic.
#pragma once
#include "tools/demo/canvas.h"

// Class graphics: the face and map-character number of each look.
enum UnitLook {
  LOOK_KNIGHT,
  LOOK_LANCER,
  LOOK_ARCHER,
  LOOK_MAGE,
  LOOK_CLERIC,
  LOOK_SCOUT,
  LOOK_SAGE,
  LOOK_GOBLIN,
  LOOK_BANDIT,
  LOOK_SKELETON,
  LOOK_WOLF,
  LOOK_WARLOCK,
  LOOK_GOLEM,
  LOOK_COUNT
};

// 288 x 720: two columns of 15 graphics, each three 48 x 48 cells (still, acting, striking),
// facing left (the party's copy of the sheet is mirrored cell by cell).
Canvas DrawFaces();
// 128 x 480: two columns of 15 graphics, each 64 x 32: the party unit facing right, then the
// enemy unit facing left.
Canvas DrawMapCharas();
