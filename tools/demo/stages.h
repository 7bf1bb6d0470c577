// The demo game's world: the start event, the world map and the three stages with their events.
#pragma once
#include "tools/demo/output.h"

constexpr int WORLD_WIDTH = 30;
constexpr int WORLD_HEIGHT = 22;

// The stage files a world-map point names (each written as its numbered copies).
extern const char Stage1File[];
extern const char Stage2File[];
extern const char Stage3File[];

// Needs the databases built first: commands are bounded by their lists when written.
void WriteWorld(GameFolder& folder);
