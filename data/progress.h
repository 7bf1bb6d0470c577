// The state of the running game beyond the authored data: money, the world-map cursor, the
// party's items, the camp's goods, recruits and the fallen, cleared stages and game variables;
// with the party pool it is what a save file holds.
#pragma once
#include <string>

#include "data/friend.h"
#include "data/itemslot.h"
#include "data/serial.h"

class SystemData;
class WorldPointEntry;

constexpr int PARTY_SLOTS = 64;
constexpr int SPARE_INT_COUNT = 64;
constexpr int STAGE_FLAG_COUNT = 1000;
constexpr int VARIABLE_COUNT = 256;
constexpr int MONEY_MAX = 999999;

// Music slots of the names in force.
enum { BGM_STAGE, BGM_BATTLE, BGM_WORLDMAP, BGM_TITLE, BGM_SLOT_COUNT };

class ProgressData : public RecordOf<ProgressData> {
 public:
  ProgressData();
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;

  void Reset();
  void FixUp();

  // Party, recruits and the fallen. A recruit or fallen character is named by its element of
  // the list; anything else counts as none.
  bool AddToParty(const FriendData& chara);
  void ResetRecruits();
  bool AddRecruit(const FriendData& chara);
  bool Hire(const FriendData* pRecruit);
  bool AddFallen(FriendData& chara);
  bool Revive(const FriendData* pFallen);

  // The item stock.
  int FindItemOfKind(int nKind) const;
  int GetItemCount(int nItem) const;
  int AddItem(int nItem, int nDelta);
  void FilterItems(Vector<ItemSlot>& vDest, int nKind, bool bAddEmpty) const;

  int AddCampGoods(const ItemSlot& goods);
  void SortCampGoods();

  void ResetBgmNames(const SystemData& sys);
  void SetBgmName(const char* lpName, int nSlot);

  void StartNextCycle();

  int m_nMoney;
  int m_nScoutPoints;
  int m_nMapX;
  int m_nMapY;
  int m_nStage;
  int m_nCycle;
  int m_nFacing;
  int m_nRetreated;
  int m_nSavedX;
  int m_nSavedY;
  int m_nShowLand;
  int m_nLastSave;
  int m_nDifficulty;
  // The world-map entry chosen for the running stage; files keep a plain word in its place.
  WorldPointEntry* m_pChosenEntry = nullptr;
  std::string m_strBgm[BGM_SLOT_COUNT];

  Vector<ItemSlot> m_vItem;
  Vector<ItemSlot> m_vCampGoods;
  Vector<FriendData> m_vRecruit;
  Vector<FriendData> m_vFallen;
  Vector<int> m_vSpare;
  Vector<int> m_vCleared;
  Vector<int> m_vVariable;

 private:
  void EnsureListSizes();
  int m_nChosenEntryWord;
};

// Decimal text of the value with at least `nWidth` digits; without zero-fill the leading zeros
// become blanks.
void FormatNumber(std::string& strDest, int nValue, int nWidth, bool bZeroFill, bool bPlus);

// A party-pool slot that holds no character.
FriendData FreePartySlot();
// The first free slot of the pool, or -1.
int FindFreePartySlot(const Vector<FriendData>& pool);

extern ProgressData Progress;
extern Vector<FriendData> PartyPool;
