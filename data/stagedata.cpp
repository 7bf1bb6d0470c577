/*
 * Reads and writes a stage with its nested lists and corrects indices and coordinates that do not
 * fit its map, groups or land table. A read takes the declared members, then the lists in the
 * order of the file's version, then derives the row layout from the width, and only then runs
 * FixIndices over the whole stage. Meanwhile the per-thread InProgress makes BoundsInEffect report
 * no bounds, as the group count is not yet known. During a write it names the stage being written,
 * so that its parts are measured against that stage and not CurrentStage. The map lookups work on
 * CurrentStage and depend on its row shift matching its cells.
 */
#include "data/stagedata.h"

#include <algorithm>

#include "data/database.h"
#include "platform/cursor.h"
#include "platform/ddsurface.h"
#include "platform/textutil.h"

// Indexed by the POSSPEC_ values, so the order must follow that enum: entry 2 belongs to
// POSSPEC_ENEMY. One further entry sits at POSSPEC_KIND_COUNT.
const char* const PosSpecKindNames[POSSPEC_KIND_COUNT + 1] = {"未指定", "リーダー", "敵", "位置グループ", "座標", ""};

namespace {

unsigned nGeneration = 0;

// The stage file being read or written on this thread, when there is one.
struct StageInProgress {
  const StageData* pStage;
  bool bReading;
};
thread_local StageInProgress InProgress = {nullptr, false};

class InProgressScope {
 public:
  // The old state is saved before it is overwritten, so a scope inside another gives the outer
  // stage back when it ends.
  InProgressScope(const StageData* pStage, bool bReading) : m_saved(InProgress) { InProgress = {pStage, bReading}; }
  ~InProgressScope() { InProgress = m_saved; }
  InProgressScope(const InProgressScope&) = delete;
  InProgressScope& operator=(const InProgressScope&) = delete;

 private:
  StageInProgress m_saved;
};

// Negative coordinates do not count as outside, which lets the -1 of an enemy without a place
// pass. On a map 20 wide, 20 is outside while 19 and -1 are not.
bool OutsideMap(int x, int y, const StageBounds& bounds) { return x >= bounds.nWidth || y >= bounds.nHeight; }

template <class T, class F>
void RemoveIf(Vector<T>& list, F pred) {
  list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
}

}  // namespace

bool BoundsInEffect(StageBounds& bounds) {
  // During a read `bounds` is left untouched, so the caller must test the result before using it.
  if (InProgress.bReading) return false;
  bounds = (InProgress.pStage ? InProgress.pStage : &CurrentStage)->Bounds();
  return true;
}

unsigned StageGeneration() { return nGeneration; }

int BitLength(int n) {
  int nBits = 0;
  while (n != 0) {
    nBits++;
    // Dividing brings a negative number to 0 as well, where a right shift would stay at -1 for
    // ever. 20 goes through 10, 5, 2 and 1 to 0, giving 5 bits; -1 gives 1.
    n /= 2;
  }
  return nBits;
}

void ResizeGrid(Vector<int>& vCell, int& nWidth, int& nHeight, int& nRowLength, int& nRowShift, int nNewWidth,
                int nNewHeight, int nRule) {
  // The sizes are references that are overwritten next, and the old row length is still needed to
  // find the old cells.
  const int nOldWidth = nWidth, nOldHeight = nHeight, nOldRowLength = nRowLength;
  nWidth = std::max(nNewWidth, 0);
  nHeight = std::max(nNewHeight, 0);
  // Width 20 under rule 0 gives shift 5 and rows of 32 cells. Width 16 gives rows of 32 under rule
  // 0 but of 16 under rule 1, as 15 has only 4 bits.
  nRowShift = BitLength(nWidth - nRule);
  nRowLength = 1 << nRowShift;
  Vector<int> vOld;
  vOld.swap(vCell);
  vCell.assign(static_cast<size_t>(nHeight) << nRowShift, 0);
  const int nRows = std::min(nOldHeight, nHeight);
  const int nCols = std::min(nOldWidth, nWidth);
  for (int y = 0; y < nRows; y++) {
    for (int x = 0; x < nCols; x++) {
      const size_t nFrom = x + static_cast<size_t>(y) * nOldRowLength;
      // Old cells may be fewer than the old size implies; those missing stay 0, like the cells
      // that are newly added.
      if (nFrom < vOld.size()) vCell[x + (static_cast<size_t>(y) << nRowShift)] = vOld[nFrom];
    }
  }
}

