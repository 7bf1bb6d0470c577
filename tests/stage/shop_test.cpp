// The shop dialog frame by frame, run on the real event-script thread so that every sound it asks
// for arrives as a request: buying within the stack limit and the money, selling at the selling
// price, the refusals, and leaving the shop in the camp and in a stage event.
#include "stage/shop.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/database.h"
#include "data/progress.h"
#include "data/system.h"
#include "scene/globals.h"
#include "scene/scene.h"
#include "scene/thread.h"

namespace {

enum : uint16_t { CONFIRM = 1, CANCEL = 2 };

struct Input {
  uint16_t wDir;
  uint16_t wButton;
};

// Carries the inputs to the thread and the results back. The thread gets a plain pointer to it, so
// it must outlive the thread; Run keeps it on its stack and waits.
struct ShopRun {
  Shop* pShop;
  std::vector<Input> inputs;
  std::vector<int> results;
};

// Both pad fields are overwritten before each call of Shop::Run, so a press lasts exactly one
// frame and an input of {0, 0} is a frame with nothing held. The last input stays in the pad
// afterwards.
DWORD WINAPI RunShopFrames(LPVOID lpRun) {
  ShopRun& run = *static_cast<ShopRun*>(lpRun);
  for (const Input& in : run.inputs) {
    PadList.At(0).m_wDir = in.wDir;
    PadList.At(0).m_wButton = in.wButton;
    run.results.push_back(run.pShop->Run());
  }
  return 0;
}

// shop_ and the globals live for a whole test, so several calls of Run go on with the same dialog
// from the state the previous call left.
class ShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneMgr = SceneManager{};
    SceneMgr.m_nScene = SCENE_CAMP;
    MenuCursor.Clear();
    GameSystem = SystemData();
    // Item 1 costs 100, so it sells for 50.
    GameSystem.m_nSellRate = 50;
    ItemList.assign(4, ItemData());
    for (int i = 0; i < 4; ++i) {
      ItemList[i].m_nIndex = i;
      ItemList[i].m_nStackLimit = 99;
    }
    ItemList[1].m_nPrice = 100;
    // A price of 0 makes item 2 the free item: money sets no limit on buying it, and it cannot be
    // sold.
    ItemList[2].m_nPrice = 0;
    ItemList[3].m_nPrice = 35;
    Progress = ProgressData();
    Progress.m_vItem.assign(4, ItemSlot());
    Progress.m_nMoney = 1000;
    // Goods row i holds item i + 1, which is why the buying cases turn an item number into a row
    // by taking 1 off.
    Vector<ItemSlot> goods(3);
    for (int i = 0; i < 3; ++i) {
      goods[i].m_nItem = i + 1;
      goods[i].m_nCount = 99;
    }
    shop_.SetGoods(goods);
  }
  void TearDown() override {
    ItemList.clear();
    Progress = ProgressData();
    SceneMgr = SceneManager{};
  }

  // Runs one frame per input on thEvent; gives the sounds the shop asked the game thread for.
  std::vector<int> Run(const std::vector<Input>& inputs) {
    ShopRun run{&shop_, inputs, {}};
    EXPECT_TRUE(thEvent.Start(RunShopFrames, &run));
    // The results and the requests are read after the thread has ended, so nothing is still being
    // added to them.
    WaitForSingleObject(thEvent.Handle(), INFINITE);
    thEvent.Exit();
    results_ = run.results;
    std::vector<int> sounds;
    // A request of another kind than a sound fails the test, but its value still goes into the
    // list.
    for (const ThreadRequest& r : thEvent.TakeRequests()) {
      EXPECT_EQ(r.nKind, REQ_SE);
      sounds.push_back(r.nValue);
    }
    return sounds;
  }

  // From the top menu into the quantity of goods row `nRow`.
  static std::vector<Input> ToBuyCount(int nRow) {
    std::vector<Input> in = {{0, CONFIRM}};
    for (int i = 0; i < nRow; ++i) in.push_back({PAD_DOWN, 0});
    in.push_back({0, CONFIRM});
    return in;
  }
  // Selling is the second row of the top menu, hence the one step down before the first confirm.
  static std::vector<Input> ToSellCount(int nRow) {
    std::vector<Input> in = {{PAD_DOWN, 0}, {0, CONFIRM}};
    for (int i = 0; i < nRow; ++i) in.push_back({PAD_DOWN, 0});
    in.push_back({0, CONFIRM});
    return in;
  }

  Shop shop_;
  std::vector<int> results_;
};

