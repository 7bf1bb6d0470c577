/*
 * Runs tables of inputs and expected results through the value helpers. Each operation row goes to
 * OperateValue, which writes its result back through the pointer. Each comparison row goes through
 * the integer and the real version, which must agree on whole numbers.
 */
#include "stage/values.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct OperateCase {
  int nValue, nOperand, nOperation, nLow, nHigh, nExpected;
};

TEST(ValuesTest, OperationsThenClamp) {
  // Division drops the fraction (-7 / 2 gives -3), while percent rounds halves away from zero
  // (-3.5 gives -4, 3.5 gives 4). Dividing by zero or using an unknown operation keeps the value
  // but still clamps it, so 70 becomes 10 and 50 becomes 20.
  const OperateCase cases[] = {
      {5, 3, OPE_SET, -10, 10, 3},
      {5, 3, OPE_ADD, -10, 10, 8},
      {5, 3, OPE_SUB, -10, 10, 2},
      {5, 3, OPE_MUL, -10, 10, 10},
      {-7, 2, OPE_DIV, -10, 10, -3},
      {7, 0, OPE_DIV, -10, 10, 7},
      {70, 0, OPE_DIV, -10, 10, 10},
      {-7, 50, OPE_PERCENT, -10, 10, -4},
      {7, 50, OPE_PERCENT, -10, 10, 4},
      {99, 1, OPE_PERCENT, -10, 10, 1},
      {999999, 1, OPE_ADD, -999999, 999999, 999999},
      {50, 3, 9, 0, 20, 20},
      {5, 3, -1, 0, 20, 5},
      // Exact results clamped, never wrapped.
      {999999, 999999, OPE_MUL, -999999, 999999, 999999},
      {-999999, 999999, OPE_MUL, -999999, 999999, -999999},
      {INT_MAX, 1, OPE_ADD, INT_MIN, INT_MAX, INT_MAX},
      {INT_MIN, 1, OPE_SUB, INT_MIN, INT_MAX, INT_MIN},
      {INT_MIN, -1, OPE_DIV, INT_MIN, INT_MAX, INT_MAX},
      {INT_MAX, INT_MAX, OPE_PERCENT, -999999, 999999, 999999},
      {-999999, 999999, OPE_PERCENT, -999999, 999999, -999999},
      // Below low wins over above high.
      {5, 0, OPE_ADD, 10, 0, 10},
  };
  for (const OperateCase& c : cases) {
    int v = c.nValue;
    OperateValue(&v, c.nOperand, c.nOperation, c.nLow, c.nHigh);
    EXPECT_EQ(v, c.nExpected) << c.nValue << " op " << c.nOperation << " " << c.nOperand;
  }
}

struct CompareCase {
  int nLeft, nRight;
  bool bExpected[7];  // comparisons 0 to 6
};

TEST(ValuesTest, Comparisons) {
  // Columns by comparison number: equal, not equal, at least, at most, above, below, and 6, which
  // is false for all three pairs.
  const CompareCase cases[] = {
      {3, 3, {true, false, true, true, false, false, false}},
      {2, 3, {false, true, false, true, false, true, false}},
      {4, 3, {false, true, true, false, true, false, false}},
  };
  for (const CompareCase& c : cases) {
    for (int k = 0; k < 7; k++) {
      EXPECT_EQ(CompareValue(c.nLeft, c.nRight, k), c.bExpected[k]) << c.nLeft << " " << k << " " << c.nRight;
      EXPECT_EQ(CompareReal(c.nLeft, c.nRight, k), c.bExpected[k]) << c.nLeft << " " << k << " " << c.nRight;
    }
  }
  EXPECT_FALSE(CompareValue(1, 1, -1));
  // The fraction must survive: cut to 2, the left side would not be above 2.
  EXPECT_TRUE(CompareReal(2.5, 2, CMP_ABOVE));
  EXPECT_FALSE(CompareReal(2.5, 3, CMP_AT_LEAST));
  EXPECT_TRUE(CompareReal(2.9999, 3, CMP_BELOW));
}

}  // namespace
