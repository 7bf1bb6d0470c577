/*
 * Runs a buying and selling dialog as a state machine: Run calls the handler for m_nState, which
 * acts on the first pad's input and then draws the frame. The list handlers set m_pChosen and
 * m_nListRows, and the count handlers rely on both, so a count state must be entered through its
 * list. Open pushes a cursor record for each deeper level and Close pops it, so the two must stay
 * paired. Trades change Progress directly, while m_vGoods is not reduced by a purchase.
 */
#include "stage/shop.h"

#include <algorithm>

#include "data/database.h"
#include "data/progress.h"
#include "platform/dddraw.h"
#include "platform/ddinit.h"
#include "platform/ddsurface.h"
#include "platform/font.h"
#include "scene/globals.h"
#include "scene/scene.h"
#include "scene/thread.h"
#include "stage/stage.h"

// Only left and top are used for drawing here; bottom equals top, so the rectangle has no height
// of its own.
RECT ShopListRect = {192, 64, 192 + 256, 64};

namespace {

constexpr int MENU_X = 296;
constexpr int MENU_Y = 272;
constexpr int ROW_STEP = 16;
constexpr int LIST_FIRST_ROW_Y = 80;
constexpr int CAMP_BACK_COLOR = 16;

enum { BUTTON_CONFIRM = 1, BUTTON_CANCEL = 2 };

Pad& Pad0() { return PadList.At(0); }
bool Confirmed() { return (Pad0().m_wButton & BUTTON_CONFIRM) != 0; }
bool Cancelled() { return (Pad0().m_wButton & BUTTON_CANCEL) != 0; }
bool InCamp() { return SceneMgr.m_nScene == SCENE_CAMP; }

void DrawSprite(int x, int y, int sx) {
  DDBlt(&BackBuffer, x, y, 16, 16, &GameSurface[SURFACE_ACCESSORY], sx, 0, DDBLT_COLORKEY);
}
void DrawPointer(int x, int y) { DrawSprite(x, y, 64); }
void DrawHeldRowTag(int x, int y) { DrawSprite(x, y, 80); }

// Takes 64 bits so that a sum beyond the int range is cut to the limits before it is narrowed.
int ClampMoney(long long nMoney) { return static_cast<int>(std::clamp(nMoney, 0LL, 1LL * MONEY_MAX)); }

}  // namespace

// The handlers must stand in the order of the STATE_ values, since m_nState indexes this table
// directly.
Shop::Shop()
    : m_pfnState{&Shop::RunStart,   &Shop::RunMenu,     &Shop::RunBuyList,
                 &Shop::RunBuyCount, &Shop::RunSellList, &Shop::RunSellCount} {}

// m_pChosen may still point into the old goods, but the restart leads through the menu, and a list
// frame sets it again before a count state reads it.
void Shop::SetGoods(const Vector<ItemSlot>& vGoods) {
  m_vGoods = vGoods;
  m_nState = STATE_START;
}

int Shop::Run() {
  return (this->*m_pfnState[m_nState])();
}

void Shop::DrawBack() {
  if (InCamp()) {
    DDFillRect(&BackBuffer, 0, 0, 640, 480, CAMP_BACK_COLOR);
  } else if (StageScene* pStage = SceneMgr.m_pStage) {
    pStage->DrawMap();
    pStage->DrawUnits();
  }
}

void Shop::PlaySe(int nSound) {
  if (thEvent.Handle()) {
    thEvent.Request(REQ_SE, nSound, 0);
  } else {
    ::PlaySe(nSound);
  }
}

int Shop::RunStart() {
  m_nState = STATE_MENU;
  // The menu runs in the same call, so the start state costs no frame of its own.
  return RunMenu();
}

