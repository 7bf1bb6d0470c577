// The buy-and-sell dialog: the camp runs one over the camp goods, a stage event over the goods of
// its command, on the event-script thread over the stage map. One frame per call.
#pragma once
#include <windows.h>

#include <cstdint>

#include "data/itemslot.h"
#include "platform/vector.h"

// Where the shop's lists stand on screen.
extern RECT ShopListRect;

class Shop {
 public:
  enum { STATE_START, STATE_MENU, STATE_BUY_LIST, STATE_BUY_COUNT, STATE_SELL_LIST, STATE_SELL_COUNT, STATE_COUNT };
  enum { MAX_LIST_ROWS = 15 };

  Shop();
  // Copies the goods and starts over at the top menu.
  void SetGoods(const Vector<ItemSlot>& vGoods);
  // One frame; 1 once the player has left the shop.
  int Run();
  // In the camp the plain fill; on a stage the stage's map and units.
  void DrawBack();
  // While an event page runs the sound goes to the game thread; otherwise it plays at once.
  void PlaySe(int nSound);

  int32_t m_nState = STATE_START;
  int32_t m_nListTop = 0;
  int32_t m_nListRows = 0;
  Vector<ItemSlot> m_vGoods;
  ItemSlot* m_pChosen = nullptr;
  int32_t m_nQuantity = 0;

 private:
  int RunStart();
  int RunMenu();
  int RunBuyList();
  int RunBuyCount();
  int RunSellList();
  int RunSellCount();
  int (Shop::*m_pfnState[STATE_COUNT])();

  // Into a sub-state with a cursor record of its own, and back out of it with a sound.
  void Open(int nState);
  void Close(int nSound, int nState);
  // The open list's cursor, chosen slot and the windows below it.
  void MoveListCursor(Vector<ItemSlot>& vList);
  void DrawList(Vector<ItemSlot>& vList, bool bSell);
  void DrawCountBox(const char* lpFormat, int nTotal);
  // One step of the quantity by the directions of this frame: +1, -1, -10, +10.
  void StepQuantity(int nLow, int nHigh);
};
