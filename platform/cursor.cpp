/*
 * Keeps a stack of cursor records and moves the top one by pad input, over a wrapping grid or
 * along a scrolling list. Every change of the stack's size ends in Refresh, which points m_pCur
 * and m_pPrev at the records again, and the moves then work through m_pCur. These methods never
 * remove the bottom record, so m_pCur keeps a target. A move settles the column or row first and
 * derives the screen position from it.
 */
#include "platform/cursor.h"

#include "platform/pad.h"

CursorStack::CursorStack() : m_pCur(nullptr), m_pPrev(nullptr), m_Records(1, CursorPos{}) { Refresh(); }

void CursorStack::Refresh() {
  int nSize = static_cast<int>(m_Records.size());
  m_pCur = &m_Records.At(nSize - 1);
  m_pPrev = nSize >= 2 ? &m_Records.At(nSize - 2) : nullptr;
}

CursorPos* CursorStack::Clear() {
  m_Records.resize(1);
  m_Records.At(0) = CursorPos{};
  Refresh();
  return m_pCur;
}

void CursorStack::Push(int nMode) {
  CursorPos record{};
  // Copied by value before push_back, which may move the record m_pCur points to.
  if (nMode == 1) record = *m_pCur;  // the record beneath the new one
  m_Records.push_back(record);
  Refresh();
}

void CursorStack::PushAt(int nCol, int nRow) {
  Push(0);
  m_pCur->nCol = nCol;
  m_pCur->nRow = nRow;
}

void CursorStack::Pop(int nMode) {
  if (m_Records.size() < 2) return;
  CursorPos removed = *m_pCur;
  m_Records.pop_back();
  Refresh();
  if (nMode == 0) *m_pCur = CursorPos{};
  else if (nMode == 2) *m_pCur = removed;
}

int CursorStack::Reset() {
  CursorPos top = *m_pCur;
  m_Records.resize(1);
  m_Records.At(0) = top;
  Refresh();
  return top.nRow;
}

void CursorStack::MoveGrid(const uint16_t* pDir, int nX0, int nY0, int nDX, int nDY, int nCols, int nRows) {
  if (nCols < 0 || nRows < 0) return;
  CursorPos& c = *m_pCur;
  if (*pDir & PAD_LEFT) --c.nCol;
  else if (*pDir & PAD_RIGHT) ++c.nCol;
  if (*pDir & PAD_UP) --c.nRow;
  else if (*pDir & PAD_DOWN) ++c.nRow;
  if (c.nRow < 0) c.nRow = nRows - 1;
  else if (c.nRow >= nRows) c.nRow = 0;
  // Stepping past an edge wraps: with 3 columns, right from column 2 gives 3 and then 0.
  if (c.nCol < 0) c.nCol = nCols - 1;
  else if (c.nCol >= nCols) c.nCol = 0;
  c.nX = nX0 + nDX * c.nCol;
  c.nY = nY0 + nDY * c.nRow;
}

void CursorStack::MoveList(const uint16_t* pDir, int bVertical, int* pScroll, int nStart, int nStep, int nCross,
                           int nVisible, int nTotal, int bPageKeys, CursorPos* pSecond) {
  CursorPos& c = *m_pCur;
  int& nIndex = bVertical ? c.nRow : c.nCol;
  int& nScroll = *pScroll;
  if (*pDir & PAD_UP) {
    // The window scrolls only when the cursor already stands on its edge row. With 5 visible and
    // scroll 0, down from index 4 gives scroll 1 and index 5.
    if (nIndex - nScroll <= 0) --nScroll;
    --nIndex;
  } else if (*pDir & PAD_DOWN) {
    if (nIndex - nScroll >= nVisible - 1) ++nScroll;
    ++nIndex;
  }
  if (bPageKeys) {
    if (*pDir & PAD_RIGHT) {
      if (nScroll == nTotal - nVisible) nIndex = nTotal - 1;
      else {
        // A page is one item short of the window, so one old item stays in view.
        nScroll += nVisible - 1;
        nIndex += nVisible - 1;
      }
    } else if (*pDir & PAD_LEFT) {
      if (nScroll != 0) {
        nScroll -= nVisible - 1;
        nIndex -= nVisible - 1;
      } else {
        nIndex = 0;
      }
    }
  }
  if (nIndex > nTotal - 1) nIndex = nTotal - 1;
  if (nIndex < 0) nIndex = 0;
  if (nScroll > nTotal - nVisible) nScroll = nTotal - nVisible;
  // Checked last, because a list shorter than the window gives a negative upper limit: 3 items in
  // 5 rows give -2, then 0.
  if (nScroll < 0) nScroll = 0;

  int& nAlong = bVertical ? c.nY : c.nX;
  int& nAcross = bVertical ? c.nX : c.nY;
  nAlong = nStart + nStep * (nIndex - nScroll);
  nAcross = nCross;
  if (!pSecond) return;
  int nSecond = bVertical ? pSecond->nRow : pSecond->nCol;
  int& nSecondAlong = bVertical ? pSecond->nY : pSecond->nX;
  int& nSecondAcross = bVertical ? pSecond->nX : pSecond->nY;
  bool bHidden = nSecond < nScroll || nSecond >= nScroll + nVisible;
  nSecondAlong = bHidden ? CURSOR_HIDDEN : nStart + nStep * (nSecond - nScroll);
  nSecondAcross = nCross;
}