int Shop::RunMenu() {
  Pad& pad = Pad0();
  MenuCursor.MoveGrid(&pad.m_wDir, MENU_X, MENU_Y, 0, ROW_STEP, 1, 3);
  PlaySeOnCursor(&pad.m_wDir, 2, SE_CURSOR);
  int nResult = 0;
  if (Confirmed()) {
    switch (MenuCursor.m_pCur->nRow) {
      case 0:
        // Buying is refused up front when there are no goods. Selling needs no such check, because
        // RunSellList copes with an empty list.
        if (m_vGoods.empty()) {
          PlaySe(SE_ERROR);
          break;
        }
        // The scroll position is reset only on entry from the menu, so coming back from a count
        // leaves the list where it was.
        m_nListTop = 0;
        Open(STATE_BUY_LIST);
        break;
      case 1:
        m_nListTop = 0;
        Open(STATE_SELL_LIST);
        break;
      default:
        PlaySe(SE_DECIDE);
        // Back to the start state, so that a later Run opens the menu again instead of resuming
        // here.
        m_nState = STATE_START;
        nResult = 1;
        break;
    }
  } else if (Cancelled() && InCamp()) {
    // On a stage, cancel does nothing in this menu; the player leaves by confirming the last row.
    PlaySe(SE_CANCEL);
    m_nState = STATE_START;
    nResult = 1;
  }
  DrawBack();
  GameFont[0].DrawTextBox(&BackBuffer, 10000, MENU_Y, 0, 0, "かう\nうる\nでる", 16);
  DrawPointer(MenuCursor.m_pCur->nX, MenuCursor.m_pCur->nY);
  return nResult;
}

void Shop::Open(int nState) {
  PlaySe(SE_DECIDE);
  MenuCursor.Push(0);
  m_nState = nState;
}

void Shop::Close(int nSound, int nState) {
  PlaySe(nSound);
  MenuCursor.Pop(1);
  m_nState = nState;
}

void Shop::MoveListCursor(Vector<ItemSlot>& vList) {
  Pad& pad = Pad0();
  const int nTotal = static_cast<int>(vList.size());
  // A list of 20 shows 15 rows and a list of 4 shows 4. The windows below the list take their
  // height from this number.
  m_nListRows = std::min<int>(nTotal, MAX_LIST_ROWS);
  MenuCursor.MoveList(&pad.m_wDir, 1, &m_nListTop, LIST_FIRST_ROW_Y, ROW_STEP, ShopListRect.left, m_nListRows,
                      nTotal, 1, nullptr);
  PlaySeOnCursor(&pad.m_wDir, 3, SE_CURSOR);
  // The cursor row serves as an index into the whole list, not as a row on screen. An empty list
  // gives null, which the callers and DrawList test for.
  m_pChosen = vList.empty() ? nullptr : &vList.At(MenuCursor.m_pCur->nRow);
}

void Shop::DrawList(Vector<ItemSlot>& vList, bool bSell) {
  DrawBack();
  if (bSell) {
    DrawItemList(&BackBuffer, ShopListRect.left, ShopListRect.top, vList, m_nListTop, m_nListRows, true, 2, nullptr,
                 nullptr);
  } else {
    DrawItemList(&BackBuffer, ShopListRect.left, ShopListRect.top, vList, m_nListTop, m_nListRows, false, 1,
                 "    しょうひん", nullptr);
  }
  // Each row pushes the windows down by 16 pixels: with 4 rows the description stands at 164, the
  // money at 184 and the held count at 204. DrawCountBox continues the same column at 224.
  const int r = m_nListRows;
  if (m_pChosen) m_pChosen->DrawDescription(&BackBuffer, 16, 100 + 16 * r);
  Font::DrawTextBoxF(GameFont[0], &BackBuffer, 240, 120 + 16 * r, 0, 0, "%dS", Progress.m_nMoney);
  const int nHeld = m_pChosen ? Progress.GetItemCount(m_pChosen->m_nItem) : 0;
  Font::DrawTextBoxF(GameFont[0], &BackBuffer, 240, 140 + 16 * r, 0, 0, "%dコもっています", nHeld);
}

void Shop::DrawCountBox(const char* lpFormat, int nTotal) {
  const int r = m_nListRows;
  Font::DrawTextBoxF(GameFont[0], &BackBuffer, 240, 160 + 16 * r, 0, 0, lpFormat, m_nQuantity, nTotal);
  if (MenuCursor.m_pPrev) DrawHeldRowTag(MenuCursor.m_pPrev->nX, MenuCursor.m_pPrev->nY);
  DrawPointer(240, 176 + 16 * r);
}

// Takes one direction per frame, with up tested first. Only the bound in the direction of the step
// is applied (5 less 10 with a low of 1 gives 1), so the callers clamp again afterwards for a
// quantity already out of range.
void Shop::StepQuantity(int nLow, int nHigh) {
  const uint16_t wDir = Pad0().m_wDir;
  if (wDir & PAD_UP) {
    m_nQuantity = std::min(m_nQuantity + 1, nHigh);
  } else if (wDir & PAD_DOWN) {
    m_nQuantity = std::max(m_nQuantity - 1, nLow);
  } else if (wDir & PAD_LEFT) {
    m_nQuantity = std::max(m_nQuantity - 10, nLow);
  } else if (wDir & PAD_RIGHT) {
    m_nQuantity = std::min(m_nQuantity + 10, nHigh);
  }
  if (wDir) PlaySeOnCursor(&wDir, 3, SE_CURSOR);
}