bool FitRowLayout(const Vector<int>& vCell, int nWidth, int nHeight, int nRule, int& nRowLength, int& nRowShift) {
  if (nWidth < 0 || nHeight < 0) return false;
  const int nShift = BitLength(nWidth - nRule);
  // The product is formed in 64 bits, so a huge height from a file cannot wrap round to a matching
  // size. A map of 20 x 15 under rule 0 needs 15 * 32 = 480 cells. The layout is set only on
  // success.
  if (vCell.size() != static_cast<unsigned long long>(nHeight) << nShift) return false;
  nRowShift = nShift;
  nRowLength = 1 << nShift;
  return true;
}

void PosGroup::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nFocusX);
  AddMember(&m_nFocusY);
  AddStringMembers(&m_strName);
}

void PosGroup::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  int nCount = 0;
  m_vCell.clear();
  // The cells are read as one block, so CellPos has to remain two ints, x before y, as Write
  // stores them.
  if (fp->ReadCount(nCount, sizeof(CellPos))) {
    m_vCell.resize(nCount);
    fp->ReadBytes(m_vCell.data(), sizeof(CellPos) * nCount);
  }
  FixIndicesInEffect(*this);
}

void PosGroup::Write(RecordFile* fp) {
  // Cells may be dropped here, so this has to precede the writing of their count.
  FixIndicesInEffect(*this);
  SerialRecord::Write(fp);
  fp->WriteInt(static_cast<int>(m_vCell.size()));
  for (const CellPos& pos : m_vCell) {
    fp->WriteInt(pos.x);
    fp->WriteInt(pos.y);
  }
}

void PosGroup::FixIndices(const StageBounds& bounds) {
  RemoveIf(m_vCell, [&](const CellPos& pos) { return OutsideMap(pos.x, pos.y, bounds); });
  if (m_nFocusX >= bounds.nWidth) m_nFocusX = 0;
  if (m_nFocusY >= bounds.nHeight) m_nFocusY = 0;
}

void EnemyPlace::DeclareMembers(int) {
  ClearMembers();
  AddMember(&m_nEnemy);
  AddMember(&m_nX);
  AddMember(&m_nY);
  AddMember(&m_nEnemyGroup);
}

void EnemyPlace::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadRecordList(fp, m_vAiOrder);
  FixIndicesInEffect(*this);
}

void EnemyPlace::Write(RecordFile* fp) {
  FixIndicesInEffect(*this);
  SerialRecord::Write(fp);
  WriteRecordList(fp, m_vAiOrder);
}

void EnemyPlace::Reset() {
  // Members are set one by one here and not through Clear, so a new member needs a line of its
  // own.
  m_nEnemy = 0;
  m_nX = -1;
  m_nY = -1;
  m_nEnemyGroup = 0;
  m_vAiOrder.clear();
}

void EnemyPlace::FixIndices(const StageBounds& bounds) {
  // The position is not checked here; StageData::FixIndices does that for its placements.
  for (AiOrder& order : m_vAiOrder) order.FixIndices(bounds.nGroups);
}

void PosSpec::DeclareMembers(int nVersion) {
  ClearMembers();
  AddMember(&m_nKind);
  AddMember(&m_nEnemy);
  // Members are matched by position, so the three must be left out for older files: there
  // m_nGroup2 is the third member and not the sixth. The skipped ones keep what they held, 0 in a
  // new PosSpec.
  if (nVersion >= 79) {
    AddMember(&m_nGroup);
    AddMember(&m_nX);
    AddMember(&m_nY);
  }
  AddMember(&m_nGroup2);
  AddStringMembers(&m_strText);
}

