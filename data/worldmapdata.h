// The world map: a grid of chip kinds, the start cell of the walking cursor, the background and
// the points on the map, each with the entries of which the first that holds decides the point.
#pragma once
#include <string>

#include "data/serial.h"

class CursorStack;

// A kind of map chip.
class WorldMapEntry : public RecordOf<WorldMapEntry> {
 public:
  WorldMapEntry() { Clear(); }
  void DeclareMembers(int nVersion) override;

  int m_nValue0;
  int m_nImpassable;
  int m_nChip;
  std::string m_strText0;
  std::string m_strLabel;
};

// What a point is while an entry decides it.
enum { POINT_STAGE, POINT_ROAD, POINT_WALL, POINT_KIND_COUNT };
// What the clear of the point's stage leads to.
enum { AFTER_CLEAR_NOTHING, AFTER_CLEAR_NEXT_ROUND, AFTER_CLEAR_END_GAME, AFTER_CLEAR_COUNT };

// One state of a point.
class WorldPointEntry : public RecordOf<WorldPointEntry> {
 public:
  WorldPointEntry() { Clear(); }
  void DeclareMembers(int nVersion) override;

  int m_nKind;
  int m_nIcon;
  int m_nStage;
  int m_nPassFreely;
  int m_nReplayable;
  int m_nAfterClear;
  int m_nRequiredStage;
  int m_nVariable;
  int m_nValue;
  int m_nCompare;
  std::string m_strStageFile;
};

class WorldPoint : public RecordOf<WorldPoint> {
 public:
  WorldPoint() { Reset(); }
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void Reset();

  int m_nX;
  int m_nY;
  std::string m_strName;
  Vector<WorldPointEntry> m_vEntry;
};

class WorldMapData : public RecordOf<WorldMapData> {
 public:
  WorldMapData();
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void SetDefaults();
  void ResizeMap(int nWidth, int nHeight);
  void FixIndices();
  // The first point of the point list on the cell, or none.
  WorldPoint* FindPoint(int x, int y);
  WorldPoint* FindPointAtCursor(const CursorStack& cursor);

  int m_nWidth;
  int m_nHeight;
  int m_nRowLength;
  int m_nRowShift;
  int m_nStartX;
  int m_nStartY;
  int m_nBackColor;
  int m_nBackPicture;
  std::string m_strName;
  std::string m_strBackPicture;

  Vector<WorldMapEntry> m_vChip;
  Vector<int> m_vCell;
  Vector<WorldPoint> m_vPoint;
  // Read and written with the map; nothing in the game uses it.
  Vector<WorldPoint> m_vPoint2;
};

extern const char* const PointKindNames[POINT_KIND_COUNT + 1];
extern const char* const AfterClearNames[AFTER_CLEAR_COUNT + 1];

extern const char WorldMapDatPath[];
extern WorldMapData WorldMap;
// WorldMap.dat into WorldMap, carriage returns stripped from the map's own strings.
bool LoadWorldMap();
