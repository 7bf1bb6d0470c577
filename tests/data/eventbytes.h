// Event records by hand, as each editor version writes them.
#pragma once
#include <string>
#include <vector>

#include "recbytes.h"

// Builds event records as byte strings from the inside out: command records go into a page record,
// and pages into an event record. The version passed in decides which words are written, as with
// the goods list from 84 on. Callers pass the same version at the three levels, or the nested
// layouts would not match.
inline RecBytes ActBytes(int nVersion, int nKind, const std::vector<int>& params, const std::vector<std::string>& texts = {},
                         const std::vector<int>& goods = {}) {
  RecBytes b;
  b.Int(1).Int(nKind).Int(0);
  b.Int(static_cast<int>(params.size()));
  for (int p : params) b.Int(p);
  b.Int(static_cast<int>(texts.size()));
  for (const std::string& t : texts) b.Int(0).Int(1).Str(t);
  if (nVersion >= 84) {
    b.Int(static_cast<int>(goods.size()));
    for (int g : goods) b.Int(1).Int(g).Int(0);
  }
  return b;
}

inline RecBytes PageBytes(int nVersion, int nTiming, int nGroup, const std::vector<RecBytes>& acts,
                          const std::string& strCommand = "") {
  RecBytes b;
  b.Int(nVersion >= 90 ? 14 : 13).Int(3).Ints(0, 10);
  if (nVersion >= 90) b.Int(1);
  b.Int(nGroup).Int(nTiming);
  if (nVersion >= 71) {
    b.Int(1).Str(strCommand);
  } else {
    b.Int(0);
  }
  b.List(acts);
  return b;
}

inline RecBytes EventBytes(int nVersion, int x, int y, const std::vector<RecBytes>& pages, const std::string& strName = "ev") {
  RecBytes b;
  b.Int(nVersion >= 72 ? 6 : 4).Int(x).Int(y);
  // The second word stands for the holder; its value is easy to find again in the bytes.
  if (nVersion >= 72) b.Int(1).Int(0x12345678);
  b.Int(7).Int(0).Int(1).Str(strName);
  b.List(pages);
  return b;
}
