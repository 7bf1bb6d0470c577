/*
 * Checks loading, repairing and resizing of stage maps. StageFile builds the bytes of a chosen
 * version with several values deliberately out of range, and Load writes them as a numbered copy
 * and reads them into the global CurrentStage. Small errors are corrected during the load, while a
 * file whose size or cell count does not fit is refused and the stage stays as it was.
 * CurrentStage keeps its contents between loads, so tests call SetDefaults where they need a fresh
 * start. The last tests cover which numbered copy is chosen and which paths are accepted.
 */
#include "data/stagedata.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/database.h"
#include "stagebytes.h"
#include "platform/cursor.h"
#include "platform/ddsurface.h"
#include "platform/textutil.h"
#include "support/tempdir.h"

namespace {

class StageDataTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Five terrains make 0 to 4 the valid cell values, which the terrain check of the first test
    // relies on.
    LandList.assign(5, LandData());
    SkillList.assign(10, SkillData());
    ItemList.assign(10, ItemData());
    CurrentStage.SetDefaults();
  }
  void TearDown() override {
    LandList.clear();
    SkillList.clear();
    ItemList.clear();
    CurrentStage.SetDefaults();
    TempDirTest::TearDown();
  }
  // The bytes go to copy 000, while the loader is given the .dat name and finds the copy itself. A
  // second call overwrites the file, but fields the new file lacks keep their values in
  // CurrentStage.
  bool Load(const StageFile& file) {
    WriteFile("data/stg/s.stg_000", file.Bytes());
    return LoadStageFile(CurrentStage, "data\\stg\\s.dat");
  }
};

TEST_F(StageDataTest, ACurrentFileLoadsWithItsFixUps) {
  ASSERT_TRUE(Load(StageFile()));
  const StageData& s = CurrentStage;
  EXPECT_EQ(s.m_nWidth, 20);
  EXPECT_EQ(s.m_nRowLength, 32);
  EXPECT_EQ(s.m_nPlaceGroup, 3);
  EXPECT_EQ(s.m_nClearReward, 1000);
  EXPECT_EQ(s.m_nReplayRewardPercent, 40);
  EXPECT_EQ(s.m_nExpPercent, 120);
  EXPECT_EQ(s.m_nReplayExpPercent, 30);
  // The stage's own name loses its carriage return, whereas group names, event texts and condition
  // texts keep theirs.
  EXPECT_EQ(s.m_strName, "始まり\n");
  EXPECT_EQ(s.m_strMusic, "stage.mid");
  // Terrain -1 and 5 (five terrains) become 0.
  ASSERT_EQ(s.m_vCell.size(), 480u);
  EXPECT_EQ(s.m_vCell[1], 0);
  EXPECT_EQ(s.m_vCell[2], 0);
  EXPECT_EQ(s.m_vCell[3], 3);

  ASSERT_EQ(s.m_vPosGroup.size(), 4u);
  const PosGroup& g1 = s.m_vPosGroup[1];
  // Of the three cells, (30, 2) lies beyond width 20 and is dropped, so (5, 5) moves up to index
  // 1.
  ASSERT_EQ(g1.m_vCell.size(), 2u);
  EXPECT_EQ(g1.m_vCell[1].x, 5);
  EXPECT_EQ(g1.m_strName, "g\r\n");
  // The focus (22, 16) is outside the 20 x 15 map, and both coordinates return to 0.
  EXPECT_EQ(s.m_vPosGroup[2].m_nFocusX, 0);
  EXPECT_EQ(s.m_vPosGroup[2].m_nFocusY, 0);

  ASSERT_EQ(s.m_vEnemyPlace.size(), 2u);
  // A placement at x 25 loses both coordinates, even though its y of 3 was valid. A negative x
  // such as -2 is left as it is.
  EXPECT_EQ(s.m_vEnemyPlace[0].m_nX, -1);
  EXPECT_EQ(s.m_vEnemyPlace[0].m_nY, -1);
  EXPECT_EQ(s.m_vEnemyPlace[1].m_nX, -2);
  EXPECT_EQ(s.m_vEnemyPlace[1].m_nY, 3);
  EXPECT_EQ(s.m_vEnemyPlace[0].m_vAiOrder[0].m_nDestination, 3);
  // Destination 3 is valid with four groups and stays, while -1 becomes 0.
  EXPECT_EQ(s.m_vEnemyPlace[1].m_vAiOrder[0].m_nDestination, 0);
  EXPECT_EQ(s.m_vEnemyPlace[0].m_vAiOrder[0].m_nTarget, 8);

  // The event at x 20 is removed, since columns end at 19; the one in row 14, the last, stays. The
  // second list is not checked against the map, so its event at (30, 30) survives.
  ASSERT_EQ(s.m_vEvent.size(), 2u);
  EXPECT_EQ(s.m_vEvent[1].m_strName, "c");
  ASSERT_EQ(s.m_vEvent2.size(), 1u);
  EXPECT_EQ(s.m_vEvent2[0].m_nX, 30);
  const EventPage& page = s.m_vEvent[0].m_vPage[0];
  EXPECT_EQ(page.m_nPosGroup, 3);
  EXPECT_EQ(page.m_vAct[0].m_nValParam[1], 3);
  EXPECT_EQ(page.m_vAct[1].m_vText[0].m_strText, "x\r\n");

  const PosSpec& v = s.m_vVictory[0];
  // Conditions are moved to the nearest edge and not dropped: x 40 becomes 19 here, and y 20
  // becomes 14 in the defeat list.
  EXPECT_EQ(v.m_nX, 19);
  EXPECT_EQ(v.m_nGroup, 1);  // 7 with four groups
  EXPECT_EQ(v.m_nGroup2, 2);
  EXPECT_EQ(v.m_nEnemy, 1);
  EXPECT_EQ(v.m_strText, "倒せ\r\n");
  const PosSpec& d = s.m_vDefeat[0];
  // Enemy 5 and second group 9 are out of range and become 0. Unlike these, a bad first group
  // becomes 1.
  EXPECT_EQ(d.m_nEnemy, 0);
  EXPECT_EQ(d.m_nY, 14);
  EXPECT_EQ(d.m_nGroup2, 0);
  ASSERT_EQ(s.m_vOther.size(), 1u);
  EXPECT_TRUE(s.m_vOther[0].IsSet());
  EXPECT_STREQ(PosSpecKindNames[POSSPEC_POS_GROUP], "位置グループ");
}

