// Party-side characters: the character database Friend.dat, the party pool, recruits and the
// fallen.
#pragma once
#include "data/chara.h"

class FriendData : public RecordOf<FriendData, CharaData> {
 public:
  FriendData();
  void DeclareMembers(int nVersion) override;
  void Read(RecordFile* fp) override;
  void Write(RecordFile* fp) override;
  void Reset() override;
  // The unit's chip from the map-character sheet; with bFlag, a unit on the map (the placement
  // grid), without it a unit that has acted, comes from the sheet with the shifted palette.
  void DrawMapChip(SURFACEDATA* lpDest, int x, int y, bool bFlag) override;

  int HireCost() const;
  int ReviveCost() const;
  int DismissCost() const;

  int m_nReserved[2];
  int m_nHireAtStart;
  int m_nStaysHirable;
  int m_nNoDismiss;
};

// The records of the list that hold a character (class not 0).
int CountPartyMembers(const Vector<FriendData>& list);

extern Vector<FriendData> FriendList;
