// Item slots and the operations on a fixed list of them: the party stock, camp and shop goods
// and a character's two equipment slots.
#pragma once
#include "data/serial.h"

struct SURFACEDATA;

class ItemSlot : public RecordOf<ItemSlot> {
 public:
  void DeclareMembers(int nVersion) override;
  bool IsFilled() const { return m_nItem != 0 && m_nCount > 0; }
  bool IsFree() const { return m_nItem == 0 && m_nCount == 0; }

  // Price mode 0 none, 1 price, 2 selling price.
  void DrawEntry(SURFACEDATA* lpDest, int x, int y, bool bShowCount, int nPriceMode);
  void DrawDescription(SURFACEDATA* lpDest, int x, int y);

  int m_nItem = 0;
  int m_nCount = 0;
};

// The first slot holding the item, or -1.
int FindItemSlot(const Vector<ItemSlot>& list, int nItem);
// The count of the first slot holding the item, or 0.
int CountItem(const Vector<ItemSlot>& list, int nItem);
// The first slot whose item has the kind (an empty slot is item 0), or 0 when none has.
int FindItemSlotByKind(const Vector<ItemSlot>& list, int nKind);
// Adds (delta above 0) or removes a number of one item within its stack limit: 1 done, 0 refused.
int AddItemToSlots(Vector<ItemSlot>& list, int nItem, int nDelta);
void CopySlotsOfKind(const Vector<ItemSlot>& src, Vector<ItemSlot>& dest, int nKind, bool bAddEmpty);

void DrawItemList(SURFACEDATA* lpDest, int x, int y, Vector<ItemSlot>& list, int nFirst, int nRows, bool bShowCount,
                  int nPriceMode, const char* lpTitle, const char* lpEmptyText);