TEST_F(StageDataTest, GroupsAfterTheEventsLoadIntoTheSameLists) {
  StageFile old;
  // Up to 101 the groups stand after the events that refer to them; from 102 on they come first.
  old.nVersion = 101;
  ASSERT_TRUE(Load(old));
  StageData older = CurrentStage;
  // Brings back the two default groups, so the second load starts from the same state as the
  // first.
  CurrentStage.SetDefaults();
  StageFile current;
  current.nVersion = 102;
  ASSERT_TRUE(Load(current));
  // The checks ran against the stage's own four groups, not the two the stage held before.
  EXPECT_EQ(older.m_nPlaceGroup, 3);
  EXPECT_EQ(older.m_vEvent[0].m_vPage[0].m_nPosGroup, 3);
  EXPECT_EQ(older.m_vEvent[0].m_vPage[0].m_vAct[0].m_nValParam[1], 3);
  EXPECT_EQ(older.m_vEnemyPlace[0].m_vAiOrder[0].m_nDestination, 3);
  // Saving writes both in the current format, so equal bytes mean that every saved field matches,
  // whatever the order in the source file.
  ASSERT_TRUE(older.SaveFile("a.stg"));
  ASSERT_TRUE(CurrentStage.SaveFile("b.stg"));
  EXPECT_EQ(ReadFile("a.stg"), ReadFile("b.stg"));
}