TEST_F(ShopTest, BuyingAddsToTheStockAndTakesThePrice) {
  std::vector<Input> in = ToBuyCount(0);
  in.push_back({PAD_RIGHT, 0});  // 11, cut to the 10 that the money pays for
  in.push_back({PAD_DOWN, 0});   // 9
  in.push_back({PAD_UP, 0});     // 10
  in.push_back({0, CONFIRM});
  std::vector<int> sounds = Run(in);
  EXPECT_EQ(Progress.GetItemCount(1), 10);
  EXPECT_EQ(Progress.m_nMoney, 0);
  EXPECT_EQ(shop_.m_nState, Shop::STATE_BUY_LIST);
  // One decide sound comes from the menu and one from the goods row. The three quantity steps add
  // none.
  EXPECT_EQ(sounds, (std::vector<int>{SE_DECIDE, SE_DECIDE, SE_TRADE}));
  // Buying never lowers the goods.
  EXPECT_EQ(shop_.m_vGoods[0].m_nCount, 99);
}

// An nQuantity of 0 marks a refused purchase, so the test then expects the error sound and
// nMoneyAfter and nHeldAfter repeat the starting values.
struct BuyCase {
  const char* lpName;
  int nItem;
  int nHeld;
  int nMoney;
  int nSteps;  // +1 presses after the first
  int nQuantity;
  int nMoneyAfter;
  int nHeldAfter;
};

class ShopBuyCases : public ShopTest, public testing::WithParamInterface<BuyCase> {};

TEST_P(ShopBuyCases, QuantityStaysWithinRoomAndMoney) {
  const BuyCase& c = GetParam();
  Progress.m_nMoney = c.nMoney;
  if (c.nHeld) Progress.AddItem(c.nItem, c.nHeld);
  std::vector<Input> in = ToBuyCount(c.nItem - 1);
  for (int i = 0; i < c.nSteps; ++i) in.push_back({PAD_UP, 0});
  // The idle frame comes after the last step, so the quantity is read once a frame without input
  // has also run.
  in.push_back({0, 0});
  Run(in);
  EXPECT_EQ(shop_.m_nQuantity, c.nQuantity);
  std::vector<int> sounds = Run({{0, CONFIRM}});
  EXPECT_EQ(sounds, std::vector<int>{c.nQuantity ? SE_TRADE : SE_ERROR});
  EXPECT_EQ(Progress.m_nMoney, c.nMoneyAfter);
  EXPECT_EQ(Progress.GetItemCount(c.nItem), c.nHeldAfter);
}

// The quantity starts at 1 and is cut to the smaller of room and money. With 250 money at price
// 100, four steps would give 5 but 2 can be paid, leaving 50. With 97 of item 3 held, 99 - 97
// leaves room for 2, costing 2 * 35 = 70. The free item simply reaches 1 + 6 = 7.
INSTANTIATE_TEST_SUITE_P(
    Shop, ShopBuyCases,
    testing::Values(BuyCase{"FullStackCannotBuy", 1, 99, 1000, 3, 0, 1000, 99},
                    BuyCase{"MoneyCutsTheQuantity", 1, 0, 250, 4, 2, 50, 2},
                    BuyCase{"NoMoneyNoQuantity", 1, 0, 99, 0, 0, 99, 0},
                    BuyCase{"RoomLeftUnderTheLimit", 3, 97, 999999, 5, 2, 999999 - 70, 99},
                    BuyCase{"FreeItemHasNoMoneyCap", 2, 0, 0, 6, 7, 0, 7}),
    [](const testing::TestParamInfo<BuyCase>& info) { return info.param.lpName; });

TEST_F(ShopTest, AStockWithoutAFreeSlotKeepsTheMoney) {
  // The single entry is taken by item 3, so item 1 has neither an entry of its own nor a free one,
  // although the money would do.
  Progress.m_vItem.assign(1, ItemSlot());
  Progress.AddItem(3, 5);
  std::vector<Input> in = ToBuyCount(0);
  in.push_back({0, CONFIRM});
  std::vector<int> sounds = Run(in);
  EXPECT_EQ(sounds.back(), SE_ERROR);
  EXPECT_EQ(Progress.m_nMoney, 1000);
  EXPECT_EQ(Progress.GetItemCount(1), 0);
  EXPECT_EQ(shop_.m_nState, Shop::STATE_BUY_COUNT);
}

