/*
 * Checks enemies from their record to the units standing on a stage. Records are saved and
 * reloaded through the database functions, and CreateStageEnemies reads Enemy.dat, matches it with
 * the placements of a stage and fills a list of units and a list of pointers to them. The
 * remaining tests call Setup on a single enemy and look at the stats and skills it computes from
 * its class, the difficulty and its battle rules. Settings in GameSystem, Progress, ClassList and
 * SkillList feed these results, so the fixture first makes them neutral.
 */
#include "data/enemy.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <filesystem>

#include "control.h"
#include "data/stagedata.h"
#include "platform/random.h"
#include "progressfixture.h"

namespace {

class EnemyTest : public ProgressFixture {
 protected:
  void SetUp() override {
    ProgressFixture::SetUp();
    // At 100 percent and with no bonus, Setup returns the class values unchanged: attack 45 and HP
    // 40. Each test then changes just the setting it is about.
    for (int& n : GameSystem.m_nEnemyStatPercent) n = 100;
    for (int& n : GameSystem.m_nDifficultyBonus) n = 0;
    ClassList[2].m_nStartStat[STAT_ATTACK] = 45;
    ClassList[2].m_nStartStat[STAT_HP] = 40;
    SkillList[1].m_nSp = 8;  // an attack magic (effect 1)
    SkillList[4].m_nSp = 2;
    // Three groups make 0 to 2 the valid destinations of map rules.
    stage_.m_vPosGroup.resize(3);
    std::filesystem::create_directories("data/database");
  }
  void TearDown() override {
    // The scripted answers and recorded boxes are not members of the fixture, so they would
    // otherwise carry over into the next test.
    wincontrol::clear_message_box_script();
    wincontrol::clear_message_box_records();
    ProgressFixture::TearDown();
  }

  static EnemyData Template(int nClass = 2) {
    EnemyData e;
    e.m_nClass = nClass;
    e.m_nLevel = 1;
    return e;
  }
  // Enemy.dat with `nRecords` records of class 2, each with one map rule of its own.
  void WriteEnemyDat(int nRecords) {
    Vector<EnemyData> list(nRecords, Template());
    for (EnemyData& e : list) e.m_vAiOrder.resize(1);
    ASSERT_TRUE(SaveDatabase("data\\database\\Enemy.dat", list));
  }
  // Gives the placement two rules, one more than WriteEnemyDat gives a record, so a unit shows by
  // its count whose rules it took. The first rule keeps destination 0.
  void Place(int nEnemy, int x, int y, int nGroup, int nDestination) {
    EnemyPlace place;
    place.m_nEnemy = nEnemy;
    place.m_nX = x;
    place.m_nY = y;
    place.m_nEnemyGroup = nGroup;
    place.m_vAiOrder.resize(2);
    place.m_vAiOrder[1].m_nDestination = nDestination;
    stage_.m_vEnemyPlace.push_back(place);
  }

  StageData stage_;
  Vector<EnemyData> units_;
  // These point into units_, so they hold only as long as that list is not reallocated.
  Vector<EnemyData*> links_;
};

TEST_F(EnemyTest, NewRecord) {
  EnemyData e;
  EXPECT_EQ(e.m_nClass, 1);
  EXPECT_EQ(e.m_nLevel, 1);
  EXPECT_EQ(e.m_nSide, 1);
  EXPECT_EQ(e.m_nRandomGrowth, 0);
  EXPECT_EQ(e.m_nRandomSkills, 0);
  EXPECT_EQ(e.m_nRandomName, 0);
  EXPECT_EQ(e.m_Stat[STAT_SPEED].m_nStat, STAT_SPEED);
  EXPECT_TRUE(e.m_vAiOrder.empty());
  // A new enemy has no map rules but does have one battle rule, a plain attack, so code that adds
  // rules with resize starts from index 1.
  ASSERT_EQ(e.m_vAiAction.size(), 1u);
  EXPECT_EQ(e.m_vAiAction[0].m_nAction, AI_ATTACK);
}

TEST_F(EnemyTest, EnemyDatRoundTripWithBothRuleLists) {
  Vector<EnemyData> list(2, Template());
  // The trailing carriage return is gone after the load.
  list[1].m_strName = "スライム\r";
  list[1].m_vAiOrder.resize(2);
  list[1].m_vAiOrder[1].m_nRange = 4;
  list[1].m_vAiAction.resize(3);
  list[1].m_vAiAction[1].m_nAction = AI_SKILL;
  list[1].m_vAiAction[1].m_nSkill = 4;
  list[1].m_vAiAction[2].m_nAction = AI_QUICK;
  list[1].m_vAiAction[2].m_nSkill = 40;
  list[1].m_vAiAction[2].m_vCondition.resize(2);
  ASSERT_TRUE(SaveDatabase("Enemy.dat", list));
  Vector<EnemyData> loaded;
  ASSERT_TRUE(LoadDatabase("Enemy.dat", loaded));
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[1].m_strName, "スライム");
  ASSERT_EQ(loaded[1].m_vAiOrder.size(), 2u);
  EXPECT_EQ(loaded[1].m_vAiOrder[1].m_nRange, 4);
  ASSERT_EQ(loaded[1].m_vAiAction.size(), 3u);
  EXPECT_EQ(loaded[1].m_vAiAction[1].m_nSkill, 4);
  EXPECT_EQ(loaded[1].m_vAiAction[2].m_nSkill, 0);  // outside the skill list
  // The conditions are kept even though the rule lost its skill.
  EXPECT_EQ(loaded[1].m_vAiAction[2].m_vCondition.size(), 2u);