TEST_F(StageDataTest, OlderVersionsKeepWhatTheirFilesLack) {
  // Versions before 83 do not store the percentages, so this 77 must survive. The three entries in
  // m_vOther must not, because that list is stored from 78 on and is replaced by the one read.
  CurrentStage.m_nReplayRewardPercent = 77;
  CurrentStage.m_vOther.resize(3);
  StageFile v82;
  v82.nVersion = 82;
  ASSERT_TRUE(Load(v82));
  EXPECT_EQ(CurrentStage.m_nReplayRewardPercent, 77);
  EXPECT_EQ(CurrentStage.m_nExpPercent, 100);
  EXPECT_EQ(CurrentStage.m_vOther.size(), 1u);

  StageFile v78;
  v78.nVersion = 78;
  ASSERT_TRUE(Load(v78));
  const PosSpec& v = CurrentStage.m_vVictory[0];
  EXPECT_EQ(v.m_nKind, 4);
  // Before 79 a condition stores only its kind, enemy and second group. The rest starts at 0, and
  // the x of 19 from the previous load does not carry over.
  EXPECT_EQ(v.m_nX, 0);
  EXPECT_EQ(v.m_nGroup, 0);
  EXPECT_EQ(v.m_nGroup2, 2);
  EXPECT_EQ(CurrentStage.m_vOther.size(), 1u);

  StageFile v77;
  v77.nVersion = 77;
  ASSERT_TRUE(Load(v77));
  // A list missing from the file is emptied, unlike a missing percentage, which keeps its value.
  EXPECT_TRUE(CurrentStage.m_vOther.empty());
  ASSERT_EQ(CurrentStage.m_vDefeat.size(), 1u);
  EXPECT_EQ(CurrentStage.m_vEvent.size(), 2u);
  EXPECT_EQ(CurrentStage.m_vEvent[0].m_vPage[0].m_vAct[0].m_nKind, 4);  // kind 3 before 84
}

TEST_F(StageDataTest, TheRowLayoutFollowsTheWidth) {
  // The stored row length and shift are ignored and worked out again from the width: 20 gives
  // shift 5 and rows of 32.
  StageFile wrongShift;
  wrongShift.nStoredRowLength = 1;
  wrongShift.nStoredShift = 40;
  ASSERT_TRUE(Load(wrongShift));
  EXPECT_EQ(CurrentStage.m_nRowShift, 5);
  EXPECT_EQ(CurrentStage.m_nRowLength, 32);

  CurrentStage.SetDefaults();
  CurrentStage.m_strName = "kept";
  // 15 rows of 32 need 480 cells. 479 is one short, 300 is 20 x 15 without row padding, and width
  // 32 needs rows of 64 and so 960 cells. The negative sizes must fail even where the count is 0.
  struct Case {
    int nWidth, nHeight, nCells;
  } const damaged[] = {{20, 15, 479}, {20, 15, 300}, {32, 15, 480}, {-20, 15, 480}, {20, -15, 0}};
  for (const Case& c : damaged) {
    StageFile file;
    file.nWidth = c.nWidth;
    file.nHeight = c.nHeight;
    file.nCellCount = c.nCells;
    EXPECT_FALSE(Load(file)) << c.nWidth << " x " << c.nHeight << " with " << c.nCells;
    EXPECT_EQ(CurrentStage.m_strName, "kept");
  }
}

TEST_F(StageDataTest, ADamagedFileLeavesTheStageAsItWas) {
  const std::string bytes = StageFile().Bytes();
  // The first cut falls inside the width word; the last loses a single byte, after nearly
  // everything has been read.
  for (size_t nCut : {size_t(10), bytes.size() / 2, bytes.size() - 1}) {
    WriteFile("data/stg/s.stg_000", bytes.substr(0, nCut));
    EXPECT_FALSE(LoadStageFile(CurrentStage, "data\\stg\\s.dat"));
    EXPECT_EQ(CurrentStage.m_strName, "ステージ");
    EXPECT_TRUE(CurrentStage.m_vEvent.empty());
  }
  // A count larger than the bytes left is refused before anything is allocated.
  RecBytes huge;
  huge.Int(520).Int(9).Int(20).Int(15).Int(32).Int(5).Ints(0, 5).Int(2).Str("").Str("").Int(0x7fffffff);
  WriteFile("data/stg/s.stg_000", huge.str());
  EXPECT_FALSE(LoadStageFile(CurrentStage, "data\\stg\\s.dat"));
}

