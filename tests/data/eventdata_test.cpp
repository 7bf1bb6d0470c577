/*
 * Checks how event commands, pages, whole events and the start event are read from hand-built
 * bytes, and how an event is written back. Old versions are upgraded while reading, then
 * parameters are fitted to their command and bounded by the global lists and the current stage.
 * Those globals are shared state, so the fixture fills them before a test and empties them
 * afterwards. A test that changes the stage must do so before it reads, because the bounds are
 * applied during the read.
 */
#include "data/eventdata.h"

#include <gtest/gtest.h>

#include "data/database.h"
#include "data/friend.h"
#include "data/stagedata.h"
#include "eventbytes.h"
#include "support/tempdir.h"

namespace {

class EventDataTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The sizes are the limits that the expected values rest on: with 100 items, item 500 becomes
    // 99; with 10 friends, 10 becomes 9; with 5 lands, 9 becomes 4.
    ItemList.assign(100, ItemData());
    FriendList.assign(10, FriendData());
    LandList.assign(5, LandData());
    CurrentStage.SetDefaults();
  }
  void TearDown() override {
    ItemList.clear();
    FriendList.clear();
    LandList.clear();
    CurrentStage.SetDefaults();
    TempDirTest::TearDown();
  }

  EventAct ReadAct(int nVersion, const RecBytes& bytes) {
    EventAct act;
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns void.
    // After a failed read the test goes on with whatever the command holds.
    EXPECT_TRUE(ReadFromBytes(act, nVersion, bytes));
    return act;
  }
};

// The rows fit two shifts of one. A stored 7 at version 83 becomes 8 and then 9, just as the 8 of
// version 85 becomes 9; kind 1 lies below both shifts and stays.
TEST_F(EventDataTest, OlderCommandKindsAreRenumbered) {
  struct Case {
    int nVersion, nStored, nKind;
  } const cases[] = {
      {83, 7, 9}, {83, 1, 1}, {83, 2, 3}, {83, 12, 14}, {85, 8, 9}, {85, 7, 7}, {88, 8, 9}, {89, 8, 8}, {520, 17, 17},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAct(c.nVersion, ActBytes(c.nVersion, c.nStored, {})).m_nKind, c.nKind)
        << "stored " << c.nStored << " at " << c.nVersion;
  }
  // Looks the new number up in the command table, so that the renumbering and the table order are
  // checked against each other, and shows that the text survives the change of kind.
  const EventAct bgm = ReadAct(83, ActBytes(83, 7, {2}, {"town.mid"}));
  EXPECT_STREQ(CommandInfoTable[bgm.m_nKind].lpName, "BGMの変更");
  ASSERT_EQ(bgm.m_vText.size(), 1u);
  EXPECT_EQ(bgm.m_vText[0].m_strText, "town.mid");
}

TEST_F(EventDataTest, AKindThisSystemDoesNotKnowDoesNothing) {
  // Kind 40 is replaced by CMD_NONE, and its parameters and texts go with it, so nothing is left
  // that belongs to another kind.
  const EventAct act = ReadAct(520, ActBytes(520, 40, {1, 2, 3}, {"x"}));
  EXPECT_EQ(act.m_nKind, CMD_NONE);
  EXPECT_TRUE(act.m_nValParam.empty());
  EXPECT_TRUE(act.m_vText.empty());
}

TEST_F(EventDataTest, ShopsBefore103SellAtTheCampToo) {
  EXPECT_EQ(ReadAct(100, ActBytes(100, 13, {0}, {}, {5})).m_nValParam, (Vector<int>{1}));
  // A missing parameter ends up as 1 just like a stored 0; from version 103 on, the stored 0 is
  // kept.
  EXPECT_EQ(ReadAct(100, ActBytes(100, 13, {})).m_nValParam, (Vector<int>{1}));
  EXPECT_EQ(ReadAct(103, ActBytes(103, 13, {0})).m_nValParam, (Vector<int>{0}));
  // A version-83 shop was stored as kind 11 and has no goods in the file.
  const EventAct old = ReadAct(83, ActBytes(83, 11, {0}));
  EXPECT_EQ(old.m_nKind, CMD_SHOP);
  EXPECT_EQ(old.m_nValParam, (Vector<int>{1}));
  EXPECT_TRUE(old.m_vGoods.empty());
}