void PosSpec::FixIndices(const StageBounds& bounds, int nPlaces) {
  const unsigned nGroups = static_cast<unsigned>(bounds.nGroups);
  // With no placements the index becomes 0, which then names no entry.
  ClampIndex(m_nEnemy, nPlaces);
  // Group 1 stands in for a group that is not there, unless the stage has no group 1 either.
  if (static_cast<unsigned>(m_nGroup) >= nGroups) m_nGroup = nGroups > 1 ? 1 : 0;
  // A coordinate too large moves to the last column or row, 25 to 19 on a map 20 wide; a negative
  // one is kept.
  if (m_nX >= bounds.nWidth) m_nX = bounds.nWidth - 1;
  if (m_nY >= bounds.nHeight) m_nY = bounds.nHeight - 1;
  ClampIndex(m_nGroup2, nGroups);
}

StageData CurrentStage;

// Clear reaches the virtual DeclareMembers from within this constructor, which at that point means
// StageData's own version.
StageData::StageData() { SetDefaults(); }

void StageData::DeclareMembers(int nVersion) {
  ClearMembers();
  AddMember(&m_nWidth);
  AddMember(&m_nHeight);
  AddMember(&m_nRowLength);
  AddMember(&m_nRowShift);
  AddMember(&m_nPlaceGroup);
  AddMember(&m_nClearReward);
  if (nVersion >= 83) {
    AddMember(&m_nReplayRewardPercent);
    AddMember(&m_nExpPercent);
    AddMember(&m_nReplayExpPercent);
  }
  AddStringMembers(&m_strName);
  AddStringMembers(&m_strMusic);
}

void StageData::ReadLists(RecordFile* fp) {
  ReadIntList(fp, m_vCell);
  // Older editors stored the position groups after the events.
  if (nFileVersion >= 102) ReadRecordList(fp, m_vPosGroup);
  ReadRecordList(fp, m_vEnemyPlace);
  ReadRecordList(fp, m_vEvent);
  ReadRecordList(fp, m_vEvent2);
  if (nFileVersion < 102) ReadRecordList(fp, m_vPosGroup);
  ReadRecordList(fp, m_vVictory);
  ReadRecordList(fp, m_vDefeat);
  if (nFileVersion >= 78) {
    ReadRecordList(fp, m_vOther);
  } else {
    // LoadFile reads into a copy of the old stage, whose conditions would otherwise remain in the
    // list.
    m_vOther.clear();
  }
}

void StageData::Read(RecordFile* fp) {
  // Counted before anything is read, so the generation moves on even when the read fails or fills
  // a copy.
  nGeneration++;
  // The groups are about to be replaced, and a pointer to one of the old ones must not survive
  // that.
  m_pPlaceGroup = nullptr;
  SerialRecord::Read(fp);
  {
    // Group indices are checked once the whole file is read, when the stage holds its groups.
    InProgressScope reading(this, true);
    ReadLists(fp);
  }
  // Nothing is corrected in a failed stage; LoadFile discards the copy that was being read.
  if (fp->Failed()) return;
  // The layout follows from the width, whatever the file says, so that no index leaves the grid.
  if (!FitRowLayout(m_vCell, m_nWidth, m_nHeight, STAGE_ROWS, m_nRowLength, m_nRowShift)) {
    fp->Fail();
    return;
  }
  // This has to follow FitRowLayout, since it walks the cells by the row shift set there.
  FixIndices();
}

void StageData::Write(RecordFile* fp) {
  // Events outside the map are removed here, before the list counts are written.
  FixIndices();
  InProgressScope writing(this, false);
  SerialRecord::Write(fp);
  WriteIntList(fp, m_vCell);
  // The groups come before the placements, the order ReadLists expects from version 102 on.
  WriteRecordList(fp, m_vPosGroup);
  WriteRecordList(fp, m_vEnemyPlace);
  WriteRecordList(fp, m_vEvent);
  WriteRecordList(fp, m_vEvent2);
  WriteRecordList(fp, m_vVictory);
  WriteRecordList(fp, m_vDefeat);
  WriteRecordList(fp, m_vOther);
}

