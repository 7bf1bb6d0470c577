/*
 * Checks the characters of the party: how a Friend.dat record is read, corrected and saved, and
 * how a unit's stats, equipment, skills, map state, costs and held event behave afterwards. The
 * file tests build their bytes by hand, write them to a file and go through LoadDatabase, so the
 * corrections made after reading are covered too. The others start from a new FriendData and call
 * its methods directly. All of them lean on the global class, item and skill lists and on
 * GameSystem and Progress, which CharaFixture sets up.
 */
#include "data/chara.h"

#include <gtest/gtest.h>

#include "charafixture.h"
#include "data/friend.h"
#include "data/stagedata.h"
#include "recbytes.h"

namespace {

// One Friend.dat record by hand: the member block of the version, the nine stats, the two
// equipment slots, growth lists of `nGrowth` entries, aptitudes, skills and plans.
RecBytes FriendRecord(int nVersion, int nClass, int nLevel, int nWeapon, int nOther, int nGrowth, bool bSplitPairs = false) {
  RecBytes m;
  // Counts members rather than integers: a list of nine values adds one. The members are collected
  // in m first because this count has to be written in front of them.
  int n = 0;
  auto one = [&](int v) {
    m.Int(v);
    n++;
  };
  one(5);  // index
  if (nVersion >= 76) one(0);
  one(0);  // side
  one(1);  // leader
  one(nClass);
  one(nLevel);
  one(99);  // maximum level, replaced by the class's
  one(42);  // EXP
  for (int t = 0; t < 6; t++) {
    m.Ints(t + 1, 9);
    n++;
  }
  one(0);  // random growth
  one(0);
  one(1);  // on map
  one(0);
  one(0);
  m.Int(7).Int(8);  // cell
  // The two coordinates take the same bytes either way. What changes is whether the declared count
  // takes them as one member or as two.
  n += bSplitPairs ? 2 : 1;
  one(2);  // enemy group
  if (nVersion >= 72) one(12345);  // held event word
  m.Int(3).Int(4);  // AI destination
  n += bSplitPairs ? 2 : 1;
  one(-7);  // reserved
  one(-8);
  one(1);  // hirable at new game
  one(0);
  if (nVersion >= 76) one(1);  // cannot be dismissed

  RecBytes b;
  b.Int(n).Add(m).Int(2).Str("アリス\r\n").Str("desc");
  // Stat s holds 10 + s as its base and 20 + s as its current value. The two differ so that a test
  // can see the stored current value being replaced.
  for (int s = 0; s < 9; s++) b.Int(3).Int(s).Int(10 + s).Int(20 + s).Int(0);
  b.Int(2).Int(nWeapon).Int(1).Int(0);
  b.Int(2).Int(nOther).Int(1).Int(0);
  // Entry i of stat s is 100 * s + i, which makes a misplaced value visible: entry 29 of stat 2
  // must read 229.
  for (int s = 0; s < 9; s++) {
    b.Int(nGrowth);
    for (int i = 0; i < nGrowth; i++) b.Int(100 * s + i);
  }
  b.Int(2).Int(3).Int(4);
  // Three skills, 2, 9 and 1, each a block of one member. The next line adds one plan: skill 4 at
  // level 12.
  b.Int(3).Int(1).Int(2).Int(0).Int(1).Int(9).Int(0).Int(1).Int(1).Int(0);
  b.Int(1).Int(2).Int(4).Int(12).Int(0);
  return b;
}

std::string FriendDat(int nVersion, std::initializer_list<RecBytes> records) {
  return RecBytes().Int(nVersion).List(records).str();
}

class CharaTest : public CharaFixture {};

TEST_F(CharaTest, FriendRecordReadsInOrderAndIsFixedUp) {
  // The first record goes past several limits: level 40 and 35 growth entries against a class
  // maximum of 30, equipment in the weapon slot and a weapon in the other. The second has a class
  // and a weapon outside their lists, but a valid item 2 in its second slot.
  WriteFile("Friend.dat", FriendDat(520, {FriendRecord(520, 1, 40, 2, 1, 35), FriendRecord(520, 9, 3, 9, 2, 5)}));
  Vector<FriendData> list;
  ASSERT_TRUE(LoadDatabase("Friend.dat", list));
  const FriendData& a = list[0];
  // The record stores 5, but the index becomes its position in the list.
  EXPECT_EQ(a.m_nIndex, 0);
  EXPECT_EQ(a.m_nLeader, 1);
  EXPECT_EQ(a.m_nMaxLevel, 30);
  EXPECT_EQ(a.m_nLevel, 30);
  EXPECT_EQ(a.m_nExp, 42);
  EXPECT_EQ(a.m_nOwnStart[0], 1);
  EXPECT_EQ(a.m_nGrows[8], 6);
  EXPECT_EQ(a.m_nX, 7);
  EXPECT_EQ(a.m_nY, 8);
  EXPECT_EQ(a.m_nEnemyGroup, 2);
  EXPECT_EQ(a.m_nAiX, 3);
  EXPECT_EQ(a.m_nAiY, 4);
  EXPECT_EQ(a.m_nReserved[0], -7);
  EXPECT_EQ(a.m_nReserved[1], -8);
  EXPECT_EQ(a.m_nHireAtStart, 1);
  EXPECT_EQ(a.m_nNoDismiss, 1);
  EXPECT_EQ(a.m_strName, "アリス\n");
  EXPECT_EQ(a.m_Stat[STAT_SPEED].m_nBase, 18);
  // Each slot keeps only its own kind of item.
  EXPECT_EQ(a.m_Equip[0].m_nItem, 0);
  EXPECT_EQ(a.m_Equip[1].m_nItem, 0);
  for (const Vector<int>& growth : a.m_vGrowth) EXPECT_EQ(growth.size(), 30u);
  EXPECT_EQ(a.m_vGrowth[2][29], 229);
  EXPECT_EQ(a.m_vAptitude, (Vector<int>{3, 4}));
  ASSERT_EQ(a.m_vSkill.size(), 3u);
  EXPECT_EQ(a.m_vSkill[1].m_nSkill, 0);  // 9 is no skill
  EXPECT_EQ(a.m_vSkillPlan[0].m_nSkill, 4);
  EXPECT_EQ(a.m_vSkillPlan[0].m_nLevel, 12);

  const FriendData& b = list[1];
  EXPECT_EQ(b.m_nClass, 1);  // a class outside the list becomes 1, not 0
  EXPECT_EQ(b.m_Equip[0].m_nItem, 0);
  EXPECT_EQ(b.m_Equip[1].m_nItem, 2);
  // Current values are recalculated, HP and SP at their maximum.
  EXPECT_EQ(b.m_Stat[STAT_HP].m_nCurrent, 10);
}

TEST_F(CharaTest, PairsDeclaredOneByOneReadTheSameBytes) {
  WriteFile("a.dat", FriendDat(520, {FriendRecord(520, 1, 3, 1, 2, 30)}));
  WriteFile("b.dat", FriendDat(520, {FriendRecord(520, 1, 3, 1, 2, 30, true)}));
  Vector<FriendData> a, b;
  ASSERT_TRUE(LoadDatabase("a.dat", a));
  ASSERT_TRUE(LoadDatabase("b.dat", b));
  EXPECT_EQ(b[0].m_nY, 8);
  EXPECT_EQ(b[0].m_nAiY, 4);
  EXPECT_EQ(b[0].m_nNoDismiss, 1);
  ASSERT_TRUE(SaveDatabase("a2.dat", a));
  ASSERT_TRUE(SaveDatabase("b2.dat", b));
  // Equal output shows that saving uses one form for the pairs, whichever form was loaded.
  EXPECT_EQ(ReadFile("a2.dat"), ReadFile("b2.dat"));
}

TEST_F(CharaTest, OlderFriendFilesAndTheHeldEventWord) {
  // Version 71 is older than both changes: it has no event word (72) and neither of the two
  // members added at 76. The checks on the group and AI destination prove that the reader stays
  // aligned without them.
  WriteFile("Friend.dat", FriendDat(71, {FriendRecord(71, 1, 3, 1, 2, 30)}));
  Vector<FriendData> list;
  ASSERT_TRUE(LoadDatabase("Friend.dat", list));
  EXPECT_EQ(list[0].m_nRandomName, 1);  // the new record's value
  EXPECT_EQ(list[0].m_nNoDismiss, 0);
  EXPECT_EQ(list[0].m_nEnemyGroup, 2);
  EXPECT_EQ(list[0].m_nAiX, 3);
  EXPECT_EQ(list[0].m_Equip[0].m_nItem, 1);

  WriteFile("Friend.dat", FriendDat(520, {FriendRecord(520, 1, 3, 1, 2, 30)}));
  ASSERT_TRUE(LoadDatabase("Friend.dat", list));
  ASSERT_TRUE(SaveDatabase("out.dat", list));
  // The held event is written as 0 whatever the file held.
  const std::string bytes = ReadFile("out.dat");
  // The enemy group, 2, stands right before the event word, so this pair would appear if 12345 had
  // been saved.
  const std::string marker = RecBytes().Int(2).Int(12345).str();
  EXPECT_EQ(bytes.find(marker), std::string::npos);
  // The second search shows that the word is still written, as 0 between the group and the AI
  // destination, and not left out.
  EXPECT_NE(bytes.find(RecBytes().Int(7).Int(8).Int(2).Int(0).Int(3).Int(4).str()), std::string::npos);
}

// Item 3 works in percent: attack 55 plus 20 percent is 66, and defence 50 less 15 percent is
// 42.5, which ends as 42. HP 1200 is cut to 999 in the base itself, and the current value 3 is
// filled up to it.
TEST_F(CharaTest, RecalcStatsAddsEquipment) {
  FriendData c;
  c.m_Stat[STAT_ATTACK].m_nBase = 55;
  c.m_Stat[STAT_DEFENCE].m_nBase = 50;
  c.m_Stat[STAT_HP].m_nBase = 1200;
  c.m_Stat[STAT_HP].m_nCurrent = 3;
  c.m_Equip[0].m_nItem = 3;
  c.m_Equip[0].m_nCount = 1;
  c.RecalcStats();
  EXPECT_EQ(c.m_Stat[STAT_ATTACK].m_nCurrent, 66);
  EXPECT_EQ(c.m_Stat[STAT_DEFENCE].m_nCurrent, 42);
  EXPECT_EQ(c.m_Stat[STAT_HP].m_nBase, 999);
  EXPECT_EQ(c.m_Stat[STAT_HP].m_nCurrent, 999);
  EXPECT_EQ(c.WeaponHit(), 100);
  c.m_Equip[0].m_nItem = 0;
  // An empty weapon slot still has a hit value, 90.
  EXPECT_EQ(c.WeaponHit(), 90);
}

TEST_F(CharaTest, EquipAndUnequipMoveItemsThroughTheStock) {
  // A reference, so assigning to it replaces the stock inside Progress that Equip and Unequip work
  // on.
  Vector<ItemSlot>& stock = Progress.m_vItem;
  stock.assign(5, ItemSlot());
  Progress.AddItem(1, 2);
  Progress.AddItem(3, 1);
  FriendData c;
  ASSERT_EQ(c.Equip(0, stock[0]), 1);
  EXPECT_EQ(c.m_Equip[0].m_nItem, 1);
  EXPECT_EQ(c.m_Equip[0].m_nCount, 1);
  EXPECT_EQ(Progress.GetItemCount(1), 1);
  // A swap: item 3 leaves the stock and item 1 returns to it, bringing its count from 1 back to 2.
  ASSERT_EQ(c.Equip(0, stock[1]), 1);
  EXPECT_EQ(c.m_Equip[0].m_nItem, 3);
  EXPECT_EQ(Progress.GetItemCount(1), 2);
  EXPECT_EQ(Progress.GetItemCount(3), 0);

  // The stock already holds its limit of the equipped item: nothing changes.
  ItemList[3].m_nStackLimit = 2;
  // Two of item 3 reach the limit of 2, so the equipped one cannot go back. Both calls must refuse
  // before they touch a slot.
  Progress.AddItem(3, 2);
  const Vector<ItemSlot> before = stock;
  EXPECT_EQ(c.Equip(0, stock[0]), 0);
  EXPECT_EQ(c.Unequip(0), 0);
  EXPECT_EQ(c.m_Equip[0].m_nItem, 3);
  for (size_t i = 0; i < stock.size(); i++) EXPECT_EQ(stock[i].m_nCount, before[i].m_nCount);

  // A stock with no room for the old item keeps it equipped rather than losing it.
  ItemList[3].m_nStackLimit = 99;
  const Vector<ItemSlot> kept = stock;
  stock.assign(1, ItemSlot());
  Progress.AddItem(1, 1);
  // The one slot holds the very item to be equipped, and the call is still refused: the place it
  // would free does not count as room for item 3.
  EXPECT_EQ(c.Equip(0, stock[0]), 0);
  EXPECT_EQ(c.m_Equip[0].m_nItem, 3);
  EXPECT_EQ(c.Unequip(0), 0);

  stock = kept;
  EXPECT_EQ(c.Unequip(0), 1);
  EXPECT_EQ(c.m_Equip[0].m_nItem, 0);
  EXPECT_EQ(c.m_Equip[0].m_nCount, 0);
  // Taking off nothing counts as success, while slot 2 does not exist and is refused.
  EXPECT_EQ(c.Unequip(1), 1);
  EXPECT_EQ(c.Equip(2, stock[0]), 0);
}

TEST_F(CharaTest, SkillLookUps) {
  FriendData c;
  // Four empty slots. Skill 0 marks an empty one, so it cannot be learned, and neither can a skill
  // the unit already has. New skills go into the first empty slot.
  c.m_vSkill.resize(4);
  EXPECT_EQ(c.LearnSkill(0), 0);
  EXPECT_EQ(c.LearnSkill(4), 1);
  EXPECT_EQ(c.LearnSkill(4), 0);
  EXPECT_EQ(c.LearnSkill(2), 1);
  EXPECT_EQ(c.CountSkills(), 2);
  EXPECT_EQ(c.FindSkillSlot(4), 0);
  EXPECT_EQ(c.FindSkillSlot(2), 1);
  // A skill the unit lacks also gives 0, the same answer as slot 0, so the result alone does not
  // prove that the skill is held.
  EXPECT_EQ(c.FindSkillSlot(5), 0);
  EXPECT_EQ(c.FindSkillByKind(2), 1);  // skill 2 has effect kind 2
  EXPECT_EQ(c.FindSkillByKind(0), 2);  // an empty slot is skill 0, kind 0
  EXPECT_EQ(c.LearnSkill(1), 1);
  EXPECT_EQ(c.LearnSkill(3), 1);
  EXPECT_EQ(c.LearnSkill(5), 0);  // no empty slot left
}

TEST_F(CharaTest, MapStateResets) {
  FriendData c;
  c.m_Stat[STAT_HP].m_nBase = 30;
  // Puts the unit into the same used state before each reset, so that each reset is judged by what
  // it clears itself.
  auto mark = [&] {
    c.m_nOnMap = c.m_nActed = c.m_nKnockedOut = 1;
    c.m_Stat[STAT_HP].m_nCurrent = 1;
  };
  mark();
  c.ClearMapFlags();
  EXPECT_EQ(c.m_nOnMap + c.m_nActed, 0);
  EXPECT_EQ(c.m_nKnockedOut, 1);
  mark();
  c.ResetForMap();
  EXPECT_EQ(c.m_nKnockedOut, 1);
  EXPECT_EQ(c.m_Stat[STAT_HP].m_nCurrent, 30);
  // This setting decides whether ResetForMap lifts a knock-out. Without it the call above refilled
  // the HP but left the unit knocked out.
  GameSystem.m_nTempKnockOut = 1;
  mark();
  c.ResetForMap();
  EXPECT_EQ(c.m_nKnockedOut, 0);
  mark();
  c.ClearMapState();
  EXPECT_EQ(c.m_nOnMap + c.m_nActed + c.m_nKnockedOut, 0);
}

TEST_F(CharaTest, FriendDefaultsCostsAndPartyCount) {
  FriendData c;
  EXPECT_EQ(c.m_nClass, 1);
  EXPECT_EQ(c.m_nLevel, 1);
  EXPECT_EQ(c.m_nRandomName, 1);
  EXPECT_EQ(c.m_nStaysHirable, 1);
  EXPECT_EQ(c.m_Stat[STAT_SPEED].m_nStat, STAT_SPEED);
  EXPECT_EQ(c.m_nMaxLevel, 30);
  GameSystem.m_nHireCostBase = 100;
  GameSystem.m_nHireCostPerLevel = 20;
  GameSystem.m_nDismissCostBase = 10;
  c.m_nLevel = 5;
  // The base of 100 plus 20 for each of 5 levels gives 200.
  EXPECT_EQ(c.HireCost(), 200);
  EXPECT_EQ(c.DismissCost(), 10);
  c.m_nNoDismiss = 1;
  EXPECT_EQ(c.DismissCost(), 0);
  Vector<FriendData> party(4);
  // Class 0 marks an empty place: it costs nothing to hire and is not counted, so two of the four
  // remain.
  party[1].m_nClass = 0;
  party[3].m_nClass = 0;
  EXPECT_EQ(party[1].HireCost(), 0);
  EXPECT_EQ(CountPartyMembers(party), 2);
}

TEST_F(CharaTest, TheHeldEventFollowsTheUnitOnlyInTheStageThatBoundIt) {
  FriendData unit;
  EXPECT_EQ(unit.MoveHeldEvent(), 0);
  EventSet event;
  unit.HoldEvent(&event);
  unit.m_nX = 6;
  unit.m_nY = 2;
  EXPECT_EQ(unit.HeldEvent(), &event);
  EXPECT_EQ(unit.MoveHeldEvent(), 1);
  EXPECT_EQ(event.m_nX, 6);
  EXPECT_EQ(event.m_nY, 2);

  // A copy made for the save keeps the link, and neither follows it once another stage is up.
  FriendData copy = unit;
  // Constructing another StageData leaves the link alone. It is the reset of CurrentStage that
  // ends it, for the copy as well, although the event object still exists. MoveHeldEvent then does
  // nothing and the event stays at 6.
  const StageData scratch;
  EXPECT_EQ(unit.HeldEvent(), &event);
  CurrentStage.SetDefaults();
  unit.m_nX = 9;
  EXPECT_EQ(unit.HeldEvent(), nullptr);
  EXPECT_EQ(copy.HeldEvent(), nullptr);
  EXPECT_EQ(unit.MoveHeldEvent(), 0);
  EXPECT_EQ(event.m_nX, 6);
}

}  // namespace
