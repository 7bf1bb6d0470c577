/*
 * Checks how DecidingEntry picks from a point's ordered entries: the first whose stage and
 * variable conditions both hold wins, and null comes back when none does.
 */
#include "stage/worldpoint.h"

#include <gtest/gtest.h>

#include "stage/values.h"

namespace {

WorldPointEntry Entry(int nIcon, int nRequiredStage, int nVariable = 0, int nValue = 0, int nCompare = 0) {
  WorldPointEntry e;
  e.m_nIcon = nIcon;
  e.m_nRequiredStage = nRequiredStage;
  e.m_nVariable = nVariable;
  e.m_nValue = nValue;
  e.m_nCompare = nCompare;
  return e;
}

TEST(WorldPointTest, TheFirstEntryThatHoldsDecides) {
  WorldPoint point;
  point.m_vEntry = {Entry(1, 5), Entry(2, 0)};
  Vector<int> vCleared(1000, 0);
  Vector<int> vVariable(100, 0);
  EXPECT_EQ(DecidingEntry(point, vCleared, vVariable)->m_nIcon, 2);
  // Clearing stage 5 makes the earlier entry hold, so it now beats the unconditional one behind
  // it.
  vCleared[5] = 1;
  EXPECT_EQ(DecidingEntry(point, vCleared, vVariable)->m_nIcon, 1);

  // Variable tests, and a required stage of 0 or less that tests nothing.
  point.m_vEntry = {Entry(1, 0, 3, 10, CMP_AT_LEAST), Entry(2, -4, 3, 10, CMP_BELOW), Entry(3, 0)};
  vVariable[3] = 12;
  EXPECT_EQ(DecidingEntry(point, vCleared, vVariable)->m_nIcon, 1);
  vVariable[3] = 9;
  EXPECT_EQ(DecidingEntry(point, vCleared, vVariable)->m_nIcon, 2);

  // Both entries fail: stage 7 is not cleared, and variable 3 is still 9, so "not equal to 9" is
  // false.
  point.m_vEntry = {Entry(1, 7), Entry(2, 0, 3, 9, CMP_NOT_EQUAL)};
  EXPECT_EQ(DecidingEntry(point, vCleared, vVariable), nullptr);
  point.m_vEntry.clear();
  EXPECT_EQ(DecidingEntry(point, vCleared, vVariable), nullptr);
}

}  // namespace
