/*
 * Holds the running game's state and moves characters and items between its lists. Characters
 * travel as copies: recruits go into a free PartyPool slot when hired, and the fallen return to
 * one when revived; class 0 marks a slot as free. Read and Write handle the plain members first
 * and then the lists, in one fixed order that both must share. Both also run FixUp, which measures
 * the cursor against WorldMap and the item lists against ItemList, so those two must be filled
 * beforehand.
 */
#include "data/progress.h"

#include <algorithm>
#include <cstdlib>

#include "data/database.h"
#include "data/system.h"
#include "data/worldmapdata.h"

ProgressData Progress;
Vector<FriendData> PartyPool(PARTY_SLOTS, FreePartySlot());

namespace {

// How many of an item a shop event puts into the camp goods.
constexpr int CAMP_GOODS_ADDED = 99;

// The position of an element of the list, or -1 for anything that is not one of its elements.
template <class T>
int IndexIn(const Vector<T>& list, const T* p) {
  // Only the address counts: a copy of a recruit gives -1 even when its contents match an element.
  if (!p || list.empty() || p < list.data() || p >= list.data() + list.size()) return -1;
  return static_cast<int>(p - list.data());
}

// Slots naming an item outside the item list are emptied. A list longer than `nSize` first
// moves every slot still in use to the front, so that the cut drops only empty slots.
void FitSlots(Vector<ItemSlot>& list, size_t nSize, bool bLengthen) {
  for (ItemSlot& slot : list) {
    // The cast makes a negative number huge, so one comparison catches both ends of the range.
    if (static_cast<unsigned>(slot.m_nItem) >= ItemList.size()) slot = ItemSlot();
  }
  if (list.size() > nSize) {
    // The used slots keep their order: A, free, B, free cut to 3 becomes A, B, free.
    std::stable_partition(list.begin(), list.end(), [](const ItemSlot& slot) { return !slot.IsFree(); });
    list.resize(nSize);
  } else if (bLengthen) {
    list.resize(nSize);
  }
}

}  // namespace

ProgressData::ProgressData() { Reset(); }

void ProgressData::DeclareMembers(int nVersion) {
  ClearMembers();
  AddMember(&m_nMoney);
  AddMember(&m_nScoutPoints);
  AddMember(&m_nMapX);
  AddMember(&m_nMapY);
  AddMember(&m_nStage);
  // A member is declared only for the file versions that hold it, so these tests must agree with
  // the ones in Read.
  if (nVersion >= 85) AddMember(&m_nChosenEntryWord);
  AddMember(&m_nCycle);
  if (nVersion >= 324) {
    AddMember(&m_nFacing);
    AddMember(&m_nRetreated);
    AddMember(&m_nSavedX);
    AddMember(&m_nSavedY);
  }
  if (nVersion >= 100) AddMember(&m_nShowLand);
  AddMember(&m_nLastSave);
  AddMember(&m_nDifficulty);
  if (nVersion >= 77) AddStringMembers(m_strBgm, BGM_SLOT_COUNT);
}

void ProgressData::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadRecordList(fp, m_vItem);
  if (nFileVersion >= 103) ReadRecordList(fp, m_vCampGoods);
  ReadRecordList(fp, m_vRecruit);
  ReadRecordList(fp, m_vFallen);
  ReadIntList(fp, m_vSpare);
  ReadIntList(fp, m_vCleared);
  ReadIntList(fp, m_vVariable);
  m_nChosenEntryWord = 0;
  // This must come before flag 0 is written below, since a file may hold an empty list.
  EnsureListSizes();
  if (nFileVersion < 324) m_nFacing = m_nRetreated = m_nSavedX = m_nSavedY = 0;
  if (nFileVersion < 421) m_vCleared[0] = 1;
  FixUp();
}

void ProgressData::Write(RecordFile* fp) {
  // The repair is made on the object itself, so saving can also move the running game's cursor and
  // empty slots with unknown items.
  FixUp();
  m_nChosenEntryWord = 0;
  SerialRecord::Write(fp);
  WriteRecordList(fp, m_vItem);
  WriteRecordList(fp, m_vCampGoods);
  WriteRecordList(fp, m_vRecruit);
  WriteRecordList(fp, m_vFallen);
  WriteIntList(fp, m_vSpare);
  WriteIntList(fp, m_vCleared);
  WriteIntList(fp, m_vVariable);
}

