// The shared meaning of changing and comparing a value: events, page conditions, world-map
// points and enemy rules store these operation and comparison numbers.
#pragma once

// Operations: 0 set, 1 add, 2 subtract, 3 multiply, 4 divide, 5 percent; then a clamp.
enum { OPE_SET, OPE_ADD, OPE_SUB, OPE_MUL, OPE_DIV, OPE_PERCENT };
// Comparisons of left with right: 0 ==, 1 !=, 2 >=, 3 <=, 4 >, 5 <.
enum { CMP_EQUAL, CMP_NOT_EQUAL, CMP_AT_LEAST, CMP_AT_MOST, CMP_ABOVE, CMP_BELOW };

// Applies the operation and clamps the value into low..high. The result is that of exact
// arithmetic clamped, never a wrapped one; dividing by 0 and unknown operations only clamp.
void OperateValue(int* pValue, int nOperand, int nOperation, int nLow, int nHigh);
// False for a comparison number outside 0..5.
bool CompareValue(int nLeft, int nRight, int nComparison);
bool CompareReal(double dLeft, int nRight, int nComparison);
