// Stage files by hand, as each editor version writes them.
#pragma once
#include <string>
#include <vector>

#include "data/stagedata.h"
#include "eventbytes.h"

inline RecBytes GroupBytes(int nFocusX, int nFocusY, const std::vector<CellPos>& cells) {
  RecBytes b;
  b.Int(2).Int(nFocusX).Int(nFocusY).Int(1).Str("g\r\n").Int(static_cast<int>(cells.size()));
  for (const CellPos& c : cells) b.Int(c.x).Int(c.y);
  return b;
}

inline RecBytes PlaceBytes(int nEnemy, int x, int y, int nDestination) {
  RecBytes b;
  b.Int(4).Int(nEnemy).Int(x).Int(y).Int(3).Int(0);
  b.Int(1).Int(5).Int(1).Int(8).Int(1).Int(0).Int(nDestination).Int(0);
  return b;
}

inline RecBytes SpecBytes(int nVersion, int nKind, int nEnemy, int nGroup, int x, int y, int nGroup2) {
  RecBytes b;
  if (nVersion >= 79) {
    b.Int(6).Int(nKind).Int(nEnemy).Int(nGroup).Int(x).Int(y).Int(nGroup2);
  } else {
    b.Int(3).Int(nKind).Int(nEnemy).Int(nGroup2);
  }
  b.Int(1).Str("倒せ\r\n");
  return b;
}

// A stage file of the version: a 20 x 15 map (unless given otherwise), four position groups,
// two placements, three map events of which the middle one lies outside the map, one event in
// the second list outside it too, and one condition per list.
struct StageFile {
  int nVersion = 520;
  int nWidth = 20, nHeight = 15;
  int nStoredRowLength = 32, nStoredShift = 5;
  int nCellCount = -1;  // height x 32 unless given
  int nPlaceGroup = 3;

  std::string Bytes() const {
    const int nVer = nVersion;
    RecBytes b;
    b.Int(nVer).Int(nVer >= 83 ? 9 : 6).Int(nWidth).Int(nHeight).Int(nStoredRowLength).Int(nStoredShift).Int(nPlaceGroup).Int(1000);
    if (nVer >= 83) b.Int(40).Int(120).Int(30);
    b.Int(2).Str("始まり\r\n").Str("stage.mid");
    const int nCells = nCellCount >= 0 ? nCellCount : nHeight * 32;
    b.Int(nCells);
    for (int i = 0; i < nCells; i++) b.Int(i == 1 ? -1 : i == 2 ? 5 : i % 5);
    const RecBytes groups = RecBytes().List({GroupBytes(0, 0, {}), GroupBytes(1, 1, {{3, 4}, {30, 2}, {5, 5}}),
                                                 GroupBytes(22, 16, {}), GroupBytes(2, 3, {{1, 1}})});
    const RecBytes places = RecBytes().List({PlaceBytes(1, 25, 3, 3), PlaceBytes(2, -2, 3, -1)});
    // Page group 3 and a cursor command on group 3 are valid only with the stage's own groups.
    const RecBytes page = PageBytes(nVer, 0, 3, {ActBytes(nVer, 3, {2, 3, 0, 0}), ActBytes(nVer, 1, {}, {"x\r\n"})});
    const RecBytes events = RecBytes().List({EventBytes(nVer, 1, 1, {page}, "a"), EventBytes(nVer, 20, 0, {page}, "b"),
                                                 EventBytes(nVer, 2, 14, {page}, "c")});
    const RecBytes events2 = RecBytes().List({EventBytes(nVer, 30, 30, {page}, "d")});
    if (nVer >= 102) b.Add(groups);
    b.Add(places).Add(events).Add(events2);
    if (nVer < 102) b.Add(groups);
    b.Add(RecBytes().List({SpecBytes(nVer, 4, 1, 7, 40, 3, 2)}));
    b.Add(RecBytes().List({SpecBytes(nVer, 2, 5, 2, 1, 20, 9)}));
    if (nVer >= 78) b.Add(RecBytes().List({SpecBytes(nVer, 1, 0, 0, 0, 0, 0)}));
    return b.str();
  }
};