TEST_F(ShopTest, SellingStepsFromOneToTheHeldCountAndPaysTheSellingPrice) {
  Progress.AddItem(1, 3);
  std::vector<Input> in = ToSellCount(0);
  in.push_back({PAD_DOWN, 0});
  in.push_back({0, 0});
  Run(in);
  EXPECT_EQ(shop_.m_nQuantity, 1);  // never below 1 while stepping
  // A step right adds ten, so 1 would become 11 and is cut to the 3 held.
  Run({{PAD_RIGHT, 0}, {0, 0}});
  EXPECT_EQ(shop_.m_nQuantity, 3);  // never above what is held
  std::vector<int> sounds = Run({{0, CONFIRM}});
  EXPECT_EQ(sounds, std::vector<int>{SE_TRADE});
  EXPECT_EQ(Progress.m_nMoney, 1000 + 3 * 50);
  EXPECT_TRUE(Progress.m_vItem[0].IsFree());  // selling all empties the entry
  EXPECT_EQ(shop_.m_nState, Shop::STATE_SELL_LIST);
}

TEST_F(ShopTest, SellingKeepsTheMoneyAtItsLimit) {
  Progress.m_nMoney = 999990;
  Progress.AddItem(1, 3);
  std::vector<Input> in = ToSellCount(0);
  in.push_back({PAD_RIGHT, 0});
  // Three items at 50 would bring 999990 to 1000140. The sale still goes through, and all three
  // items leave the stock for less than their full price.
  in.push_back({0, CONFIRM});
  Run(in);
  EXPECT_EQ(Progress.m_nMoney, MONEY_MAX);
  EXPECT_EQ(Progress.GetItemCount(1), 0);
}

TEST_F(ShopTest, FreeItemsAndEmptyEntriesCannotBeSold) {
  Progress.AddItem(2, 4);
  std::vector<int> sounds = Run(ToSellCount(0));  // item 2 costs nothing
  EXPECT_EQ(sounds.back(), SE_ERROR);
  // The refusal left the dialog in the sell list on its first row, so one step down reaches the
  // second stock entry.
  sounds = Run({{PAD_DOWN, 0}, {0, CONFIRM}});  // an empty entry
  EXPECT_EQ(sounds.back(), SE_ERROR);
  EXPECT_EQ(shop_.m_nState, Shop::STATE_SELL_LIST);
  EXPECT_EQ(Progress.GetItemCount(2), 4);
}

TEST_F(ShopTest, NoGoodsRefusesBuying) {
  shop_.SetGoods(Vector<ItemSlot>());
  std::vector<int> sounds = Run({{0, CONFIRM}});
  EXPECT_EQ(sounds, std::vector<int>{SE_ERROR});
  EXPECT_EQ(shop_.m_nState, Shop::STATE_MENU);
}

TEST_F(ShopTest, CancelOnTheTopMenuLeavesOnlyInTheCamp) {
  std::vector<int> sounds = Run({{0, CANCEL}});
  EXPECT_EQ(results_, std::vector<int>{1});
  EXPECT_EQ(sounds, std::vector<int>{SE_CANCEL});
  // Leaving puts the state back to the start, which lets the second half of this test run the same
  // shop again.
  EXPECT_EQ(shop_.m_nState, Shop::STATE_START);

  SceneMgr.m_nScene = SCENE_STAGE;
  // In a stage the cancel gives neither a result nor a sound. Two steps down then reach the third
  // menu row, and confirming it returns 1.
  sounds = Run({{0, CANCEL}, {PAD_DOWN, 0}, {PAD_DOWN, 0}, {0, CONFIRM}});
  EXPECT_EQ(results_, (std::vector<int>{0, 0, 0, 1}));  // only でる leaves a stage's shop
  EXPECT_EQ(sounds, std::vector<int>{SE_DECIDE});
}

TEST_F(ShopTest, BackingOutReturnsToTheListRowAndTheMenu) {
  std::vector<Input> in = ToBuyCount(2);
  in.push_back({0, CANCEL});
  in.push_back({0, 0});
  Run(in);
  EXPECT_EQ(shop_.m_nState, Shop::STATE_BUY_LIST);
  EXPECT_EQ(shop_.m_pChosen, &shop_.m_vGoods[2]);
  Run({{0, CANCEL}, {0, 0}});
  EXPECT_EQ(shop_.m_nState, Shop::STATE_MENU);
  EXPECT_EQ(MenuCursor.m_pCur->nRow, 0);
  // Backing out has dropped the cursor record of the list, so the menu's own record is the one
  // that remains.
  EXPECT_EQ(MenuCursor.m_Records.size(), 1u);
}

}  // namespace
