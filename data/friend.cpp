/*
 * Stores the party-side characters and prices them. The record adds hiring flags to the shared
 * character data, and its indices are fixed after each read and before each write. The three
 * prices share one formula, with rates from the system data. A class of 0 marks an empty record,
 * which costs nothing and is not counted as a member.
 */
#include "data/friend.h"

#include <algorithm>

Vector<FriendData> FriendList;

FriendData::FriendData() { Reset(); }

void FriendData::DeclareMembers(int nVersion) {
  CharaData::DeclareMembers(nVersion);
  AddMember(&m_nReserved[0]);
  AddMember(&m_nReserved[1]);
  AddMember(&m_nHireAtStart);
  AddMember(&m_nStaysHirable);
  if (nVersion >= 76) AddMember(&m_nNoDismiss);
}

void FriendData::Read(RecordFile* fp) {
  SerialRecord::Read(fp);
  ReadBody(fp);
  FixIndices();
}

void FriendData::Write(RecordFile* fp) {
  FixIndices();
  SerialRecord::Write(fp);
  WriteBody(fp);
}

void FriendData::Reset() {
  Clear();
  CharaData::Reset();
  FixIndices();
  // Set after the base reset so that these party defaults override whatever it left in the shared
  // fields.
  m_nSide = 0;
  m_nRandomName = 1;
  m_nRandomGrowth = 1;
  m_nRandomSkills = 1;
  m_nHireAtStart = 1;
  m_nStaysHirable = 1;
  m_nNoDismiss = 0;
}

namespace {

// With a base of 100 and 20 per level, a level 5 character costs 100 + 5 * 20 = 200.
int LevelCost(const CharaData& chara, int nBase, int nPerLevel) {
  return chara.m_nClass == 0 ? 0 : nBase + chara.m_nLevel * nPerLevel;
}

}  // namespace

int FriendData::HireCost() const { return LevelCost(*this, GameSystem.m_nHireCostBase, GameSystem.m_nHireCostPerLevel); }

int FriendData::ReviveCost() const {
  return LevelCost(*this, GameSystem.m_nReviveCostBase, GameSystem.m_nReviveCostPerLevel);
}

int FriendData::DismissCost() const {
  return m_nNoDismiss ? 0 : LevelCost(*this, GameSystem.m_nDismissCostBase, GameSystem.m_nDismissCostPerLevel);
}

int CountPartyMembers(const Vector<FriendData>& list) {
  return static_cast<int>(std::count_if(list.begin(), list.end(), [](const FriendData& f) { return f.m_nClass != 0; }));
}
