// The menu cursor stack: pushing and popping, the wrapping grid and the scrolling list.
#include "platform/cursor.h"

#include <gtest/gtest.h>

#include "platform/pad.h"

namespace {

bool Same(const CursorPos& a, const CursorPos& b) {
  return a.nCol == b.nCol && a.nRow == b.nRow && a.nX == b.nX && a.nY == b.nY;
}

void ExpectInvariants(const CursorStack& s) {
  ASSERT_FALSE(s.m_Records.empty());
  EXPECT_EQ(s.m_pCur, &s.m_Records.back());
  if (s.m_Records.size() >= 2) EXPECT_EQ(s.m_pPrev, &s.m_Records[s.m_Records.size() - 2]);
  else EXPECT_EQ(s.m_pPrev, nullptr);
}

TEST(CursorStack, StartsWithOneZeroedRecord) {
  CursorStack s;
  ExpectInvariants(s);
  EXPECT_EQ(s.m_Records.size(), 1u);
  EXPECT_TRUE(Same(*s.m_pCur, CursorPos{}));
}

TEST(CursorStack, PushAndPopByMode) {
  CursorStack s;
  *s.m_pCur = {1, 2, 30, 40};
  s.PushAt(5, 6);
  ExpectInvariants(s);
  EXPECT_TRUE(Same(*s.m_pCur, {5, 6, 0, 0}));
  EXPECT_TRUE(Same(*s.m_pPrev, {1, 2, 30, 40}));

  s.Pop(1);  // keeps the menu's own cursor
  EXPECT_TRUE(Same(*s.m_pCur, {1, 2, 30, 40}));

  s.Push(1);  // copies the record beneath
  EXPECT_TRUE(Same(*s.m_pCur, {1, 2, 30, 40}));
  s.m_pCur->nRow = 9;
  s.Pop(2);  // hands the sub-menu's position down
  EXPECT_TRUE(Same(*s.m_pCur, {1, 9, 30, 40}));

  s.Push(0);
  EXPECT_TRUE(Same(*s.m_pCur, CursorPos{}));
  s.Pop(0);  // the menu below starts over
  EXPECT_TRUE(Same(*s.m_pCur, CursorPos{}));
  ExpectInvariants(s);
}

TEST(CursorStack, PopOfTheLastRecordDoesNothing) {
  CursorStack s;
  *s.m_pCur = {3, 4, 5, 6};
  for (int mode : {0, 1, 2}) s.Pop(mode);
  EXPECT_EQ(s.m_Records.size(), 1u);
  EXPECT_TRUE(Same(*s.m_pCur, {3, 4, 5, 6}));
  ExpectInvariants(s);
}

TEST(CursorStack, DeepStackKeepsItsPointers) {
  CursorStack s;
  for (int i = 0; i < 100; ++i) {
    s.PushAt(i, i);  // the list grows and moves its records
    ExpectInvariants(s);
  }
  EXPECT_EQ(s.m_pPrev->nCol, 98);
  for (int i = 0; i < 100; ++i) s.Pop(1);
  EXPECT_EQ(s.m_Records.size(), 1u);
  ExpectInvariants(s);
}

TEST(CursorStack, ClearAndReset) {
  CursorStack s;
  s.PushAt(1, 1);
  s.PushAt(7, 8);
  s.m_pCur->nX = 11;
  EXPECT_EQ(s.Reset(), 8);
  EXPECT_EQ(s.m_Records.size(), 1u);
  EXPECT_TRUE(Same(*s.m_pCur, {7, 8, 11, 0}));
  ExpectInvariants(s);

  s.PushAt(2, 2);
  CursorPos* top = s.Clear();
  EXPECT_EQ(top, s.m_pCur);
  EXPECT_EQ(s.m_Records.size(), 1u);
  EXPECT_TRUE(Same(*s.m_pCur, CursorPos{}));
  ExpectInvariants(s);
}

TEST(CursorStack, GridMovesAndWraps) {
  struct Case {
    int col, row;
    uint16_t dir;
    int want_col, want_row;
  };
  const Case cases[] = {
      {0, 0, PAD_LEFT, 2, 0},           {2, 0, PAD_RIGHT, 0, 0},
      {1, 0, PAD_UP, 1, 3},             {1, 3, PAD_DOWN, 1, 0},
      {1, 1, PAD_LEFT | PAD_RIGHT, 0, 1}, {1, 1, PAD_UP | PAD_DOWN, 1, 0},
      {1, 1, PAD_RIGHT | PAD_DOWN, 2, 2}, {1, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    CursorStack s;
    s.m_pCur->nCol = c.col;
    s.m_pCur->nRow = c.row;
    s.MoveGrid(&c.dir, 100, 50, 40, 20, 3, 4);
    EXPECT_EQ(s.m_pCur->nCol, c.want_col) << c.col << "," << c.row << " dir " << c.dir;
    EXPECT_EQ(s.m_pCur->nRow, c.want_row) << c.col << "," << c.row << " dir " << c.dir;
    EXPECT_EQ(s.m_pCur->nX, 100 + 40 * c.want_col);
    EXPECT_EQ(s.m_pCur->nY, 50 + 20 * c.want_row);
  }
}

TEST(CursorStack, GridWithNegativeSizeLeavesTheRecord) {
  CursorStack s;
  *s.m_pCur = {1, 1, 7, 7};
  uint16_t dir = PAD_DOWN;
  s.MoveGrid(&dir, 0, 0, 10, 10, 3, -1);
  s.MoveGrid(&dir, 0, 0, 10, 10, -1, 3);
  EXPECT_TRUE(Same(*s.m_pCur, {1, 1, 7, 7}));
}

// A vertical list of 10 rows, 4 visible, rows 16 pixels apart from y 100, at x 200.
struct ListCase {
  int row, scroll;
  uint16_t dir;
  int page_keys;
  int want_row, want_scroll;
};

TEST(CursorStack, ListScrollsAndClamps) {
  const ListCase cases[] = {
      {3, 0, PAD_DOWN, 0, 4, 1},      // down from the last visible row scrolls
      {2, 0, PAD_DOWN, 0, 3, 0},      // inside the view: no scroll
      {1, 1, PAD_UP, 0, 0, 0},        // up at the first visible row scrolls back
      {4, 1, PAD_UP, 0, 3, 1},        // inside the view: no scroll
      {0, 0, PAD_UP, 0, 0, 0},        // no wrap at the top
      {9, 6, PAD_DOWN, 0, 9, 6},      // nor at the bottom
      {9, 6, PAD_RIGHT, 1, 9, 6},     // page down at the last page: the last row
      {2, 0, PAD_RIGHT, 1, 5, 3},     // page down: three rows further
      {5, 5, PAD_RIGHT, 1, 8, 6},     // page down past the end: scroll clamped
      {7, 5, PAD_LEFT, 1, 4, 2},      // page up
      {2, 1, PAD_LEFT, 1, 0, 0},      // page up past the top
      {2, 0, PAD_LEFT, 1, 0, 0},      // page up at the first page: the first row
      {2, 0, PAD_RIGHT, 0, 2, 0},     // without page keys left and right do nothing
  };
  for (const ListCase& c : cases) {
    CursorStack s;
    s.m_pCur->nRow = c.row;
    int scroll = c.scroll;
    s.MoveList(&c.dir, 1, &scroll, 100, 16, 200, 4, 10, c.page_keys, nullptr);
    EXPECT_EQ(s.m_pCur->nRow, c.want_row) << "row " << c.row << " scroll " << c.scroll << " dir " << c.dir;
    EXPECT_EQ(scroll, c.want_scroll) << "row " << c.row << " scroll " << c.scroll << " dir " << c.dir;
    EXPECT_EQ(s.m_pCur->nY, 100 + 16 * (c.want_row - c.want_scroll));
    EXPECT_EQ(s.m_pCur->nX, 200);
  }
}

TEST(CursorStack, ShortAndEmptyLists) {
  CursorStack s;
  uint16_t down = PAD_DOWN;
  int scroll = 0;
  s.m_pCur->nRow = 2;
  s.MoveList(&down, 1, &scroll, 0, 10, 0, 8, 3, 1, nullptr);  // shorter than the view
  EXPECT_EQ(s.m_pCur->nRow, 2);
  EXPECT_EQ(scroll, 0);
  s.MoveList(&down, 1, &scroll, 0, 10, 0, 8, 0, 1, nullptr);  // empty
  EXPECT_EQ(s.m_pCur->nRow, 0);
  EXPECT_EQ(scroll, 0);
}

TEST(CursorStack, HorizontalListUsesTheColumn) {
  CursorStack s;
  s.m_pCur->nCol = 3;
  s.m_pCur->nRow = 77;
  uint16_t down = PAD_DOWN;
  int scroll = 0;
  s.MoveList(&down, 0, &scroll, 10, 50, 300, 4, 10, 0, nullptr);
  EXPECT_EQ(s.m_pCur->nCol, 4);
  EXPECT_EQ(s.m_pCur->nRow, 77);
  EXPECT_EQ(s.m_pCur->nX, 10 + 50 * 3);
  EXPECT_EQ(s.m_pCur->nY, 300);
}

TEST(CursorStack, SecondRecordHiddenOutsideTheView) {
  CursorStack s;
  CursorPos second{0, 1, 0, 0};  // the choice made in the menu below: row 1
  s.m_pCur->nRow = 3;
  int scroll = 0;
  uint16_t none = 0, down = PAD_DOWN, up = PAD_UP;
  s.MoveList(&none, 1, &scroll, 100, 16, 200, 4, 10, 0, &second);
  EXPECT_EQ(second.nY, 116);
  EXPECT_EQ(second.nX, 200);
  s.MoveList(&down, 1, &scroll, 100, 16, 200, 4, 10, 0, &second);
  s.MoveList(&down, 1, &scroll, 100, 16, 200, 4, 10, 0, &second);
  EXPECT_EQ(scroll, 2);
  EXPECT_EQ(second.nY, CURSOR_HIDDEN);
  EXPECT_EQ(second.nX, 200);
  for (int i = 0; i < 4; ++i) s.MoveList(&up, 1, &scroll, 100, 16, 200, 4, 10, 0, &second);
  EXPECT_EQ(scroll, 1);
  EXPECT_EQ(second.nY, 100);  // back in view at the top

  second.nRow = 5;  // at scroll + visible: just below the view
  s.MoveList(&none, 1, &scroll, 100, 16, 200, 4, 10, 0, &second);
  EXPECT_EQ(second.nY, CURSOR_HIDDEN);
}

}  // namespace
