// The battle unit: set-up from a record, land bonuses, regeneration and the write-back.
#include "battle/battlechara.h"

#include "battle_world.h"

namespace {

// Adds nothing to the shared world; it only gives these tests a suite name of their own.
class BattleCharaTest : public BattleWorld {};

// HP and the fighting stats are taken over differently. HP keeps the record's maximum of 50 with
// 30 left, while attack takes the current 12 as its maximum too. In both cases m_nBase holds the
// value the fight starts from.
TEST_F(BattleCharaTest, SetupTakesCurrentValuesAsTheFightsStart) {
  party.m_Stat[STAT_HP].m_nCurrent = 30;
  party.m_Stat[STAT_ATTACK].m_nBase = 9;  // the value without equipment is not the battle's
  party.m_Stat[STAT_ATTACK].m_nCurrent = 12;
  party.m_Equip[0].m_nItem = ITEM_SWORD;
  party.m_Equip[0].m_nCount = 1;
  // Only the middle slot is filled, so the checks show that empty slots are copied too and a skill
  // keeps its position.
  party.m_vSkill.resize(3);
  party.m_vSkill[1].m_nSkill = 2;
  BattleChara unit;
  unit.SetupFromFriend(party);
  // The unit keeps a pointer to the record for the later write-back, so the record has to outlive
  // it or the unit has to be Reset first.
  EXPECT_EQ(unit.m_pChara, &party);
  EXPECT_EQ(unit.m_strName, party.m_strName);
  EXPECT_EQ(unit.m_bAI, 0);
  EXPECT_EQ(unit.m_nClass, 1);
  EXPECT_EQ(unit.Maximum(STAT_HP), 50);
  EXPECT_EQ(unit.Current(STAT_HP), 30);
  EXPECT_EQ(unit.m_nBase[STAT_HP], 30);
  EXPECT_EQ(unit.Maximum(STAT_ATTACK), 12);
  EXPECT_EQ(unit.Current(STAT_ATTACK), 12);
  EXPECT_EQ(unit.m_nBase[STAT_ATTACK], 12);
  EXPECT_EQ(unit.m_equip[0].m_nItem, ITEM_SWORD);
  ASSERT_EQ(unit.m_skills.size(), 3u);
  EXPECT_EQ(unit.m_skills[1].m_nSkill, 2);

  unit.m_nPoints = 700;
  unit.m_nKo = 2;
  unit.Reset();
  EXPECT_EQ(unit.m_pChara, nullptr);
  EXPECT_EQ(unit.m_nPoints, 0);
  EXPECT_EQ(unit.m_nKo, 0);
  EXPECT_TRUE(unit.m_skills.empty());
}

TEST_F(BattleCharaTest, LandBonusIsFlatOrPercentOfTheMaximumWithinBounds) {
  struct Case {
    int percent, bonus, stat, expected;
  } cases[] = {{1, 10, 45, 50}, {1, -10, 45, 40}, {0, 7, 45, 52}, {0, 50, 990, 999}, {0, -50, 20, 0}, {1, 0, 45, 45}};
  for (const Case& c : cases) {
    LandList[LAND_FOREST].m_nPercent = c.percent;
    LandList[LAND_FOREST].m_nModifier[STAT_DEFENCE] = c.bonus;
    LandList[LAND_FOREST].m_nModifier[STAT_HP] = 40;  // regeneration, never a bonus
    party.m_Stat[STAT_DEFENCE].m_nCurrent = c.stat;
    BattleChara unit;
    unit.SetupFromFriend(party);
    // The second argument 0 adds the bonus to the stat as it stands; the next test passes 1 to
    // start again from m_nBase.
    unit.AddLandBonus(LAND_FOREST, 0);
    EXPECT_EQ(unit.Current(STAT_DEFENCE), c.expected) << c.bonus << (c.percent ? "%" : "") << " on " << c.stat;
    EXPECT_EQ(unit.Current(STAT_HP), 50);
    EXPECT_EQ(unit.m_nBase[STAT_DEFENCE], c.stat);  // the start value keeps no land bonus
  }
}

TEST_F(BattleCharaTest, ResetReplacesTheOldLandsBonusAndLandZeroGivesNone) {
  LandList[LAND_PLAIN].m_nModifier[STAT_SPEED] = 5;
  LandList[LAND_FOREST].m_nModifier[STAT_SPEED] = -3;
  LandList[LAND_NONE].m_nModifier[STAT_SPEED] = 100;
  BattleChara unit;
  unit.SetupFromFriend(party);
  unit.AddLandBonus(LAND_PLAIN, 0);
  EXPECT_EQ(unit.Current(STAT_SPEED), 15);
  // The next land is worked out from here: 10 + 4 - 3 = 11. Keeping the old bonus of 5 would give
  // 16, and ignoring the stat change 7.
  unit.m_nBase[STAT_SPEED] += 4;  // a stat change made during the battle moves the start value
  unit.AddLandBonus(LAND_FOREST, 1);
  EXPECT_EQ(unit.Current(STAT_SPEED), 11);
  // Record 0 carries a bonus of 100 that must not be read: the result is the plain start value 14.
  unit.AddLandBonus(LAND_NONE, 1);
  EXPECT_EQ(unit.Current(STAT_SPEED), 14);
}

TEST_F(BattleCharaTest, RegenerationSumsEquipmentAndLand) {
  // In the second case weapon and land add up before the bounds apply: 20 + 10 + 5 = 35. In the
  // last one 20 + 80 is cut to the maximum of 50.
  struct Case {
    int weaponHp, landHp, landPercent, sp, hpBefore, spBefore, hpAfter, spAfter;
  } cases[] = {
      {0, -50, 0, 0, 20, 5, 1, 5},    // regeneration never knocks a unit out
      {10, 5, 0, -30, 20, 5, 35, 0},  // SP may fall to 0
      {0, 10, 1, 100, 20, 5, 25, 20}, // 10 percent of 50; SP stops at its maximum
      {40, 40, 0, 0, 20, 5, 50, 5},
  };
  ItemList[ITEM_SWORD].m_nAmount[STAT_HP] = 0;
  for (const Case& c : cases) {
    ItemList[ITEM_SWORD].m_nAmount[STAT_HP] = c.weaponHp;
    LandList[LAND_PLAIN].m_nModifier[STAT_HP] = c.landHp;
    LandList[LAND_PLAIN].m_nModifier[STAT_SP] = c.sp;
    LandList[LAND_PLAIN].m_nPercent = c.landPercent;
    party.m_Equip[0].m_nItem = ITEM_SWORD;
    // The record is changed before SetupFromFriend, because the unit takes its values over at that
    // moment.
    party.m_Stat[STAT_HP].m_nCurrent = c.hpBefore;
    party.m_Stat[STAT_SP].m_nCurrent = c.spBefore;
    BattleChara unit;
    unit.SetupFromFriend(party);
    unit.Regenerate(LAND_PLAIN);
    EXPECT_EQ(unit.Current(STAT_HP), c.hpAfter) << c.weaponHp << " + " << c.landHp;
    EXPECT_EQ(unit.Current(STAT_SP), c.spAfter) << c.sp;
  }

  // The percent flag of each part is its own record's: the tonic's 30 percent of 50 HP.
  party.m_Equip[0] = {};
  // The weapon slot is emptied first, since the sword still carries the 40 HP of the last case.
  // What remains is 10 + 15 from the tonic + a flat 1 from the land = 26; applying the land's flag
  // to the tonic would give 41.
  party.m_Equip[1].m_nItem = ITEM_TONIC;
  party.m_Stat[STAT_HP].m_nCurrent = 10;
  LandList[LAND_PLAIN].m_nModifier[STAT_HP] = 1;
  LandList[LAND_PLAIN].m_nPercent = 0;
  BattleChara unit;
  unit.SetupFromFriend(party);
  unit.Regenerate(LAND_PLAIN);
  EXPECT_EQ(unit.Current(STAT_HP), 26);
}

TEST_F(BattleCharaTest, WriteBackGivesHpSpAndKnockOutOnly) {
  BattleChara unit;
  unit.SetupFromFriend(party);
  unit.m_stats[STAT_HP].m_nCurrent = 0;
  unit.m_stats[STAT_SP].m_nCurrent = 4;
  unit.m_stats[STAT_ATTACK].m_nCurrent = 99;
  // A maximum raised during the fight stays in the fight: the record keeps its 50, while
  // RestoreHpSp below fills up to this 70.
  unit.m_stats[STAT_HP].m_nBase = 70;
  unit.m_nKo = 2;
  // The result tells the caller that the unit leaves the party, which is the case for a fallen
  // party unit while m_nTempKnockOut is 0.
  EXPECT_TRUE(unit.WriteBack());
  EXPECT_EQ(party.m_nKnockedOut, 2);
  EXPECT_EQ(party.m_Stat[STAT_HP].m_nCurrent, 0);
  EXPECT_EQ(party.m_Stat[STAT_SP].m_nCurrent, 4);
  EXPECT_EQ(party.m_Stat[STAT_HP].m_nBase, 50);
  EXPECT_EQ(party.m_Stat[STAT_ATTACK].m_nCurrent, 30);

  unit.RestoreHpSp();
  EXPECT_EQ(unit.Current(STAT_HP), 70);
  EXPECT_EQ(unit.Current(STAT_SP), 20);
}

// Only a fallen party unit leaves the party, and not while knocked-out units stay in it.
TEST_F(BattleCharaTest, OnlyAFallenPartyUnitLeavesTheParty) {
  struct Case {
    int side, ko, tempKnockOut;
    bool leaves;
  } cases[] = {{0, 2, 0, true}, {0, 1, 0, true}, {0, 0, 0, false}, {0, 2, 1, false}, {1, 2, 0, false}, {1, 2, 1, false}};
  for (const Case& c : cases) {
    GameSystem.m_nTempKnockOut = c.tempKnockOut;
    // Both record types are used through their common base, so one set-up and one write-back serve
    // either side.
    CharaData& record = c.side ? enemy : party;
    BattleChara unit;
    unit.SetupFromFriend(record);
    unit.m_nKo = c.ko;
    unit.m_stats[STAT_HP].m_nCurrent = c.ko ? 0 : 12;
    EXPECT_EQ(unit.WriteBack(), c.leaves) << "side " << c.side << " ko " << c.ko << " switch " << c.tempKnockOut;
    // The knock-out and the HP reach the record whether or not the unit leaves; the result only
    // reports the departure.
    EXPECT_EQ(record.m_nKnockedOut, c.ko);
    EXPECT_EQ(record.m_Stat[STAT_HP].m_nCurrent, c.ko ? 0 : 12);
    EXPECT_EQ(record.m_nClass, 1);
  }
}

}  // namespace