void ProgressData::Reset() {
  Clear();
  ResizeList(m_vSpare, SPARE_INT_COUNT);
  ResizeList(m_vCleared, STAGE_FLAG_COUNT);
  ResizeList(m_vVariable, VARIABLE_COUNT);
  m_vCleared[0] = 1;
  m_nShowLand = 1;
}

// Every look-up by stage or variable number may rely on these sizes, whatever a file held.
void ProgressData::EnsureListSizes() {
  // Noted before the growing, which would hide that the list was empty. A list that had flags
  // keeps its own flag 0.
  const bool bNoFlags = m_vCleared.empty();
  GrowList(m_vSpare, SPARE_INT_COUNT);
  GrowList(m_vCleared, STAGE_FLAG_COUNT);
  GrowList(m_vVariable, VARIABLE_COUNT);
  if (bNoFlags) m_vCleared[0] = 1;
}

void ProgressData::FixUp() {
  // A cursor outside the map on either side goes to the start cell.
  if (m_nMapX < 0 || m_nMapX >= WorldMap.m_nWidth) m_nMapX = WorldMap.m_nStartX;
  if (m_nMapY < 0 || m_nMapY >= WorldMap.m_nHeight) m_nMapY = WorldMap.m_nStartY;
  // The stock gets one slot per entry of the item list, while the camp goods are only cut, because
  // AddCampGoods lengthens them one slot at a time.
  FitSlots(m_vItem, ItemList.size(), true);
  FitSlots(m_vCampGoods, ItemList.size(), false);
}

bool ProgressData::AddToParty(const FriendData& chara) {
  const int nSlot = FindFreePartySlot(PartyPool);
  if (nSlot < 0) return false;
  FriendData copy = chara;
  // Setup runs on a copy, so the caller's record stays as it was.
  copy.Setup();
  PartyPool[nSlot] = std::move(copy);
  return true;
}

void ProgressData::ResetRecruits() {
  for (const FriendData& chara : FriendList) {
    if (chara.m_nHireAtStart) AddRecruit(chara);
  }
}

bool ProgressData::AddRecruit(const FriendData& chara) {
  if (chara.m_nClass == 0) return false;
  FriendData copy = chara;
  copy.Setup();
  m_vRecruit.push_back(std::move(copy));
  return true;
}

bool ProgressData::Hire(const FriendData* pRecruit) {
  const int i = IndexIn(m_vRecruit, pRecruit);
  if (i < 0) return false;
  const int nSlot = FindFreePartySlot(PartyPool);
  if (nSlot < 0) return false;
  PartyPool[nSlot] = m_vRecruit[i];
  if (!m_vRecruit[i].m_nStaysHirable) {
    // The erase ends the validity of pRecruit, which points into this list.
    m_vRecruit.erase(m_vRecruit.begin() + i);
    return true;
  }
  FriendData& recruit = m_vRecruit[i];
  const auto it = std::find_if(FriendList.begin(), FriendList.end(),
                               [&](const FriendData& f) { return f.m_nIndex == recruit.m_nIndex; });
  // A recruit who stays hirable starts over from the authored record with the same index; without
  // such a record the present entry is kept and set up again.
  if (it != FriendList.end()) recruit = *it;
  recruit.Setup();
  return true;
}

bool ProgressData::AddFallen(FriendData& chara) {
  if (chara.m_nClass == 0) return false;
  // Both calls work on the caller's character before it is copied to the fallen, so they change
  // that object as well.
  chara.UnequipAll();
  chara.RestoreHpSp();
  m_vFallen.push_back(chara);
  return true;
}

bool ProgressData::Revive(const FriendData* pFallen) {
  const int i = IndexIn(m_vFallen, pFallen);
  if (i < 0) return false;
  const int nSlot = FindFreePartySlot(PartyPool);
  if (nSlot < 0) return false;
  PartyPool[nSlot] = m_vFallen[i];
  // The flag is cleared on the pool's copy, as DrawUnitChip shows no chip for a knocked-out unit.
  PartyPool[nSlot].m_nKnockedOut = 0;
  m_vFallen.erase(m_vFallen.begin() + i);
  return true;
}

