/*
 * Checks the record of a running game: its defaults, loading from old and new file versions,
 * repair after loading, saving, and the operations on party, recruits, stock, camp goods and music
 * names. Loading upgrades the data and then fits the lists to the current tables, which FixUp also
 * does when called directly. Some tests use records of their own, others the global Progress
 * together with PartyPool, where characters move between the recruit list, the party and the
 * fallen. Recruits and fallen characters are passed as pointers into those lists, so a pointer
 * must be taken anew after a call that changes the list.
 */
#include "data/progress.h"

#include <gtest/gtest.h>

#include <climits>

#include "progressfixture.h"

namespace {

class ProgressTest : public ProgressFixture {
 protected:
  // Reads a file of the given bytes into the record; false when the load failed.
  bool Load(ProgressData& p, const RecBytes& body, int nVersion) {
    // The version word comes first in the file and is not part of the body, so even an empty body
    // still gives a file with a version.
    WriteFile("p.dat", RecBytes().Int(nVersion).Add(body).str());
    return p.LoadFile("p.dat", false);
  }
};

TEST_F(ProgressTest, NewRecordAndReset) {
  ProgressData p;
  EXPECT_EQ(p.m_nMoney, 0);
  EXPECT_EQ(p.m_nShowLand, 1);
  EXPECT_EQ(p.m_vSpare.size(), 64u);
  ASSERT_EQ(p.m_vCleared.size(), 1000u);
  EXPECT_EQ(p.m_vCleared[0], 1);
  EXPECT_EQ(p.m_vCleared[1], 0);
  EXPECT_EQ(p.m_vVariable.size(), 256u);
  EXPECT_TRUE(p.m_vItem.empty());

  p.m_nMoney = 9;
  p.m_nShowLand = 0;
  p.m_strBgm[2] = "x";
  p.m_vVariable[3] = 4;
  p.m_vVariable.resize(300, 1);
  p.m_vCleared.resize(10);
  p.m_vItem.resize(2);
  // Reset restores the sizes of the flag and variable lists but not the variables' values: entry 3
  // is still 4. The stock is left alone too and keeps its two slots.
  p.Reset();
  EXPECT_EQ(p.m_nMoney, 0);
  EXPECT_EQ(p.m_nShowLand, 1);
  EXPECT_EQ(p.m_strBgm[2], "");
  EXPECT_EQ(p.m_vVariable.size(), 256u);
  EXPECT_EQ(p.m_vVariable[3], 4);
  EXPECT_EQ(p.m_vCleared.size(), 1000u);
  EXPECT_EQ(p.m_vItem.size(), 2u);
}

TEST_F(ProgressTest, FormatNumber) {
  struct Case {
    int nValue, nWidth;
    bool bZero, bPlus;
    const char* lpText;
  } cases[] = {
      {7, 3, false, false, "  7"},  {7, 3, true, false, "007"},     {1234, 2, false, false, "1234"},
      {5, 2, true, true, "+05"},    {-5, 3, false, false, "-  5"},  {-5, 3, true, false, "-005"},
      {0, 0, false, false, "0"},    {0, 3, false, false, "  0"},    {0, 1, false, true, "+0"},
      {9, 2, true, false, "09"},    {99, 2, true, false, "99"},     {100, -4, false, false, "100"},
      {INT_MIN, 0, false, false, "-2147483648"},                    {INT_MAX, 12, true, true, "+002147483647"},
  };
  for (const Case& c : cases) {
    // The old text shows that the result replaces the string and is not added to it.
    std::string str = "old";
    FormatNumber(str, c.nValue, c.nWidth, c.bZero, c.bPlus);
    EXPECT_EQ(str, c.lpText) << c.nValue << " " << c.nWidth;
  }
  std::string str;
  // A huge width is held to 5000 characters, with the digit still at the end.
  FormatNumber(str, 1, 1 << 30, false, false);
  EXPECT_EQ(str.size(), 5000u);
  EXPECT_EQ(str.back(), '1');
}

TEST_F(ProgressTest, ReadsEachVersionWithItsUpgrades) {
  // The versions stand on both sides of the changes: camp goods are read from 103 on, the facing
  // and saved cell from 324 on. Flag 0 is forced to 1 up to 420 and taken as stored from 421 on.
  struct Case {
    int nVersion;
    bool bCampGoods, bMembers324, bBgm;
    int nFlag0, nShowLand;
  } cases[] = {
      {76, false, false, false, 1, 7},  {100, false, false, true, 1, 0}, {103, true, false, true, 1, 0},
      {323, true, false, true, 1, 0},   {324, true, true, true, 1, 0},   {420, true, true, true, 1, 0},
      {421, true, true, true, 0, 0},    {520, true, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    ProgressData p;
    // Values that differ from both the defaults and the file show what the load does with a member
    // the file lacks. Facing and the saved cell become 0, while the music name, the camp goods
    // and, at version 76, the land switch keep what they had.
    p.m_nFacing = p.m_nRetreated = p.m_nSavedX = p.m_nSavedY = 9;
    p.m_nShowLand = 7;
    p.m_strBgm[0] = "before";
    p.m_vCampGoods.assign(1, ItemSlot());
    p.m_vCampGoods[0].m_nItem = 4;
    p.m_vCampGoods[0].m_nCount = 3;
    ASSERT_TRUE(Load(p, ProgressRecord(c.nVersion), c.nVersion)) << c.nVersion;
    EXPECT_EQ(p.m_nMoney, 500) << c.nVersion;
    EXPECT_EQ(p.m_nCycle, 1) << c.nVersion;
    EXPECT_EQ(p.m_nLastSave, 5) << c.nVersion;
    EXPECT_EQ(p.m_nDifficulty, 1) << c.nVersion;
    EXPECT_EQ(p.m_nShowLand, c.nShowLand) << c.nVersion;
    EXPECT_EQ(p.m_nFacing, c.bMembers324 ? 1 : 0) << c.nVersion;
    EXPECT_EQ(p.m_nSavedY, c.bMembers324 ? 4 : 0) << c.nVersion;
    EXPECT_EQ(p.m_strBgm[0], c.bBgm ? "stage.mid" : "before") << c.nVersion;
    EXPECT_EQ(p.m_vCampGoods[0].m_nItem, c.bCampGoods ? 2 : 4) << c.nVersion;
    EXPECT_EQ(p.m_vCleared[0], c.nFlag0) << c.nVersion;
    EXPECT_EQ(p.GetItemCount(1), 1) << c.nVersion;
  }
}

TEST_F(ProgressTest, ListsKeepTheirSizesWhateverTheFileHeld) {
  RecBytes body = ProgressRecord(520);
  // The same record with empty integer lists.
  std::string bytes = body.str();
  // The record ends with three lists, each a count word and its entries of 4 bytes: 64 spare
  // values, 1000 flags and 256 variables. Cutting them off by size lets shorter ones be put in
  // their place.
  bytes.resize(bytes.size() - (4 + 64 * 4) - (4 + 1000 * 4) - (4 + 256 * 4));
  RecBytes shortLists;
  shortLists.Raw(bytes).Int(0).Int(0).Int(3).Ints(5, 3);
  ProgressData p;
  ASSERT_TRUE(Load(p, shortLists, 520));
  EXPECT_EQ(p.m_vSpare.size(), 64u);
  ASSERT_EQ(p.m_vCleared.size(), 1000u);
  // With no flags stored, entry 0 still has its default 1. The three stored variables fill entries
  // 0 to 2, and the others are 0.
  EXPECT_EQ(p.m_vCleared[0], 1);
  ASSERT_EQ(p.m_vVariable.size(), 256u);
  EXPECT_EQ(p.m_vVariable[2], 5);
  EXPECT_EQ(p.m_vVariable[3], 0);

  // Longer lists keep every stored entry.
  ProgressData q;
  ASSERT_TRUE(Load(q, ProgressRecord(520, 5, 1200), 520));
  EXPECT_EQ(q.m_vCleared.size(), 1200u);
}

TEST_F(ProgressTest, StockFollowsTheItemListWithoutDroppingHeldItems) {
  ProgressData p;
  p.m_vItem.resize(3);
  // A stock shorter than the item list grows to one slot for each of the five items.
  p.FixUp();
  EXPECT_EQ(p.m_vItem.size(), 5u);

  // Held items behind the cut move to the front; an unknown item is emptied.
  p.m_vItem.assign(8, ItemSlot());
  p.m_vItem[1] = {};
  p.m_vItem[1].m_nItem = 9;
  p.m_vItem[1].m_nCount = 2;
  p.m_vItem[6].m_nItem = 3;
  p.m_vItem[6].m_nCount = 4;
  p.m_vItem[7].m_nItem = 1;
  p.m_vItem[7].m_nCount = 1;
  p.m_vItem[2].m_nItem = -1;
  p.m_vItem[2].m_nCount = 1;
  // Slots 1 and 2 hold unknown items, 9 and -1, and the filled slots 6 and 7 lie behind the new
  // end at 5. Item 1 can land in slot 1 only because the unknown item is emptied before the move.
  p.FixUp();
  ASSERT_EQ(p.m_vItem.size(), 5u);
  EXPECT_EQ(p.m_vItem[0].m_nItem, 3);
  EXPECT_EQ(p.m_vItem[0].m_nCount, 4);
  EXPECT_EQ(p.m_vItem[1].m_nItem, 1);
  EXPECT_EQ(p.GetItemCount(9), 0);
  EXPECT_EQ(FindItemSlot(p.m_vItem, -1), -1);

  // Camp goods are only cut, and also keep what they hold.
  p.m_vCampGoods.assign(2, ItemSlot());
  p.m_vCampGoods[1].m_nItem = 7;
  p.m_vCampGoods[1].m_nCount = 99;
  // The unknown item 7 is emptied, but the two slots stay two: unlike the stock, this list is not
  // filled up to five.
  p.FixUp();
  ASSERT_EQ(p.m_vCampGoods.size(), 2u);
  EXPECT_TRUE(p.m_vCampGoods[1].IsFree());
  p.m_vCampGoods.assign(7, ItemSlot());
  p.m_vCampGoods[6].m_nItem = 2;
  p.m_vCampGoods[6].m_nCount = 99;
  p.FixUp();
  ASSERT_EQ(p.m_vCampGoods.size(), 5u);
  EXPECT_EQ(p.m_vCampGoods[0].m_nItem, 2);
}

TEST_F(ProgressTest, RoundTripKeepsEveryMemberAndList) {
  ProgressData p;
  p.m_nMoney = 123456;
  p.m_nScoutPoints = 77;
  p.m_nFacing = 3;
  p.m_nShowLand = 0;
  p.m_nDifficulty = 2;
  p.m_strBgm[3] = "タイトル.mid";
  // A new record has no slots at all, and AddItem needs a free one, so the stock gets its size
  // first.
  p.m_vItem.resize(5);
  p.AddItem(2, 3);
  p.m_vCampGoods.assign(1, ItemSlot());
  p.m_vCampGoods[0].m_nItem = 4;
  p.m_vCampGoods[0].m_nCount = 50;
  ASSERT_TRUE(p.AddRecruit(FriendList[1]));
  p.m_vRecruit[0].m_strName = "ボブ";
  p.m_vFallen.push_back(FriendList[3]);
  p.m_vSpare[63] = -1;
  p.m_vCleared[999] = 1;
  p.m_vVariable[255] = -999999;
  ASSERT_TRUE(p.SaveFile("out.dat"));

  ProgressData q;
  ASSERT_TRUE(q.LoadFile("out.dat", false));
  // The load leaves the version of the file it read in this global.
  EXPECT_EQ(nFileVersion, 520);
  EXPECT_EQ(q.m_nMoney, 123456);
  EXPECT_EQ(q.m_nScoutPoints, 77);
  EXPECT_EQ(q.m_nFacing, 3);
  EXPECT_EQ(q.m_nShowLand, 0);
  EXPECT_EQ(q.m_nDifficulty, 2);
  EXPECT_EQ(q.m_strBgm[3], "タイトル.mid");
  EXPECT_EQ(q.GetItemCount(2), 3);
  EXPECT_EQ(q.m_vCampGoods[0].m_nCount, 50);
  ASSERT_EQ(q.m_vRecruit.size(), 1u);
  EXPECT_EQ(q.m_vRecruit[0].m_strName, "ボブ");
  ASSERT_EQ(q.m_vFallen.size(), 1u);
  EXPECT_EQ(q.m_vFallen[0].m_nLevel, 5);
  EXPECT_EQ(q.m_vSpare[63], -1);
  EXPECT_EQ(q.m_vCleared[999], 1);
  EXPECT_EQ(q.m_vVariable[255], -999999);
  // Saving the loaded record must give the same bytes again, which also covers members that are
  // not compared one by one above.
  EXPECT_EQ(ReadFile("out.dat"), [&] {
    q.SaveFile("again.dat");
    return ReadFile("again.dat");
  }());
}

TEST_F(ProgressTest, DamagedFileLeavesTheRecordAsItWas) {
  ProgressData p;
  p.m_nMoney = 42;
  const std::string bytes = ProgressRecord(520).str();
  // The cuts leave nothing behind the version word, the first few bytes, half the record, and all
  // but the last byte. Money stays 42 each time, so a failed load must not have written into the
  // record.
  for (size_t nCut : {size_t{0}, size_t{10}, bytes.size() / 2, bytes.size() - 1}) {
    EXPECT_FALSE(Load(p, RecBytes().Raw(bytes.substr(0, nCut)), 520)) << nCut;
    EXPECT_EQ(p.m_nMoney, 42);
  }
  RecBytes huge;
  // The length 10 is given so that the zero byte behind the name is part of the search text. The
  // record then ends in a word of 0x7fffffff with nothing behind it, and the load must fail on it.
  huge.Raw(bytes.substr(0, bytes.find(std::string("title.mid\0", 10)) + 10)).Int(0x7fffffff);
  EXPECT_FALSE(Load(p, huge, 520));
}

TEST_F(ProgressTest, PartyAndRecruits) {
  Progress.ResetRecruits();
  ASSERT_EQ(Progress.m_vRecruit.size(), 2u);  // record 0 has no class, record 2 is not hirable at start
  EXPECT_EQ(Progress.m_vRecruit[0].m_nIndex, 1);
  EXPECT_EQ(Progress.m_vRecruit[1].m_nIndex, 3);
  EXPECT_EQ(Progress.m_vRecruit[1].m_nLevel, 5);
  // A second call adds the same two again and does not clear the list first, so the order is now
  // 1, 3, 1, 3.
  Progress.ResetRecruits();
  EXPECT_EQ(Progress.m_vRecruit.size(), 4u);
  EXPECT_FALSE(Progress.AddRecruit(FriendList[0]));

  // A recruit that stays hirable is prepared afresh from Friend.dat.
  Progress.m_vRecruit[0].m_strName = "changed";
  // The hired character goes into the party as it stands, changed name included; only the entry
  // left in the list is made new.
  ASSERT_TRUE(Progress.Hire(&Progress.m_vRecruit[0]));
  EXPECT_EQ(PartyPool[0].m_strName, "changed");
  EXPECT_EQ(Progress.m_vRecruit.size(), 4u);
  EXPECT_EQ(Progress.m_vRecruit[0].m_strName, FriendList[1].m_strName);
  // One that does not leaves the list.
  ASSERT_TRUE(Progress.Hire(&Progress.m_vRecruit[1]));
  EXPECT_EQ(PartyPool[1].m_nIndex, 3);
  ASSERT_EQ(Progress.m_vRecruit.size(), 3u);
  EXPECT_EQ(Progress.m_vRecruit[1].m_nIndex, 1);
  // An equal copy is not enough: Hire accepts only a pointer to an entry of the recruit list
  // itself.
  FriendData stranger = FriendList[1];
  EXPECT_FALSE(Progress.Hire(&stranger));
  EXPECT_FALSE(Progress.Hire(nullptr));

  // Fills the pool until AddToParty refuses, which happens at 64 members. Hiring then fails too
  // and must leave the recruit list as it is.
  while (Progress.AddToParty(FriendList[1])) {
  }
  EXPECT_EQ(CountPartyMembers(PartyPool), 64);
  EXPECT_FALSE(Progress.Hire(&Progress.m_vRecruit[0]));
  EXPECT_EQ(Progress.m_vRecruit.size(), 3u);

  // Falling: equipment back to the stock, HP back; reviving clears the knock-out.
  Progress.m_vItem.resize(5);
  FriendData& member = PartyPool[5];
  member.m_Equip[0].m_nItem = 1;
  member.m_Equip[0].m_nCount = 1;
  member.m_Stat[STAT_HP].m_nBase = 30;
  member.m_Stat[STAT_HP].m_nCurrent = 2;
  member.m_nKnockedOut = 1;
  ASSERT_TRUE(Progress.AddFallen(member));
  EXPECT_EQ(Progress.GetItemCount(1), 1);
  ASSERT_EQ(Progress.m_vFallen.size(), 1u);
  EXPECT_EQ(Progress.m_vFallen[0].m_Equip[0].m_nItem, 0);
  EXPECT_EQ(Progress.m_vFallen[0].m_Stat[STAT_HP].m_nCurrent, 30);
  FriendData nobody = FriendList[0];
  EXPECT_FALSE(Progress.AddFallen(nobody));
  EXPECT_FALSE(Progress.Revive(&Progress.m_vFallen[0]));  // the pool is full
  // AddFallen does not empty the member's place in the pool, so the test frees slot 5 by hand.
  // Revive then finds it as the only free one, and takes the entry off the fallen list.
  PartyPool[5] = FreePartySlot();
  ASSERT_TRUE(Progress.Revive(&Progress.m_vFallen[0]));
  EXPECT_EQ(PartyPool[5].m_nKnockedOut, 0);
  EXPECT_EQ(PartyPool[5].m_Stat[STAT_HP].m_nBase, 30);
  EXPECT_TRUE(Progress.m_vFallen.empty());
  EXPECT_FALSE(Progress.Revive(nullptr));
}

TEST_F(ProgressTest, AddToPartySetsUpACopyInTheFirstFreeSlot) {
  // Slot 0 is taken by hand, so the new member has to go into slot 1.
  PartyPool[0] = FriendList[1];
  ASSERT_TRUE(Progress.AddToParty(FriendList[3]));
  EXPECT_EQ(PartyPool[1].m_nIndex, 3);
  EXPECT_EQ(PartyPool[1].m_nLevel, 5);
  EXPECT_EQ(PartyPool[1].m_nMaxLevel, 30);
  EXPECT_EQ(PartyPool[1].m_vSkill.size(), SkillList.size());
  // The skill slots were made on the copy; the record in FriendList must not change, as later
  // recruits are prepared from it.
  EXPECT_TRUE(FriendList[3].m_vSkill.empty());
  EXPECT_EQ(PartyPool[2].m_nClass, 0);
}

TEST_F(ProgressTest, CampGoodsAndMusicNames) {
  ItemSlot goods;
  goods.m_nItem = 4;
  // No count is given: camp goods are put on sale with the item's stack limit, 50 for item 4 and
  // 99 for item 2. Offering the same item again returns 0 and adds no second slot.
  EXPECT_EQ(Progress.AddCampGoods(goods), 1);
  EXPECT_EQ(Progress.m_vCampGoods[0].m_nCount, 50);  // the stack limit
  EXPECT_EQ(Progress.AddCampGoods(goods), 0);
  EXPECT_EQ(Progress.m_vCampGoods.size(), 1u);
  goods.m_nItem = 2;
  EXPECT_EQ(Progress.AddCampGoods(goods), 1);
  EXPECT_EQ(Progress.m_vCampGoods[1].m_nCount, 99);
  Progress.m_vCampGoods.emplace_back();
  // Sorting is by item number, so the free slot with item 0 comes to the front, before 2 and 4.
  Progress.SortCampGoods();
  EXPECT_EQ(Progress.m_vCampGoods[0].m_nItem, 0);
  EXPECT_EQ(Progress.m_vCampGoods[1].m_nItem, 2);
  EXPECT_EQ(Progress.m_vCampGoods[2].m_nItem, 4);

  GameSystem.m_strBgm[1] = "battle.mid";
  Progress.ResetBgmNames(GameSystem);
  EXPECT_EQ(Progress.m_strBgm[1], "battle.mid");
  Progress.SetBgmName("new.ogg", 3);
  EXPECT_EQ(Progress.m_strBgm[3], "new.ogg");
  // Neither 4 nor -1 names one of the music entries, and such a call has no effect.
  Progress.SetBgmName("bad", 4);
  Progress.SetBgmName("bad", -1);
  EXPECT_EQ(Progress.m_strBgm[0], "");
}

TEST_F(ProgressTest, ItemStockOperations) {
  Progress.m_vItem.resize(5);
  EXPECT_EQ(Progress.AddItem(4, 60), 1);
  EXPECT_EQ(Progress.GetItemCount(4), 50);
  // Taking more than is held empties the slot and still returns 1; the next removal finds no slot
  // and returns 0.
  EXPECT_EQ(Progress.AddItem(4, -70), 1);
  EXPECT_EQ(Progress.GetItemCount(4), 0);
  EXPECT_EQ(Progress.AddItem(1, -1), 0);
  Progress.AddItem(1, 2);
  Progress.AddItem(2, 1);
  EXPECT_EQ(Progress.FindItemOfKind(ITEM_EQUIP), 1);
  Vector<ItemSlot> weapons;
  Progress.FilterItems(weapons, ITEM_WEAPON, true);
  // One weapon and the free slot added by the last argument; item 2 is left out.
  ASSERT_EQ(weapons.size(), 2u);
  EXPECT_EQ(weapons[0].m_nItem, 1);
  EXPECT_TRUE(weapons[1].IsFree());
}

TEST_F(ProgressTest, CursorOutsideTheWorldMapGoesToTheStartCell) {
  WorldMap.m_nWidth = 20;
  WorldMap.m_nHeight = 15;
  WorldMap.m_nStartX = 4;
  WorldMap.m_nStartY = 6;
  struct Case {
    int x, y, nExpectedX, nExpectedY;
  } cases[] = {{3, 4, 3, 4}, {19, 14, 19, 14}, {20, 4, 4, 4}, {3, 15, 3, 6}, {-1, 4, 4, 4}, {3, -7, 3, 6}, {99, -1, 4, 6}};
  // The two coordinates are repaired one by one: (20, 4) on a map 20 wide becomes (4, 4) and keeps
  // its y, while (99, -1) is wrong in both and goes to (4, 6).
  for (const Case& c : cases) {
    ProgressData p;
    p.m_nMapX = c.x;
    p.m_nMapY = c.y;
    p.FixUp();
    EXPECT_EQ(p.m_nMapX, c.nExpectedX) << c.x << "," << c.y;
    EXPECT_EQ(p.m_nMapY, c.nExpectedY) << c.x << "," << c.y;
  }
  // A save read back repairs the same way (the record of ProgressRecord has its cursor at (3, 4)).
  WorldMap.m_nWidth = 3;
  ProgressData p;
  WriteFile("p.dat", RecBytes().Int(520).Add(ProgressRecord(520)).str());
  ASSERT_TRUE(p.LoadFile("p.dat", false));
  EXPECT_EQ(p.m_nMapX, 4);
  EXPECT_EQ(p.m_nMapY, 4);

  Progress.StartNextCycle();
  EXPECT_EQ(Progress.m_nMapX, 4);
  EXPECT_EQ(Progress.m_nMapY, 6);
}

TEST_F(ProgressTest, NextCycleClearsOnlyTheStageFlags) {
  Progress.m_nMoney = 10;
  Progress.m_vVariable[1] = 3;
  // With every flag set beforehand, the count of 1 below proves that the other 999 were cleared
  // and that flag 0, which a new record also has set, is kept.
  Progress.m_vCleared.assign(1000, 1);
  Progress.m_nCycle = 2;
  Progress.StartNextCycle();
  EXPECT_EQ(Progress.m_nCycle, 3);
  EXPECT_EQ(Progress.m_vCleared[0], 1);
  EXPECT_EQ(std::count(Progress.m_vCleared.begin(), Progress.m_vCleared.end(), 1), 1);
  EXPECT_EQ(Progress.m_nMoney, 10);
  EXPECT_EQ(Progress.m_vVariable[1], 3);
}

}  // namespace