TEST_F(EventDataTest, ParametersAndTextFitTheKind) {
  // A short list is filled up with the defaults of its kind, here 1, 0, 0, 0 behind the three
  // stored values; a long one is cut, so the wait keeps only its 60.
  EXPECT_EQ(ReadAct(520, ActBytes(520, CMD_STATUS, {1, 2, 3})).m_nValParam, (Vector<int>{1, 2, 3, 1, 0, 0, 0}));
  EXPECT_EQ(ReadAct(520, ActBytes(520, CMD_WAIT, {60, 2, 3})).m_nValParam, (Vector<int>{60}));
  // A message takes no parameters, so the 4 is dropped, but it needs one text and gets an empty
  // one. CMD_VARIABLE below is the reverse case and loses its text.
  const EventAct message = ReadAct(520, ActBytes(520, CMD_MESSAGE, {4}));
  EXPECT_TRUE(message.m_nValParam.empty());
  ASSERT_EQ(message.m_vText.size(), 1u);
  EXPECT_EQ(message.m_vText[0].m_strText, "");
  EXPECT_TRUE(ReadAct(520, ActBytes(520, CMD_VARIABLE, {1, 0, 5}, {"lost"})).m_vText.empty());
  // Texts of commands keep their carriage returns.
  EXPECT_EQ(ReadAct(520, ActBytes(520, CMD_MESSAGE, {}, {"a\r\nb"})).m_vText[0].m_strText, "a\r\nb");
}

