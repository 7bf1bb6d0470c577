/*
 * Checks the loading and saving of the land, skill, item, class and enemy databases. Small
 * builders write records byte by byte as a given file version lays them out, Database puts the
 * version and the record count in front, and LoadDatabase reads the file back. The tests then look
 * at members that depend on the version, at values corrected after reading, and at files that must
 * be refused with the caller's list unchanged. The corrections depend on list sizes in the global
 * GameSystem, so the fixture sets those before a load.
 */
#include "data/database.h"

#include <gtest/gtest.h>

#include "data/enemy.h"
#include "platform/log.h"
#include "recbytes.h"
#include "support/cost.h"
#include "support/tempdir.h"

namespace {

// The first number counts members, and the nine modifiers are one of them: 7 before version 82, 8
// from then on with the percent flag.
RecBytes LandRecord(int nVersion, int nIndex, int nMoveCost) {
  RecBytes b;
  b.Int(nVersion >= 82 ? 8 : 7).Int(nIndex).Int(nMoveCost).Int(1).Int(13);
  if (nVersion >= 82) b.Int(1);
  for (int s = 0; s < 9; s++) b.Int(s + 1);
  b.Int(1).Int(150).Int(3).Str("草原\r\n").Str("説明").Str("back.bmp");
  return b;
}

RecBytes SkillRecord(int nVersion, int nType, int nAttribute) {
  RecBytes b;
  b.Int(nVersion >= 96 ? 20 : 19).Int(77).Int(9).Int(12).Int(nType).Int(1).Int(0).Int(nAttribute).Int(95).Int(30).Int(5);
  for (int s = 0; s < 9; s++) b.Int(100 + s);
  b.Int(-1).Int(-2).Int(1).Int(4).Int(2).Int(10).Int(20).Int(3).Int(8).Int(2);
  // Version 96 adds the fractional reduction behind the older whole number, 2, which stays in the
  // record.
  if (nVersion >= 96) b.Real(1.5);
  b.Int(4).Str("ファイア").Str("text").Str("fire.wav").Str("extra");
  return b;
}

RecBytes ItemRecord(int nVersion, int nType, int nKind) {
  RecBytes b;
  int nMembers = 14;
  if (nVersion < 99) nMembers--;
  // The two tests add up: a record below 82 lacks both the stack limit and the percent flag and
  // has 12 members.
  if (nVersion < 82) nMembers--;
  b.Int(nMembers).Int(5).Int(0).Int(125);
  if (nVersion >= 99) b.Int(20);
  b.Int(nType).Int(nKind).Int(1);
  if (nVersion >= 82) b.Int(1);
  for (int s = 0; s < 9; s++) b.Int(s);
  b.Int(85).Int(7).Int(-3).Int(-4).Int(2).Int(6).Int(4).Str("剣").Str("").Str("").Str("x");
  return b;
}

// Both lists follow the name, each with its own count, so a test can make them shorter or longer
// than the system lists.
RecBytes ClassRecord(int nAptitudes, int nRates, int nMaxLevel = 20) {
  RecBytes b;
  b.Int(8).Int(0).Int(3).Int(5).Int(1).Int(80).Int(nMaxLevel).Ints(10, 9).Ints(100, 9).Int(1).Str("剣士");
  b.Int(nAptitudes);
  for (int i = 0; i < nAptitudes; i++) b.Int(i + 1);
  b.Int(nRates);
  for (int i = 0; i < nRates; i++) b.Int(50 + i);
  return b;
}

std::string Database(int nVersion, std::initializer_list<RecBytes> records) {
  return RecBytes().Int(nVersion).List(records).str();
}

class DatabaseTest : public TempDirTest {
 protected:
  // These sizes set the valid ranges: attributes 0 to 2, skill types 0 to 1 and item types 0 to 3.
  // They must be in place before a load, which checks against them.
  void SetUp() override {
    TempDirTest::SetUp();
    GameSystem = SystemData();
    GameSystem.m_vAttribute.resize(3);
    GameSystem.m_vSkillType.resize(2);
    GameSystem.m_vItemType.resize(4);
  }
  void TearDown() override {
    GameSystem = SystemData();
    TempDirTest::TearDown();
  }
};

TEST_F(DatabaseTest, LandLoadsInOrderWithItsFixUps) {
  // All three records store index 9 and must end up with their positions. Move costs 0 and -3 are
  // raised to 1, while 2 is kept.
  WriteFile("Land.dat", Database(520, {LandRecord(520, 9, 0), LandRecord(520, 9, -3), LandRecord(520, 9, 2)}));
  Vector<LandData> lands;
  ASSERT_TRUE(LoadDatabase("Land.dat", lands));
  ASSERT_EQ(lands.size(), 3u);
  EXPECT_EQ(lands[0].m_nMoveCost, 1);
  EXPECT_EQ(lands[1].m_nMoveCost, 1);
  EXPECT_EQ(lands[2].m_nMoveCost, 2);
  for (int i = 0; i < 3; i++) EXPECT_EQ(lands[i].m_nIndex, i);
  EXPECT_EQ(lands[2].m_nChip, 13);
  EXPECT_EQ(lands[2].m_nPercent, 1);
  EXPECT_EQ(lands[2].m_nModifier[8], 9);
  EXPECT_EQ(lands[2].m_nBattleTimePercent, 150);
  EXPECT_EQ(lands[2].m_strName, "草原\n");
  EXPECT_EQ(lands[2].m_strBack, "back.bmp");

  ASSERT_TRUE(SaveDatabase("out.dat", lands));
  Vector<LandData> again;
  ASSERT_TRUE(LoadDatabase("out.dat", again));
  EXPECT_EQ(again[1].m_nMoveCost, 1);
  EXPECT_EQ(again[2].m_strText, "説明");
}

// The modifiers start at 1, 2. A reader that expected the flag here would take the first as the
// flag and report 2 as modifier 0, so these two checks catch a shift by one.
TEST_F(DatabaseTest, LandBelow82HasNoPercentFlag) {
  WriteFile("Land.dat", Database(81, {LandRecord(81, 0, 2)}));
  Vector<LandData> lands;
  ASSERT_TRUE(LoadDatabase("Land.dat", lands));
  EXPECT_EQ(lands[0].m_nPercent, 0);
  EXPECT_EQ(lands[0].m_nModifier[0], 1);
  EXPECT_EQ(lands[0].m_strBack, "back.bmp");
}

TEST_F(DatabaseTest, SkillLevelReductionByVersion) {
  WriteFile("a.dat", Database(95, {SkillRecord(95, 1, 2)}));
  WriteFile("b.dat", Database(96, {SkillRecord(96, 1, 2)}));
  Vector<SkillData> old, now;
  ASSERT_TRUE(LoadDatabase("a.dat", old));
  ASSERT_TRUE(LoadDatabase("b.dat", now));
  // Version 95 has no fraction, so the whole number 2 is taken over as 2.0. From 96 on the
  // fraction decides.
  EXPECT_EQ(old[0].m_dLevelDown, 2.0);
  EXPECT_EQ(now[0].m_dLevelDown, 1.5);
  EXPECT_EQ(now[0].m_nLevelDownOld, 2);
  EXPECT_EQ(now[0].m_nReserved0, 77);
  EXPECT_EQ(now[0].m_nSp, 12);
  EXPECT_EQ(now[0].m_nAmount[8], 108);
  EXPECT_EQ(now[0].m_nReserved1[1], -2);
  EXPECT_EQ(now[0].m_nLearnLevelLow, 3);
  EXPECT_EQ(now[0].m_nLearnLevelHigh, 8);
  EXPECT_EQ(now[0].m_strReserved, "extra");
}

TEST_F(DatabaseTest, OutOfRangeTypesAndAttributesBecomeZero) {
  // The first record holds the highest valid type and attribute, the second the first values
  // outside, and the third negative ones. The items do the same with 3 and 4.
  WriteFile("Skill.dat", Database(520, {SkillRecord(520, 1, 2), SkillRecord(520, 2, 3), SkillRecord(520, -1, -1)}));
  WriteFile("Item.dat", Database(520, {ItemRecord(520, 3, 1), ItemRecord(520, 4, 1)}));
  Vector<SkillData> skills;
  Vector<ItemData> items;
  ASSERT_TRUE(LoadDatabase("Skill.dat", skills));
  ASSERT_TRUE(LoadDatabase("Item.dat", items));
  EXPECT_EQ(skills[0].m_nType, 1);
  EXPECT_EQ(skills[0].m_nAttribute, 2);
  EXPECT_EQ(skills[1].m_nType, 0);
  EXPECT_EQ(skills[1].m_nAttribute, 0);
  EXPECT_EQ(skills[2].m_nType, 0);
  EXPECT_EQ(skills[2].m_nAttribute, 0);
  EXPECT_EQ(items[0].m_nType, 3);
  EXPECT_EQ(items[1].m_nType, 0);
}

TEST_F(DatabaseTest, ItemMembersByVersion) {
  WriteFile("a.dat", Database(98, {ItemRecord(98, 1, 2)}));
  WriteFile("b.dat", Database(81, {ItemRecord(81, 1, 2)}));
  WriteFile("c.dat", Database(520, {ItemRecord(520, 1, 2)}));
  Vector<ItemData> v98, v81, v520;
  ASSERT_TRUE(LoadDatabase("a.dat", v98));
  ASSERT_TRUE(LoadDatabase("b.dat", v81));
  ASSERT_TRUE(LoadDatabase("c.dat", v520));
  // A member the version lacks keeps a default: 99 for the stack limit, 0 for the percent flag.
  // The kind, which comes after the stack limit, shows that the reader did not lose its place.
  EXPECT_EQ(v98[0].m_nStackLimit, 99);
  EXPECT_EQ(v98[0].m_nPercent, 1);
  EXPECT_EQ(v81[0].m_nPercent, 0);
  EXPECT_EQ(v81[0].m_nKind, 2);
  EXPECT_EQ(v520[0].m_nStackLimit, 20);
  EXPECT_EQ(v520[0].m_nHit, 85);
  EXPECT_EQ(v520[0].m_nColorAnime, 6);
  EXPECT_EQ(v520[0].m_strReserved, "x");
}

// Aptitudes take the length of the skill type list, 2, and rates that of the attribute list, 3.
// Short lists are filled with 0 and long ones cut. A rate filled in this way is 0, whereas a new
// class starts with 100.
TEST_F(DatabaseTest, ClassListsFollowTheSystemLists) {
  WriteFile("Class.dat", Database(520, {ClassRecord(1, 2), ClassRecord(5, 6)}));
  Vector<ClassData> classes;
  ASSERT_TRUE(LoadDatabase("Class.dat", classes));
  EXPECT_EQ(classes[0].m_vAptitude, (Vector<int>{1, 0}));
  EXPECT_EQ(classes[0].m_vAttributeRate, (Vector<int>{50, 51, 0}));
  EXPECT_EQ(classes[1].m_vAptitude, (Vector<int>{1, 2}));
  EXPECT_EQ(classes[1].m_vAttributeRate, (Vector<int>{50, 51, 52}));
  EXPECT_EQ(classes[1].m_nMaxLevel, 20);
  EXPECT_EQ(classes[1].m_nFinalStat[8], 100);
  EXPECT_EQ(classes[1].m_strName, "剣士");

  const ClassData fresh;
  EXPECT_EQ(fresh.m_vAptitude, (Vector<int>{0, 0}));
  EXPECT_EQ(fresh.m_vAttributeRate, (Vector<int>{100, 100, 100}));
  EXPECT_EQ(fresh.m_nMaxLevel, 30);
}

TEST_F(DatabaseTest, ADamagedDatabaseLeavesTheListAlone) {
  Vector<LandData> lands(2);
  lands[1].m_strName = "kept";
  const std::string whole = Database(520, {LandRecord(520, 0, 2), LandRecord(520, 1, 2)});
  // In turn: the last byte cut off, a negative count, a million records claimed with one present,
  // and no count at all.
  const std::string damaged[] = {
      whole.substr(0, whole.size() - 1),
      RecBytes().Int(520).Int(-1).str(),
      RecBytes().Int(520).Int(1000000).Add(LandRecord(520, 0, 1)).str(),
      RecBytes().Int(520).str(),
  };
  for (const std::string& bytes : damaged) {
    WriteFile("Land.dat", bytes);
    EXPECT_FALSE(LoadDatabase("Land.dat", lands));
    ASSERT_EQ(lands.size(), 2u);
    EXPECT_EQ(lands[1].m_strName, "kept");
  }
  EXPECT_FALSE(LoadDatabase("none.dat", lands));
}

TEST_F(DatabaseTest, AClassMaximumLevelBeyondAnyGameIsClampedWithAReportLine) {
  // The report has to be open before the load, since the load writes the lines compared below.
  ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
  // 9999 is the limit itself and passes without a line. The other two are above it, so two lines
  // are expected for three classes.
  WriteFile("Class.dat", Database(520, {ClassRecord(0, 0, 9999), ClassRecord(0, 0, 0x7FFFFFFF),
                                        ClassRecord(0, 0, 16777226)}));
  Vector<ClassData> classes;
  ExpectCheap(MeasureCost([&] { ASSERT_TRUE(LoadDatabase("Class.dat", classes)); }));
  ASSERT_EQ(classes.size(), 3u);
  for (const ClassData& cls : classes) EXPECT_EQ(cls.m_nMaxLevel, MAX_CLASS_LEVEL);
  EXPECT_EQ(ReadFile("Report_Game.txt"),
            "剣士 の最大レベル 2147483647 を 9999 にしました\r\n"
            "剣士 の最大レベル 16777226 を 9999 にしました\r\n");
}

// A count that only the smallest possible blocks (both counts and nothing else) could hold: each
// element of the list is far larger in memory than in the file.
TEST_F(DatabaseTest, ARecordCountIsBoundedByTheSmallestElementTheFileCanHold) {
  constexpr int kBytes = 1 << 20;
  // 1048576 bytes divided by 8 give a count of 131072, eight zero bytes for each claimed record.
  // The load must refuse it cheaply and leave the one enemy in the list.
  WriteFile("Enemy.dat", RecBytes().Int(520).Int(kBytes / 8).Raw(std::string(kBytes, '\0')).str());
  Vector<EnemyData> enemies(1);
  ExpectCheap(MeasureCost([&] { EXPECT_FALSE(LoadDatabase("Enemy.dat", enemies)); }));
  EXPECT_EQ(enemies.size(), 1u);

  // The same bound keeps every list that a whole file does hold.
  WriteFile("Land.dat", Database(520, {LandRecord(520, 0, 2), LandRecord(520, 1, 3)}));
  Vector<LandData> lands;
  ASSERT_TRUE(LoadDatabase("Land.dat", lands));
  EXPECT_EQ(lands.size(), 2u);
  // A record of version 81 is shorter than one of 520, and the bound must not turn it away.
  WriteFile("Land.dat", Database(81, {LandRecord(81, 0, 2)}));
  ASSERT_TRUE(LoadDatabase("Land.dat", lands));
  EXPECT_EQ(lands.size(), 1u);
}

TEST_F(DatabaseTest, SellPriceAndTargets) {
  ItemData item;
  item.m_nPrice = 125;
  GameSystem.m_nSellRate = 50;
  // Half of 125 is 62.5, which is rounded up to 63.
  EXPECT_EQ(item.SellPrice(), 63);
  GameSystem.m_nSellRate = 0;
  EXPECT_EQ(item.SellPrice(), 0);
  EXPECT_EQ(item.CanTarget(1), TARGET_ENEMY);
  EXPECT_EQ(item.CanTarget(0), TARGET_PARTY);

  struct Case {
    int nTarget, nSide, nExpected;
  };
  // Target 0 gives the side passed in and 1 the opposite side. 2 and 3 come back as they are, and
  // a value outside that range gives 0, even for side 1.
  const Case cases[] = {{0, 1, 1}, {0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {2, 1, 2}, {2, 0, 2}, {3, 0, 3}, {7, 1, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    SkillData skill;
    skill.m_nTarget = c.nTarget;
    EXPECT_EQ(skill.CanTarget(c.nSide), c.nExpected) << c.nTarget << " " << c.nSide;
  }
}

}  // namespace
