/*
 * Checks how SystemData reads System.dat at different file versions, upgrades older contents,
 * saves them again and recomputes its derived values. SystemDat joins the main block, the name
 * lists, the menu flags and, for newer versions, the key table into one byte string; a test writes
 * it to disk, loads it and compares members. Numbers in the block come from row positions in
 * SystemRows, so an expected 1025 or 34.25 names the row it was read from. Inserting or moving a
 * row therefore changes the expected values of all rows after it.
 */
#include "data/system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "control.h"
#include "platform/log.h"
#include "recbytes.h"
#include "support/tempdir.h"

namespace {

// The stored members in file order: the first version that stores each, its kind and count.
struct MemberRow {
  // A member is written when the file version is at least this number, so 0 puts it in every file.
  int nFrom;
  char cKind;  // 'i' int32, 'd' double
  // An array is one row with several elements; it adds one to the member count however many
  // elements it has.
  int nCount;
};
const MemberRow SystemRows[] = {
    {325, 'i', 1}, {0, 'i', 1},  {0, 'i', 1},  {0, 'd', 1},   {0, 'i', 1},   {0, 'i', 1},  {0, 'i', 1},  {0, 'd', 1},
    {0, 'i', 1},   {0, 'i', 1},  {91, 'd', 9}, {91, 'i', 9},  {0, 'i', 1},   {0, 'd', 1},  {0, 'd', 1},  {321, 'i', 1},
    {322, 'i', 1}, {0, 'i', 1},  {0, 'i', 1},  {0, 'i', 1},   {0, 'i', 1},   {0, 'i', 1},  {77, 'i', 1}, {77, 'i', 1},
    {84, 'i', 1},  {74, 'i', 1}, {74, 'i', 2}, {74, 'i', 2},  {104, 'i', 1}, {104, 'i', 1}, {74, 'd', 2}, {88, 'd', 1},
    {88, 'd', 1},  {88, 'd', 1}, {88, 'd', 1}, {80, 'i', 1},  {80, 'i', 1},  {76, 'i', 1}, {101, 'i', 1}, {77, 'i', 1},
    {77, 'i', 1},  {77, 'i', 1}, {77, 'i', 9},
};

// Member r (0-based) of the table holds 1000 + r (ints) or r + 0.25 (reals) in every element.
RecBytes SystemBlock(int nVersion) {
  // Members are gathered apart because their count has to precede them and is known only after the
  // loop.
  RecBytes members;
  int nMembers = 0;
  for (int r = 0; r < static_cast<int>(std::size(SystemRows)); r++) {
    const MemberRow& row = SystemRows[r];
    // A skipped row still uses up its index, so a value stays tied to its row and not to its place
    // in the file. At version 75 row 25 is only the 18th member written, yet it holds 1025.
    if (nVersion < row.nFrom) continue;
    nMembers++;
    for (int i = 0; i < row.nCount; i++) {
      if (row.cKind == 'i') {
        members.Int(1000 + r);
      } else {
        members.Real(r + 0.25);
      }
    }
  }
  RecBytes b;
  b.Int(nMembers).Add(members);
  // From 77 on the block ends with five strings, four for music and then the title; below that the
  // title is the only one.
  if (nVersion >= 77) {
    b.Int(5).Str("stage").Str("battle").Str("world").Str("title").Str("Game\r\nName");
  } else {
    b.Int(1).Str("Game");
  }
  return b;
}

// Each entry is a count of one int, the number, a count of one string and the name. Entry 3 of
// "item" thus has number 13 and name "item3".
RecBytes Entries(int nCount, const char* lpPrefix) {
  RecBytes b;
  b.Int(nCount);
  for (int i = 0; i < nCount; i++) b.Int(1).Int(10 + i).Int(1).Str(lpPrefix + std::to_string(i));
  return b;
}

// Each flag is a record of one int and no strings, hence the closing 0.
RecBytes Flags(std::initializer_list<int> flags) {
  RecBytes b;
  b.Int(static_cast<int>(flags.size()));
  for (int f : flags) b.Int(1).Int(f).Int(0);
  return b;
}

// Each key has two ints, its index and a default of 100 + i, and then two strings. Key 7 therefore
// has the default 107.
RecBytes IniKeys(int nCount) {
  RecBytes b;
  b.Int(nCount);
  for (int i = 0; i < nCount; i++) b.Int(2).Int(i).Int(100 + i).Int(2).Str("Key" + std::to_string(i)).Str("text");
  return b;
}

// Contents of one file, with defaults for whatever a test leaves out. An initializer_list does not
// own its elements, so build this struct inside the SystemDat call that uses it instead of keeping
// it in a variable.
struct SystemFile {
  int nVersion;
  std::initializer_list<int> camp = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  std::initializer_list<int> place = {1, 1, 1, 1, 1, 1, 1};
  std::initializer_list<int> unit = {1, 0, 1, 0, 1};
  int nIniKeys = 9;
};

std::string SystemDat(const SystemFile& f) {
  RecBytes b;
  b.Int(f.nVersion).Add(SystemBlock(f.nVersion));
  // The three lists have different lengths, so reading them in the wrong order shows up in their
  // sizes.
  b.Add(Entries(3, "attr")).Add(Entries(2, "skill")).Add(Entries(4, "item"));
  b.Add(Flags(f.camp)).Add(Flags(f.place)).Add(Flags(f.unit)).Add(Flags({1, 0, 1, 0})).Add(Flags({0, 1, 1, 1}));
  // Files below 326 carry no key table, whatever nIniKeys says.
  if (f.nVersion >= 326) b.Add(IniKeys(f.nIniKeys));
  return b.str();
}

// Reduces a menu to plain ints, so that one comparison covers both its length and its flags.
std::vector<int> FlagValues(const Vector<CommandFlag>& flags) {
  std::vector<int> v;
  for (const CommandFlag& f : flags) v.push_back(f.m_nFlag);
  return v;
}

class SystemTest : public TempDirTest {};

TEST_F(SystemTest, NewRecordHoldsTheDefaults) {
  SystemData sys;
  EXPECT_EQ(sys.m_nAiPathOption, 0);
  EXPECT_EQ(sys.m_nGrowPointCap, 1);
  EXPECT_EQ(sys.m_nScouting, 1);
  EXPECT_EQ(sys.m_nTurnLimit, 27);
  EXPECT_EQ(sys.m_nInitAP[0], 500);
  EXPECT_EQ(sys.m_nSpeedFactor[1], 100);
  EXPECT_EQ(sys.m_dHitFactor, 5.0);
  EXPECT_EQ(sys.m_nVarianceMax, 110);
  EXPECT_EQ(sys.m_nDifficultyBonus[8], 10);
  // The defaults give (100 * 27 + 500) * 0.001 = 3.2 here, from the turn limit and the first
  // starting AP, and 100 * 27 * 0.001 = 2.7 for the second value.
  EXPECT_DOUBLE_EQ(sys.m_dExpectedActions[0], 3.2);
  EXPECT_DOUBLE_EQ(sys.m_dExpectedActions[1], 2.7);
  EXPECT_EQ(sys.m_vAttribute.size(), 2u);
  EXPECT_EQ(sys.m_vSkillType.size(), 1u);
  EXPECT_EQ(FlagValues(sys.m_vCampMenu), std::vector<int>(12, 1));
  EXPECT_EQ(sys.m_vPlaceMenu.size(), 7u);
  EXPECT_EQ(sys.m_vBattleMenu.size(), 4u);
  ASSERT_EQ(sys.m_vIniKey.size(), 9u);
  EXPECT_EQ(sys.m_vIniKey[5].m_strName, "FrameRate");
  EXPECT_EQ(sys.m_vIniKey[5].m_nDefault, 60);
  EXPECT_EQ(sys.m_vIniKey[6].m_nDefault, 2);
  EXPECT_EQ(sys.m_vIniKey[8].m_strName, "");
}

TEST_F(SystemTest, ReadsEveryMemberOfACurrentFileInOrder) {
  // Only the camp and place lists are replaced, with three flags each; the unit list keeps its
  // five defaults.
  WriteFile("System.dat", SystemDat({520, {1, 1, 1}, {1, 0, 1}}));
  SystemData sys;
  ASSERT_TRUE(sys.LoadFile("System.dat", true));
  EXPECT_EQ(sys.m_nAiPathOption, 1000);
  EXPECT_EQ(sys.m_dGrowPointPerScout, 3.25);
  EXPECT_EQ(sys.m_nScouting, 1009);
  // The last element of a nine-element row: it has its row's value only if the whole array was
  // read.
  EXPECT_EQ(sys.m_dStatWeight[8], 10.25);
  EXPECT_EQ(sys.m_nEnemyStatPercent[0], 1011);
  EXPECT_EQ(sys.m_dExpFactor, 14.25);
  EXPECT_EQ(sys.m_nAutoTurnEnd, 1016);
  EXPECT_EQ(sys.m_nSellRate, 1024);
  EXPECT_EQ(sys.m_nInitAP[1], 1026);
  EXPECT_EQ(sys.m_nSpeedFactor[0], 1027);
  EXPECT_EQ(sys.m_nSpeedOffset, 1029);
  EXPECT_EQ(sys.m_dDefenceFactor, 34.25);
  EXPECT_EQ(sys.m_nKeepSpIneffective, 1038);
  EXPECT_EQ(sys.m_nDifficultyBonus[8], 1042);
  EXPECT_EQ(sys.m_strBgm[3], "title");
  // The file holds a carriage return and line feed in the title; loading leaves the line feed
  // alone.
  EXPECT_EQ(sys.m_strTitle, "Game\nName");
  ASSERT_EQ(sys.m_vItemType.size(), 4u);
  EXPECT_EQ(sys.m_vItemType[3].m_nNumber, 13);
  EXPECT_EQ(sys.m_vItemType[3].m_strName, "item3");
  // Lists are resized only by the upgrades of older files.
  EXPECT_EQ(FlagValues(sys.m_vCampMenu), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(FlagValues(sys.m_vPlaceMenu), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(FlagValues(sys.m_vBattleMenu), (std::vector<int>{0, 1, 1, 1}));
  EXPECT_EQ(sys.m_vIniKey[8].m_strName, "Key8");
  // Derived values are recomputed, not taken from the file.
  EXPECT_DOUBLE_EQ(sys.m_dExpectedActions[0], (100.0 * 1025 + 1026) * 0.001);
}

// Members first stored after 75 are absent from this file, so the values expected for them come
// from the record or its upgrades, while older members still come from the file.
TEST_F(SystemTest, Version75KeepsLaterMembersAndUpgrades) {
  WriteFile("System.dat", SystemDat({75, {1, 1, 1, 1, 1, 0, 1, 0}, {1, 1, 1}, {0, 0, 0}}));
  SystemData sys;
  ASSERT_TRUE(sys.LoadFile("System.dat", true));
  EXPECT_EQ(sys.m_nHealPercent, 50);
  EXPECT_EQ(sys.m_nDismissCostBase, 0);
  EXPECT_EQ(sys.m_nSellRate, 0);
  EXPECT_EQ(sys.m_dHitFactor, 5.0);
  EXPECT_EQ(sys.m_nVarianceMin, 90);
  EXPECT_EQ(sys.m_nDifficultyBonus[0], 10);
  EXPECT_EQ(sys.m_strBgm[0], "");
  EXPECT_EQ(sys.m_strTitle, "Game");
  EXPECT_EQ(sys.m_nTurnLimit, 1025);
  EXPECT_EQ(sys.m_dStatWeight[0], 0.0);
  // Three flags stay three here, since this menu is lengthened only in files older than this one.
  EXPECT_EQ(FlagValues(sys.m_vUnitMenu), (std::vector<int>{0, 0, 0}));
  // Camp: brought to 12, then entries 3 to 10 moved up one place and the shop offered at 3.
  EXPECT_EQ(FlagValues(sys.m_vCampMenu), (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1}));
  // The three stored flags are filled up to seven with ones, and then the last is switched off
  // because the file is below 323.
  EXPECT_EQ(FlagValues(sys.m_vPlaceMenu), (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(sys.m_nActAgain, 0);
  EXPECT_EQ(sys.m_nAutoTurnEnd, 0);
  // The upgrade sets 1, which differs from the 0 of a new record.
  EXPECT_EQ(sys.m_nAiPathOption, 1);
  EXPECT_EQ(sys.m_vIniKey[0].m_strName, "Direct3D");
  EXPECT_EQ(sys.m_vIniKey[8].m_strName, "Midi_DirectMusic");
  EXPECT_EQ(sys.m_vIniKey[8].m_nDefault, 1);
}

TEST_F(SystemTest, UnitMenuGrowsBelow71) {
  // All stored unit flags are 0, so the two ones expected at the end can only have been added by
  // the upgrade.
  WriteFile("System.dat", SystemDat({70, {1}, {1}, {0, 0, 0}}));
  SystemData sys;
  ASSERT_TRUE(sys.LoadFile("System.dat", true));
  EXPECT_EQ(FlagValues(sys.m_vUnitMenu), (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_EQ(sys.m_vCampMenu.size(), 12u);
}

TEST_F(SystemTest, CampMenuMovesUpOnlyBelow103) {
  // The zeros at 3 and 10 mark both ends of the range that moves: at 102 they land at 4 and 11,
  // and the old last flag drops out. The list is a named variable because both files use it.
  const std::initializer_list<int> camp = {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1};
  SystemData before, after;
  WriteFile("a.dat", SystemDat({102, camp}));
  WriteFile("b.dat", SystemDat({103, camp}));
  ASSERT_TRUE(before.LoadFile("a.dat", true));
  ASSERT_TRUE(after.LoadFile("b.dat", true));
  EXPECT_EQ(FlagValues(before.m_vCampMenu), (std::vector<int>{1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(FlagValues(after.m_vCampMenu), std::vector<int>(camp));
}

// Each switch takes its older value below its gate and the file's from the gate on.
struct GateCase {
  int nVersion;
  int nActAgain, nAutoTurnEnd, nPlaceLast, nAiPath;
  const char* lpKey8;
};

// Builds on SystemTest to get the same temporary folder for each version.
class SystemGateTest : public SystemTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SystemGateTest, AppliesTheUpgradesOfTheVersion) {
  const GateCase& c = GetParam();
  // The default place list ends in 1, so a last flag of 0 after loading is the work of the
  // upgrade.
  WriteFile("System.dat", SystemDat({c.nVersion}));
  SystemData sys;
  ASSERT_TRUE(sys.LoadFile("System.dat", true));
  EXPECT_EQ(sys.m_nActAgain, c.nActAgain);
  EXPECT_EQ(sys.m_nAutoTurnEnd, c.nAutoTurnEnd);
  EXPECT_EQ(sys.m_vPlaceMenu.at(6).m_nFlag, c.nPlaceLast);
  EXPECT_EQ(sys.m_nAiPathOption, c.nAiPath);
  EXPECT_EQ(sys.m_vIniKey.at(8).m_strName, c.lpKey8);
}

// The versions lie on both sides of each gate, such as 320 and 321 or 511 and 512. From a gate on,
// the file's own 1015, 1016 or 1000 shows through. At 326 the key table is in the file, but its
// ninth name is still replaced until 512.
INSTANTIATE_TEST_SUITE_P(Versions, SystemGateTest,
                         ::testing::Values(GateCase{320, 0, 0, 0, 1, "Midi_DirectMusic"},
                                           GateCase{321, 1015, 0, 0, 1, "Midi_DirectMusic"},
                                           GateCase{322, 1015, 1016, 0, 1, "Midi_DirectMusic"},
                                           GateCase{323, 1015, 1016, 1, 1, "Midi_DirectMusic"},
                                           GateCase{325, 1015, 1016, 1, 1000, "Midi_DirectMusic"},
                                           GateCase{326, 1015, 1016, 1, 1000, "Midi_DirectMusic"},
                                           GateCase{511, 1015, 1016, 1, 1000, "Midi_DirectMusic"},
                                           GateCase{512, 1015, 1016, 1, 1000, "Key8"}));

// The eight stored keys must survive unchanged while the missing ninth is appended.
TEST_F(SystemTest, KeyTableFromAVersion400FileGainsItsNinthEntry) {
  WriteFile("System.dat", SystemDat({.nVersion = 400, .nIniKeys = 8}));
  SystemData sys;
  ASSERT_TRUE(sys.LoadFile("System.dat", true));
  ASSERT_EQ(sys.m_vIniKey.size(), 9u);
  EXPECT_EQ(sys.m_vIniKey[0].m_strName, "Key0");
  EXPECT_EQ(sys.m_vIniKey[7].m_nDefault, 107);
  EXPECT_EQ(sys.m_vIniKey[8].m_strName, "Midi_DirectMusic");
}

TEST_F(SystemTest, RoundTripAt520) {
  // Version 300 lies below the gates from 321 to 512, so the saved file has to carry upgraded
  // values, not the ones first read.
  WriteFile("System.dat", SystemDat({300}));
  SystemData sys;
  ASSERT_TRUE(sys.LoadFile("System.dat", true));
  ASSERT_TRUE(sys.SaveFile("out.dat"));
  SystemData again;
  ASSERT_TRUE(again.LoadFile("out.dat", true));
  EXPECT_EQ(nFileVersion, 520);
  EXPECT_EQ(FlagValues(again.m_vCampMenu), FlagValues(sys.m_vCampMenu));
  EXPECT_EQ(again.m_vIniKey[8].m_strName, "Midi_DirectMusic");
  // The 1 was set by the upgrade of the old file; it is stored at 520 and must come back as it is.
  EXPECT_EQ(again.m_nAiPathOption, 1);
  EXPECT_EQ(again.m_nEnemyStatPercent[4], 1011);
  ASSERT_TRUE(again.SaveFile("out2.dat"));
  // Equal bytes show that loading a current file and saving it again alters nothing that is
  // stored.
  EXPECT_EQ(ReadFile("out.dat"), ReadFile("out2.dat"));
}

TEST_F(SystemTest, ExpectedActionsFollowTheSpeedFactors) {
  SystemData sys;
  sys.m_nSpeedFactor[1] = 300;
  // Assigning a factor does not refresh the derived values, so each change needs this call. With
  // 300 the two rates go from 100 and 100 to 50 and 150: (50 * 27 + 500) * 0.001 = 1.85 and 150 *
  // 27 * 0.001 = 4.05.
  sys.UpdateDerived();
  EXPECT_DOUBLE_EQ(sys.m_dExpectedActions[0], 1.85);
  EXPECT_DOUBLE_EQ(sys.m_dExpectedActions[1], 4.05);
  sys.m_nSecondWaits = 1;
  sys.UpdateDerived();
  // t1 = 27 - trunc(500 / 50 + 0.99999999999) - 1 = 16.
  EXPECT_DOUBLE_EQ(sys.m_dExpectedActions[1], 150 * 16 * 0.001);
}

TEST_F(SystemTest, ZeroSpeedFactorsFallBackAndReport) {
  // The log has to be open before UpdateDerived runs, since the messages are looked up in this
  // file at the end.
  ASSERT_TRUE(ReportLogOpen("Report_Game.txt"));
  SystemData sys;
  sys.m_nSpeedFactor[0] = sys.m_nSpeedFactor[1] = 0;
  // With this switch on, the starting AP is divided by the first rate, which is where a zero rate
  // would give a result that is not finite.
  sys.m_nSecondWaits = 1;
  sys.UpdateDerived();
  // With both factors 0 the rates fall back to 100 each, giving the default 3.2 again.
  EXPECT_DOUBLE_EQ(sys.m_dExpectedActions[0], 3.2);
  EXPECT_TRUE(std::isfinite(sys.m_dExpectedActions[1]));
  sys.m_nSpeedFactor[1] = 100;
  sys.UpdateDerived();
  // Only the first rate is 0 now, so the starting AP alone remains: (0 * 27 + 500) * 0.001 = 0.5.
  EXPECT_DOUBLE_EQ(sys.m_dExpectedActions[0], 0.5);
  EXPECT_TRUE(std::isfinite(sys.m_dExpectedActions[1]));
  EXPECT_NE(ReadFile("Report_Game.txt").find("speed factors 0 , 0"), std::string::npos);
  EXPECT_NE(ReadFile("Report_Game.txt").find("rate is 0"), std::string::npos);
}

}  // namespace
