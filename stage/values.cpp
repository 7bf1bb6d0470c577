/*
 * Changes an integer by a numbered operation and clamps it, and compares two numbers by a numbered
 * test. Both comparison functions go through one template, so integers and reals follow the same
 * rules.
 */
#include "stage/values.h"

#include <cmath>

void OperateValue(int* pValue, int nOperand, int nOperation, int nLow, int nHigh) {
  // Products of two 32-bit values fit 64 bits, so every operation here is exact.
  const long long v = *pValue;
  const long long a = nOperand;
  long long r = v;
  switch (nOperation) {
    case OPE_SET:
      r = a;
      break;
    case OPE_ADD:
      r = v + a;
      break;
    case OPE_SUB:
      r = v - a;
      break;
    case OPE_MUL:
      r = v * a;
      break;
    case OPE_DIV:
      if (a != 0) r = v / a;
      break;
    case OPE_PERCENT:
      // llround rounds halves away from zero: 50 percent of 5 is 250 * 0.01 = 2.5, which becomes
      // 3.
      r = std::llround(static_cast<double>(a * v) * 0.01);
      break;
    default:
      break;
  }
  // The clamp works on the wide value, so 2000000000 doubled ends at nHigh instead of wrapping in
  // the cast.
  if (r < nLow) {
    r = nLow;
  } else if (r > nHigh) {
    r = nHigh;
  }
  *pValue = static_cast<int>(r);
}

namespace {

template <class T>
bool Compare(T left, T right, int nComparison) {
  switch (nComparison) {
    case CMP_EQUAL:
      return left == right;
    case CMP_NOT_EQUAL:
      return left != right;
    case CMP_AT_LEAST:
      return left >= right;
    case CMP_AT_MOST:
      return left <= right;
    case CMP_ABOVE:
      return left > right;
    case CMP_BELOW:
      return left < right;
    default:
      return false;
  }
}

}  // namespace

bool CompareValue(int nLeft, int nRight, int nComparison) { return Compare(nLeft, nRight, nComparison); }

bool CompareReal(double dLeft, int nRight, int nComparison) {
  return Compare(dLeft, static_cast<double>(nRight), nComparison);
}
