/*
 * Runs the commands that change the progress record straight through CommandOpsTable. A test
 * builds a command with Act, applies it with Run and then reads the global Progress or PartyPool.
 * Since that state is global, the steps inside a test build on one another, and some tables depend
 * on the order of their rows. The last test sends a whole list through ApplyProgressCommands
 * instead.
 */
#include "stage/progresscmds.h"

#include <gtest/gtest.h>

#include <climits>

#include "data/progressfixture.h"
#include "stage/values.h"

namespace {

class ProgressCmdTest : public ProgressFixture {
 protected:
  void SetUp() override {
    ProgressFixture::SetUp();
    // The list ends at index 5, so the tests can use 6 as the first number past it.
    FriendList.resize(6, FriendList[1]);
    for (int i = 0; i < 6; i++) FriendList[i].m_nIndex = i;
    // One slot for each item, so that only the test which shrinks the stock can run out of slots.
    Progress.m_vItem.resize(ItemList.size());
  }
  static EventAct Act(int nKind, int p0, int p1 = 0, int p2 = 0, const char* lpText = "") {
    EventAct act;
    act.m_nKind = nKind;
    act.FitToKind(nullptr);
    // FitToKind decides how many numbers the command has, and the loop copies that many from p.
    // Act therefore suits only kinds with at most three numbers.
    const int p[3] = {p0, p1, p2};
    for (size_t i = 0; i < act.m_nValParam.size(); i++) act.m_nValParam[i] = p[i];
    if (!act.m_vText.empty()) act.m_vText[0].m_strText = lpText;
    return act;
  }
  // The table entry is called without a null check, so the kind must be one of those that have an
  // operation.
  static int Run(EventAct act) { return CommandOpsTable[act.m_nKind](act); }
};

TEST_F(ProgressCmdTest, TableHoldsTheSixOperations) {
  for (int k = 0; k < EVENT_COMMAND_COUNT; k++) {
    const bool bProgress = k == CMD_VARIABLE || k == CMD_BGM || k == CMD_MONEY || k == CMD_ITEM ||
                           k == CMD_RECRUIT || k == CMD_PARTY;
    EXPECT_EQ(CommandOpsTable[k] != nullptr, bProgress) << k;
  }
}

// 999999 + INT_MAX does not fit in an int, so the sum must be made in a wider type before it is
// clamped to 0..999999.
TEST_F(ProgressCmdTest, MoneyAddsWideThenClamps) {
  struct Case {
    int nMoney, nDelta, nExpected;
  } cases[] = {
      {999999, 1, 999999}, {30, -50, 0}, {100, 50, 150}, {5, -5, 0}, {999999, INT_MAX, 999999}, {0, INT_MIN, 0},
  };
  for (const Case& c : cases) {
    Progress.m_nMoney = c.nMoney;
    EXPECT_EQ(Run(Act(CMD_MONEY, c.nDelta)), 1);
    EXPECT_EQ(Progress.m_nMoney, c.nExpected) << c.nMoney << " + " << c.nDelta;
  }
}

// 15 % of 10 is 1.5 and rounds to 2, and a division by 0 leaves the value as it was. 255 is the
// last valid variable number.
TEST_F(ProgressCmdTest, VariablesOperateAndClamp) {
  struct Case {
    int nVar, nStart, nOperation, nOperand, nExpected;
  } cases[] = {
      {3, 10, OPE_PERCENT, 15, 2},          {3, 10, OPE_DIV, 0, 10},          {3, 0, OPE_SET, 1000000, 999999},
      {3, 0, OPE_SET, -1000000, -999999},   {255, 5, OPE_ADD, 3, 8},          {0, 7, OPE_MUL, 3, 21},
  };
  for (const Case& c : cases) {
    Progress.m_vVariable[c.nVar] = c.nStart;
    EXPECT_EQ(Run(Act(CMD_VARIABLE, c.nVar, c.nOperation, c.nOperand)), 1);
    EXPECT_EQ(Progress.m_vVariable[c.nVar], c.nExpected) << c.nVar << " op " << c.nOperation;
  }
  // A number outside the variables writes nothing, not even variable 0.
  const Vector<int> before = Progress.m_vVariable;
  for (int nVar : {256, -1, INT_MAX}) EXPECT_EQ(Run(Act(CMD_VARIABLE, nVar, OPE_SET, 9)), 1);
  EXPECT_EQ(Progress.m_vVariable, before);
}

TEST_F(ProgressCmdTest, MusicNamesOnlyInTheirFourSlots) {
  for (int nSlot = 0; nSlot < 4; nSlot++) {
    Run(Act(CMD_BGM, nSlot, 0, 0, "song.mid"));
    EXPECT_EQ(Progress.m_strBgm[nSlot], "song.mid");
  }
  // Removes the names written by the loop, so a write from slot 4 or -1 that landed in a real slot
  // would show.
  Progress.ResetBgmNames(GameSystem);
  Run(Act(CMD_BGM, 4, 0, 0, "bad.mid"));
  Run(Act(CMD_BGM, -1, 0, 0, "bad.mid"));
  for (const std::string& str : Progress.m_strBgm) EXPECT_EQ(str, "");
}

// The rows continue from one another. Item 4 goes 0 + 30 = 30, then 60 capped at its limit of 50,
// then 40, then 0 rather than -60.
TEST_F(ProgressCmdTest, ItemsWithinTheStackLimit) {
  struct Case {
    int nItem, nDelta, nExpected;
  } cases[] = {{4, 30, 30}, {4, 30, 50}, {4, -10, 40}, {4, -100, 0}, {2, -1, 0}, {2, 3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(Run(Act(CMD_ITEM, c.nItem, c.nDelta)), 1);
    EXPECT_EQ(Progress.GetItemCount(c.nItem), c.nExpected) << c.nItem << " " << c.nDelta;
  }
  // A stock without a free slot takes no new item.
  Progress.m_vItem.resize(2);
  // Item 2 still holds one of the two slots, so item 3 takes the last free one and item 1 finds
  // none.
  Run(Act(CMD_ITEM, 3, 1));
  Run(Act(CMD_ITEM, 1, 1));
  EXPECT_EQ(Progress.GetItemCount(1), 0);
}

// Removal starts from the front: -1 on {3, 5, 3} leaves {5, 3}. Asking for five removes the two
// that exist, and 0 changes nothing.
TEST_F(ProgressCmdTest, RecruitsAddedAndRemovedByIndex) {
  struct Case {
    int nCount;
    std::vector<int> expected;
  } cases[] = {{-1, {5, 3}}, {-5, {5}}, {0, {3, 5, 3}}, {2, {3, 5, 3, 3, 3}}};
  for (const Case& c : cases) {
    Progress.m_vRecruit.clear();
    for (int i : {3, 5, 3}) Progress.m_vRecruit.push_back(FriendList[i]);
    Run(Act(CMD_RECRUIT, 3, c.nCount));
    std::vector<int> indexes;
    for (const FriendData& f : Progress.m_vRecruit) indexes.push_back(f.m_nIndex);
    EXPECT_EQ(indexes, c.expected) << c.nCount;
  }
  // Added recruits are set up; a record without a class and one past the list add nothing.
  EXPECT_EQ(Progress.m_vRecruit.back().m_vSkill.size(), SkillList.size());
  for (int nChara : {0, 6, -1}) {
    Run(Act(CMD_RECRUIT, nChara, 3));
    // The five recruits are those left by the last table row.
    EXPECT_EQ(Progress.m_vRecruit.size(), 5u) << nChara;
  }
  Run(Act(CMD_RECRUIT, 6, -3));
  EXPECT_EQ(Progress.m_vRecruit.size(), 5u);
}

TEST_F(ProgressCmdTest, PartyJoinsAndLeavesButKeepsItsLeader) {
  // The first to join an empty party becomes its leader; the second copy does not.
  Run(Act(CMD_PARTY, 3, 2));
  EXPECT_EQ(PartyPool[0].m_nIndex, 3);
  EXPECT_EQ(PartyPool[0].m_nLeader, 1);
  EXPECT_EQ(PartyPool[1].m_nIndex, 3);
  EXPECT_EQ(PartyPool[1].m_nLeader, 0);
  EXPECT_EQ(PartyPool[1].m_vSkill.size(), SkillList.size());
  EXPECT_EQ(CountPartyMembers(PartyPool), 2);

  PartyPool[1].m_strName = "gone";
  // Two are asked to leave, but the leader stays, so only slot 1 is emptied. The name set above
  // shows that the whole record is reset.
  Run(Act(CMD_PARTY, 3, -2));
  EXPECT_EQ(CountPartyMembers(PartyPool), 1);
  EXPECT_EQ(PartyPool[0].m_nLeader, 1);
  EXPECT_EQ(PartyPool[1].m_nClass, 0);
  EXPECT_EQ(PartyPool[1].m_strName, "");
  // INT_MIN has no positive counterpart in an int, so the count cannot simply be negated.
  Run(Act(CMD_PARTY, 3, INT_MIN));
  EXPECT_EQ(CountPartyMembers(PartyPool), 1);

  // A full party takes no one and changes no leader flag.
  Run(Act(CMD_PARTY, 5, INT_MAX));
  EXPECT_EQ(CountPartyMembers(PartyPool), 64);
  EXPECT_EQ(PartyPool[0].m_nIndex, 3);
  EXPECT_EQ(std::count_if(PartyPool.begin(), PartyPool.end(), [](const FriendData& f) { return f.m_nLeader != 0; }), 1);
  Run(Act(CMD_PARTY, 6, -64));
  Run(Act(CMD_PARTY, 6, 1));
  EXPECT_EQ(CountPartyMembers(PartyPool), 64);
}

TEST_F(ProgressCmdTest, CommandListSkipsKindsWithoutAnOperation) {
  Vector<EventAct> acts;
  acts.push_back(Act(CMD_MESSAGE, 0, 0, 0, "hello"));
  acts.push_back(Act(CMD_MONEY, 300));
  acts.push_back(Act(CMD_SHOP, 1));
  acts.push_back(Act(CMD_VARIABLE, 1, OPE_SET, 42));
  acts.push_back(Act(CMD_PARTY, 3, 1));
  acts.push_back(Act(CMD_MONEY, -100));
  acts.push_back(EventAct());
  // This kind lies outside the table, so it has to be skipped before the table is indexed.
  acts.back().m_nKind = 99;
  ApplyProgressCommands(acts);
  // The order counts: 300 - 100 = 200, whereas taking 100 first would clamp at 0 and end at 300.
  EXPECT_EQ(Progress.m_nMoney, 200);
  EXPECT_EQ(Progress.m_vVariable[1], 42);
  EXPECT_EQ(PartyPool[0].m_nLeader, 1);
  // The shop command has no operation here, so the camp's goods stay empty.
  EXPECT_TRUE(Progress.m_vCampGoods.empty());
}

}  // namespace