TEST_F(StageDataTest, DefaultsOfANewStage) {
  const StageData s;
  EXPECT_EQ(s.m_strName, "ステージ");
  EXPECT_EQ(s.m_nWidth, 20);
  EXPECT_EQ(s.m_nHeight, 15);
  EXPECT_EQ(s.m_nRowShift, 5);
  // 15 rows of 32 cells, padding included.
  EXPECT_EQ(s.m_vCell, Vector<int>(480, 0));
  EXPECT_EQ(s.m_vPosGroup.size(), 2u);
  EXPECT_TRUE(s.m_vEnemyPlace.empty());
  EXPECT_TRUE(s.m_vEvent.empty());
  ASSERT_EQ(s.m_vEvent2.size(), 1u);
  EXPECT_EQ(s.m_vEvent2[0].m_strName, "デフォルト");
  EXPECT_EQ(s.m_vEvent2[0].m_vPage.size(), 1u);
  EXPECT_EQ(s.m_nReplayRewardPercent, 50);
  EXPECT_EQ(s.m_nExpPercent, 100);
  EXPECT_EQ(s.m_nReplayExpPercent, 50);
  EXPECT_EQ(s.m_pPlaceGroup, nullptr);
  const EnemyPlace place;
  // The same pair that a placement beyond the right edge receives on loading.
  EXPECT_EQ(place.m_nX, -1);
  EXPECT_EQ(place.m_nY, -1);
  EXPECT_TRUE(place.m_vAiOrder.empty());
}

TEST_F(StageDataTest, CellIndexAndResizing) {
  // Coordinates are clamped to the current stage before the index is formed: (-3, 100) becomes (0,
  // 14), and 14 * 32 is 448. (25, 1) becomes (19, 1), which is 19 + 32 = 51.
  EXPECT_EQ(MapIndex(-3, 100), 448);
  EXPECT_EQ(MapIndex(19, 0), 19);
  EXPECT_EQ(MapIndex(25, 1), 51);
  CellPos pos{2, 3};
  EXPECT_EQ(MapIndexOf(pos), 98);
  CursorStack cursor;
  cursor.m_pCur->nCol = 4;
  cursor.m_pCur->nRow = 1;
  EXPECT_EQ(MapIndexOfCursor(cursor), 36);
  // Cell 36 is column 4 of row 1, so the cursor and the plain coordinates must both find this
  // terrain.
  CurrentStage.m_vCell[36] = 3;
  EXPECT_EQ(GetLandAtCursor(cursor), 3);
  EXPECT_EQ(GetLandAt(4, 1), 3);
  EXPECT_TRUE(CellInList(2, 3, {{1, 1}, {2, 3}}));
  EXPECT_FALSE(CursorInCellList({3, 2}, {{1, 1}, {2, 3}}));

  // A row is the smallest power of two greater than the width, not equal to it: 16 takes 32, 32
  // takes 64, and 0 still takes 1.
  struct Case {
    int nWidth, nShift, nRowLength;
  } const widths[] = {{16, 5, 32}, {32, 6, 64}, {0, 0, 1}, {20, 5, 32}, {1, 1, 2}};
  for (const Case& c : widths) {
    StageData s;
    s.ResizeMap(c.nWidth, 4);
    EXPECT_EQ(s.m_nRowShift, c.nShift) << c.nWidth;
    EXPECT_EQ(s.m_nRowLength, c.nRowLength) << c.nWidth;
    EXPECT_EQ(s.m_vCell.size(), 4u * c.nRowLength);
  }

  StageData s;
  // Each cell gets a value that names its position, so a cell that lands in the wrong place is
  // noticed.
  for (int y = 0; y < 15; y++) {
    for (int x = 0; x < 20; x++) s.m_vCell[x + y * 32] = 1 + x + 100 * y;
  }
  // Rows shrink from 32 to 16, so cells have to move: (3, 2) goes from index 67 to 35 and keeps 1
  // + 3 + 200 = 204. Rows 15 to 19 are new and hold 0.
  s.ResizeMap(10, 20);
  EXPECT_EQ(s.m_nRowLength, 16);
  EXPECT_EQ(s.m_vCell[9 + 14 * 16], 10 + 1400);
  EXPECT_EQ(s.m_vCell[0 + 15 * 16], 0);
  EXPECT_EQ(s.m_vCell[3 + 2 * 16], 204);
}