void StageData::SetDefaults() {
  // A stage of its own (a scratch copy) leaves the links of the stage being played alone.
  if (this == &CurrentStage) nGeneration++;
  // This sets width and height to 0, so ResizeMap below finds no old cells to keep and makes 15
  // rows of 32 zeros.
  Clear();
  m_strName = "ステージ";
  m_pPlaceGroup = nullptr;
  m_vCell.clear();
  ResizeMap(20, 15);
  m_vEnemyPlace.clear();
  m_vEvent.clear();
  m_vEvent2.assign(1, EventSet());
  m_vEvent2[0].m_strName = "デフォルト";
  // Two groups give PosSpec::FixIndices the group 1 that it falls back on.
  m_vPosGroup.assign(2, PosGroup());
  m_vVictory.clear();
  m_vDefeat.clear();
  m_vOther.clear();
  m_nClearReward = 0;
  m_nReplayRewardPercent = 50;
  m_nExpPercent = 100;
  m_nReplayExpPercent = 50;
}

void StageData::ResizeMap(int nWidth, int nHeight) {
  ResizeGrid(m_vCell, m_nWidth, m_nHeight, m_nRowLength, m_nRowShift, nWidth, nHeight, STAGE_ROWS);
}

StageBounds StageData::Bounds() const { return {static_cast<int>(m_vPosGroup.size()), m_nWidth, m_nHeight}; }

void StageData::FixIndices() {
  // The bounds can be taken once, because the steps below neither add nor remove groups and do not
  // resize the map.
  const StageBounds bounds = Bounds();
  for (EventSet& event : m_vEvent) event.FixIndices(bounds);
  for (EventSet& event : m_vEvent2) event.FixIndices(bounds);

  ClampIndex(m_nPlaceGroup, bounds.nGroups);
  for (int y = 0; y < m_nHeight; y++) {
    for (int x = 0; x < m_nWidth; x++) {
      const size_t i = x + (static_cast<size_t>(y) << m_nRowShift);
      // A cell holds an index into LandList; one that names no entry there becomes 0.
      if (i < m_vCell.size()) ClampIndex(m_vCell[i], LandList.size());
    }
  }
  for (EnemyPlace& place : m_vEnemyPlace) {
    place.FixIndices(bounds);
    // The placement keeps its slot and is only marked with -1, because conditions refer to
    // placements by index and a removal would shift them.
    if (OutsideMap(place.m_nX, place.m_nY, bounds)) place.m_nX = place.m_nY = -1;
  }
  RemoveIf(m_vEvent, [&](const EventSet& event) { return OutsideMap(event.m_nX, event.m_nY, bounds); });
  for (PosGroup& group : m_vPosGroup) group.FixIndices(bounds);
  const int nPlaces = static_cast<int>(m_vEnemyPlace.size());
  for (Vector<PosSpec>* list : {&m_vVictory, &m_vDefeat, &m_vOther}) {
    for (PosSpec& spec : *list) spec.FixIndices(bounds, nPlaces);
  }
}

int MapIndex(int x, int y) {
  const StageData& stage = CurrentStage;
  // The upper limit is applied before the lower one, so an empty map gives 0 and not -1. On the 20
  // x 15 map, (25, 3) becomes column 19 and entry 19 + 3 * 32 = 115.
  x = std::max(0, std::min(x, stage.m_nWidth - 1));
  y = std::max(0, std::min(y, stage.m_nHeight - 1));
  return x + (y << stage.m_nRowShift);
}

int MapIndexOf(const CellPos& pos) { return MapIndex(pos.x, pos.y); }

// The cursor's column is x and its row is y.
int MapIndexOfCursor(const CursorStack& cursor) { return MapIndex(cursor.m_pCur->nCol, cursor.m_pCur->nRow); }

int GetLandAt(int x, int y) { return CurrentStage.m_vCell.At(MapIndex(x, y)); }

int GetLandAtCursor(const CursorStack& cursor) { return CurrentStage.m_vCell.At(MapIndexOfCursor(cursor)); }

bool CellInList(int x, int y, const Vector<CellPos>& list) {
  return std::any_of(list.begin(), list.end(), [&](const CellPos& pos) { return pos.x == x && pos.y == y; });
}

bool CursorInCellList(const CellPos& pos, const Vector<CellPos>& list) { return CellInList(pos.x, pos.y, list); }

bool LoadStageFile(StageData& stage, const char* lpStageFile, std::string* pChosen) {
  // The name is checked before any numbered copy is tried, so a refused one leaves both the stage
  // and pChosen untouched.
  if (!IsGamePath(lpStageFile)) return false;
  return stage.LoadNewestNumbered(lpStageFile, "stg", true, pChosen);
}
