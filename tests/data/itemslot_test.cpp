/*
 * Checks the functions that work on a list of item slots: adding and removing, finding and
 * counting, and copying the slots of one kind. They look up kinds and stack limits in the global
 * ItemList, so it must be filled before any call. Slots and Pairs turn lists into plain number
 * pairs and back, so results can be compared whole.
 */
#include "data/itemslot.h"

#include <gtest/gtest.h>

#include "data/database.h"

namespace {

// Items: 0 none (kind 0), 1 medicine (limit 99), 2 weapon (limit 3), 3 medicine (limit 99).
class ItemSlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ItemList.assign(4, ItemData());
    ItemList[1].m_nKind = ITEM_MEDICINE;
    ItemList[2].m_nKind = ITEM_WEAPON;
    ItemList[2].m_nStackLimit = 3;
    ItemList[3].m_nKind = ITEM_MEDICINE;
  }
  void TearDown() override { ItemList.clear(); }

  static Vector<ItemSlot> Slots(std::initializer_list<std::pair<int, int>> slots) {
    Vector<ItemSlot> list;
    for (auto [item, count] : slots) {
      ItemSlot s;
      s.m_nItem = item;
      s.m_nCount = count;
      list.push_back(s);
    }
    return list;
  }
  static std::vector<std::pair<int, int>> Pairs(const Vector<ItemSlot>& list) {
    std::vector<std::pair<int, int>> v;
    for (const ItemSlot& s : list) v.emplace_back(s.m_nItem, s.m_nCount);
    return v;
  }
};

struct AddCase {
  const char* name;
  std::vector<std::pair<int, int>> before;
  int nItem, nDelta, nResult;
  std::vector<std::pair<int, int>> after;
};

TEST_F(ItemSlotTest, AddAndRemoveWithinTheStackLimit) {
  // Adding past the limit still succeeds and is cut to it. The slot {0, 2} counts as taken because
  // of its count, so nothing can go in there. In the last row 50 + 2147483647 would not fit an
  // int, so the limit must hold without forming that sum.
  const AddCase cases[] = {
      {"over the limit", {{1, 97}, {0, 0}}, 1, 5, 1, {{1, 99}, {0, 0}}},
      {"into the first free slot", {{3, 1}, {0, 0}, {0, 0}}, 2, 5, 1, {{3, 1}, {2, 3}, {0, 0}}},
      {"no free slot", {{3, 1}, {0, 2}}, 1, 1, 0, {{3, 1}, {0, 2}}},
      {"item 0", {{0, 0}}, 0, 1, 0, {{0, 0}}},
      {"delta 0", {{0, 0}}, 1, 0, 1, {{0, 0}}},
      {"remove more than held", {{1, 2}, {3, 4}}, 1, -3, 1, {{0, 0}, {3, 4}}},
      {"remove some", {{1, 5}}, 1, -3, 1, {{1, 2}}},
      {"remove what no slot holds", {{3, 4}}, 1, -1, 0, {{3, 4}}},
      {"no overflow", {{1, 50}}, 1, 2147483647, 1, {{1, 99}}},
  };
  for (const AddCase& c : cases) {
    // Built slot by slot because Slots takes an initializer list, which cannot be made from a
    // vector.
    Vector<ItemSlot> list = Slots({});
    for (auto [item, count] : c.before) list.push_back(Slots({{item, count}})[0]);
    EXPECT_EQ(AddItemToSlots(list, c.nItem, c.nDelta), c.nResult) << c.name;
    EXPECT_EQ(Pairs(list), c.after) << c.name;
  }
}

TEST_F(ItemSlotTest, FindAndCount) {
  const Vector<ItemSlot> list = Slots({{3, 4}, {2, 1}, {3, 9}});
  EXPECT_EQ(FindItemSlot(list, 3), 0);
  EXPECT_EQ(FindItemSlot(list, 1), -1);
  // Only the first slot of the item counts: 4, not 4 + 9.
  EXPECT_EQ(CountItem(list, 3), 4);
  EXPECT_EQ(CountItem(list, 1), 0);
  EXPECT_EQ(FindItemSlotByKind(list, ITEM_WEAPON), 1);
  EXPECT_EQ(FindItemSlotByKind(list, ITEM_MEDICINE), 0);
  // Without a match the result is 0, which is also the index of the first slot, so callers must
  // check the slot they get.
  EXPECT_EQ(FindItemSlotByKind(list, ITEM_TREASURE), 0);
  EXPECT_TRUE(list[0].IsFilled());
  EXPECT_FALSE(Slots({{0, 2}})[0].IsFree());
}

TEST_F(ItemSlotTest, CopySlotsOfAKind) {
  const Vector<ItemSlot> stock = Slots({{1, 2}, {0, 0}, {2, 1}, {3, 5}});
  Vector<ItemSlot> dest = Slots({{2, 2}});
  // The old contents of dest are replaced. The free slot at the end is one added by the last
  // argument, as the stock's own comes before the weapon.
  CopySlotsOfKind(stock, dest, ITEM_WEAPON, true);
  EXPECT_EQ(Pairs(dest), (std::vector<std::pair<int, int>>{{2, 1}, {0, 0}}));
  CopySlotsOfKind(stock, dest, ITEM_MEDICINE, false);
  // Empty slots are item 0, whose record has kind 0.
  EXPECT_EQ(Pairs(dest), (std::vector<std::pair<int, int>>{{1, 2}, {0, 0}, {3, 5}}));
}

}  // namespace
