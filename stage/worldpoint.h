// The entry that decides what a world-map point is at this moment, by the progress: the stages
// cleared and the game variables.
#pragma once
#include "data/worldmapdata.h"

// The first entry of the point whose required stage is cleared (or that requires none) and whose
// variable test holds (or that tests none); none when no entry holds.
const WorldPointEntry* DecidingEntry(const WorldPoint& point, const Vector<int>& vStageCleared,
                                     const Vector<int>& vVariable);