int ProgressData::FindItemOfKind(int nKind) const { return FindItemSlotByKind(m_vItem, nKind); }

int ProgressData::GetItemCount(int nItem) const { return CountItem(m_vItem, nItem); }

int ProgressData::AddItem(int nItem, int nDelta) { return AddItemToSlots(m_vItem, nItem, nDelta); }

void ProgressData::FilterItems(Vector<ItemSlot>& vDest, int nKind, bool bAddEmpty) const {
  CopySlotsOfKind(m_vItem, vDest, nKind, bAddEmpty);
}

int ProgressData::AddCampGoods(const ItemSlot& goods) {
  if (FindItemSlot(m_vCampGoods, goods.m_nItem) >= 0) return 0;
  // AddItemToSlots does not lengthen a list, so the new goods need a free slot first. The count in
  // `goods` is ignored: 99 are added, cut to the stack limit, so a limit of 20 gives 20.
  m_vCampGoods.emplace_back();
  return AddItemToSlots(m_vCampGoods, goods.m_nItem, CAMP_GOODS_ADDED);
}

void ProgressData::SortCampGoods() {
  std::sort(m_vCampGoods.begin(), m_vCampGoods.end(),
            [](const ItemSlot& a, const ItemSlot& b) { return a.m_nItem < b.m_nItem; });
}

void ProgressData::ResetBgmNames(const SystemData& sys) {
  for (int i = 0; i < BGM_SLOT_COUNT; i++) m_strBgm[i] = sys.m_strBgm[i];
}

void ProgressData::SetBgmName(const char* lpName, int nSlot) {
  if (nSlot < 0 || nSlot >= BGM_SLOT_COUNT) return;
  m_strBgm[nSlot] = lpName ? lpName : "";
}

// Money, items, the party and the game variables carry over into the next cycle; only the stage
// flags and the cursor start again.
void ProgressData::StartNextCycle() {
  m_nCycle++;
  std::fill(m_vCleared.begin(), m_vCleared.end(), 0);
  m_vCleared.At(0) = 1;
  m_nMapX = WorldMap.m_nStartX;
  m_nMapY = WorldMap.m_nStartY;
}

void FormatNumber(std::string& strDest, int nValue, int nWidth, bool bZeroFill, bool bPlus) {
  // The texts are formed in FormatString's buffer, which bounds the width.
  constexpr int WIDTH_MAX = 5000;
  // Widened first, because the magnitude of the lowest int does not fit an int.
  const long long nMagnitude = std::llabs(static_cast<long long>(nValue));
  int nDigits = 1;
  for (long long n = nMagnitude; n >= 10; n /= 10) nDigits++;
  // The width counts digits without the sign: -7 at width 3 with zero-fill gives -007.
  if (nWidth <= 0 || nWidth < nDigits) nWidth = nDigits;
  nWidth = std::min(nWidth, WIDTH_MAX);

  std::string strText;
  long long n = nMagnitude;
  for (int i = 0; i < nWidth; i++) {
    // The digits come out lowest first, so each goes in front: 42 at width 4 grows as 2, 42, 042,
    // 0042.
    FormatString(strText, "%d%s", static_cast<int>(n % 10), strText.c_str());
    n /= 10;
  }
  if (!bZeroFill) {
    // The last digit is left alone, so that 0 still shows as a digit.
    for (size_t i = 0; i + 1 < strText.size() && strText[i] == '0'; i++) strText[i] = ' ';
  }
  if (nValue < 0) {
    FormatString(strText, "-%s", strText.c_str());
  } else if (bPlus) {
    FormatString(strText, "+%s", strText.c_str());
  }
  strDest = strText;
}

FriendData FreePartySlot() {
  FriendData chara;
  chara.m_nClass = 0;
  return chara;
}

int FindFreePartySlot(const Vector<FriendData>& pool) {
  for (int i = 0; i < PARTY_SLOTS && i < static_cast<int>(pool.size()); i++) {
    if (pool[i].m_nClass == 0) return i;
  }
  return -1;
}
