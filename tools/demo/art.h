// Every bitmap of the game folder, drawn on the shared palette.
#pragma once
#include "tools/demo/output.h"

// The world background picture is one 32-pixel cell per world-map cell.
void WriteBitmaps(GameFolder& folder, int nWorldWidth, int nWorldHeight);
