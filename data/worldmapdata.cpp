/*
 * Keeps the world map: a cell grid, chip kinds, a start cell and points with their entries. Read
 * takes the plain fields, then the lists in the order Write puts them out, fits the row layout to
 * the grid and calls FixIndices to check the start cell and the points against its size. ResizeMap
 * leaves that last step to its caller or to the next Write. The global WorldMap holds the map of
 * SetDefaults until LoadWorldMap fills it.
 */
#include "data/worldmapdata.h"

#include <algorithm>

#include "data/stagedata.h"
#include "platform/cursor.h"

// Indexed by the POINT_ values, so the order must follow that enum.
const char* const PointKindNames[POINT_KIND_COUNT + 1] = {"ステージ", "道", "壁", ""};
const char* const AfterClearNames[AFTER_CLEAR_COUNT + 1] = {"しない", "2周目へ突入", "ゲーム終了", ""};

void WorldMapEntry::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nValue0);
  AddMember(&m_nImpassable);
  AddMember(&m_nChip);
  AddStringMembers(&m_strText0);
  AddStringMembers(&m_strLabel);
}

void WorldPointEntry::DeclareMembers(int nVersion) {
  ClearMembers();
  if (nVersion >= 96) AddMember(&m_nKind);
  AddMember(&m_nIcon);
  AddMember(&m_nStage);
  AddMember(&m_nPassFreely);
  AddMember(&m_nReplayable);
  AddMember(&m_nAfterClear);
  AddMember(&m_nRequiredStage);
  AddMember(&m_nVariable);
  AddMember(&m_nValue);
  AddMember(&m_nCompare);
  AddStringMembers(&m_strStageFile);
}

void WorldPoint::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nX);
  AddMember(&m_nY);
  AddStringMembers(&m_strName);
}

void WorldPoint::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadRecordList(fp, m_vEntry);
}

void WorldPoint::Write(RecordFile* fp) {
  SerialRecord::Write(fp);
  WriteRecordList(fp, m_vEntry);
}

void WorldPoint::Reset() {
  Clear();
  // A reset point has one cleared entry, not an empty list.
  m_vEntry.assign(1, WorldPointEntry());
}

WorldMapData WorldMap;

WorldMapData::WorldMapData() { SetDefaults(); }

void WorldMapData::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nWidth);
  AddMember(&m_nHeight);
  AddMember(&m_nRowLength);
  AddMember(&m_nRowShift);
  AddMember(&m_nStartX);
  AddMember(&m_nStartY);
  AddMember(&m_nBackColor);
  AddMember(&m_nBackPicture);
  AddStringMembers(&m_strName);
  AddStringMembers(&m_strBackPicture);
}

void WorldMapData::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadRecordList(fp, m_vChip);
  ReadIntList(fp, m_vCell);
  ReadRecordList(fp, m_vPoint);
  ReadRecordList(fp, m_vPoint2);
  // A failed read stops here, before the layout and the indices are worked out from incomplete
  // values.
  if (fp->Failed()) return;
  // The layout follows from the width, whatever the file says, so that no index leaves the grid.
  if (!FitRowLayout(m_vCell, m_nWidth, m_nHeight, WORLD_MAP_ROWS, m_nRowLength, m_nRowShift)) {
    fp->Fail();
    return;
  }
  FixIndices();
}

void WorldMapData::Write(RecordFile* fp) {
  // Points past the grid's edge are dropped from the map in memory too, not just from the file.
  FixIndices();
  SerialRecord::Write(fp);
  WriteRecordList(fp, m_vChip);
  WriteIntList(fp, m_vCell);
  WriteRecordList(fp, m_vPoint);
  WriteRecordList(fp, m_vPoint2);
}

void WorldMapData::SetDefaults() {
  Clear();
  m_strName = "ワールド";
  m_nStartX = 9;
  m_nStartY = 7;
  m_nBackColor = 16;
  m_nBackPicture = 0;
  m_vChip.assign(10, WorldMapEntry());
  for (int i = 0; i < 10; i++) {
    m_vChip[i].m_nChip = i;
    m_vChip[i].m_nImpassable = i < 5 ? 1 : 0;
    m_vChip[i].m_strLabel = i < 5 ? "通行不可" : "通行可";
  }
  m_vCell.clear();
  // Starts from an emptied cell list. The 20 by 15 grid has room for the start cell 9, 7 set
  // above.
  ResizeMap(20, 15);
  m_vPoint.clear();
  m_vPoint2.assign(1, WorldPoint());
  m_vPoint2[0].m_strName = "デフォルト";
}

void WorldMapData::ResizeMap(int nWidth, int nHeight) {
  ResizeGrid(m_vCell, m_nWidth, m_nHeight, m_nRowLength, m_nRowShift, nWidth, nHeight, WORLD_MAP_ROWS);
}

// Needs the final width and height. In a map 20 wide, a start column of 25 becomes 19 and a point
// at column 20 is removed. Do not hold a pointer from FindPoint across this call, since it points
// into the list that is changed here.
void WorldMapData::FixIndices() {
  if (m_nStartX >= m_nWidth) m_nStartX = m_nWidth - 1;
  if (m_nStartY >= m_nHeight) m_nStartY = m_nHeight - 1;
  m_vPoint.erase(std::remove_if(m_vPoint.begin(), m_vPoint.end(),
                                [this](const WorldPoint& p) { return p.m_nX >= m_nWidth || p.m_nY >= m_nHeight; }),
                 m_vPoint.end());
}

WorldPoint* WorldMapData::FindPoint(int x, int y) {
  for (WorldPoint& point : m_vPoint) {
    if (point.m_nX == x && point.m_nY == y) return &point;
  }
  return nullptr;
}

// m_pCur must point to a cursor; its column is taken as x and its row as y.
WorldPoint* WorldMapData::FindPointAtCursor(const CursorStack& cursor) {
  return FindPoint(cursor.m_pCur->nCol, cursor.m_pCur->nRow);
}

const char WorldMapDatPath[] = "data\\database\\WorldMap.dat";

bool LoadWorldMap() { return WorldMap.LoadFile(WorldMapDatPath, true); }