TEST_F(EventDataTest, FixUpsBoundParametersByTheListsAndTheStage) {
  // Values past a limit mostly go to the nearest valid one, as x 25 goes to 19. A group is
  // different: 5 falls back to group 1, not to the last group.
  struct Case {
    int nKind;
    std::vector<int> stored;
    Vector<int> expected;
  } const cases[] = {
      {CMD_ITEM, {0, 3}, {1, 3}},
      {CMD_ITEM, {500, 3}, {99, 3}},
      {CMD_MAP_CHIP, {1, -5, 9, 1}, {1, -1, 4, 1}},
      {CMD_MAP_CHIP, {1, 7, -2, 0}, {1, 4, 0, 1}},
      {CMD_RECRUIT, {10, 1}, {9, 1}},
      {CMD_PARTY, {-3, -1}, {1, -1}},
      // The default stage: 20 x 15 cells, two groups.
      {CMD_CURSOR, {2, 5, 25, -1}, {2, 1, 19, 0}},
      {CMD_CURSOR, {3, 0, -4, 15}, {3, 1, 0, 14}},
      {CMD_STATUS, {0, 1, 0, 7, 0, 50, 1}, {0, 1, 0, 1, 0, 50, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAct(520, ActBytes(520, c.nKind, c.stored)).m_nValParam, c.expected) << "kind " << c.nKind;
  }
  // Goods are not clamped like parameters: 200 and -1 name no item and are removed, and the rest
  // close up in their order.
  const EventAct shop = ReadAct(520, ActBytes(520, CMD_SHOP, {0}, {}, {5, 200, -1, 7}));
  ASSERT_EQ(shop.m_vGoods.size(), 2u);
  EXPECT_EQ(shop.m_vGoods[0].m_nItem, 5);
  EXPECT_EQ(shop.m_vGoods[1].m_nItem, 7);
}

TEST_F(EventDataTest, AGroupParameterOnAStageWithoutSuchAGroupNamesNone) {
  // With a single entry left, the usual fallback 1 would be out of range too, so the parameter
  // becomes 0. The same holds for the empty list below.
  CurrentStage.m_vPosGroup.resize(1);
  EXPECT_EQ(ReadAct(520, ActBytes(520, CMD_CURSOR, {2, 1, 0, 0})).m_nValParam[1], 0);
  EXPECT_EQ(ReadAct(520, ActBytes(520, CMD_CURSOR, {2, -1, 0, 0})).m_nValParam[1], 0);
  CurrentStage.m_vPosGroup.clear();
  EXPECT_EQ(ReadAct(520, ActBytes(520, CMD_MAP_CHIP, {3, 0, 0, 5})).m_nValParam[3], 0);
}

TEST_F(EventDataTest, PageTimingsAndGroupsByVersion) {
  // Before version 90, stored timings from 7 on move up by 3, so 7 becomes 10 and 18 becomes 21,
  // while 6 stays. The absence word exists only from 90 on and is 0 for older pages.
  struct Case {
    int nVersion, nStored, nTiming;
  } const cases[] = {{89, 7, 10}, {89, 6, 6}, {89, 18, 21}, {90, 7, 7}, {70, 8, 11}};
  for (const Case& c : cases) {
    EventPage page;
    ASSERT_TRUE(ReadFromBytes(page, c.nVersion, PageBytes(c.nVersion, c.nStored, 1, {})));
    EXPECT_EQ(page.m_nTiming, c.nTiming) << c.nStored << " at " << c.nVersion;
    EXPECT_EQ(page.m_nAbsence, c.nVersion >= 90 ? 1 : 0);
  }
  EXPECT_STREQ(TriggerNames[10], "戦闘開始前(F-1)");

  CurrentStage.m_vPosGroup.resize(3);
  EventPage page;
  // Group 4 does not exist among three entries, and a page then gets 0, where a cursor command
  // would fall back to 1.
  ASSERT_TRUE(ReadFromBytes(page, 520, PageBytes(520, 3, 4, {ActBytes(520, CMD_WAIT, {5})}, "調べる")));
  EXPECT_EQ(page.m_nPosGroup, 0);
  EXPECT_EQ(page.m_nIcon, 3);
  EXPECT_EQ(page.m_strCommandName, "調べる");
  ASSERT_EQ(page.m_vAct.size(), 1u);
  EXPECT_EQ(page.m_vAct[0].m_nValParam, (Vector<int>{5}));
}

TEST_F(EventDataTest, EventsHoldNoHolderAndWriteTheNewestLayout) {
  const RecBytes old = EventBytes(71, 4, 5, {PageBytes(71, 2, 1, {ActBytes(71, CMD_MESSAGE, {}, {"やあ"})})});
  EventSet event;
  event.m_nHeld = 9;
  ASSERT_TRUE(ReadFromBytes(event, 71, old));
  EXPECT_EQ(event.m_nX, 4);
  EXPECT_EQ(event.m_nY, 5);
  EXPECT_EQ(event.m_nHeld, 9);  // not in the file: the value before the read stays
  EXPECT_EQ(event.m_nVar, 7);
  ASSERT_EQ(event.m_vPage.size(), 1u);

  CharaData unit;
  // The pointer is set by hand so that the next read can be seen to clear it; an address from a
  // file would have no meaning in this run.
  event.m_pHolder = &unit;
  const RecBytes current = EventBytes(520, 4, 5, {PageBytes(520, 2, 1, {ActBytes(520, CMD_MESSAGE, {}, {"やあ"})})});
  ASSERT_TRUE(ReadFromBytes(event, 520, current));
  EXPECT_EQ(event.m_nHeld, 1);
  EXPECT_EQ(event.m_pHolder, nullptr);

  // The holder's word goes out as 0; otherwise the bytes are those read.
  std::string expected = current.str();
  const RecBytes holder = RecBytes().Int(0x12345678);
  // Finds the holder's four bytes by their value and zeroes them. This relies on no earlier bytes
  // in the record having the same pattern.
  expected.replace(expected.find(holder.str()), 4, RecBytes().Int(0).str());
  EXPECT_EQ(WriteToBytes(event), expected);
}

TEST_F(EventDataTest, NewRecordsAndCopies) {
  const EventSet event;
  ASSERT_EQ(event.m_vPage.size(), 1u);
  EXPECT_EQ(event.m_nX + event.m_nY + event.m_nHeld + event.m_nVar + event.m_nDone, 0);
  EXPECT_TRUE(event.m_vPage[0].m_vAct.empty());
  EXPECT_EQ(event.m_vPage[0].m_nTiming, 0);
  EXPECT_EQ(ShopItem().m_nItem, 1);
  const EventAct act;
  EXPECT_EQ(act.m_nKind, CMD_NONE);
  EXPECT_TRUE(act.m_nValParam.empty());

  // The copy must own its pages: a command added to it may not show up in the original.
  EventSet copy = event;
  copy.m_vPage[0].m_vAct.emplace_back();
  EXPECT_TRUE(event.m_vPage[0].m_vAct.empty());
}

TEST_F(EventDataTest, ACountBeyondTheBytesFailsTheRead) {
  RecBytes b;
  // The count promises 100000 parameters, but a single word follows.
  b.Int(1).Int(CMD_WAIT).Int(0).Int(100000).Int(1);
  EventAct act;
  EXPECT_FALSE(ReadFromBytes(act, 520, b));
}

TEST_F(EventDataTest, StartEventLoadsWithItsOwnNameStripped) {
  RecBytes file;
  file.Int(520).Add(EventBytes(520, 0, 0, {PageBytes(520, 0, 0, {ActBytes(520, CMD_MESSAGE, {}, {"a\r\nb"}), ActBytes(520, CMD_MONEY, {500})})}, "開始\r\n"));
  WriteFile("data/database/StartEvent.dat", file.str());
  ASSERT_TRUE(LoadStartEvent());
  // Only the event's own name loses its carriage return; the text of the message inside it keeps
  // "\r\n".
  EXPECT_EQ(StartEvent.m_strName, "開始\n");
  ASSERT_EQ(StartEvent.m_vPage[0].m_vAct.size(), 2u);
  EXPECT_EQ(StartEvent.m_vPage[0].m_vAct[0].m_vText[0].m_strText, "a\r\nb");
  EXPECT_EQ(StartEvent.m_vPage[0].m_vAct[1].m_nValParam, (Vector<int>{500}));

  // A damaged file leaves the loaded event as it was.
  WriteFile("data/database/StartEvent.dat", file.str().substr(0, file.size() - 6));
  EXPECT_FALSE(LoadStartEvent());
  EXPECT_EQ(StartEvent.m_vPage[0].m_vAct.size(), 2u);
  // StartEvent is global and TearDown does not touch it, so it is reset here for the tests that
  // follow.
  StartEvent.Reset();
}

}  // namespace