int Shop::RunBuyList() {
  MoveListCursor(m_vGoods);
  if (Confirmed() && m_pChosen) {
    m_nQuantity = 1;
    Open(STATE_BUY_COUNT);
  } else if (Cancelled()) {
    Close(SE_CANCEL, STATE_MENU);
  }
  DrawList(m_vGoods, false);
  DrawPointer(MenuCursor.m_pCur->nX, MenuCursor.m_pCur->nY);
  return 0;
}

int Shop::RunBuyCount() {
  const ItemData& item = ItemList.At(m_pChosen->m_nItem);
  // The quantity is limited by room first and by money second. With a stack limit of 99 and 90
  // held there is room for 9; at a price of 50 and 320 in money, 9 would cost 450, so it drops to
  // 320 / 50 = 6 for a total of 300.
  const int nRoom = std::max(0, item.m_nStackLimit - Progress.GetItemCount(m_pChosen->m_nItem));
  StepQuantity(0, nRoom);
  m_nQuantity = std::clamp(m_nQuantity, 0, nRoom);
  const long long nPrice = item.m_nPrice;
  // The test for a price of 0 keeps free items out of the division.
  if (nPrice != 0 && Progress.m_nMoney < m_nQuantity * nPrice) {
    m_nQuantity = static_cast<int>(std::min<long long>(Progress.m_nMoney / nPrice, nRoom));
  }
  // Computed after both limits, so the sum shown is the sum charged.
  const long long nTotal = m_nQuantity * nPrice;
  if (Confirmed()) {
    // A stock with no free slot takes nothing: the money stays.
    if (m_nQuantity == 0 || !Progress.AddItem(m_pChosen->m_nItem, m_nQuantity)) {
      PlaySe(SE_ERROR);
    } else {
      Progress.m_nMoney = ClampMoney(Progress.m_nMoney - nTotal);
      Close(SE_TRADE, STATE_BUY_LIST);
    }
  } else if (Cancelled()) {
    Close(SE_CANCEL, STATE_BUY_LIST);
  }
  // The count box is still drawn in the frame that closes it, since the new state takes effect at
  // the next Run.
  DrawList(m_vGoods, false);
  DrawCountBox("いくつかう？\n %2dコ %6dS", static_cast<int>(nTotal));
  return 0;
}

int Shop::RunSellList() {
  MoveListCursor(Progress.m_vItem);
  if (Confirmed()) {
    // Empty slots and items with a price of 0 can't be sold.
    if (m_pChosen && m_pChosen->IsFilled() && ItemList.At(m_pChosen->m_nItem).m_nPrice != 0) {
      m_nQuantity = 1;
      Open(STATE_SELL_COUNT);
    } else {
      PlaySe(SE_ERROR);
    }
  } else if (Cancelled()) {
    Close(SE_CANCEL, STATE_MENU);
  }
  DrawList(Progress.m_vItem, true);
  DrawPointer(MenuCursor.m_pCur->nX, MenuCursor.m_pCur->nY);
  return 0;
}

int Shop::RunSellCount() {
  const int nItem = m_pChosen->m_nItem;
  const int nHeld = Progress.GetItemCount(nItem);
  // Stepping stops at 1 here, while buying lets the quantity go down to 0. The clamp after it
  // still gives 0 if none are held.
  StepQuantity(1, nHeld);
  m_nQuantity = std::clamp(m_nQuantity, 0, std::max(0, nHeld));
  const long long nTotal = 1LL * m_nQuantity * ItemList.At(nItem).SellPrice();
  if (Confirmed()) {
    // A negative count takes the items out of the stock.
    Progress.AddItem(nItem, -m_nQuantity);
    // Proceeds that would lift the money above MONEY_MAX are lost.
    Progress.m_nMoney = ClampMoney(Progress.m_nMoney + nTotal);
    Close(SE_TRADE, STATE_SELL_LIST);
  } else if (Cancelled()) {
    Close(SE_CANCEL, STATE_SELL_LIST);
  }
  DrawList(Progress.m_vItem, true);
  DrawCountBox("いくつうる？\n %2dコ %6dS", static_cast<int>(nTotal));
  return 0;
}
