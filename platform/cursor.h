// The menu cursor stack: every menu keeps its cursor in one shared stack, so that a sub-menu
// pushes its own record and the menu below finds its cursor where it was once the sub-menu pops.
#pragma once
#include <cstdint>

#include "platform/vector.h"

// A y (or x) of CURSOR_HIDDEN marks a record scrolled out of view; its menu does not draw it.
enum { CURSOR_HIDDEN = -9999 };

struct CursorPos {
  int32_t nCol;
  int32_t nRow;
  int32_t nX;  // screen position of the 640 x 480 picture
  int32_t nY;
};

class CursorStack {
 public:
  CursorPos* m_pCur;   // the top record
  CursorPos* m_pPrev;  // the record beneath the top, or none
  Vector<CursorPos> m_Records;  // bottom first, never empty

  CursorStack();

  CursorPos* Clear();
  // Mode 1 copies the record beneath into the new one; any other mode leaves it zeroed.
  void Push(int nMode);
  void PushAt(int nCol, int nRow);
  // Mode 0 zeroes the record that comes on top, mode 2 gives it the popped values, mode 1 keeps it.
  void Pop(int nMode);
  int Reset();
  void MoveGrid(const uint16_t* pDir, int nX0, int nY0, int nDX, int nDY, int nCols, int nRows);
  void MoveList(const uint16_t* pDir, int bVertical, int* pScroll, int nStart, int nStep, int nCross, int nVisible,
                int nTotal, int bPageKeys, CursorPos* pSecond);

 private:
  // Growing the list may move the records: the two pointers are taken again after every change.
  void Refresh();
};

extern CursorStack MenuCursor;
