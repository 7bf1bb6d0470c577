/*
 * Counts items in a flat list of slots, where item 0 with count 0 marks a free slot. The look-ups
 * scan from the front, so the first match wins. AddItemToSlots builds on them and changes slots in
 * place, leaving the list's length alone, so an add needs a matching or a free slot.
 */
#include "data/itemslot.h"

#include <algorithm>

#include "data/database.h"

void ItemSlot::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nItem);
  AddMember(&m_nCount);
}

int FindItemSlot(const Vector<ItemSlot>& list, int nItem) {
  for (size_t i = 0; i < list.size(); i++) {
    if (list[i].m_nItem == nItem) return static_cast<int>(i);
  }
  return -1;
}

int CountItem(const Vector<ItemSlot>& list, int nItem) {
  const int i = FindItemSlot(list, nItem);
  return i < 0 ? 0 : list[i].m_nCount;
}

int FindItemSlotByKind(const Vector<ItemSlot>& list, int nKind) {
  for (size_t i = 0; i < list.size(); i++) {
    if (ItemList.At(list[i].m_nItem).m_nKind == nKind) return static_cast<int>(i);
  }
  return 0;
}

namespace {

// A count within 0..limit, summed wide so that no sum overflows.
int ClampCount(long long nCount, int nLimit) { return static_cast<int>(std::clamp(nCount, 0LL, std::max(nLimit, 0) * 1LL)); }

}  // namespace

int AddItemToSlots(Vector<ItemSlot>& list, int nItem, int nDelta) {
  if (nItem == 0) return 0;
  const int nLimit = ItemList.At(nItem).m_nStackLimit;
  const int i = FindItemSlot(list, nItem);
  if (nDelta > 0) {
    if (i >= 0) {
      // With a limit of 99, 95 plus 10 becomes 99; the surplus is dropped and the result is still
      // 1.
      list[i].m_nCount = ClampCount(1LL * list[i].m_nCount + nDelta, nLimit);
      return 1;
    }
    for (ItemSlot& slot : list) {
      if (!slot.IsFree()) continue;
      slot.m_nItem = nItem;
      slot.m_nCount = ClampCount(nDelta, nLimit);
      return 1;
    }
    return 0;
  }
  if (nDelta == 0) return 1;
  if (i < 0) return 0;
  list[i].m_nCount = ClampCount(1LL * list[i].m_nCount + nDelta, nLimit);
  // A drained slot gives up its item number too, so that IsFree holds and a later add can take it.
  if (list[i].m_nCount == 0) list[i].m_nItem = 0;
  return 1;
}

void CopySlotsOfKind(const Vector<ItemSlot>& src, Vector<ItemSlot>& dest, int nKind, bool bAddEmpty) {
  dest.clear();
  for (const ItemSlot& slot : src) {
    if (ItemList.At(slot.m_nItem).m_nKind == nKind) dest.push_back(slot);
  }
  if (bAddEmpty) dest.emplace_back();
}