class NewestStageTest : public StageDataTest {};

TEST_F(NewestStageTest, TheHighestCopyThatLoadsWins) {
  const std::string bytes = StageFile().Bytes();
  // Both copies are complete, so the number alone decides.
  WriteFile("data/stg/map1.stg_007", bytes);
  WriteFile("data/stg/map1.stg_012", bytes);
  std::string strChosen;
  ASSERT_TRUE(LoadStageFile(CurrentStage, "data\\stg\\map1.dat", &strChosen));
  EXPECT_EQ(strChosen, "data\\stg\\map1.stg_012");

  // Present but not loadable: a damaged copy, a folder named like a copy.
  WriteFile("data/stg/map1.stg_012", bytes.substr(0, 40));
  std::filesystem::create_directories("data/stg/map1.stg_500");
  ASSERT_TRUE(LoadStageFile(CurrentStage, "data\\stg\\map1.dat", &strChosen));
  EXPECT_EQ(strChosen, "data\\stg\\map1.stg_007");

  // A name without a dot takes the suffixes directly; a dot in a folder name is no extension.
  WriteFile("data/stg/map2_003", bytes);
  ASSERT_TRUE(LoadStageFile(CurrentStage, "data\\stg\\map2", &strChosen));
  EXPECT_EQ(strChosen, "data\\stg\\map2_003");
  WriteFile("data/stg.v2/map3_001", bytes);
  ASSERT_TRUE(LoadStageFile(CurrentStage, "data\\stg.v2\\map3", &strChosen));
  EXPECT_EQ(strChosen, "data\\stg.v2\\map3_001");
  EXPECT_FALSE(LoadStageFile(CurrentStage, "data\\stg\\none.dat", &strChosen));
}

TEST_F(NewestStageTest, PathsOutsideTheGameFolderAreRefused) {
  const std::string bytes = StageFile().Bytes();
  WriteFile("game/data/stg/map1.stg_001", bytes);
  // A loadable copy really exists outside, so a refusal below is due to the path and not to a
  // missing file.
  WriteFile("outside.stg_001", bytes);
  std::filesystem::current_path("game");
  EXPECT_TRUE(LoadStageFile(CurrentStage, "data\\stg\\map1.dat"));
  EXPECT_TRUE(LoadStageFile(CurrentStage, ".\\data\\stg\\map1.dat"));
  // The two loads above replaced the stage. After this reset, the default name at the end shows
  // that no refused path was loaded.
  CurrentStage.SetDefaults();
  // Kept in a variable because the loop's list holds a pointer into it.
  const std::string absolute = (dir_ / "outside.dat").string();
  for (const char* lpPath : {"..\\outside.dat", "data\\..\\..\\outside.dat", "../outside.dat", absolute.c_str(),
                             "C:\\outside.dat", "\\outside.dat"}) {
    EXPECT_FALSE(IsGamePath(lpPath)) << lpPath;
    EXPECT_FALSE(LoadStageFile(CurrentStage, lpPath)) << lpPath;
  }
  EXPECT_EQ(CurrentStage.m_strName, "ステージ");
  // Dots inside a name and a trail byte 0x5C are no climbing out.
  EXPECT_TRUE(IsGamePath("data\\stg\\..map.dat"));
  // In Shift-JIS the second byte of ソ equals a backslash, so paths must be split by character and
  // not by byte.
  EXPECT_TRUE(IsGamePath("data\\ソ\\map.dat"));
  // Leaves the game subfolder, so that TearDown starts from dir_.
  std::filesystem::current_path(dir_);
}

}  // namespace
