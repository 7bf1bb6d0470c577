/*
 * Checks the AI rule records of battle and map. Each test either fills a record by hand or reads
 * it from bytes built with RecBytes, then looks at its members, at what FixIndices leaves of them,
 * or at the bytes written back. The tests share the global SkillList, which the fixture fills and
 * empties around each of them because the skill checks depend on its length.
 */
#include "data/ai.h"

#include <gtest/gtest.h>

#include "data/database.h"
#include "recbytes.h"

namespace {

class AiTest : public ::testing::Test {
 protected:
  // Ten blank skills make 9 the last valid skill number and 10 the first one outside the list.
  void SetUp() override { SkillList.assign(10, SkillData()); }
  void TearDown() override { SkillList.clear(); }
};

// The leading 4 is the number of members that follow. The condition count is not part of the
// block, so a caller appends it together with the conditions.
RecBytes ActionBlock(int nAction, int nSkill, int nPriority, int nWeight) {
  RecBytes b;
  b.Int(4).Int(nAction).Int(nSkill).Int(nPriority).Int(nWeight).Int(0);
  return b;
}

RecBytes ConditionBlock(int nSubject, int nType, int nValue, int nCompare, int nPercent) {
  RecBytes b;
  b.Int(5).Int(nSubject).Int(nType).Int(nValue).Int(nCompare).Int(nPercent).Int(0);
  return b;
}

TEST_F(AiTest, NewRecordsHoldTheirDefaults) {
  const AiAction action;
  EXPECT_EQ(action.m_nAction, AI_ATTACK);
  EXPECT_EQ(action.m_nSkill, 1);
  EXPECT_EQ(action.m_nPriority, 1);
  EXPECT_EQ(action.m_nWeight, 10);
  EXPECT_TRUE(action.m_vCondition.empty());
  const AiOrder order;
  EXPECT_EQ(order.m_nRange + order.m_nTarget + order.m_nAction + order.m_nSkill + order.m_nDestination, 0);
  EXPECT_EQ(order.m_pDestination, nullptr);
  const AiCondition cond;
  EXPECT_EQ(cond.m_nSubject + cond.m_nType + cond.m_nValue + cond.m_nCompare + cond.m_nPercent, 0);
}

TEST_F(AiTest, BattleRuleReadsItsConditionsInOrderAndWritesTheSameBytes) {
  RecBytes b = ActionBlock(AI_SKILL, 3, 5, 20);
  b.Int(3).Add(ConditionBlock(0, 0, 50, 3, 1)).Add(ConditionBlock(1, 9, 2, 0, 0)).Add(ConditionBlock(0, 14, 4, 1, 0));
  AiAction action;
  ASSERT_TRUE(ReadFromBytes(action, 520, b));
  EXPECT_EQ(action.m_nAction, AI_SKILL);
  EXPECT_EQ(action.m_nSkill, 3);
  EXPECT_EQ(action.m_nPriority, 5);
  EXPECT_EQ(action.m_nWeight, 20);
  ASSERT_EQ(action.m_vCondition.size(), 3u);
  EXPECT_EQ(action.m_vCondition[0].m_nValue, 50);
  EXPECT_EQ(action.m_vCondition[0].m_nCompare, 3);
  EXPECT_EQ(action.m_vCondition[0].m_nPercent, 1);
  EXPECT_EQ(action.m_vCondition[1].m_nType, 9);
  EXPECT_EQ(action.m_vCondition[2].m_nType, 14);
  EXPECT_EQ(WriteToBytes(action), b.str());

  // A copy owns its conditions.
  AiAction copy = action;
  copy.m_vCondition[0].m_nValue = 1;
  EXPECT_EQ(action.m_vCondition[0].m_nValue, 50);
}

// The count claims a million conditions while the bytes hold one, so the read has to fail.
TEST_F(AiTest, AConditionCountBeyondTheBytesFailsTheRead) {
  RecBytes b = ActionBlock(AI_ATTACK, 1, 1, 10);
  b.Int(1000000).Add(ConditionBlock(0, 0, 0, 0, 0));
  AiAction action;
  EXPECT_FALSE(ReadFromBytes(action, 520, b));
}

TEST_F(AiTest, OnlySkillRulesHaveTheirSkillChecked) {
  // With ten skills, 500 and 10 become 0 and 9 stays. An attack rule keeps even 500, since its
  // skill number is not looked at.
  struct Case {
    int nAction, nSkill, nExpected;
  } const cases[] = {
      {AI_ATTACK, 500, 500}, {AI_SKILL, 500, 0}, {AI_QUICK, 10, 0}, {AI_QUICK, 9, 9}, {AI_SKILL, 0, 0},
  };
  for (const Case& c : cases) {
    AiAction action;
    action.m_nAction = c.nAction;
    action.m_nSkill = c.nSkill;
    action.FixIndices();
    EXPECT_EQ(action.m_nSkill, c.nExpected) << c.nAction << " " << c.nSkill;
  }
}

TEST_F(AiTest, MapRuleFixUpsBoundSkillAndDestination) {
  // A destination must lie from 0 to nGroups - 1: 2 of 3 stays, while 3 of 3, -1 of 3 and 1 of 0
  // become 0. The skill is bounded separately, so 9 survives beside a bad destination.
  struct Case {
    int nSkill, nDestination, nGroups, nSkillAfter, nDestinationAfter;
  } const cases[] = {
      {3, 2, 3, 3, 2}, {10, 3, 3, 0, 0}, {9, -1, 3, 9, 0}, {1, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    AiOrder order;
    order.m_nSkill = c.nSkill;
    order.m_nDestination = c.nDestination;
    order.FixIndices(c.nGroups);
    EXPECT_EQ(order.m_nSkill, c.nSkillAfter);
    EXPECT_EQ(order.m_nDestination, c.nDestinationAfter) << c.nDestination << " of " << c.nGroups;
  }
}

TEST_F(AiTest, AReadMapRuleHoldsNoResolvedDestination) {
  AiOrder order;
  // The address is just a non-null marker and is not followed. A copy keeps it, but reading the
  // record must clear it, because the new destination number has not been resolved yet.
  order.m_pDestination = reinterpret_cast<const PosGroup*>(&order);
  const AiOrder copy = order;
  EXPECT_EQ(copy.m_pDestination, order.m_pDestination);
  RecBytes b;
  b.Int(5).Int(1).Int(8).Int(2).Int(4).Int(6).Int(0);
  ASSERT_TRUE(ReadFromBytes(order, 520, b));
  EXPECT_EQ(order.m_nTarget, 8);
  EXPECT_EQ(order.m_nDestination, 6);
  EXPECT_EQ(order.m_pDestination, nullptr);
  EXPECT_EQ(WriteToBytes(order), b.str());
}

}  // namespace