  const std::string bytes = ReadFile("Enemy.dat");
  // Whether one byte or thirty are cut off, the load fails and the two enemies loaded before stay
  // in the list.
  for (size_t nCut : {bytes.size() - 1, bytes.size() - 30}) {
    WriteFile("Short.dat", bytes.substr(0, nCut));
    EXPECT_FALSE(LoadDatabase("Short.dat", loaded));
    EXPECT_EQ(loaded.size(), 2u);
  }
}

TEST_F(EnemyTest, PlacementsMakeUnitsOfKnownEnemiesOnly) {
  // Ten records allow the numbers 1 to 9. Number 0 places nobody although a record 0 exists, and
  // 99, -1 and 10 are skipped without making the call fail.
  WriteEnemyDat(10);
  Place(3, 4, 5, 2, 2);
  Place(0, 1, 1, 0, 0);
  Place(99, 1, 1, 0, 0);
  Place(-1, 1, 1, 0, 0);
  Place(10, 1, 1, 0, 0);
  // Leftover units from an earlier stage, which the call must replace and not add to.
  units_.resize(5);
  ASSERT_EQ(CreateStageEnemies(units_, links_, stage_), 1);
  ASSERT_EQ(units_.size(), 1u);
  const EnemyData& unit = units_[0];
  EXPECT_EQ(unit.m_nIndex, 3);
  EXPECT_EQ(unit.m_nX, 4);
  EXPECT_EQ(unit.m_nY, 5);
  EXPECT_EQ(unit.m_nEnemyGroup, 2);
  ASSERT_EQ(unit.m_vAiOrder.size(), 2u);  // the placement's rules, not the template's one
  // The destination number has become an address inside stage_, so its position groups must stay
  // where they are while the unit uses them.
  EXPECT_EQ(unit.m_vAiOrder[0].m_pDestination, &stage_.m_vPosGroup[0]);
  EXPECT_EQ(unit.m_vAiOrder[1].m_pDestination, &stage_.m_vPosGroup[2]);
  EXPECT_EQ(unit.m_Stat[STAT_ATTACK].m_nBase, 45);
  EXPECT_EQ(unit.m_Stat[STAT_HP].m_nCurrent, 40);
  ASSERT_EQ(links_.size(), 1u);
  EXPECT_EQ(links_[0], &units_[0]);
}

// Random growth makes the separate set-up visible: if one finished unit were copied for both
// places, their growth lists would be equal. The fixed seed keeps the outcome repeatable.
TEST_F(EnemyTest, SameEnemyTwiceGivesTwoUnitsSetUpApart) {
  Vector<EnemyData> list(2, Template());
  list[1].m_nRandomGrowth = 1;
  list[1].m_nLevel = 10;
  GameSystem.m_nGrowPointMin = 50;
  GameSystem.m_nGrowPointMax = 100;
  for (double& d : GameSystem.m_dStatWeight) d = 1.0;
  ClassList[2].m_nFinalStat[STAT_ATTACK] = 145;
  ASSERT_TRUE(SaveDatabase("data\\database\\Enemy.dat", list));
  Place(1, 0, 0, 0, 0);
  Place(1, 1, 0, 0, 0);
  SeedRandom(3);
  // The result is 1 for two units as well, so it reports success and not a number of units.
  ASSERT_EQ(CreateStageEnemies(units_, links_, stage_), 1);
  ASSERT_EQ(units_.size(), 2u);
  EXPECT_NE(units_[0].m_vGrowth[STAT_ATTACK], units_[1].m_vGrowth[STAT_ATTACK]);
  EXPECT_EQ(links_[1], &units_[1]);
  units_[0].m_nX = 9;
  EXPECT_EQ(units_[1].m_nX, 1);
}

TEST_F(EnemyTest, MissingEnemyDatLeavesTheListsAndSaysSo) {
  // The answer is prepared first because the failed load puts up a message box.
  wincontrol::script_message_box_answers({IDOK});
  units_.resize(2);
  links_.push_back(&units_[1]);
  EXPECT_EQ(CreateStageEnemies(units_, links_, stage_), 0);
  EXPECT_EQ(units_.size(), 2u);
  EXPECT_EQ(links_.size(), 1u);
  const auto boxes = wincontrol::message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text_utf8, reinterpret_cast<const char*>(u8"data\\database\\Enemy.dat のロードに失敗！"));

  // A damaged file is refused the same way.
  WriteEnemyDat(3);
  const std::string bytes = ReadFile("data/database/Enemy.dat");
  WriteFile("data/database/Enemy.dat", bytes.substr(0, bytes.size() - 8));
  EXPECT_EQ(CreateStageEnemies(units_, links_, stage_), 0);
  EXPECT_EQ(units_.size(), 2u);
}

