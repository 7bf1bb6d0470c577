/*
 * Checks that world map files load with their values adjusted, that bad files are refused without
 * touching the current map, and that points are found by cell. WorldMapBytes builds a whole file
 * from PointBytes and EntryBytes, following the layout of the version it is given. Some tests load
 * it into a local WorldMapData, others through LoadWorldMap into the global WorldMap, which the
 * fixture resets after each test.
 */
#include "data/worldmapdata.h"

#include <gtest/gtest.h>

#include "platform/cursor.h"
#include "recbytes.h"
#include "support/tempdir.h"

namespace {

RecBytes EntryBytes(int nVersion, int nKind, int nIcon, const std::string& strStage) {
  RecBytes b;
  // The leading int count must match what follows: from 96 on the kind comes first and makes ten,
  // while older files start with the icon. nKind is ignored for those.
  b.Int(nVersion >= 96 ? 10 : 9);
  if (nVersion >= 96) b.Int(nKind);
  b.Int(nIcon).Int(3).Int(1).Int(0).Int(2).Int(5).Int(4).Int(10).Int(2);
  b.Int(1).Str(strStage);
  return b;
}

RecBytes PointBytes(int nVersion, int x, int y, int nEntries) {
  RecBytes b;
  b.Int(2).Int(x).Int(y).Int(1).Str("p\r\n").Int(nEntries);
  // The entry's index doubles as its icon, so a test can tell which entry it got and whether the
  // ints were read in step.
  for (int i = 0; i < nEntries; i++) b.Add(EntryBytes(nVersion, 2, i, "data\\stg\\m.dat"));
  return b;
}

// A world map of the given size with its cells numbered, three points and one spare point.
std::string WorldMapBytes(int nVersion, int nWidth, int nHeight, int nStartX, int nStartY, int nCells = -1) {
  RecBytes b;
  // The two 99s must not survive loading: for a width of 20 the tests expect a row shift of 5 and
  // a row length of 32 instead.
  b.Int(nVersion).Int(8).Int(nWidth).Int(nHeight).Int(99).Int(99).Int(nStartX).Int(nStartY).Int(16).Int(1);
  b.Int(2).Str("世界\r\n").Str("back.bmp");
  b.Int(2);
  for (int i = 0; i < 2; i++) b.Int(3).Int(7).Int(i).Int(i + 4).Int(2).Str("t").Str("通行可\r\n");
  // The default of 32 cells a row suits widths from 17 to 32 only; other widths must pass nCells.
  // The marker is negative because 0 is a count that a test uses.
  const int nCount = nCells >= 0 ? nCells : nHeight * 32;
  b.Int(nCount);
  for (int i = 0; i < nCount; i++) b.Int(i % 2);
  // With a width of 20 the columns end at 19, so the middle point at x = 20 lies off the map.
  b.Int(3).Add(PointBytes(nVersion, 3, 3, 2)).Add(PointBytes(nVersion, 20, 1, 1)).Add(PointBytes(nVersion, 4, 4, 1));
  b.Int(1).Add(PointBytes(nVersion, 50, 50, 1));
  return b.str();
}

class WorldMapTest : public TempDirTest {
 protected:
  void TearDown() override {
    // The global map outlives a test, so it is reset here to keep loaded points and names out of
    // the next one.
    WorldMap.SetDefaults();
    TempDirTest::TearDown();
  }
};

TEST_F(WorldMapTest, LoadsWithItsFixUps) {
  WriteFile("data/database/WorldMap.dat", WorldMapBytes(520, 20, 15, 25, -1));
  ASSERT_TRUE(LoadWorldMap());
  const WorldMapData& w = WorldMap;
  EXPECT_EQ(w.m_nRowShift, 5);
  EXPECT_EQ(w.m_nRowLength, 32);
  // The stored 25 is brought back to the last column, 20 - 1 = 19, whereas the -1 for the row
  // below is kept.
  EXPECT_EQ(w.m_nStartX, 19);
  EXPECT_EQ(w.m_nStartY, -1);
  EXPECT_EQ(w.m_nBackPicture, 1);
  EXPECT_EQ(w.m_strName, "世界\n");
  EXPECT_EQ(w.m_strBackPicture, "back.bmp");
  ASSERT_EQ(w.m_vChip.size(), 2u);
  EXPECT_EQ(w.m_vChip[1].m_nChip, 5);
  // Chip labels keep their carriage return, unlike the map's name.
  EXPECT_EQ(w.m_vChip[1].m_strLabel, "通行可\r\n");
  EXPECT_EQ(w.m_vCell.size(), 480u);
  // The point outside the map is dropped and the one at x = 4 moves up, while the spare point at
  // 50 is kept although it is outside too.
  ASSERT_EQ(w.m_vPoint.size(), 2u);
  EXPECT_EQ(w.m_vPoint[1].m_nX, 4);
  ASSERT_EQ(w.m_vPoint[0].m_vEntry.size(), 2u);
  const WorldPointEntry& e = w.m_vPoint[0].m_vEntry[1];
  EXPECT_EQ(e.m_nKind, POINT_WALL);
  EXPECT_EQ(e.m_nIcon, 1);
  EXPECT_EQ(e.m_nStage, 3);
  EXPECT_EQ(e.m_nAfterClear, 2);
  EXPECT_EQ(e.m_nRequiredStage, 5);
  EXPECT_EQ(e.m_nVariable, 4);
  EXPECT_EQ(e.m_nValue, 10);
  EXPECT_EQ(e.m_nCompare, 2);
  EXPECT_EQ(e.m_strStageFile, "data\\stg\\m.dat");
  ASSERT_EQ(w.m_vPoint2.size(), 1u);
  EXPECT_EQ(w.m_vPoint2[0].m_nX, 50);
  EXPECT_STREQ(AfterClearNames[AFTER_CLEAR_END_GAME], "ゲーム終了");
}

TEST_F(WorldMapTest, EntriesBefore96AreStages) {
  WriteFile("data/database/WorldMap.dat", WorldMapBytes(95, 20, 15, 1, 1));
  ASSERT_TRUE(LoadWorldMap());
  // The second entry is used because its icon is 1: reading a kind that is not in the file would
  // shift all the ints after it.
  const WorldPointEntry& e = WorldMap.m_vPoint[0].m_vEntry[1];
  EXPECT_EQ(e.m_nKind, POINT_STAGE);
  EXPECT_EQ(e.m_nIcon, 1);
  EXPECT_EQ(e.m_nCompare, 2);
  EXPECT_EQ(e.m_strStageFile, "data\\stg\\m.dat");
}

TEST_F(WorldMapTest, RowsFollowTheWidthAndAGridOfAnotherSizeFails) {
  struct Case {
    // The shift is the smallest whose power of two holds the width, so 32 still gives 5 but 33
    // needs 6, a row of 64 cells.
    int nWidth, nShift;
  } const widths[] = {{20, 5}, {32, 5}, {33, 6}, {16, 4}, {1, 0}};
  for (const Case& c : widths) {
    // Three rows of full row length are stored; for a width of 33 that is 3 * 64 = 192 cells.
    WriteFile("w.dat", WorldMapBytes(520, c.nWidth, 3, 0, 0, 3 << c.nShift));
    WorldMapData w;
    ASSERT_TRUE(w.LoadFile("w.dat", true)) << c.nWidth;
    EXPECT_EQ(w.m_nRowShift, c.nShift) << c.nWidth;
    w.ResizeMap(c.nWidth, 2);
    EXPECT_EQ(w.m_nRowLength, 1 << c.nShift);
  }
  // A marker that a failed load must leave in place.
  WorldMap.m_strName = "kept";
  // The map needs 15 * 32 = 480 cells, so one too few, one too many and none at all are refused.
  for (int nCells : {479, 481, 0}) {
    WriteFile("data/database/WorldMap.dat", WorldMapBytes(520, 20, 15, 0, 0, nCells));
    EXPECT_FALSE(LoadWorldMap());
  }
  const std::string good = WorldMapBytes(520, 20, 15, 0, 0);
  // Everything up to the last three bytes is valid, so the load fails only at the very end and
  // must still leave the map as it was.
  WriteFile("data/database/WorldMap.dat", good.substr(0, good.size() - 3));
  EXPECT_FALSE(LoadWorldMap());
  EXPECT_EQ(WorldMap.m_strName, "kept");
}

TEST_F(WorldMapTest, DefaultsAndRoundTrip) {
  const WorldMapData w;
  EXPECT_EQ(w.m_strName, "ワールド");
  EXPECT_EQ(w.m_nStartX, 9);
  EXPECT_EQ(w.m_nStartY, 7);
  EXPECT_EQ(w.m_nBackColor, 16);
  EXPECT_EQ(w.m_nRowLength, 32);
  // Fifteen rows of 32 cells, including the padding beyond the visible width.
  EXPECT_EQ(w.m_vCell, Vector<int>(480, 0));
  ASSERT_EQ(w.m_vChip.size(), 10u);
  EXPECT_EQ(w.m_vChip[4].m_nImpassable, 1);
  EXPECT_EQ(w.m_vChip[4].m_strLabel, "通行不可");
  EXPECT_EQ(w.m_vChip[5].m_nImpassable, 0);
  EXPECT_EQ(w.m_vChip[9].m_nChip, 9);
  EXPECT_TRUE(w.m_vPoint.empty());
  ASSERT_EQ(w.m_vPoint2.size(), 1u);
  EXPECT_EQ(w.m_vPoint2[0].m_strName, "デフォルト");
  EXPECT_EQ(w.m_vPoint2[0].m_vEntry.size(), 1u);

  // Starting from a version without kinds shows that saving writes entries in a layout that loads
  // back in step.
  WriteFile("data/database/WorldMap.dat", WorldMapBytes(95, 20, 15, 2, 2));
  ASSERT_TRUE(LoadWorldMap());
  ASSERT_TRUE(WorldMap.SaveFile("out.dat"));
  WorldMapData again;
  ASSERT_TRUE(again.LoadFile("out.dat", true));
  ASSERT_TRUE(again.SaveFile("out2.dat"));
  EXPECT_EQ(ReadFile("out.dat"), ReadFile("out2.dat"));
  EXPECT_EQ(again.m_vPoint[0].m_vEntry[1].m_nIcon, 1);
}

TEST_F(WorldMapTest, FindPointTakesTheEarlierOfTwo) {
  WorldMapData w;
  w.m_vPoint.resize(3);
  w.m_vPoint[0].m_nX = 1;
  w.m_vPoint[1].m_nX = 4;
  w.m_vPoint[1].m_nY = 2;
  w.m_vPoint[2].m_nX = 4;
  w.m_vPoint[2].m_nY = 2;
  EXPECT_EQ(w.FindPoint(4, 2), &w.m_vPoint[1]);
  // No point has x = 0, so the search ends without a match and gives a null pointer.
  EXPECT_EQ(w.FindPoint(0, 0), nullptr);
  CursorStack cursor;
  // Only the column is set; the cursor's initial row has to agree with the y that a new point
  // starts with.
  cursor.m_pCur->nCol = 1;
  EXPECT_EQ(w.FindPointAtCursor(cursor), &w.m_vPoint[0]);
}

}  // namespace
