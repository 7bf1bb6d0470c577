// One stage of the authored game: the grid map with a terrain per cell, the enemy placements,
// the position groups, the map events, the conditions shown to the player, rewards, name and
// music; the cell index that every map algorithm uses, and the choice of a stage file.
#pragma once
#include <string>

#include "data/ai.h"
#include "data/eventdata.h"
#include "data/serial.h"

class CursorStack;

struct CellPos {
  int x;
  int y;
};

class PosGroup : public RecordOf<PosGroup> {
 public:
  PosGroup() { Clear(); }
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  // Drops the cells outside the map; a focus outside it goes to 0.
  void FixIndices(const StageBounds& bounds);

  Vector<CellPos> m_vCell;
  int m_nFocusX;
  int m_nFocusY;
  std::string m_strName;
};

class EnemyPlace : public RecordOf<EnemyPlace> {
 public:
  EnemyPlace() { Reset(); }
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void Reset();
  void FixIndices(const StageBounds& bounds);

  int m_nEnemy;
  int m_nX;
  int m_nY;
  int m_nEnemyGroup;
  Vector<AiOrder> m_vAiOrder;
};

// What a condition points at.
enum { POSSPEC_NONE, POSSPEC_LEADER, POSSPEC_ENEMY, POSSPEC_POS_GROUP, POSSPEC_CELL, POSSPEC_KIND_COUNT };

// A victory, defeat or other condition as the conditions window lists it.
class PosSpec : public RecordOf<PosSpec> {
 public:
  PosSpec() { Clear(); }
  void DeclareMembers(int nVersion) override;
  void FixIndices(const StageBounds& bounds, int nPlaces);
  bool IsSet() const { return m_nKind != 0 || m_nGroup2 != 0; }

  int m_nKind;
  int m_nEnemy;
  int m_nGroup;
  int m_nX;
  int m_nY;
  int m_nGroup2;
  std::string m_strText;
};

extern const char* const PosSpecKindNames[POSSPEC_KIND_COUNT + 1];

class StageData : public RecordOf<StageData> {
 public:
  StageData();
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void SetDefaults();
  void ResizeMap(int nWidth, int nHeight);
  void FixIndices();
  StageBounds Bounds() const;

  int m_nWidth;
  int m_nHeight;
  int m_nRowLength;
  int m_nRowShift;
  int m_nPlaceGroup;
  int m_nClearReward;
  int m_nReplayRewardPercent;
  int m_nExpPercent;
  int m_nReplayExpPercent;
  std::string m_strName;
  std::string m_strMusic;

  Vector<int> m_vCell;
  Vector<PosGroup> m_vPosGroup;
  Vector<EnemyPlace> m_vEnemyPlace;
  Vector<EventSet> m_vEvent;
  // Read and written with the stage; nothing in the game uses it.
  Vector<EventSet> m_vEvent2;
  Vector<PosSpec> m_vVictory;
  Vector<PosSpec> m_vDefeat;
  Vector<PosSpec> m_vOther;

  // The placement group, resolved when the stage starts.
  const PosGroup* m_pPlaceGroup = nullptr;

 private:
  // The lists after the cells, in the order of the file's version.
  void ReadLists(RecordFile* fp);
};

extern StageData CurrentStage;

// The grids of the stage and the world map store rows of 1 << shift cells; the shift is the bit
// length of the width less the grid's rule: 0 for a stage, 1 for the world map.
enum { STAGE_ROWS = 0, WORLD_MAP_ROWS = 1 };
int BitLength(int n);
// Sets the size and row layout, keeping the cells where the old and new grids overlap.
void ResizeGrid(Vector<int>& vCell, int& nWidth, int& nHeight, int& nRowLength, int& nRowShift, int nNewWidth,
                int nNewHeight, int nRule);
// Takes the row layout from the width; false when the grid does not hold height x row length
// cells, or a size is negative.
bool FitRowLayout(const Vector<int>& vCell, int nWidth, int nHeight, int nRule, int& nRowLength, int& nRowShift);

// Counts the stages taken up: a link bound under an earlier count belongs to a stage that is gone.
unsigned StageGeneration();

// Entry of cell (x, y) of CurrentStage, x and y clamped into the map.
int MapIndex(int x, int y);
int MapIndexOf(const CellPos& pos);
int MapIndexOfCursor(const CursorStack& cursor);
int GetLandAt(int x, int y);
int GetLandAtCursor(const CursorStack& cursor);
bool CellInList(int x, int y, const Vector<CellPos>& list);
bool CursorInCellList(const CellPos& pos, const Vector<CellPos>& list);

// Loads the newest numbered copy of a point's stage file into the stage, carriage returns
// stripped; false, with the stage unchanged, when no copy loads or the name leaves the game
// folder (absolute, or with a ".." part: the name is game data).
bool LoadStageFile(StageData& stage, const char* lpStageFile, std::string* pChosen = nullptr);