TEST_F(EnemyTest, DifficultyBonusFlatOrPercent) {
  struct Case {
    bool bPercent;
    int nStep, nDifficulty, nExpected;
  } cases[] = {
      {true, 10, 2, 54},  {false, 3, 2, 51},          {true, 10, 0, 45},         {false, 3, 0, 45},
      {true, 11, 1, 50},  {false, -100, 1, 0},        {false, INT_MAX, INT_MAX, 999},
      {true, INT_MAX, INT_MAX, 999},                  {true, INT_MIN, 3, 0},
  };
  for (const Case& c : cases) {
    GameSystem.m_nDifficultyPercent = c.bPercent;
    GameSystem.m_nDifficultyBonus[STAT_ATTACK] = c.nStep;
    Progress.m_nDifficulty = c.nDifficulty;
    EnemyData e = Template();
    e.Setup();
    EXPECT_EQ(e.m_Stat[STAT_ATTACK].m_nBase, c.nExpected) << c.bPercent << " " << c.nStep << " x " << c.nDifficulty;
  }
  // HP gets its bonus too, and the unit starts with its HP full.
  GameSystem.m_nDifficultyPercent = 0;
  GameSystem.m_nDifficultyBonus[STAT_HP] = 5;
  Progress.m_nDifficulty = 2;
  EnemyData e = Template();
  e.Setup();
  // The class value of 40 plus 5 points for each of 2 steps.
  EXPECT_EQ(e.m_Stat[STAT_HP].m_nBase, 50);
  EXPECT_EQ(e.m_Stat[STAT_HP].m_nCurrent, 50);
}

TEST_F(EnemyTest, StatPercentsScaleOnlyClassStats) {
  struct Case {
    // Half of 45 is 22.5 and becomes 23, and 150 percent is 67.5 and becomes 68. A start value of
    // the enemy's own, 30, replaces the class value and is not scaled.
    int nPercent, nOwnStart, nExpected;
  } cases[] = {{100, 0, 45}, {50, 0, 23}, {0, 0, 0}, {150, 0, 68}, {50, 30, 30}, {INT_MAX, 0, 999}};
  for (const Case& c : cases) {
    GameSystem.m_nEnemyStatPercent[STAT_ATTACK] = c.nPercent;
    EnemyData e = Template();
    e.m_nOwnStart[STAT_ATTACK] = c.nOwnStart;
    e.Setup();
    EXPECT_EQ(e.m_Stat[STAT_ATTACK].m_nBase, c.nExpected) << c.nPercent << " " << c.nOwnStart;
  }
}

TEST_F(EnemyTest, LearnsTheSkillsOfItsBattleRulesOnly) {
  EnemyData e = Template();
  SkillPlan plan;
  // The plan would be due at level 1, yet Setup learns nothing from it. The skill list still gets
  // one slot for each entry of SkillList.
  plan.m_nSkill = 2;
  plan.m_nLevel = 1;
  e.m_vSkillPlan.push_back(plan);
  e.Setup();
  EXPECT_EQ(e.CountSkills(), 0);
  EXPECT_EQ(e.m_vSkill.size(), SkillList.size());

  EnemyData f = Template();
  f.m_vAiAction.resize(3);
  f.m_vAiAction[1].m_nAction = AI_SKILL;
  f.m_vAiAction[1].m_nSkill = 4;
  f.m_vAiAction[2].m_nAction = AI_QUICK;
  f.m_vAiAction[2].m_nSkill = 5;
  f.m_vAiAction[0].m_nSkill = 3;  // a plain attack names no skill
  f.Setup();
  EXPECT_EQ(f.CountSkills(), 2);
  // Skills fill the slots in the order of the rules that name them.
  EXPECT_EQ(f.m_vSkill[0].m_nSkill, 4);
  EXPECT_EQ(f.m_vSkill[1].m_nSkill, 5);
}

TEST_F(EnemyTest, CanUseMagicWhenTheSpCoversIt) {
  struct Case {
    int nAction, nSkill, nSp, nExpected;
  } cases[] = {
      {AI_SKILL, 1, 7, 0}, {AI_SKILL, 1, 8, 1}, {AI_SKILL, 4, 2, 1},
      {AI_SKILL, 2, 99, 0}, {AI_QUICK, 1, 99, 0}, {AI_ATTACK, 1, 99, 0},
  };
  for (const Case& c : cases) {
    EnemyData e = Template();
    e.m_vAiAction.resize(2);
    // The tested rule comes second, behind the default attack, so the search has to go past the
    // first one.
    e.m_vAiAction[1].m_nAction = c.nAction;
    e.m_vAiAction[1].m_nSkill = c.nSkill;
    e.m_Stat[STAT_SP].m_nCurrent = c.nSp;
    EXPECT_EQ(e.CanUseMagic(), c.nExpected) << c.nAction << " " << c.nSkill << " " << c.nSp;
  }
}

}  // namespace
