/*
 * Walks a point's entries in stored order and returns a pointer into the point itself, so the
 * result lasts no longer than that entry.
 */
#include "stage/worldpoint.h"

#include "stage/values.h"

const WorldPointEntry* DecidingEntry(const WorldPoint& point, const Vector<int>& vStageCleared,
                                     const Vector<int>& vVariable) {
  for (const WorldPointEntry& entry : point.m_vEntry) {
    if (entry.m_nRequiredStage > 0 && vStageCleared.At(entry.m_nRequiredStage) == 0) continue;
    if (entry.m_nVariable != 0 && !CompareValue(vVariable.At(entry.m_nVariable), entry.m_nValue, entry.m_nCompare)) {
      continue;
    }
    return &entry;
  }
  return nullptr;
}
