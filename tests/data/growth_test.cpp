/*
 * Checks how characters grow: the stat growth laid out by Setup, its use in level-ups, learning
 * skills, experience from a fight, and names picked from a file. Growth is held in hundredths of a
 * point, and what does not make a whole point is carried to the next level. Tests change the class
 * and system tables first and then call Setup, which works from them. Where chance is involved,
 * the generator is seeded right before the call under test, so the order of draws is part of what
 * is checked.
 */
#include <gtest/gtest.h>

#include <set>

#include "charafixture.h"
#include "data/chara.h"
#include "platform/random.h"

namespace {

class GrowthTest : public CharaFixture {
 protected:
  // A plain character of class 2 with random growth, skills and names off.
  FriendData Plain() {
    FriendData c;
    c.m_nClass = 2;
    c.m_nRandomGrowth = c.m_nRandomSkills = c.m_nRandomName = 0;
    c.FixIndices();
    return c;
  }
};

TEST_F(GrowthTest, EvenGrowthReachesTheFinalStat) {
  ClassList[2].m_nMaxLevel = 20;
  ClassList[2].m_nStartStat[STAT_ATTACK] = 10;
  ClassList[2].m_nFinalStat[STAT_ATTACK] = 200;
  FriendData c = Plain();
  c.m_nLevel = 20;
  c.Setup();
  // (200 - 10) x 100 / 19 steps = 1000 hundredths, or 10 points a level, and 10 + 19 x 10 = 200 at
  // level 20.
  EXPECT_EQ(c.m_vGrowth[STAT_ATTACK][1], 1000);
  EXPECT_EQ(c.m_vGrowth[STAT_ATTACK][19], 1000);
  EXPECT_EQ(c.m_nLevel, 20);
  EXPECT_EQ(c.m_Stat[STAT_ATTACK].m_nBase, 200);
  EXPECT_EQ(c.m_Stat[STAT_ATTACK].m_nCurrent, 200);
}

TEST_F(GrowthTest, GrowthCarriesHundredthsFromLevelToLevel) {
  ClassList[2].m_nMaxLevel = 4;
  ClassList[2].m_nStartStat[STAT_ATTACK] = 10;
  ClassList[2].m_nFinalStat[STAT_ATTACK] = 11;
  // One point over three steps is 33 hundredths a level. From a carry of 50 the sums are 83, then
  // 116, which gives the point and leaves 16, then 49. Without that starting carry, 99 would never
  // make a point.
  const int expected[] = {10, 10, 11, 11};
  for (int nLevel = 1; nLevel <= 4; nLevel++) {
    FriendData c = Plain();
    c.m_nLevel = nLevel;
    c.Setup();
    EXPECT_EQ(c.m_vGrowth[STAT_ATTACK][1], 33);
    EXPECT_EQ(c.m_Stat[STAT_ATTACK].m_nBase, expected[nLevel - 1]) << nLevel;
  }
}

struct CarryCase {
  int nCarry, nGrowth, nGain, nCarryAfter;
};

TEST_F(GrowthTest, LevelUpSplitsGrowthIntoPointsAndCarry) {
  // In each row 100 x gain + new carry equals old carry + growth: 83 + 33 = 116 gives 1 point and
  // 16. A negative sum takes one point more than plain division gives, so -150 yields -2 and 50,
  // and an exact -100 yields -2 and 100.
  const CarryCase cases[] = {{50, -150, -2, 100}, {50, -50, 0, 0}, {0, -150, -2, 50}, {50, 33, 0, 83},
                             {83, 33, 1, 16},     {0, 250, 2, 50},    {10, -20, -1, 90}};
  for (const CarryCase& k : cases) {
    FriendData c = Plain();
    c.m_Stat[STAT_ATTACK].m_nBase = 100;
    c.m_nGrowCarry[STAT_ATTACK] = k.nCarry;
    c.m_vGrowth[STAT_ATTACK][1] = k.nGrowth;
    c.m_nLevel = 1;
    // A level costs 100 experience, so this pays for exactly one step, which uses the growth entry
    // of the level being left.
    c.m_nExp = 100;
    c.LevelUp(false);
    EXPECT_EQ(c.m_nLevel, 2);
    EXPECT_EQ(c.m_Stat[STAT_ATTACK].m_nBase, 100 + k.nGain) << k.nCarry << " " << k.nGrowth;
    EXPECT_EQ(c.m_nGrowCarry[STAT_ATTACK], k.nCarryAfter) << k.nCarry << " " << k.nGrowth;
  }
}

TEST_F(GrowthTest, MaximumLevelOneGivesNoGrowth) {
  ClassList[2].m_nMaxLevel = 1;
  ClassList[2].m_nFinalStat[STAT_HP] = 50;
  FriendData c = Plain();
  c.m_nLevel = 1;
  c.Setup();
  // With a top level of 1 there is no step to spread the 50 HP over. The growth list has a single
  // entry and a higher level cannot be set.
  c.SetLevel(5, false);
  EXPECT_EQ(c.m_nLevel, 1);
  EXPECT_EQ(c.m_nExp, 0);
  EXPECT_EQ(c.m_vGrowth[STAT_HP].size(), 1u);
}

TEST_F(GrowthTest, LevelUpLearnsScheduledSkills) {
  FriendData c = Plain();
  c.m_nLevel = 3;
  c.Setup();
  // Setup may have made a plan of its own, which would mix with the entries below.
  c.m_vSkillPlan.clear();
  for (auto [skill, level] : {std::pair{2, 4}, {0, 9}, {3, 5}, {4, 7}}) {
    SkillPlan plan;
    plan.m_nSkill = skill;
    plan.m_nLevel = level;
    c.m_vSkillPlan.push_back(plan);
  }
  // 250 experience is two levels and 50 left over. Passing levels 4 and 5 teaches skills 2 and 3;
  // the entry without a skill is dropped, and skill 4 waits for level 7.
  c.m_nExp = 250;
  c.LevelUp(false);
  EXPECT_EQ(c.m_nLevel, 5);
  EXPECT_EQ(c.m_nExp, 50);
  EXPECT_EQ(c.m_vSkill[0].m_nSkill, 2);
  EXPECT_EQ(c.m_vSkill[1].m_nSkill, 3);
  EXPECT_EQ(c.CountSkills(), 2);
  ASSERT_EQ(c.m_vSkillPlan.size(), 1u);
  EXPECT_EQ(c.m_vSkillPlan[0].m_nSkill, 4);
}

TEST_F(GrowthTest, ExperienceOfAFight) {
  // The raw value is 5 + 2 x (given level - own level): 7 for level 11, 11 for level 13 and -13
  // for level 1, which is raised to 0.
  GameSystem.m_nExpBase = 5;
  GameSystem.m_dExpPerLevel = 2;
  GameSystem.m_dExpFactor = 1.5;
  FriendData c = Plain();
  c.m_nLevel = 10;
  ClassList[2].m_nExpRate = 50;
  EXPECT_EQ(c.CalcExp(11, false), 3);   // 7 x 50 / 100
  EXPECT_EQ(c.CalcExp(11, true), 5);    // trunc(7 x 1.5) = 10, halved
  EXPECT_EQ(c.CalcExp(1, false), 0);    // negative
  ClassList[2].m_nExpRate = 100;
  EXPECT_EQ(c.CalcExp(13, false), 11);
}

TEST_F(GrowthTest, SeededSetupIsRepeatableAndDrawsInOrder) {
  GameSystem.m_nGrowPointMin = 2;
  GameSystem.m_nGrowPointMax = 6;
  for (double& w : GameSystem.m_dStatWeight) w = 1;
  ClassList[2].m_nFinalStat[STAT_HP] = 40;
  FriendData t = Plain();
  t.m_nRandomGrowth = 1;
  t.m_nLevel = 10;
  SeedRandom(7);
  FriendData a = t;
  a.Setup();
  SeedRandom(7);
  FriendData b = t;
  b.Setup();
  EXPECT_EQ(a.m_vGrowth[STAT_HP], b.m_vGrowth[STAT_HP]);
  EXPECT_EQ(a.m_Stat[STAT_HP].m_nBase, b.m_Stat[STAT_HP].m_nBase);

  // The carries are the first draws: party side, random growth, learning on.
  SeedRandom(11);
  FriendData c = t;
  c.ResetGrowthCarry(false);
  SeedRandom(11);
  // One draw for each stat, in stat order, giving 0 to 90. An extra draw or another order in
  // ResetGrowthCarry would break the match.
  for (int s = 0; s < STAT_COUNT; s++) EXPECT_EQ(c.m_nGrowCarry[s], Random() % 91);
  // With true, the carry is a fixed 50 even though random growth is on.
  c.ResetGrowthCarry(true);
  for (int s = 0; s < STAT_COUNT; s++) EXPECT_EQ(c.m_nGrowCarry[s], 50);
}

TEST_F(GrowthTest, ReversedRandomRangesDoNotDivideByZero) {
  // The three ranges have their upper end below the lower one. Setup must still finish, and the
  // skill's level comes out as the lower end, 9.
  GameSystem.m_nGrowPointMin = 5;
  GameSystem.m_nGrowPointMax = 1;
  GameSystem.m_nSkillPlanMin = 3;
  GameSystem.m_nSkillPlanMax = -4;
  SkillList[3].m_nLearnLevelLow = 9;
  SkillList[3].m_nLearnLevelHigh = 2;
  SkillList[3].m_nLearnBase = 100;
  ClassList[2].m_vAptitude = {1, 1};
  FriendData c = Plain();
  c.m_nRandomGrowth = c.m_nRandomSkills = 1;
  c.m_nLevel = 1;
  c.Setup();
  ASSERT_FALSE(c.m_vSkillPlan.empty());
  EXPECT_EQ(c.m_vSkillPlan[0].m_nSkill, 3);
  EXPECT_EQ(c.m_vSkillPlan[0].m_nLevel, 9);
}

class RandomNameTest : public GrowthTest {
 protected:
  std::string Pick(const std::string& text, unsigned nSeed = 1) {
    WriteFile("data/RandomName.txt", text);
    FriendData c = Plain();
    // A known name shows whether PickRandomName left it alone.
    c.m_strName = "kept";
    SeedRandom(nSeed);
    m_nResult = c.PickRandomName();
    return c.m_strName;
  }
  int m_nResult = 0;
};

TEST_F(RandomNameTest, NamesComeOneALine) {
  EXPECT_EQ(Pick("Alice\r\n"), "Alice");
  EXPECT_EQ(m_nResult, 1);
  EXPECT_EQ(Pick(""), "kept");
  EXPECT_EQ(m_nResult, 0);
  EXPECT_EQ(Pick("\n\n"), "kept");
  // Names are cut to 16 places, where a kana takes two. Eight kana fit exactly; after a leading
  // "a" only seven do, 15 places, because half a character may not be kept.
  EXPECT_EQ(Pick("abcdefghijklmnopqrst\n"), "abcdefghijklmnop");
  EXPECT_EQ(Pick("アイウエオカキクケ\n"), "アイウエオカキク");
  EXPECT_EQ(Pick("aアイウエオカキクケ\n"), "aアイウエオカキ");
}

TEST_F(RandomNameTest, ALastLineWithoutLineFeedCounts) {
  std::set<std::string> seen;
  for (unsigned seed = 1; seed < 40; seed++) seen.insert(Pick("Alice\n\nBob", seed));
  EXPECT_EQ(seen, (std::set<std::string>{"Alice", "Bob"}));
  SeedRandom(5);
  // The draw is taken modulo 2, not 3, since the blank line between the names is no candidate.
  const int n = Random() % 2;
  EXPECT_EQ(Pick("Alice\n\nBob", 5), n == 0 ? "Alice" : "Bob");
}

TEST_F(RandomNameTest, WithoutTheFileTheStoredNameStays) {
  FriendData c = Plain();
  c.m_strName = "stored";
  c.m_nRandomName = 1;
  EXPECT_EQ(c.PickRandomName(), 0);
  // Setup asks for a random name here as well, and must also live with the missing file.
  c.Setup();
  EXPECT_EQ(c.m_strName, "stored");
}

}  // namespace
